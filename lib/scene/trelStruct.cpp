// trelStruct: model shapes, structures standing on the ground and following it, and picking along a ray.
#include "trelStruct.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "trel/kolt.h"
#include "trelTerrain.h"

namespace {


struct shapeEntry {
  const trelModel *model;
  const float *verts;
  unsigned numVerts;
  trelShape shape;
};
std::vector<shapeEntry> shapes;

// Chunk coordinates as one key.
long long chunkKey(int a, int b) { return (long long)(((unsigned long long)(unsigned)a << 32) | (unsigned)b); }
std::unordered_map<long long, unsigned> settledRevision;  // per loaded chunk, at the last settle

// Every entity from index first on, block by block (an index look-up walks the blocks from the start).
template <typename F>
void forEachEntity(int first, F f) {
  int i = 0;
  for (ArrayList *block = entities; block != nullptr; block = block->next) {
    trelEntity **ents = (trelEntity **)arrayListData(block);
    for (int k = 0; k < block->curEles; k++, i++)
      if (i >= first && ents[k]) f(ents[k], i);
  }
}

template <typename F>
void forEachChunk(ArrayList *terList, F f) {
  for (ArrayList *block = terList; block != nullptr; block = block->next) {
    trelTerrain **chunks = (trelTerrain **)arrayListData(block);
    for (int i = 0; i < block->curEles; i++)
      if (chunks[i]) f(chunks[i]);
  }
}

trelTerrain *findChunk(ArrayList *terList, int a, int b) {
  trelTerrain *found = nullptr;
  forEachChunk(terList, [&](trelTerrain *t) {
    if (!found && t->chunkCoords[0] == a && t->chunkCoords[1] == b) found = t;
  });
  return found;
}

// The top face of ter over (x, z) of its own frame.
int chunkGroundAt(trelTerrain *ter, float x, float z, float *y) {
  int found = 0;
  int n = terNumFaces(ter);
  for (int f = 0; f < n; f++) {
    float *p0 = nullptr, *p1 = nullptr, *p2 = nullptr;
    terFaceVerts(ter, f, &p0, &p1, &p2);
    float h = 0.0f;
    if (terFaceHeightAt(p0, p1, p2, x, z, &h) && (!found || h > *y)) {
      *y = h;
      found = 1;
    }
  }
  return found;
}

// Further out than this from its chunk a position is no place on the ground (a hand-edited file may say 1e30):
// the grid's integer arithmetic stays far from overflowing.
const float structFarthest = 1e6f;
const long long structFarChunks = 1000000;  // likewise for a chunk that far from the eye's

// The chunk a point of chunk's frame lies over, and the point in that chunk's frame; 0 for a point that lies
// over no chunk.
int chunkOver(const int chunk[2], float x, float z, int out[2], float *lx, float *lz) {
  if (!(fabsf(x) < structFarthest && fabsf(z) < structFarthest)) return 0;
  int d[2] = {0, 0};
  worldToTer(x, z, &d[0], &d[1], terrainScale);
  float ox = 0.0f, oz = 0.0f;
  terToWorldNew(d[0], d[1], &ox, &oz, terrainScale);
  long long a = (long long)chunk[0] + d[0], b = (long long)chunk[1] + d[1];
  if (a < INT_MIN || a > INT_MAX || b < INT_MIN || b > INT_MAX) return 0;
  out[0] = (int)a;
  out[1] = (int)b;
  *lx = x - ox;
  *lz = z - oz;
  return 1;
}

// The chunk over the point first; a point right on a border may find its face in a neighbour.
int groundAround(ArrayList *terList, const int over[2], float lx, float lz, float *y) {
  static const int around[7][2] = {{0, 0}, {-1, 1}, {0, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, 0}};
  for (int k = 0; k < 7; k++) {
    trelTerrain *ter = findChunk(terList, over[0] + around[k][0], over[1] + around[k][1]);
    if (!ter) continue;
    float ox = 0.0f, oz = 0.0f;
    terToWorldNew(around[k][0], around[k][1], &ox, &oz, terrainScale);
    if (chunkGroundAt(ter, lx - ox, lz - oz, y)) return 1;
  }
  return 0;
}

// The faces of one chunk binned on a grid over x and z, so that many structures over it find their face
// without a scan each; made per settle for the chunks that changed.
struct groundGrid {
  trelTerrain *ter = nullptr;
  float lo[2] = {0.0f, 0.0f};
  float cell = 1.0f;
  int n = 1;
  std::vector<std::vector<int>> bins;

