// trelGravityMove: placing the walking unit, its flight and landing, and its travel over faces, edges and corners.
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "logToFile.h"
#include "rayFace.h"
#include "settings.h"
#include "trel/kolt.h"
#include "trel/trelSay.h"
#include "trelGravity.h"

// ---- shared steps ----

// Corners and unit normal of face f of the chunk in the given slot.
static void gravFace(trelGravity *gravMem, int slot, int f, float **f0, float **f1, float **f2, float *norm) {
  terFaceVerts(gravMem->terArray[slot], f, f0, f1, f2);
  float v[3] = {0.0f, 0.0f, 0.0f};
  float u[3] = {0.0f, 0.0f, 0.0f};
  vectSub(*f1, *f0, v, 3);
  vectSub(*f2, *f0, u, 3);
  crossProd3(v, u, norm);
  vectNormalize(norm, 3);
}

// The point of the face at barys, lifted along its normal so the sphere rests 0.001 clear of it.
static void gravLift(trelGravity *gravMem, const float *f0, const float *f1, const float *f2, const float *norm,
                     float radius) {
  float lift = trelGrav_SMALL_NUM + radius;
  baryFacePoint(gravMem->position, f0, f1, f2, gravMem->barys);
  for (int i = 0; i < 3; i++) {
    gravMem->position[i] += norm[i] * lift;
  }
}

// Face f of slot 0 with its edge vectors v = f1 - f0, u = f2 - f0; the move is projected onto the face,
// made unit length and written as the pair moveBarys.
static void gravFaceMove(trelGravity *gravMem, int f, float **f0, float **f1, float **f2, float *norm, float *v,
                         float *u, float *moveBarys) {
  gravFace(gravMem, 0, f, f0, f1, f2, norm);
  vectSub(*f1, *f0, v, 3);
  vectSub(*f2, *f0, u, 3);
  float *mv = gravMem->curMoveVec;
  float along = dotProd(mv, norm, 3);
  for (int i = 0; i < 3; i++) {
    mv[i] -= norm[i] * along;
  }
  vectNormalize(mv, 3);
  baryFaceSolve(v, u, mv, moveBarys);
}

// Slot whose table entry is (da, db), or -1.
static int gravSlotOf(int da, int db) {
  for (int i = 0; i < 7; i++) {
    if (trelGravChunkArrayCoords[i][0] == da && trelGravChunkArrayCoords[i][1] == db) {
      return i;
    }
  }
  return -1;
}

// The unit's position read in the frame of the chunk in slot, which becomes the unit's chunk.
static void gravShiftToSlot(trelGravity *gravMem, int slot, ArrayList *terList) {
  float pos[3] = {0.0f, 0.0f, 0.0f};
  gravSlotFrame(gravMem->position, slot, pos);
  for (int i = 0; i < 3; i++) {
    gravMem->position[i] = pos[i];
  }
  gravMoveChunk(gravMem, slot, terList);
}

// Pass guard: 1 when this pass may run; at the limit the unit goes back to the spawn point.
static int gravPassAllowed(trelGravity *gravMem, ArrayList *terList) {
  if (!loopBreakerOn) {
    return 1;
  }
  if (loopBreaker == loopLimit) {
    printf("\n\n\tBUG : loopBreaker == %d\n", loopLimit);
    // The chunks the reset drops go the way streaming drops them: saved first when saving is on.
    resetUnit(gravMem, terList, 6, savingOn);
    return 0;
  }
  loopBreaker++;
  return 1;
}

// ---- placement ----

void checkGravLoc(trelGravity *memObj, float detectDist, ArrayList *terList) {
  printf("checkGravLoc()\n");
  memObj->typeIndex = 7;
  int bestSlot = -1;
  for (int c = 0; c < 7; c++) {
    trelTerrain *ter = memObj->terArray[c];
    if (!ter) {
      continue;
    }
    float pos[3] = {0.0f, 0.0f, 0.0f};
    gravSlotFrame(memObj->position, c, pos);
    int index = 0;
    for (ArrayList *blk = ter->faces; blk; blk = blk->next) {
      faceEle *faces = (faceEle *)arrayListData(blk);
      for (int j = 0; j < blk->curEles; j++, index++) {
        const int *is = faces[j].indexes;
        float dist = 0.0f;
        int type = 0;
        float barys[2] = {0.0f, 0.0f};
        newPointFaceDist(pos, terVert(ter, is[0]), terVert(ter, is[1]), terVert(ter, is[2]), &dist, &type, barys);
        if (dist < detectDist) {
          printf("tempDist: %f\n", dist);
          printf("(c: %d) (f: %d) (type: %d) barys(%f, %f)\n", c, index, type, barys[0], barys[1]);
          detectDist = dist;
          bestSlot = c;
          memObj->faceIndex = index;
          memObj->typeIndex = type;
          memObj->barys[0] = barys[0];
          memObj->barys[1] = barys[1];
        }
      }
    }
  }
  if (bestSlot > 0) {
    gravShiftToSlot(memObj, bestSlot, terList);
  }
}

