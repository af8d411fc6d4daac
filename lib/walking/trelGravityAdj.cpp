// trelGravityAdj: the split mesh as one surface: faces across edges and chunk borders, corner fans, sphere sweeps.
#include <cmath>
#include <cstdio>

#include "rayFace.h"
#include "trel/kolt.h"
#include "trel/trelSay.h"
#include "trelGravity.h"

void gravSlotFrame(const float *p, int slot, float *out) {
  float ox = 0.0f;
  float oz = 0.0f;
  terSlotDelta(slot, 0, &ox, &oz);
  out[0] = p[0] - ox;
  out[1] = p[1];
  out[2] = p[2] - oz;
}

// 1 when a point of a chunk's frame lies on the chunk's hexagonal border (seen from above).
static int gravOnChunkBorder(const float *p) {
  const double inradius = (double)terrainScale * 0.8660254037844386;
  double far = -1e30;
  for (int k = 0; k < 6; k++) {
    double a = 0.5235987755982988 + k * 1.0471975511965976;
    double d = p[0] * cos(a) + p[2] * sin(a);
    far = d > far ? d : far;
  }
  return fabs(inradius - far) < 0.01;
}

void edgeChangeBarys(trelGravity *gravMem, int newEdge) {
  float *b = gravMem->barys;
  switch (gravMem->typeIndex * 3 + newEdge) {
    case 3:  // 1 -> 1
      b[0] = 1.0f - b[0];
      break;
    case 4:  // 1 -> 2
      b[1] = b[0];
      b[0] = 0.0f;
      break;
    case 5:  // 1 -> 3
      b[1] = 1.0f - b[0];
      break;
    case 6:  // 2 -> 1
      b[0] = b[1];
      b[1] = 0.0f;
      break;
    case 7:  // 2 -> 2
      b[1] = 1.0f - b[1];
      break;
    case 8:  // 2 -> 3
      b[0] = 1.0f - b[1];
      break;
    case 9:  // 3 -> 1
      b[1] = 0.0f;
      break;
    case 10:  // 3 -> 2
      b[0] = 0.0f;
      break;
    case 11:  // 3 -> 3
      b[0] = b[1];
      b[1] = 1.0f - b[0];
      break;
    default:
      break;  // not on an edge: the pair stays
  }
}

int adjFaceChunk(trelGravity *gravMem, trelTerrain *ter, int index0, int index1, int ignoreFace) {
  if (!ter) {
    return 0;
  }
  int edge = -1;
  int face = terFaceAcross(ter, index0, index1, ignoreFace, &edge);
  if (face < 0) {
    return 0;
  }
  gravMem->faceIndex = face;
  edgeChangeBarys(gravMem, edge);  // still sees the old edge type
  gravMem->typeIndex = edge + 1;
  return 1;
}