  void build(trelTerrain *t) {
    ter = t;
    int nf = terNumFaces(t);
    float mn[2] = {FLT_MAX, FLT_MAX}, mx[2] = {-FLT_MAX, -FLT_MAX};
    for (int f = 0; f < nf; f++) {
      float *p[3] = {nullptr, nullptr, nullptr};
      terFaceVerts(t, f, &p[0], &p[1], &p[2]);
      for (int k = 0; k < 3; k++) {
        mn[0] = fminf(mn[0], p[k][0]);
        mx[0] = fmaxf(mx[0], p[k][0]);
        mn[1] = fminf(mn[1], p[k][2]);
        mx[1] = fmaxf(mx[1], p[k][2]);
      }
    }
    n = nf > 64 ? 12 : 1;
    float ext = fmaxf(mx[0] - mn[0], mx[1] - mn[1]);
    lo[0] = mn[0];
    lo[1] = mn[1];
    cell = ext > 0.0f ? ext / (float)n + 1e-4f : 1.0f;
    bins.assign((size_t)n * (size_t)n, std::vector<int>());
    for (int f = 0; f < nf; f++) {
      float *p[3] = {nullptr, nullptr, nullptr};
      terFaceVerts(t, f, &p[0], &p[1], &p[2]);
      float a[2] = {fminf(p[0][0], fminf(p[1][0], p[2][0])), fminf(p[0][2], fminf(p[1][2], p[2][2]))};
      float b[2] = {fmaxf(p[0][0], fmaxf(p[1][0], p[2][0])), fmaxf(p[0][2], fmaxf(p[1][2], p[2][2]))};
      int i0 = clampCell(a[0], 0), i1 = clampCell(b[0], 0), j0 = clampCell(a[1], 1), j1 = clampCell(b[1], 1);
      for (int i = i0; i <= i1; i++)
        for (int j = j0; j <= j1; j++) bins[(size_t)i * (size_t)n + (size_t)j].push_back(f);
    }
  }
  int clampCell(float v, int axis) const {
    int c = (int)floorf((v - lo[axis]) / cell);
    return c < 0 ? 0 : (c >= n ? n - 1 : c);
  }
  int heightAt(float x, float z, float *y) const {
    if (x < lo[0] - 1e-3f || z < lo[1] - 1e-3f || x > lo[0] + cell * n + 1e-3f || z > lo[1] + cell * n + 1e-3f)
      return 0;
    int found = 0;
    for (int f : bins[(size_t)clampCell(x, 0) * (size_t)n + (size_t)clampCell(z, 1)]) {
      float *p0 = nullptr, *p1 = nullptr, *p2 = nullptr;
      terFaceVerts(ter, f, &p0, &p1, &p2);
      float h = 0.0f;
      if (terFaceHeightAt(p0, p1, p2, x, z, &h) && (!found || h > *y)) {
        *y = h;
        found = 1;
      }
    }
    return found;
  }
};

// ---- picking ----

// The ray in the model frame of an entity at pos: S^-1 Rz^-1 Ry^-1 Rx^-1 (p - pos); t keeps its meaning.
void rayIntoModel(const trelEntity *e, const float *pos, const float *p, const float *d, float *mp, float *md) {
  float m[16], step[16];
  zRotMatrix4(m, -e->rots[2]);
  yRotMatrix4(step, -e->rots[1]);
  matMatMult(m, step);
  xRotMatrix4(step, -e->rots[0]);
  matMatMult(m, step);
  float rp[4] = {p[0] - pos[0], p[1] - pos[1], p[2] - pos[2], 0.0f}, rd[4] = {d[0], d[1], d[2], 0.0f};
  float op[4], od[4];
  matVectMult(m, rp, op);
  matVectMult(m, rd, od);
  for (int k = 0; k < 3; k++) {
    mp[k] = op[k] / e->scale;
    md[k] = od[k] / e->scale;
  }
}

// Entry and exit of the ray in the box; 0 when it misses it.
int rayBox(const float *p, const float *d, const trelShape &s, float *t0, float *t1) {
  float lo = -FLT_MAX, hi = FLT_MAX;
  for (int k = 0; k < 3; k++) {
    if (fabsf(d[k]) < 1e-12f) {
      if (p[k] < s.lo[k] || p[k] > s.hi[k]) return 0;
      continue;
    }
    float a = (s.lo[k] - p[k]) / d[k], b = (s.hi[k] - p[k]) / d[k];
    if (a > b) std::swap(a, b);
    lo = fmaxf(lo, a);
    hi = fminf(hi, b);
  }
  *t0 = lo;
  *t1 = hi;
  return lo <= hi;
}

// Moeller-Trumbore, either side of the triangle.
int rayTriangle(const float *p, const float *d, const float *a, const float *b, const float *c, float *t) {
  float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  float q[3];
  crossProd3(d, e2, q);
  float det = dotProd(e1, q, 3);
  if (fabsf(det) < 1e-12f) return 0;
  float s[3] = {p[0] - a[0], p[1] - a[1], p[2] - a[2]};
  float u = dotProd(s, q, 3) / det;
  if (u < 0.0f || u > 1.0f) return 0;
  float r[3];
  crossProd3(s, e1, r);
  float v = dotProd(d, r, 3) / det;
  if (v < 0.0f || u + v > 1.0f) return 0;
  *t = dotProd(e2, r, 3) / det;
  return 1;
}

// The nearest t in (0, best) at which the ray meets one of the model's triangles; 0 when none does.
int rayModel(const trelModel *m, const float *p, const float *d, float *best) {
  int hit = 0;
  for (unsigned f = 0; f < m->numFaces; f++) {
    const unsigned *ix = m->faces + 3 * f;
    if (ix[0] >= m->numVerts || ix[1] >= m->numVerts || ix[2] >= m->numVerts) continue;
    float t = 0.0f;
    if (rayTriangle(p, d, m->verts + 3 * ix[0], m->verts + 3 * ix[1], m->verts + 3 * ix[2], &t) && t > 0.0f &&
        t < *best) {
      *best = t;
      hit = 1;
    }
  }
  return hit;
}

}  // namespace

