// trelGravity: the walking unit's module settings, its neighbourhood slots and the chunk streaming step.
#include "trelGravity.h"

#include <cstdlib>

float trelGrav_SMALL_NUM = 0.001f;

// The guard's start values, written here once: the initial values and trelGravReset both take them.
static const int startLoopBreakerOn = 1, startLoopLimit = 64;
int loopBreaker = 0;
int loopBreakerOn = startLoopBreakerOn;
int loopLimit = startLoopLimit;

int gravDebug = 0;
int gravDebug1 = 0;
int gravDebug2 = 0;
int logWrite = 0;

void trelGravReset(void) {
  loopBreaker = 0;
  loopBreakerOn = startLoopBreakerOn;
  loopLimit = startLoopLimit;
  gravDebug = gravDebug1 = gravDebug2 = logWrite = 0;
  gravSetPlaceRule(nullptr);  // the shell hands its rule over again after the reset
  trelGravFootprints = nullptr;  // and its footprints
}

void trelGravUnitReset(trelGravity *unit, float x, float y, float z) {
  *unit = trelGravity();
  unit->position[0] = x;
  unit->position[1] = y;
  unit->position[2] = z;
  unit->typeIndex = 8;
  unit->addMoveSpeed = 0.6f;
  unit->maxMoveSpeed = 1.0f;
  unit->ignoreFace = -1;
  unit->ignoreChunk = -1;
}

// Every slot is emptied first: a slot whose chunk left the list must not keep pointing at freed memory.
void fillTerArray(trelGravity *memObj, ArrayList *ters) {
  for (int i = 0; i < 7; i++) {
    memObj->terArray[i] = nullptr;
  }
  for (ArrayList *block = ters; block != nullptr; block = block->next) {
    trelTerrain **chunks = (trelTerrain **)arrayListData(block);
    for (int j = 0; j < block->curEles; j++) {
      trelTerrain *ter = chunks[j];
      int slot = terSlotOf(ter->chunkCoords[0] - memObj->chunkCoords[0], ter->chunkCoords[1] - memObj->chunkCoords[1]);
      if (slot >= 0) {
        memObj->terArray[slot] = ter;
      }
    }
  }
}

void gravMoveChunk(trelGravity *gravMem, int slot, ArrayList *terList) {
  gravMem->chunkCoords[0] += chunkArrayCoords[slot][0];
  gravMem->chunkCoords[1] += chunkArrayCoords[slot][1];
  fillTerArray(gravMem, terList);
}

void walkOverEdge(const int chunkCoords[2], int radius, ArrayList *terList, int saving) {
  terStreamStep(chunkCoords, radius, terList, saving, terrainScale, terrainEdge);
}
