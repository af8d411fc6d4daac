// terEditCollapse: edge collapse: merging the ends of short edges and removing the faces that degenerate.
#include <cstdio>

#include "terEdit.h"
#include "trel/kolt.h"
#include "trel/trelSay.h"

// First entry (list order) holding the copy (c, v), and the copy's position in it; null when none.
static editVert *findEntryWithCopy(ArrayList *eVertList, int c, int v) {
  for (ArrayList *b = eVertList; b; b = b->next) {
    editVert *evs = (editVert *)arrayListData(b);
    for (int e = 0; e < b->curEles; e++) {
      for (int k = 0; k < 3 && evs[e].chunkIs[k] != -1; k++) {
        if (evs[e].chunkIs[k] == c && evs[e].vertIs[k] == v) {
          return &evs[e];
        }
      }
    }
  }
  return nullptr;
}

// Vertex index of the entry's copy in slot c, or -1.
static int copyInSlot(const editVert *ev, int c) {
  for (int k = 0; k < 3 && ev->chunkIs[k] != -1; k++) {
    if (ev->chunkIs[k] == c) {
      return ev->vertIs[k];
    }
  }
  return -1;
}

static int removeTouchingFace(ArrayList *faceList, int chunk, int face) {
  int n = arrayListGetLength(faceList);
  for (int i = 0; i < n; i++) {
    touchingFace *tf = (touchingFace *)arrayListDataPointer(faceList, i);
    if (tf->chunk == chunk && tf->face == face) {
      arrayListRemove(faceList, i);
      return 1;
    }
  }
  return 0;
}

void deleteFaceFromEVert(ArrayList *eVertList, int c, int f, int v) {
  editVert *ev = findEntryWithCopy(eVertList, c, v);
  if (ev && ev->faceList) {
    removeTouchingFace(ev->faceList, c, f);
  }
}

void deleteFaceFromFaceList(ArrayList *faceList, int chunk, int face) {
  printf("deleteFaceFromFaceList() (c: %d) (f: %d)\n", chunk, face);
  if (faceList && removeTouchingFace(faceList, chunk, face)) {
    printf("deleteFaceFromFaceList(%d) touchingFace FOUND.\n", face);
  } else {
    printf("deleteFaceFromFaceList() touchingFace NOT found.\n");
  }
}

int checkDeleteList(ArrayList *deleteList, int chunk, int face) {
  for (ArrayList *b = deleteList; b; b = b->next) {
    deleteFaceEle *ds = (deleteFaceEle *)arrayListData(b);
    for (int i = 0; i < b->curEles; i++) {
      if (ds[i].c == chunk && ds[i].f == face) {
        return 1;
      }
    }
  }
  return 0;
}

// Collapse, merging: A's copies join B, or are retired where B already has a copy.
static void mergeCopies(trelTerrain **terArray, const editVert *a, editVert *b) {
  for (int i = 0; i < 3 && a->chunkIs[i] != -1; i++) {
    int slot = a->chunkIs[i];
    if (copyInSlot(b, slot) >= 0) {
      if (terArray[slot]) {
        getTerVert(terArray[slot], a->vertIs[i])->exists = 0;
      }
      continue;
    }
    int j = editVertNumCopies(b);
    if (j >= 3) {
      continue;  // a vertex never gets a fourth copy
    }
    b->chunkIs[j] = slot;
    b->vertIs[j] = a->vertIs[i];
    if (j == 1) {
      b->chunkIs[2] = -1;
      b->vertIs[2] = -1;
    }
    printf("add to newEVert: %d, %d\n", slot, a->vertIs[i]);
    printf("i: %d\n", i);
    printf("j: %d\n", j);
  }
}