void settrelGravity(trelGravity *memObj, ArrayList *terList) {
  memObj->curMoveSpeed = 0.0f;
  fillTerArray(memObj, terList);
  checkGravLoc(memObj, 0.55f, terList);
  sayFloatArray("barys", memObj->barys, 2);
  if (memObj->typeIndex == 7) {
    memObj->curMoveVec[0] = memObj->curMoveVec[1] = memObj->curMoveVec[2] = 0.0f;
    return;
  }
  float *f0 = nullptr;
  float *f1 = nullptr;
  float *f2 = nullptr;
  float n[3] = {0.0f, 0.0f, 0.0f};
  terFaceVerts(memObj->terArray[0], memObj->faceIndex, &f0, &f1, &f2);
  faceNorm(f0, f1, f2, n);
  vectScaleTo(n, 0.51f, 3);
  float t = memObj->barys[0];
  float *pos = memObj->position;
  float *b = memObj->barys;
  const float *base = nullptr;  // corner types: the corner lifted by n
  switch (memObj->typeIndex) {
    case 1:
      for (int i = 0; i < 3; i++) pos[i] = f0[i] + t * (f1[i] - f0[i]);
      b[0] = t, b[1] = 0.0f;
      break;
    case 2:
      for (int i = 0; i < 3; i++) pos[i] = f0[i] + t * (f2[i] - f0[i]);
      b[0] = 0.0f, b[1] = t;
      break;
    case 3:
      for (int i = 0; i < 3; i++) pos[i] = f1[i] + t * (f2[i] - f1[i]);
      b[0] = 1.0f - t, b[1] = t;
      break;
    case 4:
      base = f0, b[0] = 0.0f, b[1] = 0.0f;
      break;
    case 5:
      base = f1, b[0] = 1.0f, b[1] = 0.0f;
      break;
    case 6:
      base = f2, b[0] = 0.0f, b[1] = 1.0f;
      break;
    default:
      break;  // inside the face: the unit stays where it is
  }
  if (base) {
    for (int i = 0; i < 3; i++) pos[i] = base[i] + n[i];
  }
}

void resetUnit(trelGravity *gMem, ArrayList *terList, int radius, int savingOn) {
  gMem->position[0] = 0.4f;
  gMem->position[1] = 100.0f;
  gMem->position[2] = 0.4f;
  gMem->curMoveVec[0] = 0.0f;
  gMem->curMoveVec[1] = -1.0f;
  gMem->curMoveVec[2] = 0.0f;
  gMem->ignoreChunk = -1;
  gMem->ignoreFace = -1;
  gMem->chunkCoords[0] = 0;
  gMem->chunkCoords[1] = 0;
  walkOverEdge(gMem->chunkCoords, radius, terList, savingOn);
  fillTerArray(gMem, terList);
  gMem->faceIndex = -1;
  float dist = 1000.0f;
  int slot = 0;
  adjTerSearch(gMem, gMem->barys, &gMem->typeIndex, &slot, &gMem->faceIndex, &dist);
  if (gMem->faceIndex == -1) {
    printf("resetUnit bug, no collision\n");
    gMem->typeIndex = 7;
    gMem->position[1] = 10.0f;
  } else {
    gMem->position[1] -= dist;
    if (slot != 0) {
      // Met in a neighbour (chunk (0, 0) holed or missing): the face index belongs to that chunk.
      gravShiftToSlot(gMem, slot, terList);
    }
  }
  gMem->curMoveSpeed = 0.0f;
  for (int i = 0; i < 3; i++) {
    gMem->curMoveVec[i] = 0.0f;
    gMem->tmpMoveVec[i] = 0.0f;
  }
}

// ---- the per-tic move and flight ----

void addMoveVec(trelGravity *gravMem, const float *addVec, float scalar) {
  float *mv = gravMem->curMoveVec;
  for (int i = 0; i < 3; i++) {
    mv[i] = mv[i] * gravMem->curMoveSpeed + addVec[i];
  }
  gravMem->curMoveSpeed = vectNorm(mv, 3);
  if (gravMem->curMoveSpeed == 0.0f) {
    return;
  }
  for (int i = 0; i < 3; i++) {
    mv[i] /= gravMem->curMoveSpeed;
  }
  float cap = gravMem->maxMoveSpeed * scalar;
  if (gravMem->curMoveSpeed > cap) {
    gravMem->curMoveSpeed = cap;
  }
}

