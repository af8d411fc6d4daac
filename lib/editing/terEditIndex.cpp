// terEditIndex: the faces around each vertex of the seven slots, built once per stroke and kept up to date
// by the passes that change faces, so a pass looks up a vertex's faces instead of scanning its chunk.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "terEdit.h"

// Stroke state, owned by grandBrush: made by terEditIndexBegin, dropped by terEditIndexEnd; the vectors keep
// their storage between strokes. A slot marked stale is rebuilt at its next look-up (after face removals,
// which renumber the faces behind the removed one).
struct terEditSlotIndex {
  trelTerrain *ter;
  int stale;
  std::vector<std::vector<int>> faces;  // per vertex index: the faces holding it, ascending
  int byXBuilt;
  std::vector<std::pair<float, int>> byX;  // live vertices by x, for the copy search while nothing moves
};
static terEditSlotIndex terEditIdx[7];
static int terEditIdxActive = 0;
static int terEditIdxPositionsFixed = 0;  // 1 from the stroke's start until the first vertex moves

static void rebuildSlot(terEditSlotIndex *x) {
  x->stale = 0;
  trelTerrain *ter = x->ter;
  for (std::vector<int> &v : x->faces) {
    v.clear();
  }
  if ((int)x->faces.size() < ter->numVerts) {
    x->faces.resize((size_t)ter->numVerts);
  }
  int f = 0;
  for (ArrayList *b = ter->faces; b; b = b->next) {
    faceEle *fs = (faceEle *)arrayListData(b);
    for (int i = 0; i < b->curEles; i++, f++) {
      const int *g = fs[i].indexes;
      for (int k = 0; k < 3; k++) {
        if (g[k] < 0 || g[k] >= ter->numVerts || (k > 0 && g[k] == g[0]) || (k == 2 && g[2] == g[1])) {
          continue;
        }
        x->faces[(size_t)g[k]].push_back(f);
      }
    }
  }
}

void terEditIndexBegin(trelTerrain **terArray) {
  for (int s = 0; s < 7; s++) {
    terEditIdx[s].ter = terArray[s];
    terEditIdx[s].stale = 1;
    terEditIdx[s].byXBuilt = 0;
  }
  terEditIdxActive = 1;
  terEditIdxPositionsFixed = 1;
}

void terEditIndexEnd(void) {
  terEditIdxActive = 0;
  terEditIdxPositionsFixed = 0;
  for (int s = 0; s < 7; s++) {
    terEditIdx[s].ter = nullptr;
  }
}

// The slot's index when it serves this chunk, else null (outside a stroke, or another chunk).
static terEditSlotIndex *slotIndex(trelTerrain **terArray, int s) {
  if (!terEditIdxActive || s < 0 || s > 6 || !terArray[s] || terEditIdx[s].ter != terArray[s]) {
    return nullptr;
  }
  terEditSlotIndex *x = &terEditIdx[s];
  if (x->stale) {
    rebuildSlot(x);
  }
  return x;
}

int terEditFacesAround(trelTerrain **terArray, int s, int v, const int **faces) {
  terEditSlotIndex *x = slotIndex(terArray, s);
  if (!x) {
    *faces = nullptr;
    return terNumFaces(terArray[s]);  // no index: the caller scans every face
  }
  if (v < 0 || v >= (int)x->faces.size()) {
    *faces = nullptr;
    return 0;
  }
  *faces = x->faces[(size_t)v].data();
  return (int)x->faces[(size_t)v].size();
}

static void listRemove(std::vector<int> *list, int f) {
  for (size_t i = 0; i < list->size(); i++) {
    if ((*list)[i] == f) {
      list->erase(list->begin() + (long)i);
      return;
    }
  }
}

static void listInsert(std::vector<int> *list, int f) {
  size_t i = list->size();
  while (i > 0 && (*list)[i - 1] > f) {
    i--;
  }
  if (i > 0 && (*list)[i - 1] == f) {
    return;
  }
  list->insert(list->begin() + (long)i, f);
}

static std::vector<int> *vertList(terEditSlotIndex *x, int v) {
  if (v < 0) {
    return nullptr;
  }
  if (v >= (int)x->faces.size()) {
    x->faces.resize((size_t)v + 1);
  }
  return &x->faces[(size_t)v];
}

void terEditIndexCorners(trelTerrain *ter, int s, int f, const int *before, const int *after) {
  if (!terEditIdxActive || s < 0 || s > 6 || !ter || terEditIdx[s].ter != ter || terEditIdx[s].stale) {
    return;  // nothing to keep up, or rebuilt from the chunk at the next look-up
  }
  terEditSlotIndex *x = &terEditIdx[s];
  for (int k = 0; k < 3; k++) {
    if (before && before[k] != -1) {
      std::vector<int> *l = vertList(x, before[k]);
      if (l) listRemove(l, f);
    }
  }
  for (int k = 0; k < 3; k++) {
    if (after) {
      std::vector<int> *l = vertList(x, after[k]);
      if (l) listInsert(l, f);
    }
  }
}

void terEditIndexStale(trelTerrain *ter, int s) {
  if (terEditIdxActive && s >= 0 && s <= 6 && ter && terEditIdx[s].ter == ter) {
    terEditIdx[s].stale = 1;
  }
}

void terEditIndexPositionsMoving(void) { terEditIdxPositionsFixed = 0; }

void terEditIndexRelease(void) {
  for (terEditSlotIndex &x : terEditIdx) x = terEditSlotIndex();
  terEditIdxActive = 0;
  terEditIdxPositionsFixed = 0;
}

int terEditFindCopy(trelTerrain **terArray, int c, const float *p, float x, float z, int *found) {
  if (!terEditIdxPositionsFixed) {
    return 0;
  }
  terEditSlotIndex *x0 = slotIndex(terArray, c);
  if (!x0) {
    return 0;
  }
  trelTerrain *ter = x0->ter;
  if (!x0->byXBuilt) {
    x0->byXBuilt = 1;
    x0->byX.clear();
    int base = 0;
    for (ArrayList *b = ter->verts; b && base < ter->numVerts; b = b->next) {
      vertTex *vs = (vertTex *)arrayListData(b);
      for (int i = 0; i < b->curEles && base + i < ter->numVerts; i++) {
        if (vs[i].exists != 0 && std::isfinite(vs[i].loc[0])) {  // a non-finite position matches nothing
          x0->byX.push_back(std::make_pair(vs[i].loc[0], base + i));
        }
      }
      base += b->curEles;
    }
    std::sort(x0->byX.begin(), x0->byX.end());
  }
  // The same test as the scan, on the few records whose x can pass it; the lowest index wins, as in the scan.
  float want = p[0] - x;
  float margin = 2.0f * terSamePosDist;
  auto it = std::lower_bound(x0->byX.begin(), x0->byX.end(), std::make_pair(want - margin, -1));
  int best = -1;
  for (; it != x0->byX.end() && it->first <= want + margin; ++it) {
    float *q = getTerVertLoc(ter, it->second);
    float d[3] = {q[0] - p[0] + x, q[1] - p[1], q[2] - p[2] + z};
    if ((best < 0 || it->second < best) && terNearDelta(d)) {
      best = it->second;
    }
  }
  *found = best;
  return 1;
}
