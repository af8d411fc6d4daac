// walking_util: shared helpers of the walking tests: worlds (generated or hand-made) and a fresh unit.
#ifndef WALKING_UTIL_H
#define WALKING_UTIL_H

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "rayFace.h"
#include "trel/kolt.h"
#include "trelGravity.h"
#include "terrain_util.h"
#include "trelTerrain.h"

using Vec3 = std::array<float, 3>;
using Tri = std::array<int, 3>;

// A chunk with the given vertices and faces, in the record layout the generator makes.
inline trelTerrain *makeChunk(int a, int b, const std::vector<Vec3> &verts, const std::vector<Tri> &faces) {
  trelTerrain *ter = (trelTerrain *)calloc(1, sizeof(trelTerrain));  // in-memory marks clear: as loaded
  ter->chunkCoords[0] = a;
  ter->chunkCoords[1] = b;
  ter->numVerts = (int)verts.size();
  ter->numFaces = (int)faces.size();
  ter->verts = initArrayList(terArrayListSize, sizeof(vertTex), 200);
  ter->faces = initArrayList(terArrayListSize, sizeof(faceEle), 200);
  ter->movedVerts = initArrayList(10, sizeof(int), 10);
  for (const Vec3 &p : verts) {
    vertTex v = {1, {p[0], p[1], p[2]}, 0};
    arrayListAddEnd(ter->verts, &v);
  }
  for (const Tri &t : faces) {
    faceEle f = {{t[0], t[1], t[2]}};
    arrayListAddEnd(ter->faces, &f);
  }
  return ter;
}

// The unit as the shell makes it, at a given spot of chunk (0, 0).
inline void initUnit(trelGravity *g, float x, float y, float z) { trelGravUnitReset(g, x, y, z); }

inline void setMove(trelGravity *g, float x, float y, float z, float speed) {
  float len = std::sqrt(x * x + y * y + z * z);
  g->curMoveVec[0] = x / len;
  g->curMoveVec[1] = y / len;
  g->curMoveVec[2] = z / len;
  g->curMoveSpeed = speed;
  g->midMoveSpeed = speed;
}

// Removes one chunk from the list and frees it.
inline void dropChunk(ArrayList *list, int a, int b) {
  int index = 0;
  for (ArrayList *block = list; block; block = block->next) {
    trelTerrain **chunks = (trelTerrain **)arrayListData(block);
    for (int i = 0; i < block->curEles; i++, index++) {
      if (chunks[i]->chunkCoords[0] == a && chunks[i]->chunkCoords[1] == b) {
        freeTerrain(chunks[i]);
        arrayListRemove(list, index);
        return;
      }
    }
  }
}

// Unit normal of a face of a chunk.
inline Vec3 faceNormal(trelTerrain *ter, int f) {
  float *p0 = nullptr;
  float *p1 = nullptr;
  float *p2 = nullptr;
  terFaceVerts(ter, f, &p0, &p1, &p2);
  Vec3 n = {0.0f, 0.0f, 0.0f};
  faceNorm(p0, p1, p2, n.data());
  vectNormalize(n.data(), 3);
  return n;
}

// The point of the unit's face at its pair, in its chunk's frame.
inline Vec3 unitFacePoint(trelGravity *g) {
  float *p0 = nullptr;
  float *p1 = nullptr;
  float *p2 = nullptr;
  terFaceVerts(g->terArray[0], g->faceIndex, &p0, &p1, &p2);
  Vec3 p = {0.0f, 0.0f, 0.0f};
  baryFacePoint(p.data(), p0, p1, p2, g->barys);
  return p;
}

// World position of a point of chunk (a, b)'s frame.
inline Vec3 toWorld(const Vec3 &p, int a, int b) {
  float ox = 0.0f;
  float oz = 0.0f;
  terToWorldNew(a, b, &ox, &oz, terrainScale);
  return {p[0] + ox, p[1], p[2] + oz};
}

inline float dist3(const Vec3 &a, const Vec3 &b) {
  float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// A world with the module settings the shell gives it, in a fresh folder (streaming may look for chunk files
// under world/); teras is freed at the end.
class WalkWorld : public TerrainTempDir {
 protected:
  WalkWorld() : TerrainTempDir("walking_test") {}
  void SetUp() override {
    TerrainTempDir::SetUp();
    if (HasFatalFailure()) {
      return;
    }
    testing::internal::CaptureStdout();
    initTers();
    testing::internal::GetCapturedStdout();
    initUnit(&unit, 0.4f, 0.501f, 0.4f);
  }
  // A world made of hand-made chunks only.
  void useChunks(const std::vector<trelTerrain *> &chunks) {
    freeWorld(teras);
    teras = initArrayList(10, sizeof(trelTerrain *), 10);
    for (trelTerrain *t : chunks) {
      arrayListAddEndPointer(teras, t);
    }
    fillTerArray(&unit, teras);
  }
  trelGravity unit = trelGravity();
};

#endif
