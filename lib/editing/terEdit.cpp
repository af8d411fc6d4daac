// terEdit: the brush stroke (pick, reach limit, push and pull, paint, smooth) and the information brushes.
#include "terEdit.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "logNotice.h"
#include "rayFace.h"
#include "terUndo.h"
#include "trel/kolt.h"
#include "trel/trelSay.h"

// The settings' start values, written here once: the initial values and terEditReset both take them.
static const float startBrushSize = 7.0f, startBrushStrength = 1.0f, startRangeRatio = 0.5f, startSplitEdge = 5.0f,
                   startShrinkEdge = 1.0f;
float editBrushSize = startBrushSize;
float editBrushStrength = startBrushStrength;
const float editBrushSizeMin = 2.0f, editBrushSizeMax = 20.0f;
const float editBrushStrengthMin = 0.1f, editBrushStrengthMax = 3.0f;
float rangeRatio = startRangeRatio;
float splitEdge = startSplitEdge;
float shrinkEdge = startShrinkEdge;
int terEditDebugMode = 0;
int lengthDebug = 0;

void terEditReset(void) {
  editBrushSize = startBrushSize;
  editBrushStrength = startBrushStrength;
  rangeRatio = startRangeRatio;
  splitEdge = startSplitEdge;
  shrinkEdge = startShrinkEdge;
  terEditDebugMode = 0;
  lengthDebug = 0;
  terEditIndexRelease();
}

// The radius steps by 1; the strength by tenths up to 1 and by halves above, so each step shows in "s 1.5".
void terEditStepSize(int dir) {
  float r = editBrushSize + (dir > 0 ? 1.0f : -1.0f);
  r = (float)(int)(r + 0.5f);
  editBrushSize = r < editBrushSizeMin ? editBrushSizeMin : (r > editBrushSizeMax ? editBrushSizeMax : r);
}

void terEditStepStrength(int dir) {
  static const float ladder[] = {editBrushStrengthMin, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f,
                                 1.0f, 1.5f, 2.0f, 2.5f, editBrushStrengthMax};
  const int n = (int)(sizeof(ladder) / sizeof(ladder[0]));
  int at = 0;  // the ladder step nearest the strength now
  for (int i = 1; i < n; i++) {
    if (fabsf(ladder[i] - editBrushStrength) < fabsf(ladder[at] - editBrushStrength)) at = i;
  }
  at += dir > 0 ? 1 : -1;
  editBrushStrength = ladder[at < 0 ? 0 : (at >= n ? n - 1 : at)];
}

void setTerEditDebugMode(int debugMode) { terEditDebugMode = debugMode; }

void chunkCoordsDelta(int a, int b, int *retCoords) {
  retCoords[0] = chunkArrayCoords[a][0] - chunkArrayCoords[b][0];
  retCoords[1] = chunkArrayCoords[a][1] - chunkArrayCoords[b][1];
}

// 1 when the sphere swept along the ray cannot touch the face: the ray passes farther from the face's centroid
// than the face's reach plus the radius, or the face lies wholly behind the start. A cheap, sure reject that keeps
// the pick under the pointer (every tic, for the brush outline) from running the exact test on every face.
static int rayMissesFace(const float *start, const float *vec, float radius, const float *f0, const float *f1,
                         const float *f2) {
  float c[3], reach2 = 0.0f;
  for (int i = 0; i < 3; i++) {
    c[i] = (f0[i] + f1[i] + f2[i]) * (1.0f / 3.0f);
  }
  const float *corner[3] = {f0, f1, f2};
  for (int k = 0; k < 3; k++) {
    float d[3] = {corner[k][0] - c[0], corner[k][1] - c[1], corner[k][2] - c[2]};
    float l2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    reach2 = l2 > reach2 ? l2 : reach2;
  }
  float reach = sqrtf(reach2) + radius + 1e-3f;  // the margin covers the rounding of the sums
  float w[3] = {c[0] - start[0], c[1] - start[1], c[2] - start[2]};
  float vv = vec[0] * vec[0] + vec[1] * vec[1] + vec[2] * vec[2];
  if (!(vv > 0.0f)) {
    return 0;  // no direction: leave it to the exact test
  }
  float t = (w[0] * vec[0] + w[1] * vec[1] + w[2] * vec[2]) / vv;
  if (t * sqrtf(vv) < -reach) {
    return 1;
  }
  float q[3] = {w[0] - t * vec[0], w[1] - t * vec[1], w[2] - t * vec[2]};
  return q[0] * q[0] + q[1] * q[1] + q[2] * q[2] > reach * reach;
}