void adjFace(trelGravity *gravMem, ArrayList *terList) {
  trelTerrain *ter0 = gravMem->terArray[0];
  const int *is = terFaceVertIs(ter0, gravMem->faceIndex);
  int i0 = is[1];
  int i1 = is[2];
  if (gravMem->typeIndex == 1) {
    i0 = is[0];
    i1 = is[1];
  } else if (gravMem->typeIndex == 2) {
    i0 = is[0];
    i1 = is[2];
  }
  if (adjFaceChunk(gravMem, ter0, i0, i1, gravMem->faceIndex)) {
    return;
  }
  // On the chunk border: the edge's copies live in a neighbour, found by position.
  const float *v0 = terVert(ter0, i0);
  const float *v1 = terVert(ter0, i1);
  int slots[3] = {0, 0, 0};
  int notLoaded = 0;
  terBorderSlots(v0, slots);
  for (int k = 0; k < 3; k++) {
    int c = slots[k];
    trelTerrain *ter = gravMem->terArray[c];
    if (!ter) {
      notLoaded = 1;  // try the next candidate
      continue;
    }
    float p0[3] = {0.0f, 0.0f, 0.0f};
    float p1[3] = {0.0f, 0.0f, 0.0f};
    gravSlotFrame(v0, c, p0);
    gravSlotFrame(v1, c, p1);
    int retVert[2] = {-1, -1};
    if (!terVertIndex2(ter, p0, p1, &retVert[0], &retVert[1])) {
      continue;
    }
    sayIntArray("retVert", retVert, 2);
    if (adjFaceChunk(gravMem, ter, retVert[0], retVert[1], -1)) {
      gravMoveChunk(gravMem, c, terList);
      return;
    }
    printf("BUG: adjFace() verts found, face not\n");
  }
  // Either way the unit stops on the edge, free to walk back, rather than freezing.
  if (notLoaded) {
    // The ground beyond may be a chunk that is not loaded (after a reload).
    printf("adjFace(): the chunk across this edge is not loaded\n");
  } else if (gravOnChunkBorder(v0) && gravOnChunkBorder(v1)) {
    // A neighbour that came back from another state than ours (streamed out unsaved, edited apart).
    printf("adjFace(): the chunk across this edge does not match\n");
  } else {
    printf("BUG: adj face not found\n");
  }
  gravMem->curMoveSpeed = 0.0f;
  gravMem->midMoveSpeed = 0.0f;
}

void faceScalars(trelGravity *gravMem, float *scalars, trelTerrain *ter, int faceIndex, const float *posBarys) {
  int type = gravMem->typeIndex;
  if (type < 0 || type > 6) {
    return;
  }
  float *f0 = nullptr;
  float *f1 = nullptr;
  float *f2 = nullptr;
  terFaceVerts(ter, faceIndex, &f0, &f1, &f2);
  float v[3] = {0.0f, 0.0f, 0.0f};
  float u[3] = {0.0f, 0.0f, 0.0f};
  float n[3] = {0.0f, 0.0f, 0.0f};
  vectSub(f1, f0, v, 3);
  vectSub(f2, f0, u, 3);
  faceNorm(f0, f1, f2, n);
  vectNormalize(n, 3);
  const float *mv = gravMem->curMoveVec;
  float along = dotProd(n, mv, 3);
  float d[3] = {mv[0] - n[0] * along, mv[1] - n[1] * along, mv[2] - n[2] * along};
  vectNormalize(d, 3);
  float m[2] = {0.0f, 0.0f};
  if (!baryFaceSolve(v, u, d, m)) {
    scalars[0] = scalars[1] = scalars[2] = -1.0f;  // a face without area leads nowhere
    return;
  }
  gravEdgeScalars(posBarys, m, type, scalars);
}

void gravEdgeScalars(const float *posBarys, const float *moveBarys, int type, float *scalars) {
  const float *m = moveBarys;
  scalars[0] = -(posBarys[0] / m[0]);
  scalars[1] = -(posBarys[1] / m[1]);
  scalars[2] = (1.0f - (posBarys[1] + posBarys[0])) / (m[1] + m[0]);
  if (type == 1) {
    scalars[1] = -1.0f;
  } else if (type == 2) {
    scalars[0] = -1.0f;
  } else if (type == 3) {
    scalars[2] = -1.0f;
  }
}

