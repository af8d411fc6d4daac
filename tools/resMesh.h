// resMesh: builds the models from primitives (quads, boxes, lofted rings) and writes them as OBJ text.
#ifndef RES_MESH_H
#define RES_MESH_H

#include <string>
#include <vector>

#include "resPaint.h"

// No globals: a mesh is built by its model's generator and written once.

// A model under construction: positions and texture coordinates are numbered separately, as in OBJ.
struct resMesh {
  std::vector<float> pos;       // 3 per position
  std::vector<float> uv;        // 2 per texture coordinate
  std::vector<int> corners;     // (position, coordinate) pairs, 3 pairs per triangle; coordinate -1 if untextured
  std::vector<int> posBones;    // 2 per position: the bones of the part that made it
  int bone0 = -1, bone1 = -1;   // bones given to positions made from now on
};

// One ring of a loft: a closed loop around `c` across the loft's running direction.
struct resRing {
  float c[3] = {0, 0, 0};
  float rSide = 0;              // radius to the side (x for an upright loft)
  float rBack = 0;              // radius to the back and front (z for an upright loft)
  float wobble = 0;             // radius varies by 1 + wobble * cos(lobes * angle)
  int lobes = 0;
};

resRing resRingAt(float x, float y, float z, float rSide, float rBack);

void resMeshBones(resMesh &m, int b0, int b1);
int resMeshPos(resMesh &m, float x, float y, float z);
int resMeshUv(resMesh &m, float u, float v);
void resMeshTri(resMesh &m, int p0, int t0, int p1, int t1, int p2, int t2);

// A quad from four corners going round (bottom-left, bottom-right, top-right, top-left of its texture).
void resMeshQuad(resMesh &m, const float *a, const float *b, const float *c, const float *d, resUvRect uv);
// An axis-aligned box; faces get uv[0..5] for +z (front), -z, +x, -x, +y (top), -y.
void resMeshBox(resMesh &m, const float *lo, const float *hi, const resUvRect *uv);
// A loft through the rings: u runs round each ring starting at the back (so the front is at u = 0.5 of the
// rectangle), v runs along the rings; `capStart`/`capEnd` close the ends with fans.
void resMeshLoft(resMesh &m, const std::vector<resRing> &rings, int segs, resUvRect uv, bool capStart,
                 bool capEnd);
// An ellipsoid as a loft from pole to pole, upright.
void resMeshBall(resMesh &m, float cx, float cy, float cz, float rx, float ry, float rz, int rings, int segs,
                 resUvRect uv);

// A coarser copy of m to draw far away: positions merged on a grid of n[0] x n[1] x n[2] cells over the mesh's
// box, triangles that lose a corner dropped, and of triangles over the same three merged positions facing the
// same way only the largest kept; every corner keeps its texture coordinate. Positions no triangle uses are left out.
resMesh resMeshCoarse(const resMesh &m, const int n[3]);

// OBJ text: "v", "vt" and triangle faces of "a/b" corners (or plain "a" corners when untextured).
std::string resMeshObj(const resMesh &m, const char *comment);
// Writes text to a file; false (with a message) when it cannot.
bool resWriteText(const char *path, const std::string &text);

#endif
