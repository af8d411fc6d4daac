// terEditRehome: moving faces that drifted over a neighbouring chunk into it, and the gap report.
#include <cmath>
#include <cstdio>

#include "terEdit.h"
#include "trel/kolt.h"
#include "trel/trelSay.h"


void newVertEVertList(int c, int v, const float *loc, ArrayList *eVertList, trelTerrain **terArray) {
  for (ArrayList *b = eVertList; b; b = b->next) {
    editVert *evs = (editVert *)arrayListData(b);
    for (int e = 0; e < b->curEles; e++) {
      editVert *ev = &evs[e];
      int c0 = ev->chunkIs[0];
      if (c0 == c || !terArray[c0]) {
        continue;
      }
      float x = 0.0f, z = 0.0f;
      terSlotDelta(c, c0, &x, &z);
      float there[3] = {loc[0] + x, loc[1], loc[2] + z};
      if (!terSamePos(getTerVertLoc(terArray[c0], ev->vertIs[0]), there)) {
        continue;
      }
      int k = editVertNumCopies(ev);
      if (k >= 3) {
        printf("\tBUG\n");
        continue;
      }
      ev->chunkIs[k] = c;
      ev->vertIs[k] = v;
      if (k == 1) {
        ev->chunkIs[2] = -1;
        ev->vertIs[2] = -1;
      }
    }
  }
}

int checkDoneList(ArrayList *doneList, int chunk, int face) {
  for (ArrayList *b = doneList; b; b = b->next) {
    doneFace *ds = (doneFace *)arrayListData(b);
    for (int i = 0; i < b->curEles; i++) {
      if (ds[i].c == chunk && ds[i].f == face) {
        return 1;
      }
    }
  }
  return 0;
}

// Index of (chunk, face) in a done list or move queue, or -1.
static int doneListIndex(ArrayList *doneList, int chunk, int face) {
  int base = 0;
  for (ArrayList *b = doneList; b; b = b->next) {
    doneFace *ds = (doneFace *)arrayListData(b);
    for (int i = 0; i < b->curEles; i++) {
      if (ds[i].c == chunk && ds[i].f == face) {
        return base + i;
      }
    }
    base += b->curEles;
  }
  return -1;
}

static void markFound(const editVert *ev, int slot, int *found) {
  for (int k = 0; k < 3 && ev->chunkIs[k] != -1; k++) {
    if (ev->chunkIs[k] == slot) {
      found[k] = 1;
    }
  }
}

// The loaded slot whose centre is nearest the centroid (in slot s's frame) and closer than the chunk scale.
static int rehomeTarget(trelTerrain **terArray, int s, float cx, float cz) {
  int target = -1;
  float best = 0.0f;
  for (int j = 0; j < 7; j++) {
    float x = 0.0f, z = 0.0f;
    terSlotDelta(j, s, &x, &z);
    float d = (float)sqrt((double)((x - cx) * (x - cx) + (z - cz) * (z - cz)));
    if (!terArray[j] || !(d < terrainScale)) {
      continue;  // an unloaded neighbour cannot take the face
    }
    if (target < 0 || d < best) {
      target = j;
      best = d;
    }
  }
  return target;
}

