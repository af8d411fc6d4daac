// terEditSplit: edge splitting: cutting long edges at their midpoints and registering the new vertices.
#include <cstdio>
#include <vector>

#include "terEdit.h"
#include "trel/kolt.h"
#include "trel/trelSay.h"

// Per edge of a face: start corner, end corner, opposite corner.
static const int edgeToVert[9] = {0, 1, 2, 0, 2, 1, 1, 2, 0};

// Faces cut while completing pending edges; far beyond any real stroke (a few dozen), it only stops a runaway
// before it stalls the game.
static const int completeLimit = 4096;

vertTex *vertTexGetNext(ArrayList *vertList, int *retIndex, int *numVerts) {
  int base = 0;
  for (ArrayList *b = vertList; b; b = b->next) {
    vertTex *vs = (vertTex *)arrayListData(b);
    for (int i = 0; i < b->curEles; i++) {
      if (vs[i].exists == 0) {
        *retIndex = base + i;
        return &vs[i];
      }
    }
    base += b->curEles;
  }
  vertTex blank = {0, {0.0f, 0.0f, 0.0f}, 0};
  arrayListAddEnd(vertList, &blank);
  *retIndex = *numVerts;
  (*numVerts)++;
  return (vertTex *)arrayListDataPointer(vertList, *retIndex);
}

int searchTodo(ArrayList *todo, int eVertChunkI, int index0, int index1) {
  int n = arrayListGetLength(todo);
  if (terEditDebugMode) {
    printf("todoCur: %d\n", n);
  }
  for (int i = 0; i < n; i++) {
    todoEdge *e = (todoEdge *)arrayListDataPointer(todo, i);
    if (terEditDebugMode) {
      sayIntArray("tempEdge", (int *)e, 4);
    }
    if (e->ci == eVertChunkI && ((e->v0 == index0 && e->v1 == index1) || (e->v0 == index1 && e->v1 == index0))) {
      int vn = e->vn;
      arrayListRemove(todo, i);
      return vn;
    }
  }
  return -1;
}

static void setFace(int *idx, int a, int b, int c) {
  idx[0] = a;
  idx[1] = b;
  idx[2] = c;
}

static void appendFace(trelTerrain *ter, int s, int a, int b, int c) {
  faceEle fe = {{a, b, c}};
  arrayListAddEnd(ter->faces, &fe);
  ter->numFaces++;
  terEditIndexCorners(ter, s, ter->numFaces - 1, nullptr, fe.indexes);
}

// Replaces face f by its pieces; m holds the midpoints of edges 0 (a-b), 1 (a-c), 2 (b-c), -1 where uncut.
static void rebuildFace(trelTerrain *ter, int s, int f, const int *m, int k) {
  int *idx = getTerFace(ter, f);
  int a = idx[0], b = idx[1], c = idx[2];
  int m01 = m[0], m02 = m[1], m12 = m[2];
  const char *trace = "normalFace c (%d) v (%d, %d, %d) (%d)\n";
  if (k == 3) {
    appendFace(ter, s, a, m01, m02);
    appendFace(ter, s, b, m12, m01);
    appendFace(ter, s, c, m02, m12);
    setFace(getTerFace(ter, f), m01, m12, m02);
    trace = "Three Handle c (%d) v (%d, %d, %d) (%d)\n";
  } else if (k == 2) {
    if (m12 < 0) {
      appendFace(ter, s, m01, b, m02);
      appendFace(ter, s, a, m01, m02);
      setFace(getTerFace(ter, f), m02, b, c);
    } else if (m02 < 0) {
      appendFace(ter, s, a, m01, c);
      appendFace(ter, s, m01, b, m12);
      setFace(getTerFace(ter, f), m01, m12, c);
    } else {
      appendFace(ter, s, a, b, m02);
      appendFace(ter, s, m02, b, m12);
      setFace(getTerFace(ter, f), m02, m12, c);
    }
    trace = "Two Handle c (%d) v (%d, %d, %d) (%d)\n";
  } else if (k == 1) {
    if (m01 >= 0) {
      appendFace(ter, s, a, m01, c);
      setFace(getTerFace(ter, f), m01, b, c);
    } else if (m02 >= 0) {
      appendFace(ter, s, a, b, m02);
      setFace(getTerFace(ter, f), m02, b, c);
    } else {
      appendFace(ter, s, a, b, m12);
      setFace(getTerFace(ter, f), a, m12, c);
    }
    trace = "One Handle: c (%d) v (%d, %d, %d) (%d)\n";
  }
  if (k > 0) {
    int before[3] = {a, b, c};
    terEditIndexCorners(ter, s, f, before, getTerFace(ter, f));
  }
  if (lengthDebug) {
    printf(trace, s, a, b, c, f);
  }
}

