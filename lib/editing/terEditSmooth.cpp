// terEditSmooth: relaxation of one edit-list vertex towards the average of its neighbours.
#include "terEdit.h"

// Adds the two other corners of every face around one copy, in the first copy's frame; returns the count.
static int gatherNeighbours(trelTerrain **terArray, int s, int v, float x, float z, float *total) {
  trelTerrain *ter = terArray[s];
  int count = 0;
  const int *around = nullptr;
  int n = terEditFacesAround(terArray, s, v, &around);
  for (int i = 0; i < n; i++) {
    int f = around ? around[i] : i;
    int *idx = getTerFace(ter, f);
    int corner = (idx[0] == v) ? 0 : (idx[1] == v) ? 1 : (idx[2] == v) ? 2 : -1;
    if (corner < 0) {
      continue;
    }
    for (int i = 0; i < 3; i++) {
      if (i != corner) {
        float *p = getTerVertLoc(ter, idx[i]);
        total[0] += p[0];
        total[1] += p[1];
        total[2] += p[2];
      }
    }
    total[0] += 2.0f * x;
    total[2] += 2.0f * z;
    count += 2;
  }
  return count;
}

void simpleSmooth(editVert *eVert, trelTerrain **terArray, float scalar) {
  int c0 = eVert->chunkIs[0];
  if (!terArray[c0]) {
    return;
  }
  float total[3] = {0.0f, 0.0f, 0.0f};
  int count = 0;
  for (int k = 0; k < 3 && eVert->chunkIs[k] != -1; k++) {
    int s = eVert->chunkIs[k];
    if (!terArray[s]) {
      continue;
    }
    float x = 0.0f, z = 0.0f;
    terSlotDelta(s, c0, &x, &z);
    count += gatherNeighbours(terArray, s, eVert->vertIs[k], x, z, total);
  }
  if (count == 0) {
    return;  // no faces: nothing to relax towards
  }
  float inv = (float)(1.0 / (double)count);
  float *first = getTerVertLoc(terArray[c0], eVert->vertIs[0]);
  float t[3];
  for (int i = 0; i < 3; i++) {
    t[i] = (first[i] - total[i] * inv) * scalar;
  }
  // The same vector for every copy keeps them together.
  for (int k = 0; k < 3 && eVert->chunkIs[k] != -1; k++) {
    if (terArray[eVert->chunkIs[k]]) {
      float *p = getTerVertLoc(terArray[eVert->chunkIs[k]], eVert->vertIs[k]);
      p[0] -= t[0];
      p[1] -= t[1];
      p[2] -= t[2];
    }
  }
}