// Builds face f of slot s again in slot t from t's vertices at the same positions, making the missing ones.
static void rebuildInSlot(ArrayList *eVertList, trelTerrain **terArray, int s, int f, int t, ArrayList *moveQueue,
                          ArrayList *moveTargets, ArrayList *leftCorners) {
  trelTerrain *src = terArray[s];
  trelTerrain *dst = terArray[t];
  float x = 0.0f, z = 0.0f;
  terSlotDelta(t, s, &x, &z);
  printf("lowestI: %d\n", t);
  printf("world: (%f, %f)\n", x, z);
  int *idx = getTerFace(src, f);
  int old[3] = {idx[0], idx[1], idx[2]};
  sayFloatArray("verts0", getTerVertLoc(src, old[0]), 3);
  sayFloatArray("verts1", getTerVertLoc(src, old[1]), 3);
  sayFloatArray("verts2", getTerVertLoc(src, old[2]), 3);
  int made[3] = {-1, -1, -1};
  for (int n = 0; n < 3; n++) {
    vertTex *o = getTerVert(src, old[n]);
    float q[3] = {o->loc[0] - x, o->loc[1], o->loc[2] - z};
    int i = terVertIndex(dst, q);
    printf("vertIndex: %d\n", i);
    if (i == -1) {
      vertTex *vt = vertTexGetNext(dst->verts, &i, &dst->numVerts);
      vt->exists = 1;
      vt->loc[0] = q[0];
      vt->loc[1] = q[1];
      vt->loc[2] = q[2];
      vt->texi = o->texi;
      newVertEVertList(t, i, q, eVertList, terArray);
    }
    made[n] = i;
  }
  sayIntArray("newIndexes", made, 3);
  faceEle fe = {{made[0], made[1], made[2]}};
  arrayListAddEnd(dst->faces, &fe);
  dst->numFaces++;
  terEditIndexCorners(dst, t, dst->numFaces - 1, nullptr, fe.indexes);
  doneFace d = {s, f};
  arrayListAddEnd(moveQueue, &d);
  arrayListAddEnd(moveTargets, &t);
  for (int n = 0; n < 3; n++) {
    int corner[2] = {s, old[n]};
    arrayListAddEnd(leftCorners, corner);
  }
  printf("tf: (%d, %d)\n", s, f);
  printf("deleteEle (c, f) (%d, %d)\n", s, f);
}

// Examines the faces of one entry; returns 1 when one of them was rebuilt elsewhere.
static int rehomeEntry(editVert *ev, ArrayList *eVertList, trelTerrain **terArray, ArrayList *doneList,
                       ArrayList *moveQueue, ArrayList *moveTargets, ArrayList *leftCorners, int *found) {
  int moved = 0;
  int n = arrayListGetLength(ev->faceList);
  for (int i = 0; i < n; i++) {
    touchingFace tf = *(touchingFace *)arrayListDataPointer(ev->faceList, i);
    int s = tf.chunk;
    if (checkDoneList(doneList, s, tf.face)) {
      markFound(ev, s, found);
      continue;
    }
    int q = doneListIndex(moveQueue, s, tf.face);
    if (q >= 0) {
      // Rebuilt by an earlier entry: the copy in the new chunk holds it, and must not be retired below.
      markFound(ev, *(int *)arrayListDataPointer(moveTargets, q), found);
      continue;
    }
    if (!terArray[s]) {
      continue;
    }
    float *g[3] = {nullptr, nullptr, nullptr};
    terFaceVerts(terArray[s], tf.face, &g[0], &g[1], &g[2]);
    float cx = (g[0][0] + g[1][0] + g[2][0]) * 0.33333334f;
    float cz = (g[0][2] + g[1][2] + g[2][2]) * 0.33333334f;
    float r = (float)sqrt((double)(cx * cx + cz * cz));
    if (r > terrainScale) {
      printf("norm >: %f\n", r);
      printf("tf->chunk, tf->face: (%d, %d)\n", s, tf.face);
      sayIntArray("oldIndexes", getTerFace(terArray[s], tf.face), 3);
      int t = rehomeTarget(terArray, s, cx, cz);
      if (t >= 0) {
        rebuildInSlot(eVertList, terArray, s, tf.face, t, moveQueue, moveTargets, leftCorners);
        markFound(ev, t, found);
        moved = 1;
        continue;
      }
    }
    markFound(ev, s, found);
    doneFace d = {s, tf.face};
    arrayListAddEnd(doneList, &d);
  }
  return moved;
}