void handleCollision(trelGravity *gravMem, const float *lowBarys, int lowType, int lowFace, int lowChunk,
                     ArrayList *terList, float radius) {
  gravMem->barys[0] = lowBarys[0];
  gravMem->barys[1] = lowBarys[1];
  gravMem->ignoreFace = gravMem->faceIndex;
  gravMem->typeIndex = lowType;
  gravMem->faceIndex = lowFace;
  if (lowChunk != 0) {
    gravMem->ignoreChunk = gravSlotOf(-trelGravChunkArrayCoords[lowChunk][0], -trelGravChunkArrayCoords[lowChunk][1]);
    gravMoveChunk(gravMem, lowChunk, terList);
  } else {
    gravMem->ignoreChunk = 0;
  }
  float *f0 = nullptr;
  float *f1 = nullptr;
  float *f2 = nullptr;
  float n[3] = {0.0f, 0.0f, 0.0f};
  gravFace(gravMem, 0, gravMem->faceIndex, &f0, &f1, &f2, n);
  gravLift(gravMem, f0, f1, f2, n, radius);
}

// Longest straight step of a flight tested at once: well inside the seven slots around the chunk it starts in
// (a side of a chunk is 18), so no speed can carry the sphere past ground the sweep does not look at.
static const float gravAirStepMax = 6.0f;

// The unit flies to pos (in its chunk's frame); the chunk it is then over becomes its chunk, so its slots (and
// streaming) follow it. 0 when that chunk is not loaded: the unit then stays where it was.
static int gravAirFollow(trelGravity *gravMem, ArrayList *terList, const float *pos) {
  int da = 0;
  int db = 0;
  worldToTer(pos[0], pos[2], &da, &db, trelGravTerScale);
  int slot = gravSlotOf(da, db);
  if (slot == -1 || (slot != 0 && gravMem->terArray[slot] == nullptr)) {
    return 0;
  }
  for (int i = 0; i < 3; i++) {
    gravMem->position[i] = pos[i];
  }
  if (slot == 0) {
    return 1;
  }
  gravShiftToSlot(gravMem, slot, terList);
  if (gravMem->ignoreFace != -1 && gravMem->ignoreChunk >= 0 && gravMem->ignoreChunk < 7) {
    // The slots moved: the face passed by is named from the new chunk, or dropped when out of reach.
    const int *was = trelGravChunkArrayCoords[gravMem->ignoreChunk];
    const int *moved = trelGravChunkArrayCoords[slot];
    gravMem->ignoreChunk = gravSlotOf(was[0] - moved[0], was[1] - moved[1]);
    if (gravMem->ignoreChunk == -1) {
      gravMem->ignoreFace = -1;
    }
  }
  return 1;
}

// Over a chunk that is not loaded the unit keeps only its vertical speed, so it drops beside the ground it has;
// returns the share of the speed kept.
static float gravAirDropSideways(trelGravity *gravMem) {
  float *mv = gravMem->curMoveVec;
  float share = fabsf(mv[1]);
  mv[1] = mv[1] < 0.0f ? -1.0f : (mv[1] > 0.0f ? 1.0f : 0.0f);
  mv[0] = mv[2] = 0.0f;
  gravMem->curMoveSpeed *= share;
  return share;
}

// The tic's flight in stretches of at most gravAirStepMax, the unit's chunk following it after each; the first
// contact lands it. The guard only bounds a step that a NaN would keep from ending.
void airHandle(trelGravity *gravMem, ArrayList *terList, float radius) {
  float left = gravMem->midMoveSpeed;
  for (int guard = 0; guard < 1000; guard++) {
    float step = left < gravAirStepMax ? left : gravAirStepMax;
    float lowBarys[2] = {0.0f, 0.0f};
    int lowType = 0;
    int lowChunk = 0;
    int lowFace = -1;
    float scale = step;
    adjTerSearch(gravMem, lowBarys, &lowType, &lowChunk, &lowFace, &scale);
    if (lowFace != -1) {
      float *f0 = nullptr;
      float *f1 = nullptr;
      float *f2 = nullptr;
      float n[3] = {0.0f, 0.0f, 0.0f};
      float along[3] = {0.0f, 0.0f, 0.0f};
      gravFace(gravMem, lowChunk, lowFace, &f0, &f1, &f2, n);
      crossProd3(gravMem->curMoveVec, n, along);
      float share = vectNorm(along, 3);
      gravMem->midMoveSpeed = left * share;
      // The landing keeps the velocity's share along the face, not the impact speed: hops cannot gather speed.
      gravMem->curMoveSpeed *= share;
      handleCollision(gravMem, lowBarys, lowType, lowFace, lowChunk, terList, radius);
      gravMem->ignoreFace = -1;  // a flight leaves no face behind: the one last stood on is ground like any other
      if (lowType >= 4 && lowType <= 6) {
        cornerHandle(gravMem, terList, radius);
      } else {
        faceHandle(gravMem, terList, radius);
      }
      return;
    }
    float pos[3] = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 3; i++) {
      gravMem->tmpMoveVec[i] = gravMem->curMoveVec[i] * step;
      pos[i] = gravMem->position[i] + gravMem->tmpMoveVec[i];
    }
    if (!gravAirFollow(gravMem, terList, pos)) {
      left *= gravAirDropSideways(gravMem);
      if (left <= 0.0f) {
        return;
      }
      continue;
    }
    left -= step;
    if (left <= 0.0f) {
      return;
    }
  }
}