// Collapse, repointing: faces of A that hold B are queued, the others now use B.
static void repointFaces(trelTerrain **terArray, editVert *a, const editVert *b, int bReal, ArrayList *deleteList,
                         ArrayList *eVertList) {
  int i = 0;
  while (i < arrayListGetLength(a->faceList)) {
    touchingFace u = *(touchingFace *)arrayListDataPointer(a->faceList, i);
    int bv = copyInSlot(b, u.chunk);
    if (bv < 0 || !terArray[u.chunk]) {
      i++;
      continue;
    }
    int *g = getTerFace(terArray[u.chunk], u.face);
    int o1 = (u.vert == 0) ? 1 : 0;
    int o2 = (u.vert == 2) ? 1 : 2;
    if (g[o1] != bv && g[o2] != bv) {
      int before[3] = {g[0], g[1], g[2]};
      g[u.vert] = bv;
      terEditIndexCorners(terArray[u.chunk], u.chunk, u.face, before, g);
      i++;
      continue;
    }
    int c1 = g[o1], c2 = g[o2];
    deleteFaceFromEVert(eVertList, u.chunk, u.face, c1);
    deleteFaceFromEVert(eVertList, u.chunk, u.face, c2);
    if (!checkDeleteList(deleteList, u.chunk, u.face)) {  // a face is removed once
      deleteFaceEle d = {u.chunk, u.face};
      arrayListAddEnd(deleteList, &d);
    }
    if (u.vert == 2) {
      printf("removed !\n");
    }
    if (bReal) {
      arrayListRemove(a->faceList, i);
    } else {
      i++;
    }
  }
}

// Collapse, moving: B's own first n copies come back by h, the adopted ones go on by h. A B that a chunk
// beyond the seven shares stays where it is (its copy there is not edited): the adopted ones go all the way.
static void moveToMidpoint(trelTerrain **terArray, const editVert *b, int n, const float *half, int keepB) {
  float h[3] = {half[0], half[1], half[2]};
  if (keepB) {
    for (int i = 0; i < 3; i++) h[i] = 2.0f * half[i];
  }
  for (int j = 0; j < 3 && b->chunkIs[j] != -1; j++) {
    if (!terArray[b->chunkIs[j]]) {
      continue;
    }
    float *p = getTerVertLoc(terArray[b->chunkIs[j]], b->vertIs[j]);
    sayFloatArray("vertB", p, 3);
    if (j < n) {
      if (!keepB) vectSub(p, h, p, 3);
    } else {
      vectAdd(p, h, p, 3);
    }
    sayFloatArray("vertB", p, 3);
  }
}

// Collapse, joining: B's entry takes over every face of A.
static void joinFaceLists(editVert *a, editVert *b, int s, int f) {
  deleteFaceFromFaceList(a->faceList, s, f);
  if (!b->faceList) {
    b->faceList = initArrayList(10, sizeof(touchingFace), 10);
  }
  int len = arrayListGetLength(a->faceList);
  for (int i = 0; i < len; i++) {
    arrayListAddEnd(b->faceList, arrayListDataPointer(a->faceList, i));
  }
  freeArrayList(a->faceList);
  a->faceList = nullptr;
}

// The collapse of the edge A-B (A the entry, B the edge's other end), in this order: the face's third corner
// forgets the face; B's entry is found (or a stand-in made); merging, moving, repointing, joining (above).
void shrinkEndHandle2(touchingFace *tFace, trelTerrain **terArray, editVert *eVert, ArrayList *deleteList,
                      ArrayList *eVertList) {
  printf("shrinkEndHandle2()\n");
  int s = tFace->chunk;
  int f = tFace->face;
  int *idx = getTerFace(terArray[s], f);
  int bIndex = idx[(tFace->vert + 1) % 3];
  int cIndex = idx[(tFace->vert + 2) % 3];
  float h[3] = {tFace->vec[0] * 0.5f, tFace->vec[1] * 0.5f, tFace->vec[2] * 0.5f};

  deleteFaceFromEVert(eVertList, s, f, cIndex);
  editVert temp = {0.0f, {s, -1, -1}, {bIndex, -1, -1}, nullptr};
  editVert *b = findEntryWithCopy(eVertList, s, bIndex);
  int bReal = b != nullptr && b != eVert;
  if (bReal) {
    deleteFaceFromFaceList(b->faceList, s, f);
  } else {
    fillEditVert(terArray, &temp);  // B is not selected: a stand-in entry, not part of the list
    b = &temp;
  }
  sayIntArray("newEVert->chunkIs", b->chunkIs, 3);
  sayIntArray("newEVert->vertIs", b->vertIs, 3);
  int n = editVertNumCopies(b);
  int keepB = terEditSharedBeyond(terArray, s, bIndex);

  mergeCopies(terArray, eVert, b);

  sayFloatArray("halfEdge", h, 3);
  printf("tf->vert: %d\n", tFace->vert);
  sayIntArray("newEVert->chunkIs", b->chunkIs, 3);
  sayIntArray("newEVert->vertIs", b->vertIs, 3);
  printf("newEVertCombine: %d\n", n);
  moveToMidpoint(terArray, b, n, h, keepB);

  repointFaces(terArray, eVert, b, bReal, deleteList, eVertList);

  if (bReal) {
    joinFaceLists(eVert, b, s, f);
  } else {
    freeArrayList(eVert->faceList);
    eVert->faceList = nullptr;
  }
}