// The pick shared by grandBrush and rayToFace: the first face the small sphere meets along the ray.
static int pickFace(const float *loc, const float *vec, trelTerrain **terArray, float radius, int *retFace,
                    float *retScale, float *retBarys) {
  int hitChunk = -1;
  float best = FLT_MAX;
  float start[3] = {0.0f, 0.0f, 0.0f};  // the ray's start in the frame of the slot being walked
  auto enter = [&](int, trelTerrain *, float ox, float oz) {
    start[0] = loc[0] - ox;
    start[1] = loc[1];
    start[2] = loc[2] - oz;
    return true;
  };
  auto face = [&](int k, int f, float *f0, float *f1, float *f2) {
    if (rayMissesFace(start, vec, radius, f0, f1, f2)) {
      return;
    }
    float barys[2] = {0.0f, 0.0f};
    int type = 0;
    float s = newerCircRayFaceScalar(start, vec, radius, f0, f1, f2, barys, &type);
    if (s > 0.0f && s < best) {
      best = s;
      hitChunk = k;
      *retFace = f;
      retBarys[0] = barys[0];
      retBarys[1] = barys[1];
    }
  };
  terForEachSlotFace(terArray, enter, face);
  *retScale = best;
  return hitChunk;
}

void rayToFace(const float *loc, const float *vec, trelTerrain **terArray, int *retChunk, int *retFace,
               float *retScale, float *retBarys) {
  *retChunk = pickFace(loc, vec, terArray, 0.05f, retFace, retScale, retBarys);
}

void brushInternal1(const float *point, const float *vec, const float *norm, ArrayList *vertList,
                    trelTerrain **terArray, int push) {
  printf("brushInternal1()\n");
  float d[3] = {vec[0], vec[1], vec[2]};
  float m[3] = {norm[0], norm[1], norm[2]};
  vectScaleTo(d, 4.0f, 3);
  vectScaleTo(m, 4.0f, 3);
  float centre[3];
  for (int i = 0; i < 3; i++) {
    centre[i] = (push == 1) ? point[i] - d[i] + m[i] : point[i] + d[i] - m[i];
  }
  int len = arrayListGetLength(vertList);
  for (int e = 0; e < len; e++) {
    editVert *ev = (editVert *)arrayListDataPointer(vertList, e);
    trelTerrain *first = terArray[ev->chunkIs[0]];
    if (!first) {
      continue;
    }
    // One vector for every copy, taken from the first: computed per copy, the rounding differences of the
    // frames grow with each stroke (by about L/|W| each time) until the copies part and the border cracks.
    float l = (float)cos((double)ev->distance * M_PI / (2.0 * (double)editBrushSize));
    float ox = 0.0f, oz = 0.0f;
    terSlotDelta(ev->chunkIs[0], 0, &ox, &oz);
    float *p0 = getTerVertLoc(first, ev->vertIs[0]);
    float w[3] = {p0[0] + ox - centre[0], p0[1] - centre[1], p0[2] + oz - centre[2]};
    vectScaleTo(w, l * editBrushStrength, 3);
    for (int c = 0; c < 3 && ev->chunkIs[c] != -1; c++) {
      trelTerrain *ter = terArray[ev->chunkIs[c]];
      if (ter) {
        float *p = getTerVertLoc(ter, ev->vertIs[c]);
        vectAdd(p, w, p, 3);
      }
    }
  }
}