void cornerFacesChunk(trelGravity *gravMem, trelTerrain *ter, int chunkArrayIndex, int index0, ArrayList *faceList,
                      int *bestIndex, float *bestScalar, float *bestPosBarys) {
  int index = 0;
  for (ArrayList *blk = ter->faces; blk; blk = blk->next) {
    faceEle *faces = (faceEle *)arrayListData(blk);
    for (int j = 0; j < blk->curEles; j++, index++) {
      const int *is = faces[j].indexes;
      int corner = is[0] == index0 ? 4 : (is[1] == index0 ? 5 : (is[2] == index0 ? 6 : 0));
      if (corner == 0) {
        continue;
      }
      float pair[2] = {0.0f, 0.0f};
      rayTypePair(corner, 0.0f, pair);
      int ele[2] = {chunkArrayIndex, index};
      int eleIndex = arrayListGetLength(faceList);
      arrayListAddEnd(faceList, ele);
      float scalars[3] = {-1.0f, -1.0f, -1.0f};
      faceScalars(gravMem, scalars, ter, index, pair);
      int k = lowestGreatZeroFloat3(scalars[0], scalars[1], scalars[2]);
      if (k >= 0 && scalars[k] < *bestScalar) {
        *bestIndex = eleIndex;
        *bestScalar = scalars[k];
        bestPosBarys[0] = pair[0];
        bestPosBarys[1] = pair[1];
      }
    }
  }
}

void cornerFaces(trelGravity *gravMem, ArrayList *faceList, int *bestIndex, float *bestScalar, float *bestPosBarys) {
  trelTerrain *ter0 = gravMem->terArray[0];
  const int *is = terFaceVertIs(ter0, gravMem->faceIndex);
  int corner = is[2];
  if (gravMem->typeIndex == 4) {
    corner = is[0];
  } else if (gravMem->typeIndex == 5) {
    corner = is[1];
  }
  cornerFacesChunk(gravMem, ter0, 0, corner, faceList, bestIndex, bestScalar, bestPosBarys);
  const float *loc = terVert(ter0, corner);
  int slots[3] = {0, 0, 0};
  terBorderSlots(loc, slots);
  for (int k = 0; k < 3; k++) {
    int c = slots[k];
    trelTerrain *ter = gravMem->terArray[c];
    if (!ter) {
      continue;
    }
    float p[3] = {0.0f, 0.0f, 0.0f};
    gravSlotFrame(loc, c, p);
    int vi = terVertIndex(ter, p);
    if (vi >= 0) {
      cornerFacesChunk(gravMem, ter, c, vi, faceList, bestIndex, bestScalar, bestPosBarys);
    }
  }
}

int gravCornerFanOpen(trelGravity *gravMem, ArrayList *faceList) {
  const int *is = terFaceVertIs(gravMem->terArray[0], gravMem->faceIndex);
  int corner = gravMem->typeIndex == 4 ? is[0] : (gravMem->typeIndex == 5 ? is[1] : is[2]);
  if (!gravOnChunkBorder(terVert(gravMem->terArray[0], corner))) {
    return 0;
  }
  for (ArrayList *blk = faceList; blk; blk = blk->next) {
    const int *eles = (const int *)arrayListData(blk);
    for (int j = 0; j < blk->curEles; j++) {
      if (eles[2 * j] != 0) {
        return 0;  // a neighbour shares the corner
      }
    }
  }
  return 1;
}

// How far from the start a face can lie and still be met within travel distance reach: a contact puts the
// centre at most one reach along the path and then within 3 radii + 2 reaches of the face (a centre behind a
// face counts as in front of it, which doubles the distance). With a margin for rounding, so skipping what lies
// farther gives the same search result.
static inline float gravSweepReach(float reach) { return (3.0f * trelGravRadius + 3.0f * reach) * 1.001f + 0.01f; }

// 1 when the point lies farther than k from the box lo..hi along some axis (a NaN never counts as far).
static inline int gravOutOfBox(const float *pos, float k, const float *lo, const float *hi) {
  for (int i = 0; i < 3; i++) {
    if (pos[i] < lo[i] - k || pos[i] > hi[i] + k) {
      return 1;
    }
  }
  return 0;
}

static inline int gravFaceOutOfReach(const float *pos, float k, const float *a, const float *b, const float *c) {
  float lo[3] = {0.0f, 0.0f, 0.0f};
  float hi[3] = {0.0f, 0.0f, 0.0f};
  for (int i = 0; i < 3; i++) {
    float l = a[i] < b[i] ? a[i] : b[i];
    float h = a[i] > b[i] ? a[i] : b[i];
    lo[i] = c[i] < l ? c[i] : l;
    hi[i] = c[i] > h ? c[i] : h;
  }
  return gravOutOfBox(pos, k, lo, hi);
}