// The neighbours of a vertex over its live faces (queued faces left out), by centre-frame position, with the
// number of those faces that hold the edge to each one.
struct linkRing {
  int n;
  int full;
  float p[48][3];
  int count[48];
  int nLinks;
  int links[48][2];  // ring entries joined by a face of the vertex: the edges of its link
};

static int ringFind(const linkRing *r, const float *q) {
  for (int i = 0; i < r->n; i++) {
    if (terSamePos(r->p[i], q)) {
      return i;
    }
  }
  return -1;
}

static int ringAdd(linkRing *r, const float *q) {
  int i = ringFind(r, q);
  if (i >= 0) {
    r->count[i]++;
    return i;
  }
  if (r->n >= 48) {
    r->full = 1;
    return -1;
  }
  for (int k = 0; k < 3; k++) {
    r->p[r->n][k] = q[k];
  }
  r->count[r->n] = 1;
  return r->n++;
}

static void gatherRing(trelTerrain **terArray, const editVert *x, ArrayList *deleteList, linkRing *r) {
  r->n = 0;
  r->full = 0;
  r->nLinks = 0;
  for (int c = 0; c < 3 && x->chunkIs[c] != -1; c++) {
    int s = x->chunkIs[c];
    trelTerrain *ter = terArray[s];
    if (!ter) {
      continue;
    }
    float ox = 0.0f, oz = 0.0f;
    terSlotDelta(s, 0, &ox, &oz);
    const int *faces = nullptr;
    int nf = terEditFacesAround(terArray, s, x->vertIs[c], &faces);
    for (int i = 0; i < nf; i++) {
      int f = faces ? faces[i] : i;
      int *g = getTerFace(ter, f);
      int corner = (g[0] == x->vertIs[c]) ? 0 : (g[1] == x->vertIs[c]) ? 1 : (g[2] == x->vertIs[c]) ? 2 : -1;
      if (corner < 0 || checkDeleteList(deleteList, s, f)) {
        continue;
      }
      float q[2][3];
      for (int k = 0; k < 2; k++) {
        float *p = getTerVertLoc(ter, g[(corner + 1 + k) % 3]);
        q[k][0] = p[0] + ox;
        q[k][1] = p[1];
        q[k][2] = p[2] + oz;
      }
      int i0 = ringAdd(r, q[0]);
      int i1 = ringAdd(r, q[1]);
      if (i0 >= 0 && i1 >= 0 && r->nLinks < 48) {
        r->links[r->nLinks][0] = i0;
        r->links[r->nLinks][1] = i1;
        r->nLinks++;
      } else {
        r->full = 1;
      }
    }
  }
}

static int ringOnRim(const linkRing *r) {
  for (int i = 0; i < r->n; i++) {
    if (r->count[i] == 1) {
      return 1;
    }
  }
  return 0;
}