// An edge between two vertices shared beyond the seven may lie on their outer edge, where the face across is in a
// chunk no stroke edits: it is left whole (the rule holds for both faces of an edge alike).
static int pinnedEdge(trelTerrain **terArray, int s, int a, int b) {
  return terEditSharedBeyond(terArray, s, a) && terEditSharedBeyond(terArray, s, b);
}

// Cuts every long edge of one face, taking midpoints already made for the face across from the pending list.
static void splitFace(trelTerrain **terArray, int s, int f, ArrayList *todo, ArrayList *newVertList) {
  trelTerrain *ter = terArray[s];
  int *idx = getTerFace(ter, f);
  int v[3] = {idx[0], idx[1], idx[2]};
  float p[3][3];
  for (int i = 0; i < 3; i++) {
    float *loc = getTerVertLoc(ter, v[i]);
    p[i][0] = loc[0];
    p[i][1] = loc[1];
    p[i][2] = loc[2];
  }
  float e[3][3];
  int mid[3] = {-1, -1, -1};
  int isLong[3] = {0, 0, 0};
  int k = 0;
  for (int n = 0; n < 3; n++) {
    vectSub(p[edgeToVert[3 * n + 1]], p[edgeToVert[3 * n]], e[n], 3);
    if (vectNorm(e[n], 3) > splitEdge && !pinnedEdge(terArray, s, v[edgeToVert[3 * n]], v[edgeToVert[3 * n + 1]])) {
      isLong[n] = 1;
      k++;
      mid[n] = searchTodo(todo, s, v[edgeToVert[3 * n]], v[edgeToVert[3 * n + 1]]);
    }
  }
  for (int n = 0; n < 3; n++) {
    if (!isLong[n] || mid[n] >= 0) {
      continue;
    }
    int ni = -1;
    vertTex *vt = vertTexGetNext(ter->verts, &ni, &ter->numVerts);
    const float *start = p[edgeToVert[3 * n]];
    vt->exists = 1;
    for (int i = 0; i < 3; i++) {
      vt->loc[i] = start[i] + 0.5f * e[n][i];
    }
    vt->texi = 1;
    todoEdge te = {v[edgeToVert[3 * n]], v[edgeToVert[3 * n + 1]], ni, s};
    arrayListAddEnd(todo, &te);
    newVert nv = {s, ni};
    arrayListAddEnd(newVertList, &nv);
    mid[n] = ni;
  }
  rebuildFace(ter, s, f, mid, k);
}

static int faceHas(const int *idx, int v) { return idx[0] == v || idx[1] == v || idx[2] == v; }

void checkLengthVert(editVert *eVert, trelTerrain **terArray, ArrayList *todo, ArrayList *newVertList) {
  for (int c = 0; c < 3 && eVert->chunkIs[c] != -1; c++) {
    int s = eVert->chunkIs[c];
    int v = eVert->vertIs[c];
    trelTerrain *ter = terArray[s];
    if (!ter) {
      continue;
    }
    int numFaces = ter->numFaces;  // faces appended by this copy's cuts are not examined
    const int *around = nullptr;
    int n = terEditFacesAround(terArray, s, v, &around);
    if (!around) {
      for (int f = 0; f < numFaces; f++) {
        if (faceHas(getTerFace(ter, f), v)) {
          splitFace(terArray, s, f, todo, newVertList);
        }
      }
      continue;
    }
    // A cut rewrites only the face it cuts, so the faces around v at the start are the ones to visit.
    int local[64];
    std::vector<int> many;
    int *faces = local;
    if (n > 64) {
      many.assign(around, around + n);
      faces = many.data();
    } else {
      for (int i = 0; i < n; i++) local[i] = around[i];
    }
    for (int i = 0; i < n; i++) {
      if (faces[i] < numFaces && faceHas(getTerFace(ter, faces[i]), v)) {
        splitFace(terArray, s, faces[i], todo, newVertList);
      }
    }
  }
}

