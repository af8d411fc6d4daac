// mouseEdit: the picking ray, right-button brush strokes, structure placement and the debug marker list.
#include "mouseEdit.h"

#include <SDL2/SDL.h>

#include <cstdio>

#include "frameView.h"
#include "logNotice.h"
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

// ---- drag state ----
// Owned by this file: set by a right press with a brush that drags (editTerStart), cleared by its release
// (mouseEditDragEnd). The pointer's position follows every motion event.
struct editDrag {
  int held;
  int pressTic;      // the press dabbed in this tic's events: the tic's own dab waits for the next tic
  int hasLast;
  float last[3];     // the last dab's ground point, in the frame of the chunk lastChunk
  int lastChunk[2];
  int hasHeight;
  float height;      // Flatten: the height of the drag's first dab
  int farSaid;       // "Too far" said since the pointer's ground was last within reach
};
static editDrag drag = {};
static int pointerXY[2] = {0, 0};

static const char *tooFar = "Too far to sculpt: walk closer";

void mouseEditReset(void) {
  freeArrayList(floatingList);
  floatingList = nullptr;
  drag = editDrag();
  pointerXY[0] = pointerXY[1] = 0;
}

int mouseEditBrushChosen(void) {
  int kind = uiChosenBrush(nullptr, nullptr);
  return kind == uiBrushTexture || kind == uiBrushSculpt || kind == uiBrushSelect;
}

int mouseEditInReach(const float *q) { return gMem != nullptr && terEditInReach(gMem, q); }

// One stroke of the chosen brush along the ray (the original calls for the original brushes), named for the undo
// history ("Snow paint", "Raise stroke").
static void strokeChosen(const float *eye, const float *dir, int kind, int id) {
  const char *label = "";
  uiChosenBrush(nullptr, &label);
  char name[terUndoNameChars] = "";
  snprintf(name, sizeof(name), kind == uiBrushTexture ? "%.40s paint" : "%.40s stroke", label);
  terUndoNameNext(name);
  if (kind == uiBrushTexture) {
    printf("Texture Brush: %d\n", id);
    grandBrush(eye, dir, gMem, id, 3, 0.05f);
    terUndoNameNext(nullptr);  // a stroke that changed nothing leaves no name for the next step
    return;
  }
  switch (id) {
    case 0: grandBrush(eye, dir, gMem, 1, 0, 0.05f); break;
    case 1: grandBrush(eye, dir, gMem, 0, 0, 0.05f); break;
    case 2: grandBrush(eye, dir, gMem, 0, 1, 0.05f); break;
    case 3: grandBrush(eye, dir, gMem, 0, 2, 0.05f); break;
    case 4: infoBrush(eye, dir, 0, gMem->terArray); break;
    case 5: infoBrush(eye, dir, 1, gMem->terArray); break;
    case 6: grandBrush(eye, dir, gMem, 1, terEditRaise, 0.05f); break;
    case 7: grandBrush(eye, dir, gMem, 0, terEditRaise, 0.05f); break;
    case 8:
      if (drag.hasHeight) grandBrushFlatten(eye, dir, gMem, drag.height);
      else grandBrush(eye, dir, gMem, 0, terEditFlatten, 0.05f);
      break;
    default: break;
  }
  terUndoNameNext(nullptr);  // a stroke that changed nothing leaves no name for the next step
}

// The ground point along the ray: the hit slot (-1 over the sky) and the point in that slot's frame.
static int pickAlong(const float *eye, const float *dir, float *hit) {
  int slot = -1, face = -1;
  float scale = 0.0f, pair[2] = {0.0f, 0.0f};
  rayToFace(eye, dir, gMem->terArray, &slot, &face, &scale, pair);
  if (slot < 0 || slot > 6 || gMem->terArray[slot] == nullptr) return -1;
  float *f0 = nullptr, *f1 = nullptr, *f2 = nullptr;
  terFaceVerts(gMem->terArray[slot], face, &f0, &f1, &f2);
  baryFacePoint(hit, f0, f1, f2, pair);
  return slot;
}

// The same point in the centre frame.
static int pickRay(const float *eye, const float *dir, float *c) {
  int slot = pickAlong(eye, dir, c);
  if (slot < 0) return -1;
  float ox = 0.0f, oz = 0.0f;
  terSlotDelta(slot, 0, &ox, &oz);
  c[0] += ox;
  c[2] += oz;
  return slot;
}

static void sayTooFar(void) {
  printf("%s\n", tooFar);
  logNoticeInfo("%s", tooFar);
}