// The link condition of the edge A-B: the ends may share no neighbour but the third corners of the edge's own
// faces, and two rim vertices may only merge along a rim edge. A collapse that breaks it leaves the same
// triangle twice with opposite winding, or an edge in more than two faces.
static int collapseKeepsManifold(trelTerrain **terArray, const editVert *a, const editVert *b, ArrayList *deleteList,
                                 const float *bPos) {
  static linkRing ra, rb;
  gatherRing(terArray, a, deleteList, &ra);
  gatherRing(terArray, b, deleteList, &rb);
  if (ra.full || rb.full) {
    return 0;
  }
  int edge = ringFind(&ra, bPos);
  if (edge < 0 || ra.count[edge] > 2) {
    return 0;
  }
  int shared = 0;
  for (int i = 0; i < ra.n; i++) {
    if (i != edge && ringFind(&rb, ra.p[i]) >= 0) {
      shared++;
    }
  }
  if (shared != ra.count[edge]) {
    return 0;  // a neighbour of both that no face of the edge explains
  }
  // Nor may a face of A and a face of B span the same two neighbours (a tetrahedron's edge): the collapse
  // would leave those two faces on the same three vertices.
  for (int i = 0; i < ra.nLinks; i++) {
    for (int j = 0; j < rb.nLinks; j++) {
      const float *a0 = ra.p[ra.links[i][0]], *a1 = ra.p[ra.links[i][1]];
      const float *b0 = rb.p[rb.links[j][0]], *b1 = rb.p[rb.links[j][1]];
      int same = (terSamePos(a0, b0) && terSamePos(a1, b1)) || (terSamePos(a0, b1) && terSamePos(a1, b0));
      if (same) {
        return 0;
      }
    }
  }
  if (ra.count[edge] == 2 && ringOnRim(&ra) && ringOnRim(&rb)) {
    return 0;  // two rim vertices across the inside: the collapse would pinch the surface
  }
  return 1;
}

// Slots that A and B hold copies in, together.
static int mergedCopySlots(const editVert *a, const editVert *b) {
  int n = editVertNumCopies(b);
  for (int i = 0; i < 3 && a->chunkIs[i] != -1; i++) {
    if (copyInSlot(b, a->chunkIs[i]) < 0) {
      n++;
    }
  }
  return n;
}

// 1 when the edge from the entry along the face may be collapsed; says why not otherwise.
static int collapseAllowed(editVert *a, const touchingFace *tf, trelTerrain **terArray, ArrayList *deleteList,
                           ArrayList *eVertList) {
  int *idx = getTerFace(terArray[tf->chunk], tf->face);
  int bIndex = idx[(tf->vert + 1) % 3];
  editVert temp = {0.0f, {tf->chunk, -1, -1}, {bIndex, -1, -1}, nullptr};
  editVert *b = findEntryWithCopy(eVertList, tf->chunk, bIndex);
  if (!b || b == a) {
    fillEditVert(terArray, &temp);
    b = &temp;
  }
  if (mergedCopySlots(a, b) > 3) {
    // The merged vertex would need a fourth copy: a copy left out would stay behind and open a crack.
    printf("	copy limit: edge (c: %d) (v: %d) - (v: %d) kept, the merged vertex would need a fourth copy\n",
           tf->chunk, a->vertIs[0], bIndex);
    return 0;
  }
  float ox = 0.0f, oz = 0.0f;
  terSlotDelta(tf->chunk, 0, &ox, &oz);
  float *bp = getTerVertLoc(terArray[tf->chunk], bIndex);
  float bPos[3] = {bp[0] + ox, bp[1], bp[2] + oz};
  if (!collapseKeepsManifold(terArray, a, b, deleteList, bPos)) {
    printf("	EdgeKept (c: %d) (f: %d) (v: %d): the collapse would fold the surface\n", tf->chunk, tf->face,
           tf->vert);
    return 0;
  }
  return 1;
}

