// mouseEdit: the picking ray, right-button brush strokes, structure placement and the debug marker list.
#include "mouseEdit.h"

#include <SDL2/SDL.h>

#include <cstdio>

#include "frameView.h"
#include "main.h"
#include "plimbUi.h"
#include "rayFace.h"
#include "scenePlace.h"
#include "settings.h"
#include "structEdit.h"
#include "trelStruct.h"
#include "terEdit.h"
#include "terUndo.h"
#include "trel/kolt.h"
#include "trelTerrain.h"

ArrayList *floatingList = nullptr;

void initFloatingList(void) {
  if (enableFloatingList == 1 && floatingList == nullptr) {
    floatingList = initArrayList(10, sizeof(floatingEle), 10);
  }
}

// The markers are kept for a debugger to inspect; the pass walks them and draws nothing.
void drawFloatingEles(void) {
  for (ArrayList *block = floatingList; block != nullptr; block = block->next) {
    (void)arrayListData(block);
  }
}

void makeClickVect(int x, int y, float *ret) {
  double W = (double)screenDims[0];
  double H = (double)screenDims[1];
  float cx = (float)(2.0 * x / W - 1.0);
  cx = cx * ((float)screenDims[0] / (float)screenDims[1]);
  float cy = (float)(1.0 - 2.0 * y / H);
  ret[0] = cx;
  ret[1] = cy;
  ret[2] = -1.0f;
  ret[3] = 0.0f;
  vectNormalize(ret, 3);
  float rot[16];
  const trelCamera *cam = frameViewCamera();
  float rx = cam ? cam->rots[0] : 0.0f;
  float ry = cam ? cam->rots[1] : 0.0f;
  xRotMatrix4(rot, -rx);
  matVectMult(rot, ret, ret);
  yRotMatrix4(rot, ry);
  matVectMult(rot, ret, ret);
  ret[2] = -ret[2];
}

// The eye and the ray through (x, y), both in the centre frame.
static void mouseEditRay(int x, int y, float *eye, float *dir) {
  genCamTransVect3rd(frameViewCamera(), eye);
  dir[0] = 0.0f;
  dir[1] = 0.0f;
  dir[2] = 1.0f;
  dir[3] = 0.0f;
  makeClickVect(x, y, dir);
}

// A marker at p (and p + d for a segment), stored relative to the chunk that holds p.
static void addFloatingEle(int id, const float *p, const float *d) {
  if (floatingList == nullptr) return;
  int c[2] = {0, 0};
  worldToTer(p[0], p[2], &c[0], &c[1], terrainScale);
  float r[3] = {0.0f, 0.0f, 0.0f};
  terToWorldNew(c[0], c[1], &r[0], &r[2], terrainScale);
  floatingEle ele = {};
  ele.id = id;
  ele.chunkCoords[0] = c[0] + gMem->chunkCoords[0];
  ele.chunkCoords[1] = c[1] + gMem->chunkCoords[1];
  for (int i = 0; i < 3; i++) {
    if (id == 0) {
      ele.shape.sphere.pos[i] = p[i] - r[i];
    } else {
      ele.shape.seg.point0[i] = p[i] - r[i];
      ele.shape.seg.point1[i] = p[i] + d[i] - r[i];
    }
  }
  if (id == 0) ele.shape.sphere.scale = 1.0f;
  arrayListAddEnd(floatingList, &ele);
}

// The int entry at the bar's current index, or -1 when the index is outside the bar.
static int hotBarEntry(hotScrollUi *bar) {
  if (bar->index < 0 || bar->index >= arrayListGetLength(bar->data)) return -1;
  return *(int *)arrayListDataPointer(bar->data, bar->index);
}

int mouseEditBrushChosen(void) {
  if (actionBarSelected == 1) {
    int i = hotBarEntry(&myUis.globScroll);
    return i >= 0 && i < numTextures;
  }
  if (actionBarSelected == 2) {
    int k = hotBarEntry(&myUis.cheatScroll);
    return k >= 0 && k < numCheats && myCheats[k].id >= 0 && myCheats[k].id <= 3;  // not the two info brushes
  }
  return 0;
}

static void textureStroke(const float *eye, const float *dir) {
  int i = hotBarEntry(&myUis.globScroll);
  if (i < 0 || i >= numTextures) return;
  printf("Texture Brush: %d\n", myTextures[i].texCoords[0]);
  char name[terUndoNameChars] = "";
  snprintf(name, sizeof(name), "%.40s paint", myTextures[i].name);
  terUndoNameNext(name);
  grandBrush(eye, dir, gMem, myTextures[i].texCoords[0], 3, 0.05f);
  terUndoNameNext(nullptr);  // a stroke that changed nothing leaves no name for the next step
}

