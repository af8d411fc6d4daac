// terEditPin: vertices a loaded chunk beyond the unit's seven shares; a stroke leaves them where they are.
#include <cmath>
#include <cstdio>

#include "terEdit.h"

// Stroke state, owned by this file: the loaded chunks beyond the seven slots near enough to share a vertex
// with them, gathered by terEditPinBegin at the start of a stroke (none outside a stroke).
enum { pinMaxBeyond = 32 };
static trelTerrain *pinBeyond[pinMaxBeyond];
static float pinCentre[pinMaxBeyond][2];  // each one's centre in the centre frame
static int pinCount = 0;

void terEditPinBegin(trelTerrain **terArray) {
  pinCount = 0;
  trelTerrain *centre = terArray[0];
  int n = teras && centre ? arrayListGetLength(teras) : 0;
  for (int i = 0; i < n && pinCount < pinMaxBeyond; i++) {
    trelTerrain *ter = (trelTerrain *)arrayListGetPointer(teras, i);
    int slot = 0;
    while (slot < 7 && terArray[slot] != ter) slot++;
    if (!ter || slot < 7) continue;
    float x = 0.0f, z = 0.0f;
    terToWorldNew(ter->chunkCoords[0] - centre->chunkCoords[0], ter->chunkCoords[1] - centre->chunkCoords[1], &x, &z,
                  terrainScale);
    // The ring around the seven: two chunk steps away (3 and 2 * sqrt(3) chunk scales from the centre).
    if (x * x + z * z > 12.5f * terrainScale * terrainScale) continue;
    pinBeyond[pinCount] = ter;
    pinCentre[pinCount][0] = x;
    pinCentre[pinCount][1] = z;
    pinCount++;
  }
}

void terEditPinEnd(void) { pinCount = 0; }

int terEditSharedBeyond(trelTerrain **terArray, int s, int v) {
  if (pinCount == 0 || !terArray[s]) return 0;
  float ox = 0.0f, oz = 0.0f;
  terSlotDelta(s, 0, &ox, &oz);
  float *q = getTerVertLoc(terArray[s], v);
  float p[3] = {q[0] + ox, q[1], q[2] + oz};
  // A chunk's vertices lie within its scale of its centre, give or take what strokes have moved them.
  float near = 1.5f * terrainScale;
  for (int i = 0; i < pinCount; i++) {
    float dx = p[0] - pinCentre[i][0], dz = p[2] - pinCentre[i][1];
    if (dx * dx + dz * dz > near * near) continue;
    trelTerrain *ter = pinBeyond[i];
    int base = 0;
    for (ArrayList *b = ter->verts; b && base < ter->numVerts; b = b->next) {
      vertTex *vs = (vertTex *)arrayListData(b);
      for (int k = 0; k < b->curEles && base + k < ter->numVerts; k++) {
        if (!vs[k].exists) continue;
        float d[3] = {vs[k].loc[0] + pinCentre[i][0] - p[0], vs[k].loc[1] - p[1],
                      vs[k].loc[2] + pinCentre[i][1] - p[2]};
        if (terNearDelta(d)) return 1;
      }
      base += b->curEles;
    }
  }
  return 0;
}

static int entryPinned(trelTerrain **terArray, const editVert *ev) {
  for (int c = 0; c < 3 && ev->chunkIs[c] != -1; c++) {
    if (terEditSharedBeyond(terArray, ev->chunkIs[c], ev->vertIs[c])) return 1;
  }
  return 0;
}

void terEditDropPinned(ArrayList *eVertList, trelTerrain **terArray) {
  if (pinCount == 0) return;
  int dropped = 0;
  int e = 0;
  while (e < arrayListGetLength(eVertList)) {
    editVert *ev = (editVert *)arrayListDataPointer(eVertList, e);
    if (entryPinned(terArray, ev)) {
      freeArrayList(ev->faceList);
      arrayListRemove(eVertList, e);
      dropped++;
    } else {
      e++;
    }
  }
  if (dropped > 0) {
    printf("\tpinned: %d vertices shared with chunks beyond the seven stay put\n", dropped);
  }
}