void brushVertical(ArrayList *vertList, trelTerrain **terArray, int dir, float y) {
  printf("brushVertical()\n");
  int len = arrayListGetLength(vertList);
  for (int e = 0; e < len; e++) {
    editVert *ev = (editVert *)arrayListDataPointer(vertList, e);
    trelTerrain *first = terArray[ev->chunkIs[0]];
    if (!first) {
      continue;
    }
    // The original falloff; beyond the radius (only the hit face's corners get there) nothing moves, where push
    // would pull them back: a corner dipping under a raise is the spike a sculptor does not want.
    float l = (float)cos((double)ev->distance * M_PI / (2.0 * (double)editBrushSize));
    float most = (l > 0.0f ? l : 0.0f) * editBrushStrength;
    float dy = dir > 0 ? most : -most;
    if (dir == 0) {
      float want = y - getTerVertLoc(first, ev->vertIs[0])[1];
      dy = want > most ? most : (want < -most ? -most : want);
    }
    for (int c = 0; c < 3 && ev->chunkIs[c] != -1; c++) {
      trelTerrain *ter = terArray[ev->chunkIs[c]];
      if (ter) {
        getTerVertLoc(ter, ev->vertIs[c])[1] += dy;
      }
    }
  }
}

// The push and pull displacement (edit type 0) from the hit face.
static void pushPull(ArrayList *eVertList, trelTerrain **terArray, const float *hit, int hitChunk, int hitFace,
                     const float *vec, int push) {
  float ox = 0.0f, oz = 0.0f;
  terSlotDelta(hitChunk, 0, &ox, &oz);
  float centreHit[3] = {hit[0] + ox, hit[1], hit[2] + oz};
  float *f0 = nullptr, *f1 = nullptr, *f2 = nullptr;
  terFaceVerts(terArray[hitChunk], hitFace, &f0, &f1, &f2);
  float norm[3];
  faceNorm(f0, f1, f2, norm);

  brushInternal1(centreHit, vec, norm, eVertList, terArray, push);
}

// After a displacement (push, pull, raise, lower, flatten): collapse, re-homing, splitting, relaxation and the
// gap report.
static void moveSequence(ArrayList *eVertList, trelTerrain **terArray, trelGravity *gravMem) {
  shrinkBrushLazy(eVertList, terArray, gravMem);
  simpleChunkChanging2(eVertList, terArray, gravMem);

  ArrayList *todo = initArrayList(10, sizeof(todoEdge), 10);
  ArrayList *newVerts = initArrayList(10, sizeof(newVert), 10);
  int len = arrayListGetLength(eVertList);
  for (int e = 0; e < len; e++) {
    checkLengthVert((editVert *)arrayListDataPointer(eVertList, e), terArray, todo, newVerts);
  }
  // Cut the far side of every edge cut on one side only, so no T-junction is left for the relaxation.
  completeTodoEdges(terArray, todo, newVerts);
  registerNewVerts(eVertList, terArray, newVerts);
  freeArrayList(todo);
  freeArrayList(newVerts);

  len = arrayListGetLength(eVertList);
  for (int e = 0; e < len; e++) {
    simpleSmooth((editVert *)arrayListDataPointer(eVertList, e), terArray, 1.0f / 6.0f);
  }
  totalEdgeCheck(terArray);
}

static void paintSelection(ArrayList *eVertList, trelTerrain **terArray, int texi) {
  printf("setTexture\n");
  int len = arrayListGetLength(eVertList);
  for (int e = 0; e < len; e++) {
    editVert *ev = (editVert *)arrayListDataPointer(eVertList, e);
    for (int c = 0; c < 3 && ev->chunkIs[c] != -1; c++) {
      if (!terArray[ev->chunkIs[c]]) {
        continue;
      }
      vertTex *vt = getTerVert(terArray[ev->chunkIs[c]], ev->vertIs[c]);
      printf("vt->texi: %d\n", vt->texi);
      vt->texi = texi;
    }
  }
}