// A face index past slot 0's face list (faces deleted by an edit) or no chunk in slot 0 cannot be walked on.
static int gravStandingValid(trelGravity *gravMem) {
  trelTerrain *ter = gravMem->terArray[0];
  return ter && gravMem->faceIndex >= 0 && gravMem->faceIndex < arrayListGetLength(ter->faces);
}

// A grounded unit ends the tic on its face: a pair that left the face is brought back to its nearest point there
// (on an edge or a corner, typed so), and lifted again, so the next tic starts from a place it can leave.
static void gravKeepOnFace(trelGravity *gravMem, float radius) {
  float *b = gravMem->barys;
  const float tol = 1e-5f;
  if (b[0] >= -tol && b[1] >= -tol && b[0] + b[1] <= 1.0f + tol) {
    return;
  }
  b[0] = b[0] < 0.0f ? 0.0f : b[0];
  b[1] = b[1] < 0.0f ? 0.0f : b[1];
  float sum = b[0] + b[1];
  if (sum > 1.0f) {
    b[0] /= sum;
    b[1] = 1.0f - b[0];
  }
  int type = 0;
  if (b[0] == 0.0f && b[1] == 0.0f) {
    type = 4;
  } else if (b[0] == 1.0f) {
    type = 5;
  } else if (b[1] == 1.0f) {
    type = 6;
  } else if (b[1] == 0.0f) {
    type = 1;
  } else if (b[0] == 0.0f) {
    type = 2;
  } else if (b[0] + b[1] >= 1.0f) {
    type = 3;
  }
  gravMem->typeIndex = type;
  float *f0 = nullptr;
  float *f1 = nullptr;
  float *f2 = nullptr;
  float n[3] = {0.0f, 0.0f, 0.0f};
  gravFace(gravMem, 0, gravMem->faceIndex, &f0, &f1, &f2, n);
  gravLift(gravMem, f0, f1, f2, n, radius);
}

// A grounded unit that ends the tic reaching into other ground (lifted off its face beside a steep rise) slides
// on its face away from it, until the sphere is clear or the face ends.
static void gravPushClear(trelGravity *gravMem, float radius) {
  for (int iter = 0; iter < 3; iter++) {
    float q[3] = {0.0f, 0.0f, 0.0f};
    float d = 0.0f;
    if (!gravNearestOther(gravMem, radius, q, &d)) {
      return;
    }
    float *f0 = nullptr;
    float *f1 = nullptr;
    float *f2 = nullptr;
    float n[3] = {0.0f, 0.0f, 0.0f};
    gravFace(gravMem, 0, gravMem->faceIndex, &f0, &f1, &f2, n);
    float away[3] = {gravMem->position[0] - q[0], gravMem->position[1] - q[1], gravMem->position[2] - q[2]};
    float k = dotProd(away, n, 3);
    float t[3] = {away[0] - n[0] * k, away[1] - n[1] * k, away[2] - n[2] * k};
    float tLen = vectNorm(t, 3);
    if (!(tLen > 1e-6f) || !(d > 1e-6f)) {
      return;
    }
    // Along t the distance grows by tLen / d per unit moved.
    float shift = (radius + trelGrav_SMALL_NUM - d) * d / tLen;
    float foot[3] = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 3; i++) {
      foot[i] = gravMem->position[i] + t[i] / tLen * shift - n[i] * (radius + trelGrav_SMALL_NUM) - f0[i];
    }
    float v[3] = {f1[0] - f0[0], f1[1] - f0[1], f1[2] - f0[2]};
    float u[3] = {f2[0] - f0[0], f2[1] - f0[1], f2[2] - f0[2]};
    float pair[2] = {0.0f, 0.0f};
    if (!baryFaceSolve(v, u, foot, pair)) {
      return;
    }
    gravMem->barys[0] = pair[0];
    gravMem->barys[1] = pair[1];
    gravMem->typeIndex = 0;
    gravLift(gravMem, f0, f1, f2, n, radius);
    gravKeepOnFace(gravMem, radius);
  }
}

