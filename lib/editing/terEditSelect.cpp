// terEditSelect: vertex selection: copies of a vertex across chunks, the faces around it, the flood.
#include <cstdio>

#include "terEdit.h"
#include "trel/kolt.h"

int editVertNumCopies(const editVert *eVert) {
  int n = 0;
  while (n < 3 && eVert->chunkIs[n] != -1) {
    n++;
  }
  return n;
}

// Distance between a point of slot a's frame and a point of slot b's frame.
static float slotPointDist(const float *pa, int a, const float *pb, int b) {
  float x = 0.0f, z = 0.0f;
  terSlotDelta(a, b, &x, &z);
  float d[3] = {pa[0] + x - pb[0], pa[1] - pb[1], pa[2] + z - pb[2]};
  return vectNorm(d, 3);
}

// 1 when the two points are surely farther apart than r: the squared sum decides it without the root.
static int beyond(const float *pa, int a, const float *pb, int b, float r) {
  float x = 0.0f, z = 0.0f;
  terSlotDelta(a, b, &x, &z);
  float d[3] = {pa[0] + x - pb[0], pa[1] - pb[1], pa[2] + z - pb[2]};
  return d[0] * d[0] + d[1] * d[1] + d[2] * d[2] > r * r * 1.001f;
}

void fillEditVert(trelTerrain **terArray, editVert *eVert) {
  int c0 = eVert->chunkIs[0];
  float *p = getTerVertLoc(terArray[c0], eVert->vertIs[0]);
  int found = 0;
  for (int c = 0; c < 7; c++) {
    trelTerrain *ter = terArray[c];
    if (c == c0 || !ter) {
      continue;
    }
    float x = 0.0f, z = 0.0f;
    terSlotDelta(c, c0, &x, &z);
    int hit = -1;
    int base = 0;
    if (terEditFindCopy(terArray, c, p, x, z, &hit)) {
      base = ter->numVerts;  // answered by the stroke's index
    }
    for (ArrayList *b = ter->verts; b && hit < 0 && base < ter->numVerts; b = b->next) {
      vertTex *vs = (vertTex *)arrayListData(b);
      for (int i = 0; i < b->curEles && base + i < ter->numVerts; i++) {
        if (vs[i].exists == 0) {
          continue;  // a retired record is free for reuse, so it must not pass for a copy
        }
        float d[3] = {vs[i].loc[0] - p[0] + x, vs[i].loc[1] - p[1], vs[i].loc[2] - p[2] + z};
        if (terNearDelta(d)) {
          hit = base + i;
          break;
        }
      }
      base += b->curEles;
    }
    if (hit < 0) {
      continue;
    }
    eVert->chunkIs[found + 1] = c;
    eVert->vertIs[found + 1] = hit;
    if (found == 1) {
      return;  // three copies: the arrays are full
    }
    found++;
  }
  eVert->chunkIs[found + 1] = -1;
  eVert->vertIs[found + 1] = -1;
}

ArrayList *faceListFromVertSimple2(editVert *eVert, trelTerrain **terArray) {
  ArrayList *list = initArrayList(10, sizeof(touchingFace), 10);
  for (int c = 0; c < 3 && eVert->chunkIs[c] != -1; c++) {
    int s = eVert->chunkIs[c];
    int v = eVert->vertIs[c];
    trelTerrain *ter = terArray[s];
    if (!ter) {
      continue;
    }
    const int *around = nullptr;
    int nf = terEditFacesAround(terArray, s, v, &around);
    for (int i = 0; i < nf; i++) {
      int f = around ? around[i] : i;
      int *idx = getTerFace(ter, f);
      int corner = (idx[0] == v) ? 0 : (idx[1] == v) ? 1 : (idx[2] == v) ? 2 : -1;
      if (corner < 0) {
        continue;
      }
      touchingFace tf = {s, f, corner, {0.0f, 0.0f, 0.0f}, 0.0f};
      arrayListAddEnd(list, &tf);
    }
  }
  return list;
}

int checkVertList(ArrayList *vertList, const int *svlData) {
  for (ArrayList *b = vertList; b; b = b->next) {
    editVert *evs = (editVert *)arrayListData(b);
    for (int e = 0; e < b->curEles; e++) {
      for (int c = 0; c < 3 && evs[e].chunkIs[c] != -1; c++) {
        if (evs[e].chunkIs[c] == svlData[0] && evs[e].vertIs[c] == svlData[1]) {
          return 1;
        }
      }
    }
  }
  return 0;
}