unitFaceMark terEditMarkUnitFace(const trelGravity *gravMem) {
  unitFaceMark mark = {0, nullptr, {-1, -1, -1}};
  if (!gravMem) {
    return mark;
  }
  trelTerrain *ter = gravMem->terArray[0];
  if (!ter || gravMem->typeIndex < 0 || gravMem->typeIndex > 6) {
    return mark;
  }
  if (gravMem->faceIndex < 0 || gravMem->faceIndex >= ter->numFaces) {
    return mark;
  }
  int *idx = getTerFace(ter, gravMem->faceIndex);
  mark.valid = 1;
  mark.ter = ter;
  for (int i = 0; i < 3; i++) {
    mark.indexes[i] = idx[i];
  }
  return mark;
}

// Placing looks for ground under the unit: one left under the ground (an undo that brings back ground a drag dug
// away, many units above it) would find none and fall for ever. It is put back on top first.
static void liftAboveGround(trelGravity *gravMem) {
  float loc[3] = {gravMem->position[0], 1e4f, gravMem->position[2]}, down[3] = {0.0f, -1.0f, 0.0f};
  int face = -1;
  float scale = FLT_MAX, barys[2] = {0.0f, 0.0f};
  int slot = pickFace(loc, down, gravMem->terArray, 0.05f, &face, &scale, barys);
  if (slot < 0) {
    return;
  }
  float ground = loc[1] - scale;
  if (ground > gravMem->position[1] - 0.25f) {
    printf("the unit is under the ground: lifted onto it\n");
    gravMem->position[1] = ground + 0.51f;
  }
}

static void placeUnitAgain(trelGravity *gravMem) {
  if (teras) {
    settrelGravity(gravMem, teras);
  } else {
    gravMem->typeIndex = 7;  // no chunk list to search: let it fall and land
    gravMem->curMoveVec[0] = gravMem->curMoveVec[1] = gravMem->curMoveVec[2] = 0.0f;
  }
}

// 1 while the unit's face index still names the face it was marked on.
static int markedFaceStands(const trelGravity *gravMem, const unitFaceMark *mark) {
  trelTerrain *ter = mark->ter;
  if (gravMem->faceIndex < 0 || gravMem->faceIndex >= ter->numFaces) {
    return 0;
  }
  int *idx = getTerFace(ter, gravMem->faceIndex);
  return idx[0] == mark->indexes[0] && idx[1] == mark->indexes[1] && idx[2] == mark->indexes[2];
}

// A stroke that deleted or rebuilt the unit's face must not leave it standing on a stale index: the unit is
// placed again from its position, as after a reload.
void terEditReplaceUnitIfFaceGone(trelGravity *gravMem, const unitFaceMark *mark, const char *who) {
  if (!mark->valid || !gravMem || markedFaceStands(gravMem, mark)) {
    return;
  }
  printf("%s: unit's face %d changed, placing the unit again\n", who, gravMem->faceIndex);
  placeUnitAgain(gravMem);
}

// 1 while the unit is not above the face it stands on: the face came up past it.
static int underItsFace(const trelGravity *gravMem) {
  trelTerrain *ter = gravMem->terArray[0];
  if (!ter || gravMem->typeIndex < 0 || gravMem->typeIndex > 6 || gravMem->faceIndex < 0 ||
      gravMem->faceIndex >= ter->numFaces) {
    return 0;
  }
  float *f0 = nullptr, *f1 = nullptr, *f2 = nullptr;
  terFaceVerts(ter, gravMem->faceIndex, &f0, &f1, &f2);
  float e1[3], e2[3], n[3], d[3];
  vectSub(f1, f0, e1, 3);
  vectSub(f2, f0, e2, 3);
  crossProd3(e1, e2, n);  // out of the ground
  vectSub(gravMem->position, f0, d, 3);
  float len = vectNorm(n, 3);
  return len > 0.0f && (d[0] * n[0] + d[1] * n[1] + d[2] * n[2]) / len < 0.25f;
}

void terEditPlaceUnitAfterUndo(trelGravity *gravMem, const unitFaceMark *mark, const char *who) {
  if (!mark->valid || !gravMem) {
    return;
  }
  int stands = markedFaceStands(gravMem, mark);
  if (stands && !underItsFace(gravMem)) {
    return;
  }
  if (stands) {
    printf("%s: the ground came back over the unit, placing the unit again\n", who);
  } else {
    printf("%s: unit's face %d changed, placing the unit again\n", who, gravMem->faceIndex);
  }
  liftAboveGround(gravMem);
  placeUnitAgain(gravMem);
}