static void cheatStroke(const float *eye, const float *dir) {
  int k = hotBarEntry(&myUis.cheatScroll);
  if (k < 0 || k >= numCheats) return;
  char name[terUndoNameChars] = "";
  snprintf(name, sizeof(name), "%.40s stroke", myCheats[k].name);
  terUndoNameNext(name);
  switch (myCheats[k].id) {
    case 0: grandBrush(eye, dir, gMem, 1, 0, 0.05f); break;
    case 1: grandBrush(eye, dir, gMem, 0, 0, 0.05f); break;
    case 2: grandBrush(eye, dir, gMem, 0, 1, 0.05f); break;
    case 3: grandBrush(eye, dir, gMem, 0, 2, 0.05f); break;
    case 4: infoBrush(eye, dir, 0, gMem->terArray); break;
    case 5: infoBrush(eye, dir, 1, gMem->terArray); break;
    default: break;
  }
  terUndoNameNext(nullptr);  // a stroke that changed nothing leaves no name for the next step
}

void editTerStart(int x, int y) {
  if (gMem == nullptr || frameViewCamera() == nullptr) return;
  float eye[3] = {0.0f, 0.0f, 0.0f};
  float dir[4] = {0.0f, 0.0f, 1.0f, 0.0f};
  genCamTransVect3rd(frameViewCamera(), eye);
  if (enableFloatingList) addFloatingEle(0, eye, dir);
  makeClickVect(x, y, dir);
  if (enableFloatingList) addFloatingEle(1, eye, dir);
  if (actionBarSelected == 1) textureStroke(eye, dir);
  else if (actionBarSelected == 2) cheatStroke(eye, dir);
}

int mouseEditPick(int x, int y, float *hit) {
  if (gMem == nullptr || frameViewCamera() == nullptr) return -1;
  float eye[3] = {0.0f, 0.0f, 0.0f};
  float dir[4] = {0.0f, 0.0f, 1.0f, 0.0f};
  mouseEditRay(x, y, eye, dir);
  int slot = -1;
  int face = -1;
  float scale = 0.0f;
  float pair[2] = {0.0f, 0.0f};
  rayToFace(eye, dir, gMem->terArray, &slot, &face, &scale, pair);
  if (slot < 0 || slot > 6 || gMem->terArray[slot] == nullptr) return -1;
  float *f0 = nullptr;
  float *f1 = nullptr;
  float *f2 = nullptr;
  terFaceVerts(gMem->terArray[slot], face, &f0, &f1, &f2);
  baryFacePoint(hit, f0, f1, f2, pair);
  return slot;
}

int mouseEditPlacement(int x, int y, mouseEditPlace *out) {
  const trelItem *item = hotScrollStructure(&myUis.itemScroll);
  if (item == nullptr) return 0;
  const itemStructModel *choice = &itemStructModels[itemStructModelSlot(item->model)];
  trelModel *model = models && choice->model < arrayListGetLength(models)
                         ? (trelModel *)arrayListGetPointer(models, choice->model) : nullptr;
  const trelCamera *cam = frameViewCamera();
  if (model == nullptr || entities == nullptr || cam == nullptr || cam->followChunk == nullptr) {
    printf("placeStruture: no structure model loaded\n");
    return 0;
  }
  float hit[3] = {0.0f, 0.0f, 0.0f};
  int slot = mouseEditPick(x, y, hit);
  if (slot < 0) return 0;
  out->modelIndex = choice->model;
  out->model = model;
  out->scale = choice->scale;
  out->slot = slot;
  // Its base on the ground under its centre; turned with the camera, and by , and . on top of that.
  out->loc[0] = hit[0];
  out->loc[1] = trelStructStandY(model, choice->scale, hit[1]);
  out->loc[2] = hit[2];
  out->rots[0] = 0.0f;
  out->rots[1] = sceneWrapYaw(-cam->rots[1] + structPreviewTurn);
  out->rots[2] = 0.0f;
  out->chunk[0] = chunkArrayCoords[slot][0] + cam->followChunk[0];
  out->chunk[1] = chunkArrayCoords[slot][1] + cam->followChunk[1];
  return 1;
}

void placeStrutureAt(int x, int y) {
  mouseEditPlace p;
  if (!mouseEditPlacement(x, y, &p)) return;
  const trelItem *item = hotScrollStructure(&myUis.itemScroll);
  char name[terUndoNameChars] = "";
  snprintf(name, sizeof(name), "placing %.38s", item ? item->name : "a structure");
  terUndoNameNext(name);
  scenePlaceStructure(p.modelIndex, p.scale, p.loc, p.rots, p.chunk);
  terUndoNameNext(nullptr);
}

void placeStruture(void) {
  printf("placeStruture()\n");
  int x = 0;
  int y = 0;
  SDL_GetMouseState(&x, &y);
  placeStrutureAt(x, y);
}