void gravMoveStart(trelGravity *gravMem, ArrayList *terList) {
  if (logWrite) {
    logFloat(gravMem->position[0]);
    logStr(", ");
    logFloat(gravMem->position[1]);
    logStr(", ");
    logFloat(gravMem->position[2]);
    logStr(",\n");
  }
  if (gravDebug) {
    printf("\n\n    gravMoveStart() type: %d\n", gravMem->typeIndex);
    sayVect("position", gravMem->position, 3);
  }
  loopBreaker = 0;
  float radius = 0.5f;
  int type = gravMem->typeIndex;
  if (type >= 0 && type <= 6 && !gravStandingValid(gravMem)) {
    settrelGravity(gravMem, terList);  // placed again, as at start-up; this tic moves nothing more
    return;
  }
  if (type >= 0 && type <= 6 && gravMem->midMoveSpeed < trelGrav_SMALL_NUM) {
    // Nothing to spend: a unit standing still only follows its face (an edit may have moved it), untraced.
    float *f0 = nullptr;
    float *f1 = nullptr;
    float *f2 = nullptr;
    float n[3] = {0.0f, 0.0f, 0.0f};
    gravFace(gravMem, 0, gravMem->faceIndex, &f0, &f1, &f2, n);
    gravLift(gravMem, f0, f1, f2, n, radius);
    type = -1;
  }
  if (type >= 0 && type <= 3) {
    faceHandle(gravMem, terList, radius);
  } else if (type >= 4 && type <= 6) {
    cornerHandle(gravMem, terList, radius);
  } else if (type == 7) {
    airHandle(gravMem, terList, radius);
  }
  // What the tic did not spend is dropped, and the face left during it is no longer passed by: a unit that
  // stands still does not retry a stopped move every tic, and no later sweep skips ground it stands on.
  gravMem->midMoveSpeed = 0.0f;
  gravMem->ignoreFace = -1;
  if (gravMem->typeIndex >= 0 && gravMem->typeIndex <= 6 && gravStandingValid(gravMem)) {
    gravKeepOnFace(gravMem, radius);
    gravPushClear(gravMem, radius);
  }
}

// ---- travel over faces, edges and corners ----

void faceHandle(trelGravity *gravMem, ArrayList *terList, float radius) {
  if (!gravPassAllowed(gravMem, terList)) {
    return;
  }
  float *f0 = nullptr;
  float *f1 = nullptr;
  float *f2 = nullptr;
  float norm[3] = {0.0f, 0.0f, 0.0f};
  float v[3] = {0.0f, 0.0f, 0.0f};
  float u[3] = {0.0f, 0.0f, 0.0f};
  float moveBarys[2] = {0.0f, 0.0f};
  gravFaceMove(gravMem, gravMem->faceIndex, &f0, &f1, &f2, norm, v, u, moveBarys);
  float m0 = moveBarys[0];
  float m1 = moveBarys[1];
  int type = gravMem->typeIndex;
  const char *backTrack = nullptr;
  if (type == 1 && m1 < 0.0f) {
    backTrack = "BackTrack edge 0.";
  } else if (type == 2 && m0 < 0.0f) {
    backTrack = "BackTrack edge 1.";
  } else if (type == 3 && m0 + m1 > 0.0f) {
    backTrack = "BackTrack edge 2.";
  }
  if (backTrack) {
    printf("%s\n", backTrack);
    edgeFromFace(gravMem, terList, radius, norm);
    return;
  }
  float s[3] = {0.0f, 0.0f, 0.0f};
  gravEdgeScalars(gravMem->barys, moveBarys, type, s);
  int k = lowestPosFloat(s, 3);
  if (k == -1) {
    printf("BUG : lowScale == -1, all scalars are negative.\n");
    return;
  }
  static const int edgeOf[3] = {2, 1, 3};
  float stretch = s[k];
  if (s[k] > gravMem->midMoveSpeed) {
    stretch = gravMem->midMoveSpeed;
    gravMem->typeIndex = 0;
  } else {
    gravMem->typeIndex = edgeOf[k];
  }
  faceTravel(gravMem, terList, radius, stretch, f0, f1, f2, norm, moveBarys);
}

void faceTravel(trelGravity *gravMem, ArrayList *terList, float radius, float scalar, float *vert0, float *vert1,
                float *vert2, float *faceOnNorm, float *moveBarys) {
  float lowBarys[2] = {0.0f, 0.0f};
  int lowType = 0;
  int lowChunk = 0;
  int lowFace = -1;
  adjTerSearch(gravMem, lowBarys, &lowType, &lowChunk, &lowFace, &scalar);
  gravMem->midMoveSpeed -= scalar;
  if (lowFace != -1) {
    faceTravelCollision(gravMem, lowBarys, lowType, lowFace, lowChunk, terList, vert0, vert1, vert2, faceOnNorm,
                        radius);
  } else {
    faceTravelNoCollision(gravMem, terList, radius, moveBarys, scalar, vert0, vert1, vert2, faceOnNorm);
  }
}

