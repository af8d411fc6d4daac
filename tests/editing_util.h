// editing_util: shared fixtures of the editing tests: the flat start-up world around a unit, hand-built chunks.
#ifndef EDITING_UTIL_H
#define EDITING_UTIL_H

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "terEdit.h"
#include "terUndo.h"
#include "trelGravity.h"
#include "trelTerrain.h"

typedef std::array<float, 3> EdPos;
typedef std::array<int, 3> EdTri;

// A unit record as the shell makes it, standing at pos in chunk (0, 0).
inline trelGravity edMakeUnit(float x, float y, float z) {
  trelGravity g;
  trelGravUnitReset(&g, x, y, z);
  g.typeIndex = 7;  // in the air until a test places it
  return g;
}

// The 91 flat start-up chunks in teras, the unit's slots filled around chunk (0, 0).
inline void edStartWorld(trelGravity *g) {
  initTers();
  fillTerArray(g, teras);
}

// The editing module and the world as before the test.
inline void edEndWorld() {
  terEditReset();
  terUndoClear();
  terReset();
}

// A chunk with exactly these vertices and faces.
inline trelTerrain *edMakeChunk(int a, int b, const std::vector<EdPos> &verts, const std::vector<EdTri> &faces) {
  trelTerrain *ter = (trelTerrain *)calloc(1, sizeof(trelTerrain));
  ter->chunkCoords[0] = a;
  ter->chunkCoords[1] = b;
  ter->verts = initArrayList(250, sizeof(vertTex), 200);
  ter->faces = initArrayList(250, sizeof(faceEle), 200);
  ter->movedVerts = initArrayList(10, sizeof(int), 10);
  for (const EdPos &p : verts) {
    vertTex vt = {1, {p[0], p[1], p[2]}, 0};
    arrayListAddEnd(ter->verts, &vt);
  }
  for (const EdTri &t : faces) {
    faceEle fe = {{t[0], t[1], t[2]}};
    arrayListAddEnd(ter->faces, &fe);
  }
  ter->numVerts = (int)verts.size();
  ter->numFaces = (int)faces.size();
  return ter;
}

// An edit-list entry with one copy, its other copies and its faces looked up as the selection does.
inline editVert edEntry(trelTerrain **terArray, int slot, int vert, float distance) {
  editVert ev;
  ev.distance = distance;
  ev.chunkIs[0] = slot;
  ev.vertIs[0] = vert;
  ev.chunkIs[1] = ev.chunkIs[2] = -1;
  ev.vertIs[1] = ev.vertIs[2] = -1;
  fillEditVert(terArray, &ev);
  ev.faceList = faceListFromVertSimple2(&ev, terArray);
  return ev;
}

inline void edFreeEditList(ArrayList *list) {
  int n = arrayListGetLength(list);
  for (int i = 0; i < n; i++) {
    freeArrayList(((editVert *)arrayListDataPointer(list, i))->faceList);
  }
  freeArrayList(list);
}

inline EdTri edFace(trelTerrain *ter, int f) {
  int *x = getTerFace(ter, f);
  return EdTri{x[0], x[1], x[2]};
}

inline EdPos edVert(trelTerrain *ter, int v) {
  float *p = getTerVertLoc(ter, v);
  return EdPos{p[0], p[1], p[2]};
}

inline float edDist(const EdPos &a, const EdPos &b) {
  float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Vertex index of the chunk's first vertex within 1e-3 of p, or -1.
inline int edFindVert(trelTerrain *ter, const EdPos &p) {
  for (int i = 0; i < ter->numVerts; i++) {
    if (edDist(edVert(ter, i), p) < 1e-3f) {
      return i;
    }
  }
  return -1;
}

// Counts the lines of captured output that contain the text.
inline int edCountLines(const std::string &out, const std::string &text) {
  int n = 0;
  size_t at = 0;
  while ((at = out.find(text, at)) != std::string::npos) {
    n++;
    at += text.size();
  }
  return n;
}

// Every record of the chunk's lists, as bytes, for before/after comparisons.
inline std::string edChunkBytes(trelTerrain *ter) {
  std::string s;
  s.append((const char *)&ter->numVerts, sizeof(int));
  s.append((const char *)&ter->numFaces, sizeof(int));
  for (ArrayList *b = ter->verts; b; b = b->next) {
    s.append(arrayListData(b), (size_t)b->curEles * sizeof(vertTex));
  }
  for (ArrayList *b = ter->faces; b; b = b->next) {
    s.append(arrayListData(b), (size_t)b->curEles * sizeof(faceEle));
  }
  return s;
}

// A unit at (0, 0.5, 0) over the flat start-up hexagon, its slots filled; the edit list, when a test makes one,
// is released with the world.
class EdWorldTest : public testing::Test {
 protected:
  void SetUp() override {
    unit = edMakeUnit(0, 0.5f, 0);
    testing::internal::CaptureStdout();
    edStartWorld(&unit);
    testing::internal::GetCapturedStdout();
  }
  void TearDown() override {
    edFreeEditList(list);
    list = nullptr;
    edEndWorld();
  }
  trelGravity unit;
  ArrayList *list = nullptr;
};

#endif
