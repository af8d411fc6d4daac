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
      terToWorldNew(ter->chunkCoords[0], ter->chunkCoords[1], &ox, &oz, trelGravTerScale);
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
  terToWorldNew(g->chunkCoords[0], g->chunkCoords[1], &ox, &oz, trelGravTerScale);
  return groundTopWorld(terList, g->position[0] + ox, g->position[2] + oz);
}

// 1 when the unit rests on the ground under it: on a surface code, its centre at least 0.45 and at most 1.5
// above the topmost face there (0.501 on flat ground, more on a slope).
inline bool unitOnGround(ArrayList *terList, const trelGravity *g, float *above) {
  *above = g->position[1] - groundTopUnder(terList, g);
  return g->typeIndex >= 0 && g->typeIndex <= 6 && *above >= 0.45f && *above <= 1.5f;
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
