// structEdit: pointing at placed structures, and removing, turning and moving them with keys and the mouse.
#include "structEdit.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstring>

#include "frameView.h"
#include "main.h"
#include "mouseEdit.h"
#include "plimbUi.h"
#include "scenePlace.h"
#include "settings.h"
#include "trel/kolt.h"
#include "trelStruct.h"
#include "trelStructFile.h"
#include "trelTerrain.h"

trelEntity *structPointed = nullptr;
trelEntity *structCarried = nullptr;
float structPreviewTurn = 0.0f;

static sceneStructRec carriedFrom = {};
static int carriedLoads = 0;   // trelStructLoads when it was picked up: a reload frees it
static int releaseTaken = 0;

static int carriedIndex(void) {
  if (!structCarried) return -1;
  int i = trelStructLoads == carriedLoads ? scenePlacedIndex(structCarried) : -1;
  if (i < 0) structCarried = nullptr;  // gone with a reload
  return i;
}

// The ground under the pointer in the frame of the unit's chunk; 0 over the sky.
static int groundUnder(int x, int y, float *hit, int *slot) {
  *slot = mouseEditPick(x, y, hit);
  return *slot >= 0;
}

// The carried structure follows the pointer: over the ground's chunk, its base on the ground.
static void carryTo(int x, int y) {
  float hit[3] = {0.0f, 0.0f, 0.0f};
  int slot = -1;
  if (!groundUnder(x, y, hit, &slot) || !gMem) return;
  structCarried->loc[0] = hit[0];
  structCarried->loc[2] = hit[2];
  structCarried->chunkCoord[0] = gMem->chunkCoords[0] + chunkArrayCoords[slot][0];
  structCarried->chunkCoord[1] = gMem->chunkCoords[1] + chunkArrayCoords[slot][1];
  structCarried->loc[1] = trelStructStandY(structCarried->model, structCarried->scale, hit[1]);
}

static int pointerOverScene(int x, int y) {
  return gameState != 2 && !uiPromptUp() && uiPanelAt(x, y) == uiHitNone && gMem && frameViewCamera();
}

void structEditPoint(int x, int y) {
  structPointed = nullptr;
  if (carriedIndex() >= 0) {
    carryTo(x, y);
    return;
  }
  if (!pointerOverScene(x, y) || !entities || arrayListGetLength(entities) <= sceneEntityCount) return;
  float eye[3] = {0.0f, 0.0f, 0.0f};
  float dir[4] = {0.0f, 0.0f, 1.0f, 0.0f};
  genCamTransVect3rd(frameViewCamera(), eye);  // the camera of the picture the pointer is on
  makeClickVect(x, y, dir);
  // Only what stands in front of the ground under the pointer.
  float maxT = 1e9f;
  float hit[3] = {0.0f, 0.0f, 0.0f};
  int slot = -1;
  if (groundUnder(x, y, hit, &slot)) {
    float ox = 0.0f, oz = 0.0f;
    terSlotDelta(slot, 0, &ox, &oz);
    float d[3] = {hit[0] + ox - eye[0], hit[1] - eye[1], hit[2] + oz - eye[2]};
    maxT = vectNorm(d, 3) + 1e-3f;
  }
  float t = 0.0f;
  int i = trelStructPick(eye, dir, gMem->chunkCoords, maxT, &t);
  if (i >= 0) structPointed = (trelEntity *)arrayListGetPointer(entities, i);
}

void structEditDrop(void) {
  int i = carriedIndex();
  if (i >= 0) {
    trelEntity *e = structCarried;
    e->loc[0] = carriedFrom.loc[0];
    e->loc[2] = carriedFrom.loc[2];
    memcpy(e->rots, carriedFrom.rots, sizeof e->rots);
    memcpy(e->chunkCoord, carriedFrom.chunk, sizeof e->chunkCoord);
    trelStructStand(teras, e);
    printf("structEdit: the structure goes back where it stood\n");
  }
  structCarried = nullptr;
}

// Whether a preview of the chosen structure item is shown (its turn is what , and . change then).
static int previewShown(void) {
  return actionBarSelected == 0 && myUis.minimized[minItemS] != -1 && hotScrollStructure(&myUis.itemScroll);
}

static void turnKey(float yaw) {
  int carried = carriedIndex();
  if (carried >= 0) {
    structCarried->rots[1] = sceneWrapYaw(structCarried->rots[1] + yaw);  // part of the move's step
  } else if (structPointed) {
    int i = scenePlacedIndex(structPointed);
    if (i >= 0 && sceneTurnStructure(i, yaw)) printf("structEdit: turned structure %d\n", i);
  } else if (previewShown()) {
    structPreviewTurn = sceneWrapYaw(structPreviewTurn + yaw);
    printf("structEdit: the preview turns to %.0f degrees\n", (double)structPreviewTurn * 57.29577951308232);
  }
}

int structEditKey(int key, int x, int y) {
  if (key != SDLK_DELETE && key != ',' && key != '.' && key != 'm') return 0;
  structEditPoint(x, y);
  int carried = carriedIndex();
  if (key == SDLK_DELETE) {
    trelEntity *e = structPointed;
    if (carried >= 0) {
      e = structCarried;
      structEditDrop();  // the step takes it away from where it stood
    }
    int i = scenePlacedIndex(e);
    if (i >= 0 && sceneRemoveStructure(i)) printf("structEdit: removed structure %d\n", i);
    structPointed = nullptr;
  } else if (key == ',' || key == '.') {
    turnKey(key == ',' ? structTurnStep : -structTurnStep);
  } else if (carried >= 0) {
    structEditDrop();  // M again: back where it was
  } else if (structPointed) {
    structCarried = structPointed;
    carriedLoads = trelStructLoads;
    sceneStructRecOf(structCarried, &carriedFrom);
    structPointed = nullptr;
    printf("structEdit: picked up structure %d\n", scenePlacedIndex(structCarried));
  }
  return 1;
}

int structEditRightPress(int x, int y) {
  int i = carriedIndex();
  if (i < 0) return 0;
  carryTo(x, y);
  if (sceneStructureMoved(i, &carriedFrom)) printf("structEdit: moved structure %d\n", i);
  structCarried = nullptr;
  releaseTaken = 1;
  return 1;
}

int structEditTakeRelease(void) {
  int taken = releaseTaken;
  releaseTaken = 0;
  return taken;
}

void structEditReset(void) {
  structPointed = structCarried = nullptr;
  structPreviewTurn = 0.0f;
  carriedFrom = sceneStructRec();
  carriedLoads = 0;
  releaseTaken = 0;
}

int structEditBusy(void) { return carriedIndex() >= 0 || structPointed != nullptr; }