static void startEditList(ArrayList *eVertList, trelTerrain **terArray, int hitChunk, int hitFace,
                          const float *hit) {
  int *idx = getTerFace(terArray[hitChunk], hitFace);
  int corners[3] = {idx[0], idx[1], idx[2]};
  for (int i = 0; i < 3; i++) {
    editVert *ev = (editVert *)arrayListGetNext(eVertList);
    ev->chunkIs[0] = hitChunk;
    ev->vertIs[0] = corners[i];
    ev->chunkIs[1] = ev->chunkIs[2] = -1;
    ev->vertIs[1] = ev->vertIs[2] = -1;
    ev->faceList = nullptr;
    fillEditVert(terArray, ev);
    float *p = getTerVertLoc(terArray[hitChunk], corners[i]);
    float d[3];
    vectSub(hit, p, d, 3);
    ev->distance = vectNorm(d, 3);
  }
}

int terEditInReach(const trelGravity *gravMem, const float *q) {
  float toUnit[3];
  vectSub(gravMem->position, q, toUnit, 3);
  return !(vectNorm(toUnit, 3) > rangeRatio * terrainScale);
}

static void brushStroke(const float *loc, const float *vec, trelGravity *gravMem, int push, int editType,
                        float detectRadius, const float *height) {
  printf("\n\tgrandBrush()\n");
  trelTerrain **terArray = gravMem->terArray;
  int hitFace = -1;
  float scale = FLT_MAX;
  float barys[2] = {0.0f, 0.0f};
  int hitChunk = pickFace(loc, vec, terArray, detectRadius, &hitFace, &scale, barys);
  if (hitChunk < 0) {
    return;
  }
  printf("lowFace: %d (lowChunk: %d)\n", hitFace, hitChunk);

  float *f0 = nullptr, *f1 = nullptr, *f2 = nullptr;
  terFaceVerts(terArray[hitChunk], hitFace, &f0, &f1, &f2);
  float hit[3];
  baryFacePoint(hit, f0, f1, f2, barys);
  float ox = 0.0f, oz = 0.0f;
  terSlotDelta(hitChunk, 0, &ox, &oz);
  float q[3] = {hit[0] + ox, hit[1], hit[2] + oz};
  if (!terEditInReach(gravMem, q)) {
    return;
  }

  unitFaceMark mark = terEditMarkUnitFace(gravMem);
  int changes = editType == 0 || editType == 1 || editType == 3 || editType == terEditRaise ||
                editType == terEditFlatten;
  if (changes) {
    terUndoStrokeBegin(terArray);  // before anything moves: the copies are what undo restores
  }
  terEditIndexBegin(terArray);
  terEditPinBegin(terArray);
  ArrayList *eVertList = initArrayList(10, sizeof(editVert), 10);
  startEditList(eVertList, terArray, hitChunk, hitFace, hit);
  faceToList4(eVertList, terArray, hitChunk, hit, editBrushSize);
  if (changes) {
    terEditDropPinned(eVertList, terArray);
  }
  terEditIndexPositionsMoving();

  if (editType == 0) {
    pushPull(eVertList, terArray, hit, hitChunk, hitFace, vec, push);
    moveSequence(eVertList, terArray, gravMem);
  } else if (editType == terEditRaise || editType == terEditFlatten) {
    brushVertical(eVertList, terArray, editType == terEditFlatten ? 0 : (push == 1 ? 1 : -1),
                  height ? *height : hit[1]);
    moveSequence(eVertList, terArray, gravMem);
  } else if (editType == 1) {
    int len = arrayListGetLength(eVertList);
    for (int e = 0; e < len; e++) {
      simpleSmooth((editVert *)arrayListDataPointer(eVertList, e), terArray, 1.0f / 3.0f * editBrushStrength);
    }
    shrinkBrushLazy(eVertList, terArray, gravMem);
  } else if (editType == 3) {
    paintSelection(eVertList, terArray, push);
  }

  int len = arrayListGetLength(eVertList);
  for (int e = 0; e < len; e++) {
    editVert *ev = (editVert *)arrayListDataPointer(eVertList, e);
    freeArrayList(ev->faceList);
    ev->faceList = nullptr;
  }
  freeArrayList(eVertList);
  printf("\tterEditList() OVER\n");
  terEditPinEnd();
  terEditIndexEnd();
  if (changes) {
    terUndoStrokeCommit();
  }
  terEditReplaceUnitIfFaceGone(gravMem, &mark, "grandBrush()");
}

