// trelTerrainStream: the loaded-chunk list: hexagon distance, building a hexagon of chunks, streaming, reload.
#include "trelTerrain.h"

#include <cstdio>
#include <cstdlib>

#include "logNotice.h"
#include "trel/trelMem.h"

// In 64 bits: coordinates anywhere in int range (a file named near INT_MIN) cannot overflow.
long long terHexDistance(int a1, int b1, int a2, int b2) {
  long long da = llabs((long long)a1 - (long long)a2);
  long long db = llabs((long long)b1 - (long long)b2);
  long long ds = llabs(((long long)a1 - (long long)a2) + ((long long)b1 - (long long)b2));
  long long m = da > db ? da : db;
  return m > ds ? m : ds;
}

int terInHexagon(int a, int b, const int middle[2], int radius) {
  return terHexDistance(a, b, middle[0], middle[1]) <= (long long)radius;
}

trelTerrain *terListFind(ArrayList *terList, int a, int b) {
  for (ArrayList *block = terList; block != nullptr; block = block->next) {
    trelTerrain **chunks = (trelTerrain **)arrayListData(block);
    for (int i = 0; i < block->curEles; i++) {
      if (chunks[i]->chunkCoords[0] == a && chunks[i]->chunkCoords[1] == b) {
        return chunks[i];
      }
    }
  }
  return nullptr;
}

// The first block with room takes the chunk: places left by dropped chunks are filled before a block is
// chained, so the list never holds more blocks than its most chunks at once need.
void terListAdd(ArrayList *terList, trelTerrain *ter) {
  trelTerrain **slot = (trelTerrain **)arrayListGetNext(terList);
  *slot = ter;
}

// What the last terFillHexagon did (terLastFill).
static int fillLoaded = 0, fillMade = 0, fillMissing = 0;

void terLastFill(int *loaded, int *made, int *missing) {
  *loaded = fillLoaded;
  *made = fillMade;
  *missing = fillMissing;
}

// A chunk whose file exists but cannot be trusted (-1) stays missing: a flat stand-in would later be
// saved over the player's file. The player is told on screen, as the file's trace line tells the terminal. A held
// chunk is newer than its file: it comes back first. Returns the chunk, or null when it stays missing.
static trelTerrain *ensureChunk(ArrayList *terList, int a, int b, float scale, int edge, int trace) {
  trelTerrain *ter = terListFind(terList, a, b);
  if (ter) {
    return ter;
  }
  ter = terHeldTake(a, b);
  if (ter) {
    terListAdd(terList, ter);
    return ter;
  }
  int coords[2] = {a, b};
  int found = loadTerrainOneFilesCoords(terList, terWorldDir(), coords);
  if (found == 1) {
    fillLoaded++;
    return terListFind(terList, a, b);
  }
  if (found == -1) {
    char path[4096] = {0};
    terrainFileName(path, sizeof(path), terWorldDir(), a, b);
    logNoticeFault("%s %s: left as it is, its chunk is missing", path, terLastRefusal());
    fillMissing++;
    return nullptr;
  }
  fillMade++;
  ter = initTerrain(edge, a, b, scale / edge);
  terListAdd(terList, ter);
  if (trace) {
    printf("ter: %p\n", (void *)ter);
  }
  return ter;
}

void checkAndSpawn(ArrayList *terList, int coX, int coY, float scale, int edge) {
  ensureChunk(terList, coX, coY, scale, edge, 1);
}

// Rows b from reach down to -reach, each from its smallest a up: (-reach, reach) first, (reach, -reach) last.
void terFillHexagon(ArrayList *terList, const int middle[2], int reach, float scale, int edge, int trace) {
  fillLoaded = fillMade = fillMissing = 0;
  for (int b = reach; b >= -reach; b--) {
    int aLast = hexRowLast(reach, b);
    for (int a = hexRowFirst(reach, b); a <= aLast; a++) {
      ensureChunk(terList, middle[0] + a, middle[1] + b, scale, edge, trace);
    }
  }
}

// Drop pass: every chunk at distance >= radius leaves the list, saved first when saving is 1. A chunk that
// world/ then still lacks (saving off, or its save failed) is held, so the player's edits are never let go of;
// one that world/ holds, or that is flat as generated, is released.
static void dropFar(ArrayList *terList, const int middle[2], int radius, int saving) {
  int total = arrayListGetLength(terList);
  if (total == 0) {
    return;
  }
  trelTerrain **far = (trelTerrain **)trelAlloc((size_t)total * sizeof(trelTerrain *), "walkOverEdge()");
  int *saved = (int *)trelAllocZero((size_t)total, sizeof(int), "walkOverEdge()");
  int n = 0;
  for (ArrayList *block = terList; block != nullptr; block = block->next) {
    trelTerrain **chunks = (trelTerrain **)arrayListData(block);
    for (int i = 0; i < block->curEles; i++) {
      if (terHexDistance(chunks[i]->chunkCoords[0], chunks[i]->chunkCoords[1], middle[0], middle[1]) >= radius) {
        far[n++] = chunks[i];
      }
    }
  }
  if (saving == 1 && n > 0) {
    int done = terSaveChunks(far, n, terWorldDir(), saved);
    terSaveTell(far, n, saved, 0);
    if (done < n) {
      terHeldRetryLater();
    }
  }
  // Removing slot i moves the next chunk into it, so i is examined again.
  int k = 0;
  for (ArrayList *block = terList; block != nullptr && k < n; block = block->next) {
    int i = 0;
    while (i < block->curEles && k < n) {
      trelTerrain *ter = ((trelTerrain **)arrayListData(block))[i];
      if (ter != far[k]) {
        i++;
        continue;
      }
      arrayListRemove(block, i);
      if (ter->unsaved) {
        if (saving == 1 && !saved[k]) {
          char path[64] = {0};
          terrainFileName(path, sizeof(path), terWorldDir(), ter->chunkCoords[0], ter->chunkCoords[1]);
          printf("walkOverEdge(): %s not saved; chunk (%d, %d) is kept until it can be saved\n", path,
                 ter->chunkCoords[0], ter->chunkCoords[1]);
        }
        terHeldAdd(ter);
      } else {
        freeTerrain(ter);
      }
      k++;
    }
  }
  free(saved);
  free(far);
}

void terStreamStep(const int middle[2], int radius, ArrayList *terList, int saving, float scale, int edge) {
  dropFar(terList, middle, radius, saving);
  terFillHexagon(terList, middle, radius - 1, scale, edge, 1);
}

// The same building as streaming, from a fresh list: no chunk of the old list survives.
ArrayList *terReloadWorld(ArrayList *terList, const int middle[2], int reach, int trace) {
  freeWorld(terList);
  terHeldFreeAll();
  if (trace) {
    printf("World Freed\n");
  }
  ArrayList *fresh = initArrayList(10, sizeof(trelTerrain *), 10);
  if (trace) {
    printf("reinit\n");
  }
  terFillHexagon(fresh, middle, reach, terrainScale, terrainEdge, 0);
  if (fillLoaded == 0 && fillMissing == 0) {
    logNoticeInfo("Nothing saved in %s around here: new ground", terWorldDir());
  } else {
    char made[32] = "", missing[40] = "";
    if (fillMade > 0) snprintf(made, sizeof(made), ", %d new", fillMade);
    if (fillMissing > 0) snprintf(missing, sizeof(missing), ", %d missing", fillMissing);
    logNoticeInfo("Loaded %d chunk%s from %s%s%s", fillLoaded, fillLoaded == 1 ? "" : "s", terWorldDir(), made,
                  missing);
  }
  return fresh;
}