// The box of every vertex of the chunk (retired ones too): every face lies inside it.
static int gravChunkOutOfReach(trelTerrain *ter, const float *pos, float k) {
  float lo[3] = {3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
  float hi[3] = {-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
  for (ArrayList *blk = ter->verts; blk; blk = blk->next) {
    vertTex *verts = (vertTex *)arrayListData(blk);
    for (int j = 0; j < blk->curEles; j++) {
      for (int i = 0; i < 3; i++) {
        float x = verts[j].loc[i];
        lo[i] = x < lo[i] ? x : lo[i];
        hi[i] = x > hi[i] ? x : hi[i];
      }
    }
  }
  return gravOutOfBox(pos, k, lo, hi);
}

// 1 when the point lies in front of the face (or on its plane) and nearer to it than reach: then q is the
// nearest point of the face, pair its barycentric pair, type its feature (surface type code), dist the distance.
static int gravReachesFace(const float *pos, float reach, const float *f0, const float *f1, const float *f2,
                           float *q, float *pair, int *type, float *dist) {
  float n[3] = {0.0f, 0.0f, 0.0f};
  faceNorm(f0, f1, f2, n);
  float w[3] = {pos[0] - f0[0], pos[1] - f0[1], pos[2] - f0[2]};
  float h = dotProd(w, n, 3);
  if (!(h >= 0.0f)) {
    return 0;  // behind the face: ground the point lies over, not in
  }
  if (h * h >= reach * reach * dotProd(n, n, 3)) {
    return 0;  // its plane alone is out of reach
  }
  int t = 0;
  newPointFaceDist(pos, f0, f1, f2, dist, &t, pair);
  if (!(*dist < reach)) {
    return 0;
  }
  rayTypePair(t, pair[0], pair);  // on an edge the classification gives the edge parameter in pair[0]
  *type = t;
  baryFacePoint(q, f0, f1, f2, pair);
  return 1;
}

// A sphere that already reaches into a face from its front (the plane solve then runs time backwards: it would
// report a contact moving away and none moving in): moving towards the nearest point of the face meets it at
// once, there; moving away or along it meets nothing. 1 for a contact (s, type and pair written), -1 for none,
// 0 when the sphere does not reach the face and the ordinary test applies.
static int gravOverlapContact(const float *pos, const float *dir, const float *f0, const float *f1, const float *f2,
                              float *barys, int *type, float *s) {
  float q[3] = {0.0f, 0.0f, 0.0f};
  float pair[2] = {0.0f, 0.0f};
  int t = 0;
  float dist = 0.0f;
  if (!gravReachesFace(pos, trelGravRadius, f0, f1, f2, q, pair, &t, &dist)) {
    return 0;
  }
  float toward[3] = {q[0] - pos[0], q[1] - pos[1], q[2] - pos[2]};
  if (!(dotProd(dir, toward, 3) > 0.0f)) {
    return -1;
  }
  barys[0] = pair[0];
  barys[1] = pair[1];
  *type = t;
  *s = 1e-6f;
  return 1;
}

// A sphere sweep over the loaded slots (the per-slot face walk); skip(c, f) names faces to pass by.
template <typename Skip>
static void gravSweep(trelGravity *gravMem, Skip skip, float *retBarys, int *retType, int *retChunk, int *retFace,
                      float *retScale) {
  const float *dir = gravMem->curMoveVec;
  float dirLen = vectNorm(dir, 3);
  float pos[3] = {0.0f, 0.0f, 0.0f};  // the unit's centre in the frame of the slot being walked
  auto enter = [&](int, trelTerrain *ter, float ox, float oz) {
    pos[0] = gravMem->position[0] - ox;
    pos[1] = gravMem->position[1];
    pos[2] = gravMem->position[2] - oz;
    return !gravChunkOutOfReach(ter, pos, gravSweepReach(*retScale * dirLen));
  };
  auto face = [&](int c, int index, const float *f0, const float *f1, const float *f2) {
    if (skip(c, index) || gravFaceOutOfReach(pos, gravSweepReach(*retScale * dirLen), f0, f1, f2)) {
      return;
    }
    float barys[2] = {0.0f, 0.0f};
    int type = 0;
    float s = 0.0f;
    int overlap = gravOverlapContact(pos, dir, f0, f1, f2, barys, &type, &s);
    if (overlap == 0) {
      s = newerCircRayFaceScalar(pos, dir, trelGravRadius, f0, f1, f2, barys, &type);
    }
    if (s > 0.0f && s < *retScale) {
      *retScale = s;
      *retFace = index;
      *retChunk = c;
      *retType = type;
      retBarys[0] = barys[0];
      retBarys[1] = barys[1];
    }
  };
  terForEachSlotFace(gravMem->terArray, enter, face);
}

void adjTerSearch(trelGravity *gravMem, float *retBarys, int *retType, int *retChunk, int *retFace,
                  float *retScale) {
  int standing = (gravMem->typeIndex != 7) ? gravMem->faceIndex : -1;
  int ignoreChunk = gravMem->ignoreChunk;
  int ignoreFace = gravMem->ignoreFace;
  auto skip = [=](int c, int f) { return (c == 0 && f == standing) || (f == ignoreFace && c == ignoreChunk); };
  gravSweep(gravMem, skip, retBarys, retType, retChunk, retFace, retScale);
}

void adjTerSearchIgnoreList(trelGravity *gravMem, float *retBarys, int *retType, int *retChunk, int *retFace,
                            float *retScale, ArrayList *faceList) {
  printf("adjTerSearchIgnoreList()\n");
  auto skip = [faceList](int c, int f) {
    for (ArrayList *blk = faceList; blk; blk = blk->next) {
      const int *eles = (const int *)arrayListData(blk);
      for (int j = 0; j < blk->curEles; j++) {
        if (eles[2 * j] == c && eles[2 * j + 1] == f) {
          return true;
        }
      }
    }
    return false;
  };
  gravSweep(gravMem, skip, retBarys, retType, retChunk, retFace, retScale);
}

int gravNearestOther(trelGravity *gravMem, float reach, float *point, float *dist) {
  int found = 0;
  *dist = reach;
  float pos[3] = {0.0f, 0.0f, 0.0f};  // the unit's centre in the frame of the slot being walked
  float off[2] = {0.0f, 0.0f};        // that frame's offset (x, z) from the unit's
  auto enter = [&](int, trelTerrain *ter, float ox, float oz) {
    off[0] = ox;
    off[1] = oz;
    pos[0] = gravMem->position[0] - ox;
    pos[1] = gravMem->position[1];
    pos[2] = gravMem->position[2] - oz;
    return !gravChunkOutOfReach(ter, pos, reach);
  };
  auto face = [&](int c, int index, const float *f0, const float *f1, const float *f2) {
    if ((c == 0 && index == gravMem->faceIndex) || gravFaceOutOfReach(pos, reach, f0, f1, f2)) {
      return;
    }
    float q[3] = {0.0f, 0.0f, 0.0f};
    float pair[2] = {0.0f, 0.0f};
    int t = 0;
    float d = 0.0f;
    if (!gravReachesFace(pos, *dist, f0, f1, f2, q, pair, &t, &d)) {
      return;
    }
    point[0] = q[0] + off[0];
    point[1] = q[1];
    point[2] = q[2] + off[1];
    *dist = d;
    found = 1;
  };
  terForEachSlotFace(gravMem->terArray, enter, face);
  return found;
}
