// walking_player_util: the program's tic without drawing (held keys -> control -> move -> streaming), rough
// ground made by moving vertices, and the per-tic checks of a unit that must never be lost.
#ifndef WALKING_PLAYER_UTIL_H
#define WALKING_PLAYER_UTIL_H

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>

#include "playing_util.h"
#include "rayFace.h"
#include "trel/kolt.h"

// Height of the ground at a world point (x, z); a function of the point alone, so seams always match.
using GroundShape = std::function<float(float x, float z)>;

// Every vertex of every loaded chunk at the shape's height.
inline void shapeGround(const GroundShape &h) {
  for (ArrayList *block = teras; block; block = block->next) {
    trelTerrain **chunks = (trelTerrain **)arrayListData(block);
    for (int i = 0; i < block->curEles; i++) {
      trelTerrain *ter = chunks[i];
      float ox = 0.0f;
      float oz = 0.0f;
      terToWorldNew(ter->chunkCoords[0], ter->chunkCoords[1], &ox, &oz, terrainScale);
      for (int k = 0; k < ter->numVerts; k++) {
        float *p = terVert(ter, k);
        p[1] = h(p[0] + ox, p[2] + oz);
      }
    }
  }
}

// Small deterministic generator, so a failing run can be replayed from its seed.
struct PlayerLcg {
  unsigned s = 0;
  float next() {
    s = s * 1664525u + 1013904223u;
    return (float)((s >> 8) & 0xffffff) / 16777216.0f;
  }
};

// Steep creases, a cliff and a ridge near the spawn, fading to flat ground 45 from it (slopes up to 1.6).
inline float roughGround(float x, float z) {
  float valley = std::min(1.5f * std::fabs(z - 6.0f), 4.0f);
  float cliff = x > 10.0f ? 3.0f : 0.0f;
  float ridge = std::max(0.0f, 3.0f - 1.8f * std::fabs(z + 12.0f));
  float crease = std::min(1.6f * std::fabs(x + 20.0f), 3.0f);
  float bumps = 0.4f * std::sin(0.9f * x) * std::cos(0.7f * z);
  float h = valley + cliff + ridge + crease + bumps;
  float r = std::sqrt(x * x + z * z);
  float fade = std::min(std::max((45.0f - r) / 10.0f, 0.0f), 1.0f);
  return h * fade;
}

// Jagged ground: every vertex at its own height (up to 4.5 over a spacing of 3), from a hash of its position.
inline float jaggedGround(float x, float z) {
  unsigned hx = (unsigned)(int)std::lround(x * 8.0f);
  unsigned hz = (unsigned)(int)std::lround(z * 8.0f);
  unsigned h = hx * 73856093u ^ hz * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  float r = std::sqrt(x * x + z * z);
  float fade = std::min(std::max((45.0f - r) / 10.0f, 0.0f), 1.0f);
  return 4.5f * (float)(h & 0xffff) / 65535.0f * fade;
}

// Random held-key patterns: W mostly, with S, turning, strafing, held Space and Shift (slow walking) mixed in.
inline void playerPickKeys(PlayerLcg &rng) {
  auto hold = [](int key, bool on) { on ? keyPress(key) : keyRelease(key); };
  hold('w', rng.next() < 0.7f);
  hold('s', rng.next() < 0.12f);
  float turn = rng.next();
  hold('a', turn < 0.2f);
  hold('d', turn > 0.8f);
  float strafe = rng.next();
  hold('q', strafe < 0.12f);
  hold('e', strafe > 0.88f);
  hold(SDLK_SPACE, rng.next() < 0.25f);
  hold(SDLK_LSHIFT, rng.next() < 0.2f);
}

// The unit's position in world coordinates.
inline void unitWorld(const trelGravity *g, float *w) {
  float ox = 0.0f;
  float oz = 0.0f;
  terToWorldNew(g->chunkCoords[0], g->chunkCoords[1], &ox, &oz, terrainScale);
  w[0] = g->position[0] + ox;
  w[1] = g->position[1];
  w[2] = g->position[2] + oz;
}

// The unit standing on face f of its chunk at pair (of surface type code type), lifted 0.501 off it.
inline void unitStandOn(trelGravity *g, int f, int type, const float *pair) {
  float *f0 = nullptr;
  float *f1 = nullptr;
  float *f2 = nullptr;
  terFaceVerts(g->terArray[0], f, &f0, &f1, &f2);
  float n[3] = {0.0f, 0.0f, 0.0f};
  faceNorm(f0, f1, f2, n);
  vectNormalize(n, 3);
  g->faceIndex = f;
  g->typeIndex = type;
  g->barys[0] = pair[0];
  g->barys[1] = pair[1];
  float p[3] = {0.0f, 0.0f, 0.0f};
  baryFacePoint(p, f0, f1, f2, pair);
  for (int i = 0; i < 3; i++) g->position[i] = p[i] + n[i] * 0.501f;
}

