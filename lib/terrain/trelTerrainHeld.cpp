// trelTerrainHeld: changed chunks that streamed out unsaved, kept until a save writes them; the save retries.
#include "trelTerrain.h"

#include <cstdio>
#include <cstdlib>

const unsigned terHeldRetryFirstMs = 1000;
const unsigned terHeldRetryMaxMs = 60000;
const int terHeldRetryBatch = 16;

// Held chunks and the retry's schedule, owned here: made on the first chunk held, emptied by a reload.
static ArrayList *held = nullptr;       // of trelTerrain *, owned
static unsigned retryPauseMs = terHeldRetryFirstMs;
static unsigned retryAtMs = 0;          // the clock of the next try, valid while retryWaiting
static int retryWaiting = 0;            // 1: a try failed, the next waits for retryAtMs
static int retryFailedOutside = 0;      // 1: a step's save failed; the next retry call starts the pause

ArrayList *terHeldList(void) { return held; }

int terHeldCount(void) { return held ? arrayListGetLength(held) : 0; }

void terHeldAdd(trelTerrain *ter) {
  if (!held) held = initArrayList(32, sizeof(trelTerrain *), 32);
  arrayListAddEndPointer(held, ter);
}

trelTerrain *terHeldTake(int a, int b) {
  int n = terHeldCount();
  for (int i = 0; i < n; i++) {
    trelTerrain *t = (trelTerrain *)arrayListGetPointer(held, i);
    if (t->chunkCoords[0] == a && t->chunkCoords[1] == b) {
      arrayListRemove(held, i);
      return t;
    }
  }
  return nullptr;
}

void terHeldFreeAll(void) {
  int n = terHeldCount();
  for (int i = 0; i < n; i++) freeTerrain((trelTerrain *)arrayListGetPointer(held, i));
  freeArrayList(held);
  held = nullptr;
  retryPauseMs = terHeldRetryFirstMs;
  retryWaiting = retryFailedOutside = 0;
}

void terHeldRetryLater(void) { retryFailedOutside = 1; }

unsigned terHeldRetryPauseMs(void) { return retryPauseMs; }

static void retryFailed(unsigned nowMs) {
  retryWaiting = 1;
  retryAtMs = nowMs + retryPauseMs;
  retryPauseMs = retryPauseMs >= terHeldRetryMaxMs / 2 ? terHeldRetryMaxMs : retryPauseMs * 2;
}

// Tries the first chunks of the list; the ones written are let go of, the others go to the end, so a chunk
// that can never be written does not stand in front of the rest.
void terHeldRetry(unsigned nowMs, int saving) {
  if (!saving || terHeldCount() == 0) return;
  if (retryFailedOutside) {
    retryFailedOutside = 0;
    if (!retryWaiting) retryFailed(nowMs);
  }
  if (retryWaiting && (int)(nowMs - retryAtMs) < 0) return;
  retryWaiting = 0;
  int n = terHeldCount() < terHeldRetryBatch ? terHeldCount() : terHeldRetryBatch;
  trelTerrain *batch[terHeldRetryBatch];
  int saved[terHeldRetryBatch] = {0};
  for (int i = 0; i < n; i++) batch[i] = (trelTerrain *)arrayListGetPointer(held, i);
  for (int i = 0; i < n; i++) arrayListRemove(held, 0);
  int done = terSaveChunks(batch, n, terWorldDir(), saved);
  terSaveTell(batch, n, saved, 0);
  for (int i = 0; i < n; i++) {
    if (saved[i]) freeTerrain(batch[i]);
    else terHeldAdd(batch[i]);
  }
  if (done < n) {
    printf("terHeldRetry(): %d of %d held chunks still cannot be saved; the next try in %u ms\n", n - done, n,
           retryPauseMs);
    retryFailed(nowMs);
  } else {
    retryPauseMs = terHeldRetryFirstMs;  // the folder takes files again: the rest follow at the next tics
  }
}