// Copies left without faces are retired, and leave the entry: a split later in the stroke may reuse the
// record for a midpoint, which the relaxation would otherwise move along with this vertex.
static void retireUnfound(editVert *ev, trelTerrain **terArray, const int *found) {
  int keepC[3] = {-1, -1, -1}, keepV[3] = {-1, -1, -1};
  int kept = 0;
  for (int k = 0; k < 3 && ev->chunkIs[k] != -1; k++) {
    if (!found[k] && terArray[ev->chunkIs[k]]) {
      printf("delete vt: %d\n", ev->vertIs[k]);
      getTerVert(terArray[ev->chunkIs[k]], ev->vertIs[k])->exists = 0;
      continue;
    }
    keepC[kept] = ev->chunkIs[k];
    keepV[kept] = ev->vertIs[k];
    kept++;
  }
  if (kept == 0) {
    return;  // never happens (the face went somewhere); keep the entry whole rather than empty
  }
  for (int k = 0; k < 3; k++) {
    ev->chunkIs[k] = keepC[k];
    ev->vertIs[k] = keepV[k];
  }
}

static int vertHasFace(trelTerrain **terArray, int s, int v) {
  const int *around = nullptr;
  int n = terEditFacesAround(terArray, s, v, &around);
  if (around) {
    return n > 0;
  }
  for (int f = 0; f < n; f++) {
    const int *x = getTerFace(terArray[s], f);
    if (x[0] == v || x[1] == v || x[2] == v) {
      return 1;
    }
  }
  return 0;
}

// Drops the copy (s, v) from every entry; an entry left with no copy leaves the list.
static void dropCopy(ArrayList *eVertList, int s, int v) {
  int e = 0;
  while (e < arrayListGetLength(eVertList)) {
    editVert *ev = (editVert *)arrayListDataPointer(eVertList, e);
    int keepC[3] = {-1, -1, -1}, keepV[3] = {-1, -1, -1};
    int kept = 0;
    for (int k = 0; k < 3 && ev->chunkIs[k] != -1; k++) {
      if (ev->chunkIs[k] != s || ev->vertIs[k] != v) {
        keepC[kept] = ev->chunkIs[k];
        keepV[kept] = ev->vertIs[k];
        kept++;
      }
    }
    if (kept == 0) {
      freeArrayList(ev->faceList);
      arrayListRemove(eVertList, e);
      continue;
    }
    for (int k = 0; k < 3; k++) {
      ev->chunkIs[k] = keepC[k];
      ev->vertIs[k] = keepV[k];
    }
    e++;
  }
}

// Corners of moved faces that no face of their chunk uses any more are retired: left live, they would be saved
// and met by the gap report and the walking adjacency as a vertex without faces.
static void retireFaceless(ArrayList *eVertList, trelTerrain **terArray, ArrayList *leftCorners) {
  int n = arrayListGetLength(leftCorners);
  for (int i = 0; i < n; i++) {
    int *c = (int *)arrayListDataPointer(leftCorners, i);
    trelTerrain *ter = terArray[c[0]];
    if (!ter || c[1] < 0 || c[1] >= ter->numVerts) {
      continue;
    }
    vertTex *vt = getTerVert(ter, c[1]);
    if (vt->exists == 0 || vertHasFace(terArray, c[0], c[1])) {
      continue;
    }
    printf("delete vt: %d\n", c[1]);
    vt->exists = 0;
    dropCopy(eVertList, c[0], c[1]);
  }
}