// One dab at the ground point c (centre frame) under the ray; a press also runs where it changes nothing (over
// the sky, beyond the reach), for its own trace.
static void dab(const float *eye, const float *dir, int slot, const float *c, int kind, int id, int press) {
  if (slot < 0) {
    if (press) strokeChosen(eye, dir, kind, id);
    return;
  }
  if (!mouseEditInReach(c)) {
    if (press || !drag.farSaid) sayTooFar();
    drag.farSaid = 1;
    if (press) strokeChosen(eye, dir, kind, id);
    return;
  }
  drag.farSaid = 0;
  if (kind == uiBrushSculpt && id == 8 && !drag.hasHeight) {
    drag.height = c[1];
    drag.hasHeight = 1;
  }
  for (int i = 0; i < 3; i++) drag.last[i] = c[i];  // before the stroke moves the ground under it
  drag.lastChunk[0] = gMem->chunkCoords[0];
  drag.lastChunk[1] = gMem->chunkCoords[1];
  drag.hasLast = 1;
  strokeChosen(eye, dir, kind, id);
}

void editTerStart(int x, int y) {
  if (gMem == nullptr || frameViewCamera() == nullptr) return;
  float eye[3] = {0.0f, 0.0f, 0.0f};
  float dir[4] = {0.0f, 0.0f, 1.0f, 0.0f};
  genCamTransVect3rd(frameViewCamera(), eye);
  if (enableFloatingList) addFloatingEle(0, eye, dir);
  makeClickVect(x, y, dir);
  if (enableFloatingList) addFloatingEle(1, eye, dir);
  pointerXY[0] = x;
  pointerXY[1] = y;
  int id = -1;
  int kind = uiChosenBrush(&id, nullptr);
  if (kind == uiBrushInfo) {
    strokeChosen(eye, dir, kind, id);  // one look per press
    return;
  }
  if (kind == uiBrushNone) return;
  mouseEditDragEnd();  // a press whose release never came (the focus left) ends that drag here
  drag.held = 1;
  terUndoGroupBegin();
  float c[3] = {0.0f, 0.0f, 0.0f};
  int slot = pickRay(eye, dir, c);
  dab(eye, dir, slot, c, kind, id, 1);
  drag.pressTic = 1;
}

void mouseEditPointer(int x, int y) {
  pointerXY[0] = x;
  pointerXY[1] = y;
}

int mouseEditDragging(void) { return drag.held; }

void mouseEditDragEnd(void) {
  if (drag.held) terUndoGroupEnd();
  drag = editDrag{};
}

// Distance from c (centre frame now) to the last dab's point, brought into the same frame.
static float fromLastDab(const float *c) {
  float ox = 0.0f, oz = 0.0f;
  terToWorldNew(drag.lastChunk[0] - gMem->chunkCoords[0], drag.lastChunk[1] - gMem->chunkCoords[1], &ox, &oz,
                terrainScale);
  float d[3] = {c[0] - drag.last[0] - ox, c[1] - drag.last[1], c[2] - drag.last[2] - oz};
  return vectNorm(d, 3);
}

void mouseEditDragTic(void) {
  if (!drag.held) return;
  if (drag.pressTic) {
    drag.pressTic = 0;
    return;
  }
  if (gMem == nullptr || myCam == nullptr || uiPromptUp() || gameState == 2) return;
  int id = -1;
  int kind = uiChosenBrush(&id, nullptr);
  if (kind != uiBrushTexture && kind != uiBrushSculpt && kind != uiBrushSelect) return;
  if (uiPanelAt(pointerXY[0], pointerXY[1]) != uiHitNone) return;  // no dab through a panel
  float eye[3] = {0.0f, 0.0f, 0.0f};
  float dir[4] = {0.0f, 0.0f, 1.0f, 0.0f};
  mouseEditRay(pointerXY[0], pointerXY[1], eye, dir);
  float c[3] = {0.0f, 0.0f, 0.0f};
  int slot = pickRay(eye, dir, c);
  if (slot < 0) return;
  // Raise and Lower build up while held still; the others dab again once the pointer's ground point has moved
  // a quarter of the radius, so a slow drag does not pile dabs on one spot.
  int everyTic = kind == uiBrushSculpt && (id == 6 || id == 7);
  if (!everyTic && drag.hasLast && mouseEditInReach(c) && fromLastDab(c) < 0.25f * editBrushSize) return;
  dab(eye, dir, slot, c, kind, id, 0);
}

void mouseEditBrushKey(int key, int shift) {
  int dir = key == SDLK_RIGHTBRACKET ? 1 : -1;
  if (shift) terEditStepStrength(dir);
  else terEditStepSize(dir);
  printf("Brush: radius %d, strength %.1f\n", (int)(editBrushSize + 0.5f), (double)editBrushStrength);
}

int mouseEditPick(int x, int y, float *hit) {
  if (gMem == nullptr || frameViewCamera() == nullptr) return -1;
  float eye[3] = {0.0f, 0.0f, 0.0f};
  float dir[4] = {0.0f, 0.0f, 1.0f, 0.0f};
  mouseEditRay(x, y, eye, dir);
  return pickAlong(eye, dir, hit);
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