// The unit's state after a tic, and what the tic printed.
struct TicResult {
  std::string out;
  bool crossed = false;
};

class WalkPlayer : public PlayingWorld {
 protected:
  void SetUp() override {
    PlayingWorld::SetUp();
    oldCoords[0] = gMem->chunkCoords[0];
    oldCoords[1] = gMem->chunkCoords[1];
  }
  void TearDown() override {
    const int keys[] = {'w', 's', 'a', 'd', 'q', 'e', SDLK_SPACE, SDLK_LSHIFT};
    for (int k : keys) keyRelease(k);
    PlayingWorld::TearDown();
  }
  // The tic's share of the unit, as the main loop runs it; a streaming step reshapes the ground it brings.
  TicResult tic() {
    TicResult r;
    testing::internal::CaptureStdout();
    constructMoveVect(gMem);
    gravMoveStart(gMem, teras);
    if (gMem->chunkCoords[0] != oldCoords[0] || gMem->chunkCoords[1] != oldCoords[1]) {
      walkOverEdge(gMem->chunkCoords, terrainViewRadius, teras, savingOn);
      oldCoords[0] = gMem->chunkCoords[0];
      oldCoords[1] = gMem->chunkCoords[1];
      r.crossed = true;
      if (shape) shapeGround(shape);
    }
    r.out = testing::internal::GetCapturedStdout();
    return r;
  }
  // The unit dropped from above the spot it stands on, onto the shaped ground.
  void dropOnto(const GroundShape &h) {
    shape = h;
    shapeGround(h);
    float w[3] = {0.0f, 0.0f, 0.0f};
    unitWorld(gMem, w);
    gMem->position[1] = h(w[0], w[2]) + 3.0f;
    gMem->typeIndex = 7;
    gMem->curMoveSpeed = 0.0f;
    gMem->ignoreFace = -1;
  }
  GroundShape shape;
};

// Past homeRadius from the spawn the walker turns (A or D) towards it and walks (W): a run stays on its ground.
inline void playerHeadHome(float homeRadius) {
  float w[3] = {0.0f, 0.0f, 0.0f};
  unitWorld(gMem, w);
  if (w[0] * w[0] + w[2] * w[2] < homeRadius * homeRadius) return;
  double want = atan2(-(double)w[0], -(double)w[2]);
  double diff = std::remainder(want - (double)gMem->yAngle, 2 * 3.14159265358979323846);
  diff > 0.2 ? keyPress('d') : keyRelease('d');
  diff < -0.2 ? keyPress('a') : keyRelease('a');
  keyPress('w');
  keyRelease('s');
}

// Nearest distance from the unit's centre to any face of its seven slots.
inline float unitMeshDist(trelGravity *g) {
  float best = 3.4e38f;
  for (int c = 0; c < 7; c++) {
    trelTerrain *ter = g->terArray[c];
    if (!ter) continue;
    float p[3] = {0.0f, 0.0f, 0.0f};
    gravSlotFrame(g->position, c, p);
    for (int f = 0; f < terNumFaces(ter); f++) {
      float *f0 = nullptr;
      float *f1 = nullptr;
      float *f2 = nullptr;
      terFaceVerts(ter, f, &f0, &f1, &f2);
      float d = pointFaceDist(p, f0, f1, f2);
      best = d < best ? d : best;
    }
  }
  return best;
}

// Along the vertical line through the unit: the height and facing of the nearest surface below its centre.
// Returns 0 when no face of the slots lies under the unit.
inline int unitGroundBelow(trelGravity *g, float *height, float *normalY) {
  int found = 0;
  float bestY = -3.4e38f;
  for (int c = 0; c < 7; c++) {
    trelTerrain *ter = g->terArray[c];
    if (!ter) continue;
    float p[3] = {0.0f, 0.0f, 0.0f};
    gravSlotFrame(g->position, c, p);
    for (int f = 0; f < terNumFaces(ter); f++) {
      float *f0 = nullptr;
      float *f1 = nullptr;
      float *f2 = nullptr;
      terFaceVerts(ter, f, &f0, &f1, &f2);
      // The pair of the point's vertical projection (x, z only).
      float ax = f1[0] - f0[0], az = f1[2] - f0[2], bx = f2[0] - f0[0], bz = f2[2] - f0[2];
      float det = ax * bz - az * bx;
      if (std::fabs(det) < 1e-9f) continue;
      float px = p[0] - f0[0], pz = p[2] - f0[2];
      float s = (px * bz - pz * bx) / det;
      float t = (ax * pz - az * px) / det;
      if (s < -1e-5f || t < -1e-5f || s + t > 1.0f + 1e-5f) continue;
      float y = f0[1] + s * (f1[1] - f0[1]) + t * (f2[1] - f0[1]);
      if (y > p[1] + 1e-4f) continue;  // above the centre
      if (y > bestY) {
        bestY = y;
        float n[3] = {0.0f, 0.0f, 0.0f};
        faceNorm(f0, f1, f2, n);
        vectNormalize(n, 3);
        *normalY = n[1];
        found = 1;
      }
    }
  }
  *height = bestY;
  return found;
}