void trelStructReset(void) {
  shapes.clear();
  settledRevision.clear();
}

int trelModelShape(const trelModel *m, trelShape *out) {
  if (!m || m->numVerts == 0 || !m->verts) return 0;
  for (const shapeEntry &s : shapes) {
    if (s.model == m && s.verts == m->verts && s.numVerts == m->numVerts) {
      *out = s.shape;
      return 1;
    }
  }
  trelShape sh;
  for (int k = 0; k < 3; k++) sh.lo[k] = sh.hi[k] = m->verts[k];
  for (unsigned v = 1; v < m->numVerts; v++) {
    for (int k = 0; k < 3; k++) {
      sh.lo[k] = fminf(sh.lo[k], m->verts[3 * v + k]);
      sh.hi[k] = fmaxf(sh.hi[k], m->verts[3 * v + k]);
    }
  }
  for (shapeEntry &s : shapes) {
    if (s.model == m) {  // the record was read anew
      s = {m, m->verts, m->numVerts, sh};
      *out = sh;
      return 1;
    }
  }
  shapes.push_back({m, m->verts, m->numVerts, sh});
  *out = sh;
  return 1;
}

int trelGroundAt(ArrayList *terList, const int chunk[2], float x, float z, float *y) {
  int over[2] = {0, 0};
  float lx = 0.0f, lz = 0.0f;
  return chunkOver(chunk, x, z, over, &lx, &lz) && groundAround(terList, over, lx, lz, y);
}

float trelStructStandY(const trelModel *m, float scale, float groundY) {
  trelShape s;
  if (!trelModelShape(m, &s)) return groundY;
  return groundY - s.lo[1] * scale;
}

int trelStructStand(ArrayList *terList, trelEntity *e) {
  float g = 0.0f;
  if (!e || !trelGroundAt(terList, e->chunkCoord, e->loc[0], e->loc[2], &g)) return 0;
  e->loc[1] = trelStructStandY(e->model, e->scale, g);
  return 1;
}

int trelStructSettle(ArrayList *terList) {
  if (!entities) return 0;
  // Chunks whose revision is not the one seen last time; every change renews it, and a chunk read or made
  // anew has a revision never seen.
  std::unordered_map<long long, trelTerrain *> changed;
  std::unordered_map<long long, unsigned> now;
  forEachChunk(terList, [&](trelTerrain *t) {
    long long k = chunkKey(t->chunkCoords[0], t->chunkCoords[1]);
    now[k] = t->revision;
    auto it = settledRevision.find(k);
    if (it == settledRevision.end() || it->second != t->revision) changed[k] = t;
  });
  settledRevision.swap(now);
  if (changed.empty()) return 0;
  std::unordered_map<long long, groundGrid> grids;
  int moved = 0;
  forEachEntity(0, [&](trelEntity *e, int) {
    int over[2] = {0, 0};
    float lx = 0.0f, lz = 0.0f;
    if (!chunkOver(e->chunkCoord, e->loc[0], e->loc[2], over, &lx, &lz)) return;
    auto c = changed.find(chunkKey(over[0], over[1]));
    if (c == changed.end()) return;
    groundGrid &g = grids[c->first];
    if (!g.ter) g.build(c->second);
    float y = 0.0f;
    if (!g.heightAt(lx, lz, &y) && !groundAround(terList, over, lx, lz, &y)) return;
    float stand = trelStructStandY(e->model, e->scale, y);
    if (stand != e->loc[1]) {
      e->loc[1] = stand;
      moved++;
    }
  });
  return moved;
}