// Least cosine between two faces across which the unit may roll into a hollow: lifted off the new face at the
// edge, the sphere would sink 0.501 * (1 - cos) into the old one, kept under 0.04.
static const float gravCreaseRollCos = 0.92f;

// 1 when the face the unit just crossed onto (corners f0..f2, normal n, the unit on its edge) rises out of the
// old face's plane so sharply that a roll would sink the sphere into the old face: a crease.
static int gravCreaseAhead(trelGravity *gravMem, const float *f0, const float *f1, const float *f2, const float *n,
                           const float *oldNorm) {
  if (dotProd(oldNorm, n, 3) >= gravCreaseRollCos) {
    return 0;
  }
  const float *opp = f0;  // the corner off the shared edge
  if (gravMem->typeIndex == 1) {
    opp = f2;
  } else if (gravMem->typeIndex == 2) {
    opp = f1;
  }
  float edge[3] = {0.0f, 0.0f, 0.0f};
  baryFacePoint(edge, f0, f1, f2, gravMem->barys);
  float rise[3] = {opp[0] - edge[0], opp[1] - edge[1], opp[2] - edge[2]};
  return dotProd(rise, oldNorm, 3) > 0.0f;
}

// Wedged between two faces, only the share of the move along their crease line goes on; 1 when some is left.
static int gravFollowCrease(trelGravity *gravMem, const float *oldNorm, const float *n) {
  float line[3] = {0.0f, 0.0f, 0.0f};
  crossProd3(oldNorm, n, line);
  vectNormalize(line, 3);
  float along = dotProd(line, gravMem->curMoveVec, 3);
  float sign = along < 0.0f ? -1.0f : 1.0f;
  for (int i = 0; i < 3; i++) {
    gravMem->curMoveVec[i] = line[i] * sign;
  }
  gravMem->curMoveSpeed *= fabsf(along);
  gravMem->midMoveSpeed *= fabsf(along);
  return gravMem->midMoveSpeed >= trelGrav_SMALL_NUM;
}

// In a crease the sphere rests against both faces: it stands on the new face where it touches the old one too,
// and only the share of the move along the crease line goes on (a move straight into the crease stops there).
static void gravWedge(trelGravity *gravMem, ArrayList *terList, float radius, const float *f0, const float *f1,
                      const float *f2, const float *n, const float *oldNorm) {
  float edge[3] = {0.0f, 0.0f, 0.0f};
  baryFacePoint(edge, f0, f1, f2, gravMem->barys);
  float lift = trelGrav_SMALL_NUM + radius;
  float c = dotProd(oldNorm, n, 3);
  float foot[3] = {0.0f, 0.0f, 0.0f};
  for (int i = 0; i < 3; i++) {
    // The centre lift away from both planes; its foot on the new face lies just off the edge, inside the face.
    gravMem->position[i] = edge[i] + lift * (oldNorm[i] + n[i]) / (1.0f + c);
    foot[i] = gravMem->position[i] - lift * n[i] - f0[i];
  }
  float v[3] = {f1[0] - f0[0], f1[1] - f0[1], f1[2] - f0[2]};
  float u[3] = {f2[0] - f0[0], f2[1] - f0[1], f2[2] - f0[2]};
  float pair[2] = {0.0f, 0.0f};
  if (baryFaceSolve(v, u, foot, pair) && pair[0] >= 0.0f && pair[1] >= 0.0f && pair[0] + pair[1] <= 1.0f) {
    gravMem->barys[0] = pair[0];
    gravMem->barys[1] = pair[1];
    gravMem->typeIndex = 0;
  }
  gravLift(gravMem, f0, f1, f2, n, radius);
  if (gravFollowCrease(gravMem, oldNorm, n) && gravMem->typeIndex == 0) {
    faceHandle(gravMem, terList, radius);
  }
}

