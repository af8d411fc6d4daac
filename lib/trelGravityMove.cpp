// trelGravityMove: placing the walking unit, its flight and landing, and its travel over faces, edges and corners.
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "logToFile.h"
#include "rayFace.h"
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
  // The corner order f0, f1, f2 decides which side the normal points to. gravLift pushes the unit
  // to that side and edgeFromFace tests its y for a fall, so a face with two corners swapped would
  // act upside down.
  crossProd3(v, u, norm);
  vectNormalize(norm, 3);
}

// The point of the face at barys, lifted along its normal so the sphere rests 0.001 clear of it.
static void gravLift(trelGravity *gravMem, const float *f0, const float *f1, const float *f2, const float *norm,
                     float radius) {
  float lift = trelGrav_SMALL_NUM + radius;
  // The position is rebuilt from barys, not adjusted, so barys and the three corners must already
  // belong to the same face, in the frame of the chunk now in slot 0.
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
  // Removes the part of the move that points along the normal. With norm (0, 1, 0) and a move of
  // (0.6, -0.8, 0), along is -0.8 and the move becomes (0.6, 0, 0), then (1, 0, 0) once
  // normalised. curMoveVec itself is changed, so the new direction carries over to later passes.
  float along = dotProd(mv, norm, 3);
  for (int i = 0; i < 3; i++) {
    mv[i] -= norm[i] * along;
  }
  // Unit length makes a scalar on moveBarys a distance: barys + moveBarys * s is the point reached
  // after walking s.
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
  // Position and chunk have to change together: a position left in the old frame would be compared
  // with the corners of the wrong chunk.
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
  // faceHandle and cornerHandle reach each other again through the travel functions, so one tic
  // can nest many passes. With loopLimit 3 the passes that find 0, 1 and 2 run, and the fourth
  // finds 3 and resets the unit.
  if (loopBreaker == loopLimit) {
    printf("\n\n\tBUG : loopBreaker == %d\n", loopLimit);
    resetUnit(gravMem, terList, 6, 0);
    return 0;
  }
  loopBreaker++;
  return 1;
}

// ---- placement ----