// 1 when the collapse pass found a short edge leaving the entry and merged it.
static int shrinkEntry(editVert *a, trelTerrain **terArray, ArrayList *deleteList, ArrayList *eVertList) {
  if (!a->faceList) {
    return 0;
  }
  int n = arrayListGetLength(a->faceList);
  for (int t = 0; t < n; t++) {
    touchingFace *tf = (touchingFace *)arrayListDataPointer(a->faceList, t);
    if (checkDeleteList(deleteList, tf->chunk, tf->face) || !terArray[tf->chunk]) {
      continue;
    }
    float *g[3] = {nullptr, nullptr, nullptr};
    terFaceVerts(terArray[tf->chunk], tf->face, &g[0], &g[1], &g[2]);
    vectSub(g[(tf->vert + 1) % 3], g[tf->vert], tf->vec, 3);
    tf->length = vectNorm(tf->vec, 3);
    if (tf->length < shrinkEdge && collapseAllowed(a, tf, terArray, deleteList, eVertList)) {
      tf = (touchingFace *)arrayListDataPointer(a->faceList, t);
      printf("\tEdgeTooShort (c: %d) (v: %d)\n", a->chunkIs[0], a->vertIs[0]);
      printf("  Face (c: %d) (f: %d) (v: %d) (length: %f)\n", tf->chunk, tf->face, tf->vert, tf->length);
      touchingFace shortFace = *tf;
      shrinkEndHandle2(&shortFace, terArray, a, deleteList, eVertList);
      return 1;
    }
  }
  return 0;
}

// Removes one queued face and renumbers every face index that pointed past it.
static void removeQueuedFace(ArrayList *eVertList, trelTerrain **terArray, trelGravity *gMem, ArrayList *deleteList,
                             int q) {
  deleteFaceEle d = *(deleteFaceEle *)arrayListDataPointer(deleteList, q);
  printf("dfe (c: %d) (f: %d)\n", d.c, d.f);
  if (gMem && d.c == 0 && d.f < gMem->faceIndex) {
    gMem->faceIndex--;
  }
  for (ArrayList *b = eVertList; b; b = b->next) {
    editVert *evs = (editVert *)arrayListData(b);
    for (int e = 0; e < b->curEles; e++) {
      if (copyInSlot(&evs[e], d.c) < 0 || !evs[e].faceList) {
        continue;
      }
      for (ArrayList *fb = evs[e].faceList; fb; fb = fb->next) {
        touchingFace *tfs = (touchingFace *)arrayListData(fb);
        for (int i = 0; i < fb->curEles; i++) {
          if (tfs[i].chunk == d.c && tfs[i].face > d.f) {
            tfs[i].face--;
          }
        }
      }
    }
  }
  trelTerrain *ter = terArray[d.c];
  if (ter && d.f < ter->numFaces) {
    arrayListRemove(ter->faces, d.f);
    ter->numFaces--;
    terEditIndexStale(ter, d.c);
  }
  int n = arrayListGetLength(deleteList);
  for (int r = q + 1; r < n; r++) {
    deleteFaceEle *later = (deleteFaceEle *)arrayListDataPointer(deleteList, r);
    if (later->c == d.c && later->f >= d.f) {
      later->f--;
    }
  }
}

void shrinkBrushLazy(ArrayList *eVertList, trelTerrain **terArray, trelGravity *gMem) {
  printf("shrinkBrushLazy()\n");
  ArrayList *deleteList = initArrayList(10, sizeof(deleteFaceEle), 10);
  int e = 0;
  while (e < arrayListGetLength(eVertList)) {
    editVert *a = (editVert *)arrayListDataPointer(eVertList, e);
    if (shrinkEntry(a, terArray, deleteList, eVertList)) {
      arrayListRemove(eVertList, e);  // the entry that follows moves into place e
    } else {
      e++;
    }
  }
  printf("Shrink Brush Deleting\n");
  int n = arrayListGetLength(deleteList);
  for (int q = 0; q < n; q++) {
    removeQueuedFace(eVertList, terArray, gMem, deleteList, q);
  }
  freeArrayList(deleteList);
  printf("shrinkBrushLazy() OVER\n");
}