// Appends an entry whose first copies are given; fillEditVert completes them from the first.
static void appendEntry(ArrayList *vertList, trelTerrain **terArray, float distance, int slot, int vert) {
  editVert ev;
  ev.distance = distance;
  ev.chunkIs[0] = slot;
  ev.vertIs[0] = vert;
  ev.chunkIs[1] = ev.chunkIs[2] = -1;
  ev.vertIs[1] = ev.vertIs[2] = -1;
  ev.faceList = nullptr;
  fillEditVert(terArray, &ev);
  arrayListAddEnd(vertList, &ev);
}

// Removes the first sighting equal to (slot, vert); 1 if there was one.
static int takeSighting(ArrayList *sightings, int slot, int vert) {
  int n = arrayListGetLength(sightings);
  for (int i = 0; i < n; i++) {
    int *sv = (int *)arrayListDataPointer(sightings, i);
    if (sv[0] == slot && sv[1] == vert) {
      arrayListRemove(sightings, i);
      return 1;
    }
  }
  return 0;
}

// Joins single sightings seen once in each of two chunks: the two copies of a border neighbour.
static void pairSightings(ArrayList *vertList, trelTerrain **terArray, ArrayList *sightings, int chunkOn,
                          const float *point) {
  while (arrayListGetLength(sightings) > 0) {
    int *s = (int *)arrayListDataPointer(sightings, 0);
    int sSlot = s[0], sVert = s[1];
    float *sp = getTerVertLoc(terArray[sSlot], sVert);
    int partner = -1;
    int n = arrayListGetLength(sightings);
    for (int i = 1; i < n && partner < 0; i++) {
      int *o = (int *)arrayListDataPointer(sightings, i);
      if (o[0] == sSlot) {
        continue;
      }
      float x = 0.0f, z = 0.0f;
      terSlotDelta(o[0], sSlot, &x, &z);
      float *op = getTerVertLoc(terArray[o[0]], o[1]);
      float d[3] = {op[0] + x - sp[0], op[1] - sp[1], op[2] + z - sp[2]};
      if (terNearDelta(d)) {
        partner = i;
      }
    }
    if (partner < 0) {
      return;  // the rest are dropped
    }
    int sv[2] = {sSlot, sVert};
    if (!checkVertList(vertList, sv)) {
      appendEntry(vertList, terArray, slotPointDist(sp, sSlot, point, chunkOn), sSlot, sVert);
    }
    arrayListRemove(sightings, partner);
    arrayListRemove(sightings, 0);
  }
}

// One visited entry: its copies, its faces, and the neighbours it brings into the list.
static void floodFrom(ArrayList *vertList, trelTerrain **terArray, int entry, int chunkOn, const float *point,
                      float detectRadius) {
  editVert *ev = (editVert *)arrayListDataPointer(vertList, entry);
  fillEditVert(terArray, ev);
  ev->faceList = faceListFromVertSimple2(ev, terArray);
  ArrayList *sightings = initArrayList(10, 2 * sizeof(int), 10);
  int nFaces = arrayListGetLength(ev->faceList);
  for (int t = 0; t < nFaces; t++) {
    touchingFace *tf = (touchingFace *)arrayListDataPointer(ev->faceList, t);
    trelTerrain *ter = terArray[tf->chunk];
    int *idx = getTerFace(ter, tf->face);
    for (int k = 0; k < 3; k++) {
      if (k == tf->vert) {
        continue;
      }
      int kv = idx[k];
      if (beyond(getTerVertLoc(ter, kv), tf->chunk, point, chunkOn, detectRadius)) {
        continue;
      }
      float d = slotPointDist(getTerVertLoc(ter, kv), tf->chunk, point, chunkOn);
      if (!(d < detectRadius)) {
        continue;
      }
      if (takeSighting(sightings, tf->chunk, kv)) {
        int sv[2] = {tf->chunk, kv};
        if (!checkVertList(vertList, sv)) {
          appendEntry(vertList, terArray, d, tf->chunk, kv);
        }
      } else {
        int sv[2] = {tf->chunk, kv};
        arrayListAddEnd(sightings, sv);
      }
    }
  }
  pairSightings(vertList, terArray, sightings, chunkOn, point);
  freeArrayList(sightings);
}

void faceToList4(ArrayList *vertList, trelTerrain **terArray, int chunkOn, const float *point,
                 float detectRadius) {
  printf("\tfaceToList4()\n");
  for (int e = 0; e < arrayListGetLength(vertList); e++) {
    floodFrom(vertList, terArray, e, chunkOn, point, detectRadius);
  }
}