void checkGravLoc(trelGravity *memObj, float detectDist, ArrayList *terList) {
  printf("checkGravLoc()\n");
  // Type 7 is flight and stands unless a face nearer than detectDist turns up; faceIndex and barys
  // then keep their old values.
  memObj->typeIndex = 7;
  int bestSlot = -1;
  for (int c = 0; c < 7; c++) {
    trelTerrain *ter = memObj->terArray[c];
    if (!ter) {
      continue;
    }
    float pos[3] = {0.0f, 0.0f, 0.0f};
    gravSlotFrame(memObj->position, c, pos);
    // Counts on across the blocks of the list, so it is the face's index in the whole chunk, as
    // terFaceVerts expects it, and not its place within one block.
    int index = 0;
    for (ArrayList *blk = ter->faces; blk; blk = blk->next) {
      faceEle *faces = (faceEle *)arrayListData(blk);
      for (int j = 0; j < blk->curEles; j++, index++) {
        const int *is = faces[j].indexes;
        float dist = 0.0f;
        int type = 0;
        float barys[2] = {0.0f, 0.0f};
        newPointFaceDist(pos, terVert(ter, is[0]), terVert(ter, is[1]), terVert(ter, is[2]), &dist, &type, barys);
        // detectDist shrinks to each hit, so the nearest face wins. The test is strict: of two
        // faces equally near, the one met first stays, with lower slots searched first.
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
  // Slot 0 is already the unit's chunk and -1 means nothing was found; neither needs a shift. For
  // a neighbour, faceIndex counts in that chunk's list and becomes valid once the chunk is in slot
  // 0.
  if (bestSlot > 0) {
    gravShiftToSlot(memObj, bestSlot, terList);
  }
}

// Places a unit from its position alone: finds the nearest face, then sets barys to match the type
// found. Types 1 to 3 are the edges f0-f1, f0-f2 and f1-f2, types 4 to 6 the corners f0, f1 and
// f2, 0 the inside and 7 the air. The slots must be filled before checkGravLoc searches them.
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
  // For the edge types barys[0] holds the fraction along the edge, not a face coordinate. It is
  // saved first because the cases below overwrite barys with the real pair.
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
      // Points on the edge f1-f2 have coordinates that add up to 1: t = 0.25 gives (0.75, 0.25), a
      // quarter of the way from f1 to f2.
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

// Drops the unit onto the mesh from y = 100 in chunk (0, 0). The chunks are loaded before the
// slots are filled from them, and the downward move is set before the search, which follows it.
void resetUnit(trelGravity *gMem, ArrayList *terList, int radius, int savingOn) {
  gMem->position[0] = 0.4f;
  gMem->position[1] = 100.0f;
  gMem->position[2] = 0.4f;
  gMem->curMoveVec[0] = 0.0f;
  gMem->curMoveVec[1] = -1.0f;
  gMem->curMoveVec[2] = 0.0f;
  // -1 matches no slot and no face index, so nothing left over from the earlier place is skipped
  // by the search.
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
    // The move is (0, -1, 0), of length 1, so the distance found is the drop in y: a hit at 60
    // leaves the unit at 40.
    gMem->position[1] -= dist;
    if (slot != 0) {
      // Met in a neighbour (chunk (0, 0) holed or missing): the face index belongs to that chunk.
      gravShiftToSlot(gMem, slot, terList);
    }
  }
  // Cleared last, since the search above needed the downward move; the unit starts at rest.
  gMem->curMoveSpeed = 0.0f;
  for (int i = 0; i < 3; i++) {
    gMem->curMoveVec[i] = 0.0f;
    gMem->tmpMoveVec[i] = 0.0f;
  }
}

// ---- the per-tic move and flight ----

void addMoveVec(trelGravity *gravMem, const float *addVec, float scalar) {
  // curMoveVec is a direction and curMoveSpeed its length. They are multiplied out, the push is
  // added, and the sum is split again: direction (1, 0, 0) at speed 3 plus (0, 4, 0) gives (3, 4,
  // 0), so speed 5 and direction (0.6, 0.8, 0).
  float *mv = gravMem->curMoveVec;
  for (int i = 0; i < 3; i++) {
    mv[i] = mv[i] * gravMem->curMoveSpeed + addVec[i];
  }
  gravMem->curMoveSpeed = vectNorm(mv, 3);
  // A push that cancels the motion exactly leaves a zero vector, which cannot be divided by its
  // length.
  if (gravMem->curMoveSpeed == 0.0f) {
    return;
  }
  for (int i = 0; i < 3; i++) {
    mv[i] /= gravMem->curMoveSpeed;
  }
  // The cap shortens the speed and leaves the direction alone.
  float cap = gravMem->maxMoveSpeed * scalar;
  if (gravMem->curMoveSpeed > cap) {
    gravMem->curMoveSpeed = cap;
  }
}

// Puts the unit on the face it ran into. The position is not shifted between chunk frames here,
// because gravLift rebuilds it from the new barys after slot 0 has changed.
void handleCollision(trelGravity *gravMem, const float *lowBarys, int lowType, int lowFace, int lowChunk,
                     ArrayList *terList, float radius) {
  gravMem->barys[0] = lowBarys[0];
  gravMem->barys[1] = lowBarys[1];
  // Must be read before faceIndex is overwritten: the face being left is the one the next search
  // has to skip.
  gravMem->ignoreFace = gravMem->faceIndex;
  gravMem->typeIndex = lowType;
  gravMem->faceIndex = lowFace;
  if (lowChunk != 0) {
    // Seen from the new chunk, the old one lies at the opposite offset: after a move by table
    // entry (1, 0) it is found at (-1, 0).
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

// Flies the unit for midMoveSpeed, the distance left in this tic, or lands it on the first face in
// the way and hands the rest to the walking handlers.
void airHandle(trelGravity *gravMem, ArrayList *terList, float radius) {
  float lowBarys[2] = {0.0f, 0.0f};
  int lowType = 0;
  int lowChunk = 0;
  int lowFace = -1;
  // Goes in as the farthest distance to search. A copy is passed because the search may write to
  // it, while midMoveSpeed is still needed whole below.
  float scale = gravMem->midMoveSpeed;
  adjTerSearch(gravMem, lowBarys, &lowType, &lowChunk, &lowFace, &scale);
  if (lowFace == -1) {
    for (int i = 0; i < 3; i++) {
      gravMem->tmpMoveVec[i] = gravMem->curMoveVec[i] * gravMem->midMoveSpeed;
      gravMem->position[i] += gravMem->tmpMoveVec[i];
    }
    return;
  }
  float *f0 = nullptr;
  float *f1 = nullptr;
  float *f2 = nullptr;
  float n[3] = {0.0f, 0.0f, 0.0f};
  float along[3] = {0.0f, 0.0f, 0.0f};
  // The face is read from slot lowChunk, so this has to come before handleCollision, which can
  // make that chunk slot 0.
  gravFace(gravMem, lowChunk, lowFace, &f0, &f1, &f2, n);
  crossProd3(gravMem->curMoveVec, n, along);
  // For unit vectors the cross product's length is the sine of the angle between them, the share
  // of the move that runs along the face. A straight drop onto level ground keeps 0, a 45 degree
  // approach about 0.71.
  gravMem->midMoveSpeed *= vectNorm(along, 3);
  handleCollision(gravMem, lowBarys, lowType, lowFace, lowChunk, terList, radius);
  if (lowType >= 4 && lowType <= 6) {
    cornerHandle(gravMem, terList, radius);
  } else {
    faceHandle(gravMem, terList, radius);
  }
}

// A face index past slot 0's face list (faces deleted by an edit) or no chunk in slot 0 cannot be walked on.
static int gravStandingValid(trelGravity *gravMem) {
  trelTerrain *ter = gravMem->terArray[0];
  return ter && gravMem->faceIndex >= 0 && gravMem->faceIndex < arrayListGetLength(ter->faces);
}

// Runs one tic for the unit, choosing the handler by typeIndex. midMoveSpeed must already hold the
// distance for this tic, as the handlers only use it up.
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
  // Flight, type 7, is left out because it stands on no face. For the other types a stale index
  // would make the handlers read corners beyond the face list.
  if (type >= 0 && type <= 6 && !gravStandingValid(gravMem)) {
    settrelGravity(gravMem, terList);  // placed again, as at start-up; this tic moves nothing more
    return;
  }
  if (type >= 0 && type <= 3) {
    faceHandle(gravMem, terList, radius);
  } else if (type >= 4 && type <= 6) {
    cornerHandle(gravMem, terList, radius);
  } else if (type == 7) {
    airHandle(gravMem, terList, radius);
  }
}

// ---- travel over faces, edges and corners ----

void faceHandle(trelGravity *gravMem, ArrayList *terList, float radius) {
  // One pass over the current face: project the move, find the edge it meets first, and travel
  // there or as far as midMoveSpeed allows. A move that already points off the face from the edge
  // the unit is on crosses that edge at once.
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
  // On edge 1 barys[1] is 0, on edge 2 barys[0] is 0, and on edge 3 the two add up to 1. A move
  // that pushes past that bound leaves the face.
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
  // Turns the index of the nearest scalar into an edge type: the first bound is barys[0] = 0,
  // which is edge 2, the second barys[1] = 0, edge 1, and the third the sum of 1, edge 3.
  static const int edgeOf[3] = {2, 1, 3};
  float stretch = s[k];
  // With scalars (-1, 2, 5) the edge is 2 away. If 3 is left, the unit reaches edge 1 with 1 to
  // spare; if 1.5 is left, it stops inside the face as type 0.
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
  // scalar goes in as the planned stretch and comes back as the distance to the hit when a face is
  // met, so the subtraction below charges just what was travelled.
  adjTerSearch(gravMem, lowBarys, &lowType, &lowChunk, &lowFace, &scalar);
  gravMem->midMoveSpeed -= scalar;
  if (lowFace != -1) {
    faceTravelCollision(gravMem, lowBarys, lowType, lowFace, lowChunk, terList, vert0, vert1, vert2, faceOnNorm,
                        radius);
  } else {
    faceTravelNoCollision(gravMem, terList, radius, moveBarys, scalar, vert0, vert1, vert2, faceOnNorm);
  }
}

// Carries on along the face that was hit with what is left of midMoveSpeed. handleCollision comes
// first: it brings the new face's chunk into slot 0, where gravFace reads it.
void faceTravelCollision(trelGravity *gravMem, const float *lowBarys, int lowType, int lowFace, int lowChunk,
                         ArrayList *terList, float *vert0, float *vert1, float *vert2, float *faceOnNorm,
                         float radius) {
  (void)vert0;  // the caller's corners are not read again once the unit is on the new face
  (void)vert1;
  (void)vert2;
  handleCollision(gravMem, lowBarys, lowType, lowFace, lowChunk, terList, radius);
  float *f0 = nullptr;
  float *f1 = nullptr;
  float *f2 = nullptr;
  gravFace(gravMem, 0, gravMem->faceIndex, &f0, &f1, &f2, faceOnNorm);
  if (lowType >= 4 && lowType <= 6) {
    cornerHandle(gravMem, terList, radius);
  } else {
    faceHandle(gravMem, terList, radius);
  }
}

// Completes a stretch that met nothing: advances barys, then either ends the tic here or goes on
// over the edge or corner reached.
void faceTravelNoCollision(trelGravity *gravMem, ArrayList *terList, float radius, float *moveBarys, float scalar,
                           float *vert0, float *vert1, float *vert2, float *faceOnNorm) {
  float *b = gravMem->barys;
  b[0] += moveBarys[0] * scalar;
  b[1] += moveBarys[1] * scalar;
  // Landing exactly on a corner overrides the edge type set by the caller, since several faces
  // meet there and cornerHandle has to choose among them. barys[0] = 1 alone is enough for f1, as
  // the pair adds up to at most 1 within a face.
  if (b[0] == 0.0f && b[1] == 0.0f) {
    gravMem->typeIndex = 4;
  } else if (b[0] == 0.0f && b[1] == 1.0f) {
    gravMem->typeIndex = 6;
  } else if (b[0] == 1.0f) {
    gravMem->typeIndex = 5;
  }
  // A stretch cut to midMoveSpeed leaves 0, so a stop inside the face ends here and does not go on
  // to edgeFromFace, which needs an edge type.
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

// Crosses the edge the unit is on: adjFace finds the face beyond, then the unit falls if that face
// looks down, or else walks on with its speed reduced by the bend.
void edgeFromFace(trelGravity *gravMem, ArrayList *terList, float radius, const float *oldNorm) {
  // Saved before adjFace, which may move the unit to another chunk; the difference then tells
  // which slot now holds the chunk it left.
  int oldCoords[2] = {gravMem->chunkCoords[0], gravMem->chunkCoords[1]};
  gravMem->ignoreFace = gravMem->faceIndex;
  adjFace(gravMem, terList);
  if (gravMem->typeIndex == -1) {
    printf("edgeFromFace: adjFace() Broken\n");
    gravMem->curMoveSpeed = 0.0f;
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
  // The angle between two unit normals. Rounding can push the product of nearly level faces just
  // above 1, where acos gives NaN; the test below then skips the slowdown.
  float ang = (float)acos((double)dotProd(oldNorm, n, 3));
  if (!std::isnan(ang)) {
    // A bend of 0.2 radians at radius 0.5 costs 0.1 of speed.
    gravMem->curMoveSpeed -= ang * radius;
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
      // An entry at offset (0, 1) lies at (-1, 1) after a move by (1, 0). Each list may be
      // re-based once: a slot already set to -1 would index outside the table.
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

// Takes the unit over a corner: cornerFaces picks the face the move runs on, the unit travels
// across it toward the far edge, and the result goes to the same collision or no-collision step as
// a face pass.
void cornerHandle(trelGravity *gravMem, ArrayList *terList, float radius) {
  if (!gravPassAllowed(gravMem, terList)) {
    return;
  }
  // Elements of 8 bytes: a pair of ints, the slot and the face index within that slot's chunk.
  ArrayList *faceList = initArrayList(10, 8, 10);
  int bestIndex = -1;
  float bestScalar = FLT_MAX;
  float bestPosBarys[2] = {0.0f, 0.0f};
  cornerFaces(gravMem, terList, faceList, &bestIndex, &bestScalar, bestPosBarys);
  if (bestIndex == -1) {
    printf("\n");
    printf("BUG : cornerHandle() no best index found\n");
    freeArrayList(faceList);
    return;
  }
  const int *ele = (const int *)arrayListDataPointer(faceList, bestIndex);
  // Both are copied out first, because re-basing rewrites the slots in the list that ele points
  // into.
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
  // The faces around the corner already touch the sphere and would be hit at once, so the whole
  // list is skipped. Its slots must match the current chunk, hence the re-basing above.
  adjTerSearchIgnoreList(gravMem, lowBarys, &lowType, &lowChunk, &lowFace, &stretch, faceList);
  gravMem->midMoveSpeed -= stretch;
  if (lowFace != -1) {
    faceTravelCollision(gravMem, lowBarys, lowType, lowFace, lowChunk, terList, f0, f1, f2, n, radius);
  } else {
    // The far edge is the one that does not touch the corner: edge 3 for f0 at (0, 0), edge 2 for
    // f1 at (1, 0), edge 1 for f2 at (0, 1).
    int opposite = 3;
    if (bestPosBarys[0] == 1.0f) {
      opposite = 2;
    } else if (bestPosBarys[1] == 1.0f) {
      opposite = 1;
    }
    gravMem->typeIndex = cut ? 0 : opposite;
    faceTravelNoCollision(gravMem, terList, radius, moveBarys, stretch, f0, f1, f2, n);
  }
  // Freed after the nested handlers return; a nested corner pass makes its own list.
  freeArrayList(faceList);
}
