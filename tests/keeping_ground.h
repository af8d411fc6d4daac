// keeping_ground: the ground's height under a point, computed from the chunks' faces alone (not by the walking
// code), and mounds and pits raised on the start-up chunks; for the tests of placing the unit on the ground.
#ifndef KEEPING_GROUND_H
#define KEEPING_GROUND_H

#include <cfloat>
#include <cmath>

#include "trelGravity.h"
#include "trelTerrain.h"

// The topmost face of any loaded chunk over world point (wx, wz): its height there; -FLT_MAX when no face
// lies over it. Faces are read in world coordinates (each chunk's frame offset added), edge-on faces skipped.
inline float groundTopWorld(ArrayList *terList, float wx, float wz) {
  float top = -FLT_MAX;
  for (ArrayList *block = terList; block; block = block->next) {
    trelTerrain **chunks = (trelTerrain **)arrayListData(block);
    for (int c = 0; c < block->curEles; c++) {
      trelTerrain *ter = chunks[c];
      float ox = 0.0f, oz = 0.0f;
      terToWorldNew(ter->chunkCoords[0], ter->chunkCoords[1], &ox, &oz, terrainScale);
      for (int f = 0; f < ter->numFaces; f++) {
        float *p[3] = {nullptr, nullptr, nullptr};
        terFaceVerts(ter, f, &p[0], &p[1], &p[2]);
        double x0 = p[0][0] + ox, z0 = p[0][2] + oz;
        double x1 = p[1][0] + ox - x0, z1 = p[1][2] + oz - z0;
        double x2 = p[2][0] + ox - x0, z2 = p[2][2] + oz - z0;
        double det = x1 * z2 - x2 * z1;
        if (std::fabs(det) < 1e-9) continue;
        double px = wx - x0, pz = wz - z0;
        double u = (px * z2 - x2 * pz) / det, v = (x1 * pz - px * z1) / det;
        if (u < -1e-6 || v < -1e-6 || u + v > 1 + 1e-6) continue;
        double y = p[0][1] + u * (p[1][1] - p[0][1]) + v * (p[2][1] - p[0][1]);
        if (y > top) top = (float)y;
      }
    }
  }
  return top;
}

// The same under the unit, whose position is in its chunk's frame.
inline float groundTopUnder(ArrayList *terList, const trelGravity *g) {
  float ox = 0.0f, oz = 0.0f;
  terToWorldNew(g->chunkCoords[0], g->chunkCoords[1], &ox, &oz, terrainScale);
  return groundTopWorld(terList, g->position[0] + ox, g->position[2] + oz);
}

// Distance from p to the triangle a, b, c (the closest point by its regions, as in a textbook).
inline double pointTriangleDistance(const double p[3], const double a[3], const double b[3], const double c[3]) {
  auto sub = [](const double *u, const double *v, double *o) {
    for (int i = 0; i < 3; i++) o[i] = u[i] - v[i];
  };
  auto dot = [](const double *u, const double *v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; };
  double ab[3], ac[3], ap[3], q[3];
  sub(b, a, ab);
  sub(c, a, ac);
  sub(p, a, ap);
  double d1 = dot(ab, ap), d2 = dot(ac, ap);
  auto at = [&](double u, double v) {
    for (int i = 0; i < 3; i++) q[i] = a[i] + u * ab[i] + v * ac[i];
    double d[3];
    sub(p, q, d);
    return std::sqrt(dot(d, d));
  };
  if (d1 <= 0 && d2 <= 0) return at(0, 0);
  double bp[3];
  sub(p, b, bp);
  double d3 = dot(ab, bp), d4 = dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return at(1, 0);
  double vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return at(d1 / (d1 - d3), 0);
  double cp[3];
  sub(p, c, cp);
  double d5 = dot(ab, cp), d6 = dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return at(0, 1);
  double vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return at(0, d2 / (d2 - d6));
  double va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
    double w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
    return at(1 - w, w);
  }
  double den = 1.0 / (va + vb + vc);
  return at(vb * den, vc * den);
}

// The distance from the unit's centre to the nearest face of any loaded chunk.
inline float groundDistance(ArrayList *terList, const trelGravity *g) {
  float ux = 0.0f, uz = 0.0f;
  terToWorldNew(g->chunkCoords[0], g->chunkCoords[1], &ux, &uz, terrainScale);
  double p[3] = {g->position[0] + ux, g->position[1], g->position[2] + uz};
  double best = 1e30;
  for (ArrayList *block = terList; block; block = block->next) {
    trelTerrain **chunks = (trelTerrain **)arrayListData(block);
    for (int c = 0; c < block->curEles; c++) {
      trelTerrain *ter = chunks[c];
      float ox = 0.0f, oz = 0.0f;
      terToWorldNew(ter->chunkCoords[0], ter->chunkCoords[1], &ox, &oz, terrainScale);
      for (int f = 0; f < ter->numFaces; f++) {
        float *v[3] = {nullptr, nullptr, nullptr};
        terFaceVerts(ter, f, &v[0], &v[1], &v[2]);
        double w[3][3];
        for (int k = 0; k < 3; k++) {
          w[k][0] = v[k][0] + ox;
          w[k][1] = v[k][1];
          w[k][2] = v[k][2] + oz;
        }
        double d = pointTriangleDistance(p, w[0], w[1], w[2]);
        if (d < best) best = d;
      }
    }
  }
  return (float)best;
}

// 1 when the unit rests on the ground: on a surface code, its centre above the topmost face under it and its
// sphere (radius 0.5) touching the nearest face, 0.501 from it (a little more or less on a crease).
inline bool unitOnGround(ArrayList *terList, const trelGravity *g, float *above) {
  *above = g->position[1] - groundTopUnder(terList, g);
  float touch = groundDistance(terList, g);
  return g->typeIndex >= 0 && g->typeIndex <= 6 && *above > 0.0f && touch >= 0.45f && touch <= 0.6f;
}

// Every live vertex of chunk (a, b) within radius of (x, z) (in that chunk's frame) moved up by height times a
// smooth bump (1 at the middle, 0 at the radius); marked edited as a stroke marks it. A negative height digs.
inline void raiseBump(trelTerrain *ter, float x, float z, float radius, float height) {
  for (ArrayList *blk = ter->verts; blk; blk = blk->next) {
    vertTex *v = (vertTex *)arrayListData(blk);
    for (int i = 0; i < blk->curEles; i++) {
      float dx = v[i].loc[0] - x, dz = v[i].loc[2] - z;
      float d = std::sqrt(dx * dx + dz * dz);
      if (v[i].exists == 1 && d < radius) v[i].loc[1] += height * 0.5f * (1.0f + std::cos(3.14159265f * d / radius));
    }
  }
  terMarkEdited(ter);
}

#endif