void faceTravelCollision(trelGravity *gravMem, const float *lowBarys, int lowType, int lowFace, int lowChunk,
                         ArrayList *terList, float *vert0, float *vert1, float *vert2, float *faceOnNorm,
                         float radius) {
  (void)vert0;  // the caller's corners are not read again once the unit is on the new face
  (void)vert1;
  (void)vert2;
  float oldNorm[3] = {faceOnNorm[0], faceOnNorm[1], faceOnNorm[2]};
  handleCollision(gravMem, lowBarys, lowType, lowFace, lowChunk, terList, radius);
  float *f0 = nullptr;
  float *f1 = nullptr;
  float *f2 = nullptr;
  gravFace(gravMem, 0, gravMem->faceIndex, &f0, &f1, &f2, faceOnNorm);
  // Met while pressing into a hollow: the move turned onto the face met would lead straight back into the face
  // left, so the unit is wedged between the two and goes on only along their crease.
  float *mv = gravMem->curMoveVec;
  float k = dotProd(mv, faceOnNorm, 3);
  float onNew[3] = {mv[0] - faceOnNorm[0] * k, mv[1] - faceOnNorm[1] * k, mv[2] - faceOnNorm[2] * k};
  if (lowType <= 3 && dotProd(onNew, oldNorm, 3) < -1e-4f && dotProd(oldNorm, faceOnNorm, 3) < gravCreaseRollCos) {
    if (!gravFollowCrease(gravMem, oldNorm, faceOnNorm)) {
      return;
    }
  }
  if (lowType >= 4 && lowType <= 6) {
    cornerHandle(gravMem, terList, radius);
  } else {
    faceHandle(gravMem, terList, radius);
  }
}

void faceTravelNoCollision(trelGravity *gravMem, ArrayList *terList, float radius, float *moveBarys, float scalar,
                           float *vert0, float *vert1, float *vert2, float *faceOnNorm) {
  float *b = gravMem->barys;
  b[0] += moveBarys[0] * scalar;
  b[1] += moveBarys[1] * scalar;
  if (b[0] == 0.0f && b[1] == 0.0f) {
    gravMem->typeIndex = 4;
  } else if (b[0] == 0.0f && b[1] == 1.0f) {
    gravMem->typeIndex = 6;
  } else if (b[0] == 1.0f) {
    gravMem->typeIndex = 5;
  }
  if (gravMem->midMoveSpeed < trelGrav_SMALL_NUM) {
    gravMem->ignoreFace = -1;
    gravLift(gravMem, vert0, vert1, vert2, faceOnNorm, radius);
    return;
  }
  if (gravMem->typeIndex >= 4 && gravMem->typeIndex <= 6) {
    cornerHandle(gravMem, terList, radius);
  } else {
    edgeFromFace(gravMem, terList, radius, faceOnNorm);
  }
}

void edgeFromFace(trelGravity *gravMem, ArrayList *terList, float radius, const float *oldNorm) {
  int oldCoords[2] = {gravMem->chunkCoords[0], gravMem->chunkCoords[1]};
  int oldFace = gravMem->faceIndex;
  gravMem->ignoreFace = gravMem->faceIndex;
  adjFace(gravMem, terList);
  if (gravMem->typeIndex == -1) {
    printf("edgeFromFace: adjFace() Broken\n");
    gravMem->curMoveSpeed = 0.0f;
  }
  if (gravMem->faceIndex == oldFace && gravMem->chunkCoords[0] == oldCoords[0] &&
      gravMem->chunkCoords[1] == oldCoords[1]) {
    gravMem->ignoreFace = -1;  // stopped on the edge: the face kept is the one stood on, never passed by
  }
  int slot = gravSlotOf(oldCoords[0] - gravMem->chunkCoords[0], oldCoords[1] - gravMem->chunkCoords[1]);
  if (slot == -1) {
    printf("BUG : ignoreChunk not found.\n");
  } else {
    gravMem->ignoreChunk = slot;
  }
  float *f0 = nullptr;
  float *f1 = nullptr;
  float *f2 = nullptr;
  float n[3] = {0.0f, 0.0f, 0.0f};
  gravFace(gravMem, 0, gravMem->faceIndex, &f0, &f1, &f2, n);
  if (n[1] < 0.0f) {
    printf("Fall Off Face\n");
    gravMem->typeIndex = 7;
    // The flight starts at the edge, lifted off the face just left, in the frame of the chunk now in slot 0.
    gravLift(gravMem, f0, f1, f2, oldNorm, radius);
    airHandle(gravMem, terList, radius);
    return;
  }
  if (gravCreaseAhead(gravMem, f0, f1, f2, n, oldNorm)) {
    gravWedge(gravMem, terList, radius, f0, f1, f2, n, oldNorm);
    return;
  }
  float ang = (float)acos((double)dotProd(oldNorm, n, 3));
  if (!std::isnan(ang)) {
    gravMem->curMoveSpeed -= ang * radius;
  }
  if (gravMem->curMoveSpeed < 0.0f) {
    gravMem->curMoveSpeed = 0.0f;  // the roll used the speed up; it does not turn the unit round
  }
  gravLift(gravMem, f0, f1, f2, n, radius);
  if (gravMem->curMoveSpeed > 0.0f) {
    faceHandle(gravMem, terList, radius);
  }
}

