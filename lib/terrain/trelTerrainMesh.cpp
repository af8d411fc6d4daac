// trelTerrainMesh: a chunk's mesh looked up by position and by edge: the same position, the vertex at a
// position, the face across an edge.
#include "trel/kolt.h"
#include "trelTerrain.h"

int terNearDelta(const float *d) {
  float s = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  if (s > 4.0f * terSamePosDist * terSamePosDist) {
    return 0;
  }
  return vectNorm(d, 3) < terSamePosDist;
}

int terSamePos(const float *a, const float *b) {
  float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return terNearDelta(d);
}
