// trelGravityPlace: the unit placed on the ground at its x and z whenever the ground under it is replaced.
#include <cfloat>
#include <cstdio>

#include "trelGravity.h"

// The program's rule (set by the shell: on the ground, else at the spawn); null: gravPlaceOnGround alone.
static void (*placeRule)(trelGravity *unit, ArrayList *terList) = nullptr;

void gravSetPlaceRule(void (*rule)(trelGravity *unit, ArrayList *terList)) { placeRule = rule; }

void gravPlaceUnit(trelGravity *unit, ArrayList *terList) {
  if (unit == nullptr) return;
  if (placeRule != nullptr) {
    placeRule(unit, terList);
  } else if (!gravPlaceOnGround(unit, terList)) {
    unit->typeIndex = 7;  // nothing under it: it falls from where it is
  }
}

// The highest live vertex of the loaded slots (heights are the same in every chunk's frame); 0 when no slot
// holds a chunk.
static int gravSlotsTop(const trelGravity *unit, float *top) {
  int any = 0;
  *top = -FLT_MAX;
  for (int c = 0; c < 7; c++) {
    trelTerrain *ter = unit->terArray[c];
    if (ter == nullptr) continue;
    for (ArrayList *blk = ter->verts; blk != nullptr; blk = blk->next) {
      const vertTex *v = (const vertTex *)arrayListData(blk);
      for (int i = 0; i < blk->curEles; i++) {
        if (v[i].exists == 1 && v[i].loc[1] > *top) {
          *top = v[i].loc[1];
          any = 1;
        }
      }
    }
  }
  return any;
}

static void gravStill(trelGravity *unit) {
  unit->curMoveSpeed = 0.0f;
  unit->midMoveSpeed = 0.0f;
  for (int i = 0; i < 3; i++) {
    unit->curMoveVec[i] = 0.0f;
    unit->tmpMoveVec[i] = 0.0f;
  }
}

// As the spawn places the unit: a sphere swept straight down from above every loaded vertex meets the topmost
// surface under its x and z, and the unit lands there as a flight lands. A unit in the air above that surface
// keeps flying (it lands by itself); one standing, not yet placed, or in the air below the surface (inside a
// mound that replaced the ground) is put on it.
int gravPlaceOnGround(trelGravity *unit, ArrayList *terList) {
  fillTerArray(unit, terList);
  float top = 0.0f;
  if (!gravSlotsTop(unit, &top)) return 0;
  trelGravity probe = *unit;
  probe.position[1] = top + 1.0f + trelGravRadius;
  probe.curMoveVec[0] = 0.0f;
  probe.curMoveVec[1] = -1.0f;
  probe.curMoveVec[2] = 0.0f;
  probe.typeIndex = 7;  // nothing is stood on: no face is skipped
  probe.faceIndex = -1;
  probe.ignoreFace = -1;
  probe.ignoreChunk = -1;
  float barys[2] = {0.0f, 0.0f};
  int type = 0;
  int slot = 0;
  int face = -1;
  float dist = 1.0e6f;  // any depth: the topmost surface is the first met
  adjTerSearch(&probe, barys, &type, &slot, &face, &dist);
  if (face == -1) return 0;
  handleCollision(&probe, barys, type, face, slot, terList);
  if (unit->typeIndex == 7 && unit->position[1] > probe.position[1]) return 1;  // heights: any frame
  *unit = probe;
  unit->ignoreFace = -1;
  unit->ignoreChunk = -1;
  unit->jumping = 0;
  gravStill(unit);
  printf("gravPlaceOnGround(): (%f, %f, %f) in chunk (%d, %d), type %d\n", unit->position[0], unit->position[1],
         unit->position[2], unit->chunkCoords[0], unit->chunkCoords[1], unit->typeIndex);
  return 1;
}