// Re-bases the corner list's slots after the unit moved by table[moved]: an entry out of reach gets slot -1.
static void gravRebaseFaceList(ArrayList *faceList, int moved) {
  for (ArrayList *blk = faceList; blk; blk = blk->next) {
    int *eles = (int *)arrayListData(blk);
    for (int j = 0; j < blk->curEles; j++) {
      int old = eles[2 * j];
      eles[2 * j] = gravSlotOf(trelGravChunkArrayCoords[old][0] - trelGravChunkArrayCoords[moved][0],
                               trelGravChunkArrayCoords[old][1] - trelGravChunkArrayCoords[moved][1]);
    }
  }
}

static void gravCornerTrace(const float *f0, const float *f1, const float *f2, const float *v, const float *u,
                            const float *n, const float *moveBarys, int face, int listLen, float dist) {
  printf("cornerHandle()\n");
  printf("best face: %d\n", face);
  sayVect("f0", f0, 3);
  sayVect("f1", f1, 3);
  sayVect("f2", f2, 3);
  sayVect("v", v, 3);
  sayVect("u", u, 3);
  sayVect("norm", n, 3);
  sayVect("moveBarys", moveBarys, 2);
  printf("faceList length: %d\n", listLen);
  printf("bestScalar: %f\n", dist);
}

void cornerHandle(trelGravity *gravMem, ArrayList *terList, float radius) {
  if (!gravPassAllowed(gravMem, terList)) {
    return;
  }
  ArrayList *faceList = initArrayList(10, 8, 10);
  int bestIndex = -1;
  float bestScalar = FLT_MAX;
  float bestPosBarys[2] = {0.0f, 0.0f};
  cornerFaces(gravMem, terList, faceList, &bestIndex, &bestScalar, bestPosBarys);
  if (bestIndex == -1) {
    if (gravCornerFanOpen(gravMem, faceList)) {
      // Ground beyond the corner that is not loaded or does not match: stop there, free to walk back.
      printf("cornerHandle(): the ground beyond this corner is missing\n");
      gravMem->curMoveSpeed = 0.0f;
      gravMem->midMoveSpeed = 0.0f;
    } else {
      printf("\n");
      printf("BUG : cornerHandle() no best index found\n");
    }
    freeArrayList(faceList);
    return;
  }
  const int *ele = (const int *)arrayListDataPointer(faceList, bestIndex);
  int slot = ele[0];
  int face = ele[1];
  if (slot != 0) {
    gravMoveChunk(gravMem, slot, terList);
    gravRebaseFaceList(faceList, slot);
  }
  gravMem->faceIndex = face;
  float *f0 = nullptr;
  float *f1 = nullptr;
  float *f2 = nullptr;
  float n[3] = {0.0f, 0.0f, 0.0f};
  float v[3] = {0.0f, 0.0f, 0.0f};
  float u[3] = {0.0f, 0.0f, 0.0f};
  float moveBarys[2] = {0.0f, 0.0f};
  // The move runs on the chosen face: projected like the face handler's, so the stretch reaches the far edge.
  gravFaceMove(gravMem, face, &f0, &f1, &f2, n, v, u, moveBarys);
  gravMem->barys[0] = bestPosBarys[0];
  gravMem->barys[1] = bestPosBarys[1];
  gravLift(gravMem, f0, f1, f2, n, radius);
  gravCornerTrace(f0, f1, f2, v, u, n, moveBarys, face, arrayListGetLength(faceList), bestScalar);
  float stretch = bestScalar;
  int cut = 0;
  if (stretch > gravMem->midMoveSpeed) {
    stretch = gravMem->midMoveSpeed;
    cut = 1;
  }
  float lowBarys[2] = {0.0f, 0.0f};
  int lowType = 0;
  int lowChunk = 0;
  int lowFace = -1;
  adjTerSearchIgnoreList(gravMem, lowBarys, &lowType, &lowChunk, &lowFace, &stretch, faceList);
  gravMem->midMoveSpeed -= stretch;
  if (lowFace != -1) {
    faceTravelCollision(gravMem, lowBarys, lowType, lowFace, lowChunk, terList, f0, f1, f2, n, radius);
  } else {
    int opposite = 3;
    if (bestPosBarys[0] == 1.0f) {
      opposite = 2;
    } else if (bestPosBarys[1] == 1.0f) {
      opposite = 1;
    }
    gravMem->typeIndex = cut ? 0 : opposite;
    faceTravelNoCollision(gravMem, terList, radius, moveBarys, stretch, f0, f1, f2, n);
  }
  freeArrayList(faceList);
}