void simpleChunkChanging2(ArrayList *eVertList, trelTerrain **terArray, trelGravity *gMem) {
  printf("simpleChunkChanging2()\n");
  ArrayList *doneList = initArrayList(10, sizeof(doneFace), 10);
  ArrayList *moveQueue = initArrayList(10, sizeof(doneFace), 10);
  ArrayList *moveTargets = initArrayList(10, sizeof(int), 10);  // slot each queued face was rebuilt in
  ArrayList *leftCorners = initArrayList(10, 2 * sizeof(int), 10);  // (slot, vertex) corners of moved faces
  int len = arrayListGetLength(eVertList);
  for (int e = 0; e < len; e++) {
    editVert *ev = (editVert *)arrayListDataPointer(eVertList, e);
    if (!ev->faceList) {
      continue;
    }
    int found[3] = {0, 0, 0};
    if (!rehomeEntry(ev, eVertList, terArray, doneList, moveQueue, moveTargets, leftCorners, found)) {
      continue;
    }
    retireUnfound(ev, terArray, found);
  }
  int n = arrayListGetLength(moveQueue);
  for (int q = 0; q < n; q++) {
    doneFace d = *(doneFace *)arrayListDataPointer(moveQueue, q);
    trelTerrain *ter = terArray[d.c];
    arrayListRemove(ter->faces, d.f);
    ter->numFaces--;
    terEditIndexStale(ter, d.c);
    if (gMem && d.c == 0 && d.f < gMem->faceIndex) {
      gMem->faceIndex--;
    }
    for (int r = q + 1; r < n; r++) {
      doneFace *later = (doneFace *)arrayListDataPointer(moveQueue, r);
      if (later->c == d.c && later->f > d.f) {
        later->f--;
      }
    }
  }
  retireFaceless(eVertList, terArray, leftCorners);
  printf("simpleChunkChanging() over\n");
  freeArrayList(leftCorners);
  freeArrayList(doneList);
  freeArrayList(moveQueue);
  freeArrayList(moveTargets);
}

// The face across the edge v0-v1 in slot s (terFaceAcross), through the stroke's face look-up when there is one.
static int adjFaceInSlot(trelTerrain **terArray, int s, int ignoreFace, int v0, int v1) {
  const int *around = nullptr;
  int n = terEditFacesAround(terArray, s, v0, &around);
  if (!around) {
    return terFaceAcross(terArray[s], v0, v1, ignoreFace, nullptr) >= 0;
  }
  for (int i = 0; i < n; i++) {
    const int *x = getTerFace(terArray[s], around[i]);
    if (around[i] != ignoreFace && (x[0] == v1 || x[1] == v1 || x[2] == v1)) {
      return 1;
    }
  }
  return 0;
}

int adjFace2(trelTerrain **terArray, int ignoreFace, int v0, int v1) {
  trelTerrain *centre = terArray[0];
  if (adjFaceInSlot(terArray, 0, ignoreFace, v0, v1)) {
    return 1;
  }
  float *p0 = getTerVertLoc(centre, v0);
  float *p1 = getTerVertLoc(centre, v1);
  int slots[3] = {0, 0, 0};
  terBorderSlots(p0, slots);  // the neighbours that can hold the edge's first end
  // At a corner of three chunks a neighbour may hold both ends of the edge on faces of its own while the face
  // across the edge lives in the next one: only copies with no face in any slot are an impossible state.
  int vertsFound = 0;
  for (int i = 0; i < 3; i++) {
    int c = slots[i];
    trelTerrain *ter = terArray[c];
    if (!ter) {
      continue;
    }
    float x = 0.0f, z = 0.0f;
    terSlotDelta(c, 0, &x, &z);
    float q0[3] = {p0[0] - x, p0[1], p0[2] - z};
    float q1[3] = {p1[0] - x, p1[1], p1[2] - z};
    int i0 = -1, i1 = -1;
    if (terVertIndex2(ter, q0, q1, &i0, &i1)) {
      if (adjFaceInSlot(terArray, c, -1, i0, i1)) {
        return 1;
      }
      vertsFound = 1;
    }
  }
  if (vertsFound) {
    printf("BUG: adjFace() verts found, face not\n");
  }
  printf("BUG: adj face not found\n");
  return 0;
}

void totalEdgeCheck(trelTerrain **terArray) {
  printf("totalEdgeCheck()\n");
  trelTerrain *centre = terArray[0];
  if (!centre) {
    return;
  }
  for (int f = 0; f < centre->numFaces; f++) {
    int *idx = getTerFace(centre, f);
    int v[3] = {idx[0], idx[1], idx[2]};
    static const int edges[3][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}};
    for (int e = 0; e < 3; e++) {
      int a = v[edges[e][0]], b = v[edges[e][1]];
      if (!adjFace2(terArray, f, a, b)) {
        printf("\tGAP, t, f, e (%d, %d) verts (%d, %d) (%d)\n", f, e, a, b, v[edges[e][2]]);
      }
    }
  }
}