int trelStructPick(const float *eye, const float *dir, const int eyeChunk[2], float maxT, float *t) {
  if (!entities) return -1;
  int best = -1;
  float bestT = maxT;
  forEachEntity(sceneEntityCount, [&](const trelEntity *e, int i) {
    trelShape s;
    if (!e->model || !e->model->faces || !trelModelShape(e->model, &s) || !(e->scale > 0.0f)) return;
    long long da = (long long)e->chunkCoord[0] - eyeChunk[0], db = (long long)e->chunkCoord[1] - eyeChunk[1];
    if (da < -structFarChunks || da > structFarChunks || db < -structFarChunks || db > structFarChunks) return;
    float ox = 0.0f, oz = 0.0f;
    terToWorldNew((int)da, (int)db, &ox, &oz, terrainScale);
    float pos[3] = {e->loc[0] + ox, e->loc[1], e->loc[2] + oz};
    // A sphere about the model's origin holding its box first: most structures are nowhere near the ray.
    float r2 = 0.0f, c[3];
    for (int k = 0; k < 3; k++) {
      float ext = fmaxf(fabsf(s.lo[k]), fabsf(s.hi[k]));
      r2 += ext * ext;
      c[k] = pos[k] - eye[k];
    }
    float reach = sqrtf(r2) * e->scale;
    float along = dotProd(c, dir, 3);
    float dd = dotProd(dir, dir, 3);
    float off2 = dotProd(c, c, 3) - along * along / (dd > 0.0f ? dd : 1.0f);
    if (off2 > reach * reach) return;
    float mp[3], md[3];
    rayIntoModel(e, pos, eye, dir, mp, md);
    float t0 = 0.0f, t1 = 0.0f;
    if (!rayBox(mp, md, s, &t0, &t1) || t1 <= 0.0f || t0 >= bestT) return;
    if (rayModel(e->model, mp, md, &bestT)) best = i;
  });
  if (best >= 0 && t) *t = bestT;
  return best;
}

// How far below a structure's base its footprint reaches: ground that dips under its edge is still blocked.
static const float footprintBelow = 1.0f;

int trelStructFootprints(const int chunk[2], const float *pos, float reach, gravFootprint *out, int max) {
  int n = 0;
  forEachEntity(sceneEntityCount, [&](const trelEntity *e, int) {
    trelShape s;
    if (n >= max || !e->model || !trelModelShape(e->model, &s) || !(e->scale > 0.0f)) return;
    long long da = (long long)e->chunkCoord[0] - chunk[0], db = (long long)e->chunkCoord[1] - chunk[1];
    if (da < -2 || da > 2 || db < -2 || db > 2) return;  // no structure stands that far over its chunk's edge
    float ox = 0.0f, oz = 0.0f;
    terToWorldNew((int)da, (int)db, &ox, &oz, terrainScale);
    float c = cosf(e->rots[1]), si = sinf(e->rots[1]);  // the model's x axis turned as the entity draws it
    float mid[2] = {0.5f * (s.lo[0] + s.hi[0]) * e->scale, 0.5f * (s.lo[2] + s.hi[2]) * e->scale};
    gravFootprint f;
    f.axisX[0] = c;
    f.axisX[1] = si;
    f.centre[0] = e->loc[0] + ox + mid[0] * c - mid[1] * si;
    f.centre[1] = e->loc[2] + oz + mid[0] * si + mid[1] * c;
    f.half[0] = 0.5f * (s.hi[0] - s.lo[0]) * e->scale;
    f.half[1] = 0.5f * (s.hi[2] - s.lo[2]) * e->scale;
    f.yLo = e->loc[1] + s.lo[1] * e->scale - footprintBelow;
    float dx = f.centre[0] - pos[0], dz = f.centre[1] - pos[2];
    float r = reach + sqrtf(f.half[0] * f.half[0] + f.half[1] * f.half[1]);
    if (dx * dx + dz * dz > r * r) return;
    out[n++] = f;
  });
  return n;
}