// Distance from a point of a chunk's frame to its hexagon's border (negative outside).
inline float playerHexBorderDist(float x, float z) {
  float best = -1e30f;
  for (int k = 0; k < 6; k++) {
    double a = 3.14159265358979323846 / 6 + k * 3.14159265358979323846 / 3;
    float d = (float)(x * cos(a) + z * sin(a));
    best = d > best ? d : best;
  }
  return 15.588457f - best;
}

// For a failure report: the face nearest to the unit and what the sweep makes of it from the state before the tic.
inline std::string nearestFaceInfo(trelGravity *g, const trelGravity &before) {
  std::ostringstream o;
  float best = 3.4e38f;
  int bc = -1;
  int bf = -1;
  for (int c = 0; c < 7; c++) {
    trelTerrain *ter = g->terArray[c];
    if (!ter) continue;
    float p[3] = {0.0f, 0.0f, 0.0f};
    gravSlotFrame(g->position, c, p);
    for (int f = 0; f < terNumFaces(ter); f++) {
      float *f0 = nullptr;
      float *f1 = nullptr;
      float *f2 = nullptr;
      terFaceVerts(ter, f, &f0, &f1, &f2);
      float d = pointFaceDist(p, f0, f1, f2);
      if (d < best) best = d, bc = c, bf = f;
    }
  }
  if (bc < 0) return "no face near\n";
  float *f0 = nullptr;
  float *f1 = nullptr;
  float *f2 = nullptr;
  terFaceVerts(g->terArray[bc], bf, &f0, &f1, &f2);
  float n[3] = {0.0f, 0.0f, 0.0f};
  faceNorm(f0, f1, f2, n);
  vectNormalize(n, 3);
  float p[3] = {0.0f, 0.0f, 0.0f};
  gravSlotFrame(before.position, bc, p);
  float bb[2] = {0.0f, 0.0f};
  int ty = 0;
  float s = newerCircRayFaceScalar(p, g->curMoveVec, 0.5f, f0, f1, f2, bb, &ty);
  o << "nearest: slot " << bc << " face " << bf << " at " << best << ", normal " << n[0] << ", " << n[1] << ", "
    << n[2] << "; from before the tic " << pointFaceDist(p, f0, f1, f2) << ", sweep " << s << "; standing on face "
    << g->faceIndex << " pair " << g->barys[0] << ", " << g->barys[1] << "\n";
  return o.str();
}

// The per-tic checks; an empty string when the unit is sound.
inline std::string unitProblem(trelGravity *g, float speedBound) {
  std::ostringstream why;
  for (int i = 0; i < 3; i++) {
    if (!std::isfinite(g->position[i])) return "position not finite";
  }
  if (g->typeIndex < 0 || g->typeIndex > 7) {
    why << "typeIndex " << g->typeIndex;
    return why.str();
  }
  if (!(g->curMoveSpeed <= speedBound)) {
    why << "speed " << g->curMoveSpeed << " past " << speedBound;
    return why.str();
  }
  int a = 99;
  int b = 99;
  worldToTer(g->position[0], g->position[2], &a, &b, terrainScale);
  float border = playerHexBorderDist(g->position[0], g->position[2]);
  // A grounded unit stands over a face of its own chunk: its centre may lean over the border by the lift.
  float slack = g->typeIndex == 7 ? 0.0f : 0.52f;
  if ((a != 0 || b != 0) && border < -slack) {
    why << "unit of chunk (" << g->chunkCoords[0] << ", " << g->chunkCoords[1] << ") lies in its neighbour (" << a
        << ", " << b << "), " << -border << " past the border";
    return why.str();
  }
  float groundY = 0.0f;
  float ny = 0.0f;
  if (!unitGroundBelow(g, &groundY, &ny)) return "no ground below the unit";
  if (ny <= 0.0f) return "inside the ground: the surface below faces down";
  if (g->typeIndex == 7) return "";
  trelTerrain *ter = g->terArray[0];
  if (!ter || g->faceIndex < 0 || g->faceIndex >= terNumFaces(ter)) return "no face under a grounded unit";
  float d = unitMeshDist(g);
  if (d < 0.45f || d > 0.51f) {
    why << "grounded unit " << d << " from the mesh (type " << g->typeIndex << ")";
    return why.str();
  }
  const float *bs = g->barys;
  if (bs[0] < -1e-3f || bs[1] < -1e-3f || bs[0] + bs[1] > 1.001f) {
    why << "outside its face, pair " << bs[0] << ", " << bs[1];
    return why.str();
  }
  return "";
}

#endif