// A move stronger than the original one (strength 1) is made of equal steps of at most that strength along the
// same ray, one undo step together: each step's collapse and split passes then see edges no shorter or longer
// than an original stroke leaves them, where one big move would squeeze edges past what one collapse pass mends.
static void brushSteps(const float *loc, const float *vec, trelGravity *gravMem, int push, int editType,
                       float detectRadius, const float *height) {
  int moves = editType == 0 || editType == terEditRaise || editType == terEditFlatten;
  float strength = editBrushStrength;
  int steps = moves && strength > 1.0f ? (int)ceilf(strength - 1e-4f) : 1;
  if (steps == 1) {
    brushStroke(loc, vec, gravMem, push, editType, detectRadius, height);
    return;
  }
  float y = 0.0f;
  if (editType == terEditFlatten && !height) {
    int face = -1;
    float scale = FLT_MAX, barys[2] = {0.0f, 0.0f};
    int c = pickFace(loc, vec, gravMem->terArray, detectRadius, &face, &scale, barys);
    if (c >= 0) {
      float *f0 = nullptr, *f1 = nullptr, *f2 = nullptr;
      terFaceVerts(gravMem->terArray[c], face, &f0, &f1, &f2);
      float hit[3];
      baryFacePoint(hit, f0, f1, f2, barys);
      y = hit[1];
      height = &y;  // every step toward the first step's height
    }
  }
  int ownGroup = !terUndoGroupOpen();
  if (ownGroup) terUndoGroupBegin();
  editBrushStrength = strength / (float)steps;
  for (int i = 0; i < steps; i++) {
    brushStroke(loc, vec, gravMem, push, editType, detectRadius, height);
  }
  editBrushStrength = strength;
  if (ownGroup) terUndoGroupEnd();
}

void grandBrush(const float *loc, const float *vec, trelGravity *gravMem, int push, int editType,
                float detectRadius) {
  brushSteps(loc, vec, gravMem, push, editType, detectRadius, nullptr);
}

void grandBrushFlatten(const float *loc, const float *vec, trelGravity *gravMem, float y) {
  brushSteps(loc, vec, gravMem, 0, terEditFlatten, 0.05f, &y);
}

void infoBrush(const float *loc, const float *vec, int type, trelTerrain **terArray) {
  int chunk = -1, face = -1;
  float scale = FLT_MAX;
  float barys[2] = {0.0f, 0.0f};
  rayToFace(loc, vec, terArray, &chunk, &face, &scale, barys);
  if (chunk == -1) {
    logNoticeInfo("No ground under the pointer");
    return;
  }
  trelTerrain *ter = terArray[chunk];
  if (type == 0) {
    printf("return: (c: %d) (f: %d)\n", chunk, face);
    int *idx = getTerFace(ter, face);
    sayIntArray("ret Vs", idx, 3);
    printf("exists: (");
    for (int i = 0; i < 3; i++) {
      printf("%d, ", getTerVert(ter, idx[i])->exists);
    }
    printf(")\n");
    logNoticeInfo("Face %d of chunk (%d, %d): vertices %d, %d, %d", face, ter->chunkCoords[0], ter->chunkCoords[1],
                  idx[0], idx[1], idx[2]);
  } else if (type == 1) {
    printf("chunkBrush\n");
    printf("(c: %d) (numFaces: %d) (numVerts: %d)\n", chunk, ter->numFaces, ter->numVerts);
    logNoticeInfo("Chunk (%d, %d): %d faces, %d vertices", ter->chunkCoords[0], ter->chunkCoords[1], ter->numFaces,
                  ter->numVerts);
  }
}
