// trelTerrainMesh: a chunk's mesh looked up by position and by edge: the same position, the vertex at a
// position, the face across an edge.
#include "trel/kolt.h"
#include "trelTerrain.h"

int terNearDelta(const float *d) {
  float s = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  // Squares are compared first, so a delta longer than twice terSamePosDist is rejected without
  // calling vectNorm; nearer ones get the exact, strict test below.
  if (s > 4.0f * terSamePosDist * terSamePosDist) {
    return 0;
  }
  return vectNorm(d, 3) < terSamePosDist;
}

int terSamePos(const float *a, const float *b) {
  float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return terNearDelta(d);
}

// Returns the first live match. The index runs on across blocks and counts retired vertices too,
// so it is the numbering that face indexes use.
int terVertIndex(trelTerrain *ter, const float *p) {
  int index = 0;
  for (ArrayList *blk = ter->verts; blk; blk = blk->next) {
    vertTex *verts = (vertTex *)arrayListData(blk);
    for (int j = 0; j < blk->curEles; j++, index++) {
      if (verts[j].exists != 0 && terSamePos(p, verts[j].loc)) {
        return index;
      }
    }
  }
  return -1;
}

int terVertIndex2(trelTerrain *ter, const float *p0, const float *p1, int *index0, int *index1) {
  *index0 = -1;
  *index1 = -1;
  int index = 0;
  for (ArrayList *blk = ter->verts; blk; blk = blk->next) {
    vertTex *verts = (vertTex *)arrayListData(blk);
    for (int j = 0; j < blk->curEles; j++, index++) {
      if (verts[j].exists == 0) {
        continue;
      }
      // One vertex fills at most one slot, so two equal positions need two separate live vertices.
      // When 0 is returned, one index may still be set.
      if (*index0 == -1 && terSamePos(p0, verts[j].loc)) {
        *index0 = index;
      } else if (*index1 == -1 && terSamePos(p1, verts[j].loc)) {
        *index1 = index;
      }
      if (*index0 != -1 && *index1 != -1) {
        return 1;
      }
    }
  }
  return 0;
}

// Matches the edge in either direction and returns the first such face other than ignoreFace. Edge
// 0 joins corners 0 and 1, edge 1 corners 0 and 2, edge 2 corners 1 and 2; without a match, edge
// is left unwritten.
int terFaceAcross(trelTerrain *ter, int v0, int v1, int ignoreFace, int *edge) {
  int index = 0;
  for (ArrayList *blk = ter->faces; blk; blk = blk->next) {
    faceEle *faces = (faceEle *)arrayListData(blk);
    for (int j = 0; j < blk->curEles; j++, index++) {
      if (index == ignoreFace) {
        continue;
      }
      const int *is = faces[j].indexes;
      int k = -1;
      if ((is[0] == v0 && is[1] == v1) || (is[0] == v1 && is[1] == v0)) {
        k = 0;
      } else if ((is[0] == v0 && is[2] == v1) || (is[0] == v1 && is[2] == v0)) {
        k = 1;
      } else if ((is[1] == v0 && is[2] == v1) || (is[1] == v1 && is[2] == v0)) {
        k = 2;
      }
      if (k >= 0) {
        if (edge) {
          *edge = k;
        }
        return index;
      }
    }
  }
  return -1;
}

// Solves for weights u of p1 and v of p2 in the x-z plane, then blends heights. With (0,0,0),
// (2,4,0), (0,0,2) and x = z = 0.5, det is 4, u and v are 0.25, and y is 1.
int terFaceHeightAt(const float *p0, const float *p1, const float *p2, float x, float z, float *y) {
  float ax = p1[0] - p0[0], az = p1[2] - p0[2], bx = p2[0] - p0[0], bz = p2[2] - p0[2];
  float det = ax * bz - az * bx;
  if (det > -1e-12f && det < 1e-12f) return 0;  // a face seen edge-on from above
  float px = x - p0[0], pz = z - p0[2];
  float u = (px * bz - pz * bx) / det, v = (ax * pz - az * px) / det;
  const float eps = -1e-5f;  // a point on a shared edge belongs to both faces
  // Since eps is negative, the last bound is slightly above 1, widening that edge too.
  if (u < eps || v < eps || u + v > 1.0f - eps) return 0;
  *y = p0[1] + u * (p1[1] - p0[1]) + v * (p2[1] - p0[1]);
  return 1;
}
