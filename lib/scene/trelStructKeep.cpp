// trelStructKeep: which placed structures world/structures lacks, and their copy in the recovery folder; GL-free.
#include "trelStructKeep.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "trel.h"
#include "trelStructFile.h"

namespace {

// A placed structure as compared: every field the file keeps but its height, bit for bit (the file gives floats
// back exactly). The height follows the ground, which the chunks' own count covers.
struct keepRec {
  const void *model;
  float scale;
  float loc[3];
  float rots[3];
  int chunk[2];
};

bool recLess(const keepRec &x, const keepRec &y) { return memcmp(&x, &y, sizeof(keepRec)) < 0; }

// What world/ holds (set by trelStructMarkSaved), sorted; the state last counted, in list order, and its count.
std::vector<keepRec> savedRecs;
std::vector<keepRec> countedRecs;
int countedUnsaved = 0;
bool counted = false;

keepRec recOf(const trelEntity *e) {
  keepRec r;
  memset(&r, 0, sizeof r);  // padding too: records are compared as bytes
  r.model = e->model;
  r.scale = e->scale;
  r.loc[0] = e->loc[0];
  r.loc[2] = e->loc[2];  // the height is the ground's under it, found again whenever that ground changes
  memcpy(r.rots, e->rots, sizeof r.rots);
  r.chunk[0] = e->chunkCoord[0];
  r.chunk[1] = e->chunkCoord[1];
  return r;
}

int placedCount(void) {
  int n = entities ? arrayListGetLength(entities) - sceneEntityCount : 0;
  return n > 0 ? n : 0;
}

const trelEntity *placedAt(int i) { return (const trelEntity *)arrayListGetPointer(entities, sceneEntityCount + i); }

std::vector<keepRec> placedRecs(void) {
  std::vector<keepRec> out;
  int n = placedCount();
  for (int i = 0; i < n; i++) out.push_back(recOf(placedAt(i)));
  return out;
}

// The placed structures are those last counted: asked every frame, so it allocates nothing.
bool sameAsCounted(void) {
  int n = placedCount();
  if (!counted || n != (int)countedRecs.size()) return false;
  for (int i = 0; i < n; i++) {
    keepRec r = recOf(placedAt(i));
    if (memcmp(&r, &countedRecs[(size_t)i], sizeof r) != 0) return false;
  }
  return true;
}

}  // namespace

void trelStructKeepReset(void) {
  savedRecs.clear();
  countedRecs.clear();
  countedUnsaved = 0;
  counted = false;
  trelStructFileRefused = 0;
}

void trelStructMarkSaved(void) {
  savedRecs = placedRecs();
  std::sort(savedRecs.begin(), savedRecs.end(), recLess);
  counted = false;
}

// Structures added and removed since the save, matched as a multiset; a moved or turned one is one of each,
// so the count is the larger of the two.
int trelStructUnsaved(void) {
  if (sameAsCounted()) return countedUnsaved;
  std::vector<keepRec> now = placedRecs();
  countedRecs = now;
  std::sort(now.begin(), now.end(), recLess);
  size_t i = 0, j = 0;
  int added = 0, removed = 0;
  while (i < now.size() || j < savedRecs.size()) {
    if (j == savedRecs.size() || (i < now.size() && recLess(now[i], savedRecs[j]))) {
      added++;
      i++;
    } else if (i == now.size() || recLess(savedRecs[j], now[i])) {
      removed++;
      j++;
    } else {
      i++;
      j++;
    }
  }
  countedUnsaved = added > removed ? added : removed;
  counted = true;
  return countedUnsaved;
}

char *trelStructRecoverText(int *size) {
  *size = 0;
  if (trelStructUnsaved() == 0) return nullptr;
  return trelStructFileText(size);
}

int trelStructRecoverCheck(const char *path) { return trelStructFileCheck(path); }

int trelStructRecoverApply(const char *folder) {
  std::string path = std::string(folder) + TREL_STRUCT_FILE_NAME;
  if (!trelStructFileCheck(path.c_str())) return 0;
  int refused = trelStructFileRefused;  // about world/structures, which this read does not touch
  int ok = trelStructLoad(folder);
  trelStructFileRefused = refused;
  return ok;
}