// First face of slot s's chunk with both vertices as corners, or -1.
static int faceWithEdge(trelTerrain **terArray, int s, int v0, int v1) {
  trelTerrain *ter = terArray[s];
  const int *around = nullptr;
  int n = terEditFacesAround(terArray, s, v0, &around);
  for (int i = 0; i < n; i++) {
    int f = around ? around[i] : i;
    int *idx = getTerFace(ter, f);
    if (faceHas(idx, v0) && faceHas(idx, v1)) {
      return f;
    }
  }
  return -1;
}

// Cuts the face across a pending edge of slot s that lies on a chunk border: the neighbouring chunk gets
// its own midpoint, which the registration joins to s's. 1 when such a face was cut.
static int completeAcrossBorder(trelTerrain **terArray, const todoEdge *te, ArrayList *todo,
                                ArrayList *newVertList) {
  int s = te->ci;
  float *p0 = getTerVertLoc(terArray[s], te->v0);
  float *p1 = getTerVertLoc(terArray[s], te->v1);
  for (int t = 0; t < 7; t++) {
    trelTerrain *ter = terArray[t];
    if (t == s || !ter) {
      continue;
    }
    float x = 0.0f, z = 0.0f;
    terSlotDelta(s, t, &x, &z);
    float q0[3] = {p0[0] + x, p0[1], p0[2] + z};
    float q1[3] = {p1[0] + x, p1[1], p1[2] + z};
    int w0 = terVertIndex(ter, q0);
    int w1 = terVertIndex(ter, q1);
    if (w0 < 0 || w1 < 0) {
      continue;
    }
    int g = faceWithEdge(terArray, t, w0, w1);
    if (g < 0) {
      continue;
    }
    splitFace(terArray, t, g, todo, newVertList);
    searchTodo(todo, t, w0, w1);  // this side's new midpoint answers s's pending edge
    return 1;
  }
  return 0;
}

void completeTodoEdges(trelTerrain **terArray, ArrayList *todo, ArrayList *newVertList) {
  int cuts = 0;
  while (arrayListGetLength(todo) > 0) {
    if (cuts++ >= completeLimit) {
      printf("BUG: completeTodoEdges() gave up with %d pending edges\n", arrayListGetLength(todo));
      return;
    }
    todoEdge te = *(todoEdge *)arrayListDataPointer(todo, 0);
    trelTerrain *ter = terArray[te.ci];
    int g = ter ? faceWithEdge(terArray, te.ci, te.v0, te.v1) : -1;
    if (g >= 0) {
      splitFace(terArray, te.ci, g, todo, newVertList);  // takes the pending edge from the list
    } else if (ter) {
      completeAcrossBorder(terArray, &te, todo, newVertList);
    }
    // Answered by now, or an edge of the outer rim with no face across: either way it leaves the list.
    searchTodo(todo, te.ci, te.v0, te.v1);
  }
}

void registerNewVerts(ArrayList *eVertList, trelTerrain **terArray, ArrayList *newVertList) {
  for (int r = 0; r < arrayListGetLength(newVertList); r++) {
    newVert nv = *(newVert *)arrayListDataPointer(newVertList, r);
    editVert *ev = (editVert *)arrayListGetNext(eVertList);
    ev->distance = 0.0f;
    ev->chunkIs[0] = nv.chunk;
    ev->vertIs[0] = nv.vert;
    ev->chunkIs[1] = ev->chunkIs[2] = -1;
    ev->vertIs[1] = ev->vertIs[2] = -1;
    ev->faceList = nullptr;
    float *p = getTerVertLoc(terArray[nv.chunk], nv.vert);
    float ox = 0.0f, oz = 0.0f;
    terSlotDelta(nv.chunk, 0, &ox, &oz);
    int n = arrayListGetLength(newVertList);
    for (int j = r + 1; j < n; j++) {
      newVert *o = (newVert *)arrayListDataPointer(newVertList, j);
      if (o->chunk == nv.chunk) {
        continue;
      }
      float *q = getTerVertLoc(terArray[o->chunk], o->vert);
      float qx = 0.0f, qz = 0.0f;
      terSlotDelta(o->chunk, 0, &qx, &qz);
      float d[3] = {p[0] - q[0] + ox - qx, p[1] - q[1], p[2] - q[2] + oz - qz};
      if (terNearDelta(d)) {
        ev->chunkIs[1] = o->chunk;
        ev->vertIs[1] = o->vert;
        arrayListRemove(newVertList, j);
        break;
      }
    }
  }
}
