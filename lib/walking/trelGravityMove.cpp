// trelGravityMove: placing the walking unit, and its per-tic move as one loop of legs over faces, edges, corners
// and through the air.
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "logToFile.h"
#include "rayFace.h"
#include "trel/kolt.h"
#include "trel/trelSay.h"
#include "trelGravity.h"

// ---- sizes and tolerances of the walk ----

// Placement: a face nearer than this to the centre is the one the unit stands on (the radius and 0.05 of slack,
// so a unit resting 0.501 above its face after a reload finds it again).
static const float gravPlaceReach = 0.55f;
// Placement on a corner: the centre goes this far along the face's normal (the radius and 0.01).
static const float gravPlaceCornerLift = 0.51f;
// Other ground this near the centre touches the sphere (the radius, the lift's 0.001 and rounding): the unit
// rests in a crease.
static const float gravCreaseReach = 0.52f;
// Least cosine between two faces across which the unit may roll into a hollow: lifted off the new face at the
// edge, the sphere would sink 0.501 * (1 - cos) into the old one, kept under 0.04.
static const float gravCreaseRollCos = 0.92f;
// A move along the face met that leads into the face left by more than this (a cosine) presses into a crease.
static const float gravIntoOldFace = -1e-4f;
// A pair this far outside its face (rounding of the last stretch) still counts as on it.
static const float gravPairSlack = 1e-5f;
// Slides and distances shorter than this are no slide at all.
static const float gravSlideLeast = 1e-6f;
// Rounds of sliding clear of other ground at the end of a tic.
static const int gravSlideRounds = 3;
// Longest straight step of a flight tested at once: well inside the seven slots around the chunk it starts in
// (a side of a chunk is 18), so no speed can carry the sphere past ground the sweep does not look at.
static const float gravAirStepMax = 6.0f;
// Steps of one tic's flight at the most: only a NaN could keep a flight from ending before.
static const int gravAirStepsMax = 1000;
// The pass guard's reset keeps the chunks within this chunk distance of the spawn, as at start-up.
static const int gravGuardKeepRadius = 6;
// A footprint met is stopped this far short of, so the next stretch starts clear of it.
static const float gravFootprintGap = 2e-3f;
// Below this share of the move left after turning along a footprint, the unit stops against it.
static const float gravFootprintLeast = 1e-3f;
// Turns along footprints in one tic; beyond them the unit stops (in a corner between two, each turn would lead
// into the other).
static const int gravFootprintTurnsMax = 8;
// Rounds of the way out at the end of a tic: the ground may turn the walk out of its straight way.
static const int gravFootprintPushRounds = 4;
// How far beyond the tic's distance the footprints are asked for: the sphere, and the way out of one.
static const float gravFootprintReachMore = 2.0f;

// Turns along footprints so far in this tic's move (reset by gravMoveStart).
static int gravFootprintTurns = 0;

// ---- shared steps ----

// Corners and unit normal of face f of the chunk in the given slot.
static void gravFace(trelGravity *gravMem, int slot, int f, float **f0, float **f1, float **f2, float *norm) {
  terFaceVerts(gravMem->terArray[slot], f, f0, f1, f2);
  faceNorm(*f0, *f1, *f2, norm);
  vectNormalize(norm, 3);
}

// The point of the face at barys, lifted along norm so the sphere rests 0.001 clear of it.
static void gravLift(trelGravity *gravMem, const float *f0, const float *f1, const float *f2, const float *norm) {
  float lift = trelGrav_SMALL_NUM + trelGravRadius;
  baryFacePoint(gravMem->position, f0, f1, f2, gravMem->barys);
  for (int i = 0; i < 3; i++) {
    gravMem->position[i] += norm[i] * lift;
  }
}

// The unit lifted off its own face (slot 0) at its pair.
static void gravLiftOnFace(trelGravity *gravMem) {
  float *f0 = nullptr;
  float *f1 = nullptr;
  float *f2 = nullptr;
  float n[3] = {0.0f, 0.0f, 0.0f};
  gravFace(gravMem, 0, gravMem->faceIndex, &f0, &f1, &f2, n);
  gravLift(gravMem, f0, f1, f2, n);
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

// The unit's position read in the frame of the chunk in slot, which becomes the unit's chunk.
static void gravShiftToSlot(trelGravity *gravMem, int slot, ArrayList *terList) {
  float pos[3] = {0.0f, 0.0f, 0.0f};
  gravSlotFrame(gravMem->position, slot, pos);
  for (int i = 0; i < 3; i++) {
    gravMem->position[i] = pos[i];
  }
  gravMoveChunk(gravMem, slot, terList);
}

static int gravIsCorner(int type) { return type >= 4 && type <= 6; }

// ---- placement ----

void checkGravLoc(trelGravity *memObj, float detectDist, ArrayList *terList) {
  printf("checkGravLoc()\n");
  memObj->typeIndex = 7;
  int bestSlot = -1;
  float pos[3] = {0.0f, 0.0f, 0.0f};  // the unit's centre in the frame of the slot being walked
  auto enter = [&](int, trelTerrain *, float ox, float oz) {
    pos[0] = memObj->position[0] - ox;
    pos[1] = memObj->position[1];
    pos[2] = memObj->position[2] - oz;
    return true;
  };
  auto face = [&](int c, int index, const float *f0, const float *f1, const float *f2) {
    float dist = 0.0f;
    int type = 0;
    float barys[2] = {0.0f, 0.0f};
    newPointFaceDist(pos, f0, f1, f2, &dist, &type, barys);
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
  };
  terForEachSlotFace(memObj->terArray, enter, face);
  if (bestSlot > 0) {
    gravShiftToSlot(memObj, bestSlot, terList);
  }
}

void settrelGravity(trelGravity *memObj, ArrayList *terList) {
  memObj->curMoveSpeed = 0.0f;
  fillTerArray(memObj, terList);
  checkGravLoc(memObj, gravPlaceReach, terList);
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
  vectScaleTo(n, gravPlaceCornerLift, 3);
  int type = memObj->typeIndex;
  float t = memObj->barys[0];  // on an edge the classification gives the edge parameter
  float *pos = memObj->position;
  // On an edge the unit is put on it; on a corner, lifted off it by n; inside the face it stays where it is.
  const float *a = type == 3 ? f1 : f0;
  const float *b = type == 1 ? f1 : f2;
  if (type >= 1 && type <= 3) {
    for (int i = 0; i < 3; i++) pos[i] = a[i] + t * (b[i] - a[i]);
  } else if (type >= 4 && type <= 6) {
    const float *corner = type == 4 ? f0 : (type == 5 ? f1 : f2);
    for (int i = 0; i < 3; i++) pos[i] = corner[i] + n[i];
  }
  rayTypePair(type, t, memObj->barys);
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
                     ArrayList *terList) {
  gravMem->barys[0] = lowBarys[0];
  gravMem->barys[1] = lowBarys[1];
  gravMem->ignoreFace = gravMem->faceIndex;
  gravMem->typeIndex = lowType;
  gravMem->faceIndex = lowFace;
  if (lowChunk != 0) {
    gravMem->ignoreChunk = terSlotOf(-chunkArrayCoords[lowChunk][0], -chunkArrayCoords[lowChunk][1]);
    gravMoveChunk(gravMem, lowChunk, terList);
  } else {
    gravMem->ignoreChunk = 0;
  }
  gravLiftOnFace(gravMem);
}

// ---- the crease rule ----

// Two faces whose normals are this far apart meet in a crease the unit does not roll through.
static int gravCreaseSharp(const float *oldNorm, const float *n) { return dotProd(oldNorm, n, 3) < gravCreaseRollCos; }

// 1 when the face the unit just crossed onto (corners f0..f2, normal n, the unit on its edge) rises out of the
// old face's plane so sharply that a roll would sink the sphere into the old face: a crease.
static int gravCreaseAhead(trelGravity *gravMem, const float *f0, const float *f1, const float *f2, const float *n,
                           const float *oldNorm) {
  if (!gravCreaseSharp(oldNorm, n)) {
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

int gravCreaseHolds(trelGravity *gravMem, const float *n, double walkableNormY) {
  float q[3] = {0.0f, 0.0f, 0.0f};
  float d = 0.0f;
  if (!gravNearestOther(gravMem, gravCreaseReach, q, &d) || !(d > 0.0f)) return 0;
  float s[3] = {0.0f, 0.0f, 0.0f};
  for (int i = 0; i < 3; i++) s[i] = n[i] + (gravMem->position[i] - q[i]) / d;
  vectNormalize(s, 3);
  return (double)s[1] >= walkableNormY;
}

// ---- the end of a tic ----

// A face index past slot 0's face list (faces deleted by an edit) or no chunk in slot 0 cannot be walked on.
static int gravStandingValid(trelGravity *gravMem) {
  trelTerrain *ter = gravMem->terArray[0];
  return ter && gravMem->faceIndex >= 0 && gravMem->faceIndex < arrayListGetLength(ter->faces);
}

// A grounded unit ends the tic on its face: a pair that left the face is brought back to its nearest point there
// (on an edge or a corner, typed so), and lifted again, so the next tic starts from a place it can leave.
static void gravKeepOnFace(trelGravity *gravMem) {
  float *b = gravMem->barys;
  if (b[0] >= -gravPairSlack && b[1] >= -gravPairSlack && b[0] + b[1] <= 1.0f + gravPairSlack) {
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
  gravLiftOnFace(gravMem);
}

// One round of gravPushClear: the unit slides on its face from the nearest point q of other ground (d away)
// until the sphere clears it. 0 when there is nothing to slide along.
static int gravSlideFrom(trelGravity *gravMem, const float *q, float d) {
  float *f0 = nullptr;
  float *f1 = nullptr;
  float *f2 = nullptr;
  float n[3] = {0.0f, 0.0f, 0.0f};
  gravFace(gravMem, 0, gravMem->faceIndex, &f0, &f1, &f2, n);
  float away[3] = {gravMem->position[0] - q[0], gravMem->position[1] - q[1], gravMem->position[2] - q[2]};
  float k = dotProd(away, n, 3);
  float t[3] = {away[0] - n[0] * k, away[1] - n[1] * k, away[2] - n[2] * k};
  float tLen = vectNorm(t, 3);
  if (!(tLen > gravSlideLeast) || !(d > gravSlideLeast)) {
    return 0;
  }
  // Along t the distance grows by tLen / d per unit moved.
  float shift = (trelGravRadius + trelGrav_SMALL_NUM - d) * d / tLen;
  float foot[3] = {0.0f, 0.0f, 0.0f};
  for (int i = 0; i < 3; i++) {
    foot[i] = gravMem->position[i] + t[i] / tLen * shift - n[i] * (trelGravRadius + trelGrav_SMALL_NUM) - f0[i];
  }
  float v[3] = {f1[0] - f0[0], f1[1] - f0[1], f1[2] - f0[2]};
  float u[3] = {f2[0] - f0[0], f2[1] - f0[1], f2[2] - f0[2]};
  float pair[2] = {0.0f, 0.0f};
  if (!baryFaceSolve(v, u, foot, pair)) {
    return 0;
  }
  gravMem->barys[0] = pair[0];
  gravMem->barys[1] = pair[1];
  gravMem->typeIndex = 0;
  gravLift(gravMem, f0, f1, f2, n);
  gravKeepOnFace(gravMem);
  return 1;
}

// A grounded unit that ends the tic reaching into other ground (lifted off its face beside a steep rise) slides
// on its face away from it, until the sphere is clear or the face ends.
static void gravPushClear(trelGravity *gravMem) {
  for (int round = 0; round < gravSlideRounds; round++) {
    float q[3] = {0.0f, 0.0f, 0.0f};
    float d = 0.0f;
    if (!gravNearestOther(gravMem, trelGravRadius, q, &d) || !gravSlideFrom(gravMem, q, d)) {
      return;
    }
  }
}

// ---- the legs of the move ----

// What a leg hands on to: the next leg, or the end of the tic's move.
enum gravNext { gravNextFace, gravNextCorner, gravNextEdge, gravNextAir, gravNextDone };

// Pass guard, at the start of every face and corner leg: 1 when this pass may run; at the limit the unit goes
// back to the spawn point.
static int gravPassAllowed(trelGravity *gravMem, ArrayList *terList) {
  if (!loopBreakerOn) {
    return 1;
  }
  if (loopBreaker == loopLimit) {
    printf("\n\n\tBUG : loopBreaker == %d\n", loopLimit);
    // The chunks the reset drops go the way streaming drops them: saved first when saving is on.
    resetUnit(gravMem, terList, gravGuardKeepRadius, savingOn);
    return 0;
  }
  loopBreaker++;
  return 1;
}

// The stretch met a face first: the unit is put on it and goes on from there. Pressing into a hollow (the move
// turned onto the face met would lead straight back into the face left), it is wedged between the two and goes
// on only along their crease. leg's face becomes the face met.
static gravNext gravStretchMet(trelGravity *gravMem, gravLeg *leg, const gravContact *c) {
  float oldNorm[3] = {leg->norm[0], leg->norm[1], leg->norm[2]};
  handleCollision(gravMem, c->barys, c->type, c->face, c->slot, leg->terList);
  gravFace(gravMem, 0, gravMem->faceIndex, &leg->f0, &leg->f1, &leg->f2, leg->norm);
  float *mv = gravMem->curMoveVec;
  float k = dotProd(mv, leg->norm, 3);
  float onNew[3] = {mv[0] - leg->norm[0] * k, mv[1] - leg->norm[1] * k, mv[2] - leg->norm[2] * k};
  if (c->type <= 3 && dotProd(onNew, oldNorm, 3) < gravIntoOldFace && gravCreaseSharp(oldNorm, leg->norm)) {
    if (!gravFollowCrease(gravMem, oldNorm, leg->norm)) {
      return gravNextDone;
    }
  }
  return gravIsCorner(c->type) ? gravNextCorner : gravNextFace;
}

// The stretch ran its full length on leg's face: the pair moves along, an exact corner is typed so. With the move
// used up the unit stands there; otherwise the corner or the edge reached is the next leg.
static gravNext gravStretchRan(trelGravity *gravMem, gravLeg *leg) {
  float *b = gravMem->barys;
  b[0] += leg->moveBarys[0] * leg->stretch;
  b[1] += leg->moveBarys[1] * leg->stretch;
  int corner = rayPairCorner(b);
  if (corner) {
    gravMem->typeIndex = corner;
  }
  if (gravMem->midMoveSpeed < trelGrav_SMALL_NUM) {
    gravMem->ignoreFace = -1;
    gravLift(gravMem, leg->f0, leg->f1, leg->f2, leg->norm);
    return gravNextDone;
  }
  return gravIsCorner(gravMem->typeIndex) ? gravNextCorner : gravNextEdge;
}

// The move turned along the footprint it runs against (n its outward normal in x and z), its share into the
// footprint taken away as by a steep face. On the ground (norm the face's normal) it goes on along the line where
// the face meets the footprint's side, so the face's slope cannot lead it back in; in the air along the side.
// Returns the share of the speed kept (0: the unit stops).
static float gravTurnAlong(trelGravity *gravMem, const float *n, const float *norm) {
  float *mv = gravMem->curMoveVec;
  float share = 0.0f;
  if (norm) {
    float side[3] = {n[0], 0.0f, n[1]};
    float line[3] = {0.0f, 0.0f, 0.0f};
    crossProd3(norm, side, line);
    float len = vectNorm(line, 3);
    if (len > gravFootprintLeast) {
      vectScaleTo(line, 1.0f, 3);
      float along = dotProd(mv, line, 3) / vectNorm(mv, 3);
      share = fabsf(along);
      for (int i = 0; i < 3; i++) mv[i] = along < 0.0f ? -line[i] : line[i];
    }
  } else {
    float into = mv[0] * n[0] + mv[2] * n[1];
    if (into < 0.0f) {
      mv[0] -= into * n[0];
      mv[2] -= into * n[1];
    }
    share = vectNorm(mv, 3);
    if (share > gravFootprintLeast) vectNormalize(mv, 3);
  }
  if (gravFootprintTurns >= gravFootprintTurnsMax || share < gravFootprintLeast) {
    share = 0.0f;
  }
  gravFootprintTurns++;
  gravMem->curMoveSpeed *= share;
  return share;
}

// A footprint met on the stretch (before any face the sweep met): the stretch is cut short of it and gives the
// part not travelled back to the tic's distance. The stretch runs from the unit lifted off its face at its pair,
// where gravFootprintMet puts it. 0 when none is met.
static int gravFootprintCut(trelGravity *gravMem, gravLeg *leg, float *n) {
  const float *mv = gravMem->curMoveVec;
  float d[2] = {mv[0], mv[2]};
  float from[3] = {0.0f, 0.0f, 0.0f};
  baryFacePoint(from, leg->f0, leg->f1, leg->f2, gravMem->barys);
  for (int i = 0; i < 3; i++) from[i] += leg->norm[i] * (trelGrav_SMALL_NUM + trelGravRadius);
  float t = 0.0f;
  if (!gravFootprintsAhead(gravMem, from, d, leg->stretch, &t, n)) {
    return 0;
  }
  float across = sqrtf(d[0] * d[0] + d[1] * d[1]);
  float cut = across > 0.0f ? t - gravFootprintGap / across : 0.0f;
  cut = cut > 0.0f ? cut : 0.0f;
  gravMem->midMoveSpeed += leg->stretch - cut;
  leg->stretch = cut;
  return 1;
}

// The cut stretch run on leg's face: the unit stops inside the face against the footprint and goes on along it
// with what is left of the move.
static gravNext gravFootprintMet(trelGravity *gravMem, gravLeg *leg, const float *n) {
  float *b = gravMem->barys;
  b[0] += leg->moveBarys[0] * leg->stretch;
  b[1] += leg->moveBarys[1] * leg->stretch;
  gravMem->typeIndex = 0;
  gravLift(gravMem, leg->f0, leg->f1, leg->f2, leg->norm);
  gravMem->midMoveSpeed *= gravTurnAlong(gravMem, n, leg->norm);
  if (gravMem->midMoveSpeed < trelGrav_SMALL_NUM) {
    gravMem->midMoveSpeed = 0.0f;
    return gravNextDone;
  }
  return gravNextFace;
}

// The planned stretch through the sweep: a contact shortens it; its length comes off the tic's distance. A
// footprint in the way comes first.
static gravNext gravTravel(trelGravity *gravMem, gravLeg *leg) {
  gravContact c = {{0.0f, 0.0f}, 0, -1, 0};
  adjTerSearch(gravMem, c.barys, &c.type, &c.slot, &c.face, &leg->stretch);
  gravMem->midMoveSpeed -= leg->stretch;
  float n[2] = {0.0f, 0.0f};
  if (gravFootprintCut(gravMem, leg, n)) {
    return gravFootprintMet(gravMem, leg, n);
  }
  return c.face != -1 ? gravStretchMet(gravMem, leg, &c) : gravStretchRan(gravMem, leg);
}

// On an edge with the move pointing off the face across it, the unit crosses at once, without a stretch.
static int gravBackTrack(const trelGravity *gravMem, const float *moveBarys) {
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
  }
  return backTrack != nullptr;
}

// Face leg (the unit inside a face or on one of its edges, types 0 to 3): the stretch on the face up to the
// nearest edge ahead, or to the end of the move.
static gravNext gravFaceLeg(trelGravity *gravMem, gravLeg *leg) {
  if (!gravPassAllowed(gravMem, leg->terList)) {
    return gravNextDone;
  }
  float v[3] = {0.0f, 0.0f, 0.0f};
  float u[3] = {0.0f, 0.0f, 0.0f};
  gravFaceMove(gravMem, gravMem->faceIndex, &leg->f0, &leg->f1, &leg->f2, leg->norm, v, u, leg->moveBarys);
  if (gravBackTrack(gravMem, leg->moveBarys)) {
    return gravNextEdge;  // leg->norm is the face left
  }
  float s[3] = {0.0f, 0.0f, 0.0f};
  gravEdgeScalars(gravMem->barys, leg->moveBarys, gravMem->typeIndex, s);
  int k = lowestPosFloat(s, 3);
  if (k == -1) {
    printf("BUG : lowScale == -1, all scalars are negative.\n");
    return gravNextDone;
  }
  static const int edgeOf[3] = {2, 1, 3};
  leg->stretch = s[k];
  if (s[k] > gravMem->midMoveSpeed) {
    leg->stretch = gravMem->midMoveSpeed;
    gravMem->typeIndex = 0;
  } else {
    gravMem->typeIndex = edgeOf[k];
  }
  return gravTravel(gravMem, leg);
}

// Crossing the edge the unit stands on: adjFace puts it on the neighbouring face (or stops it on the edge), and
// the face left is the one the sweep passes by.
static void gravCrossEdge(trelGravity *gravMem, ArrayList *terList) {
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
  int slot = terSlotOf(oldCoords[0] - gravMem->chunkCoords[0], oldCoords[1] - gravMem->chunkCoords[1]);
  if (slot == -1) {
    printf("BUG : ignoreChunk not found.\n");
  } else {
    gravMem->ignoreChunk = slot;
  }
}

// In a crease the sphere rests against both faces: it stands on the new face where it touches the old one too,
// and only the share of the move along the crease line goes on (a move straight into the crease stops there).
static gravNext gravWedge(trelGravity *gravMem, const float *f0, const float *f1, const float *f2, const float *n,
                          const float *oldNorm) {
  float edge[3] = {0.0f, 0.0f, 0.0f};
  baryFacePoint(edge, f0, f1, f2, gravMem->barys);
  float lift = trelGrav_SMALL_NUM + trelGravRadius;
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
  gravLift(gravMem, f0, f1, f2, n);
  return gravFollowCrease(gravMem, oldNorm, n) && gravMem->typeIndex == 0 ? gravNextFace : gravNextDone;
}

// Edge leg (the unit on the edge its type names, leg->norm the normal of the face it leaves): the roll over onto
// the neighbouring face costs speed for the angle between the faces; beyond it a downward face makes the unit
// fly, a sharply rising one wedges it.
static gravNext gravEdgeLeg(trelGravity *gravMem, gravLeg *leg) {
  const float *oldNorm = leg->norm;
  gravCrossEdge(gravMem, leg->terList);
  float *f0 = nullptr;
  float *f1 = nullptr;
  float *f2 = nullptr;
  float n[3] = {0.0f, 0.0f, 0.0f};
  gravFace(gravMem, 0, gravMem->faceIndex, &f0, &f1, &f2, n);
  if (n[1] < 0.0f) {
    printf("Fall Off Face\n");
    gravMem->typeIndex = 7;
    // The flight starts at the edge, lifted off the face just left, in the frame of the chunk now in slot 0.
    gravLift(gravMem, f0, f1, f2, oldNorm);
    return gravNextAir;
  }
  if (gravCreaseAhead(gravMem, f0, f1, f2, n, oldNorm)) {
    return gravWedge(gravMem, f0, f1, f2, n, oldNorm);
  }
  float ang = (float)acos((double)dotProd(oldNorm, n, 3));
  if (!std::isnan(ang)) {
    gravMem->curMoveSpeed -= ang * trelGravRadius;
  }
  if (gravMem->curMoveSpeed < 0.0f) {
    gravMem->curMoveSpeed = 0.0f;  // the roll used the speed up; it does not turn the unit round
  }
  gravLift(gravMem, f0, f1, f2, n);
  return gravMem->curMoveSpeed > 0.0f ? gravNextFace : gravNextDone;
}

// Re-bases the corner list's slots after the unit moved by table[moved]: an entry out of reach gets slot -1.
static void gravRebaseFaceList(ArrayList *faceList, int moved) {
  for (ArrayList *blk = faceList; blk; blk = blk->next) {
    int *eles = (int *)arrayListData(blk);
    for (int j = 0; j < blk->curEles; j++) {
      int old = eles[2 * j];
      eles[2 * j] = terSlotOf(chunkArrayCoords[old][0] - chunkArrayCoords[moved][0],
                               chunkArrayCoords[old][1] - chunkArrayCoords[moved][1]);
    }
  }
}

static void gravCornerTrace(const gravLeg *leg, const float *v, const float *u, int face, int listLen, float dist) {
  printf("cornerHandle()\n");
  printf("best face: %d\n", face);
  sayVect("f0", leg->f0, 3);
  sayVect("f1", leg->f1, 3);
  sayVect("f2", leg->f2, 3);
  sayVect("v", v, 3);
  sayVect("u", u, 3);
  sayVect("norm", leg->norm, 3);
  sayVect("moveBarys", leg->moveBarys, 2);
  printf("faceList length: %d\n", listLen);
  printf("bestScalar: %f\n", dist);
}

// The face of the corner's fan (in faceList) that the move leads into becomes the unit's face, its chunk the
// unit's; pair is the corner's pair on it, dist the way to its far edge. 0 when no face of the fan leads on.
static int gravCornerChoose(trelGravity *gravMem, ArrayList *terList, ArrayList *faceList, float *pair,
                            float *dist) {
  int bestIndex = -1;
  cornerFaces(gravMem, faceList, &bestIndex, dist, pair);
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
    return 0;
  }
  const int *ele = (const int *)arrayListDataPointer(faceList, bestIndex);
  int slot = ele[0];
  if (slot != 0) {
    gravMoveChunk(gravMem, slot, terList);
    gravRebaseFaceList(faceList, slot);
  }
  gravMem->faceIndex = ele[1];
  return 1;
}

// The stretch from the corner (pair on the unit's face) towards the far edge dist away, cut to the move left,
// through a sweep that passes by the corner's fan.
static gravNext gravCornerStretch(trelGravity *gravMem, gravLeg *leg, ArrayList *faceList, const float *pair,
                                  float dist) {
  float v[3] = {0.0f, 0.0f, 0.0f};
  float u[3] = {0.0f, 0.0f, 0.0f};
  // The move runs on the chosen face: projected like the face leg's, so the stretch reaches the far edge.
  gravFaceMove(gravMem, gravMem->faceIndex, &leg->f0, &leg->f1, &leg->f2, leg->norm, v, u, leg->moveBarys);
  gravMem->barys[0] = pair[0];
  gravMem->barys[1] = pair[1];
  gravLift(gravMem, leg->f0, leg->f1, leg->f2, leg->norm);
  gravCornerTrace(leg, v, u, gravMem->faceIndex, arrayListGetLength(faceList), dist);
  leg->stretch = dist;
  int cut = 0;
  if (leg->stretch > gravMem->midMoveSpeed) {
    leg->stretch = gravMem->midMoveSpeed;
    cut = 1;
  }
  gravContact c = {{0.0f, 0.0f}, 0, -1, 0};
  adjTerSearchIgnoreList(gravMem, c.barys, &c.type, &c.slot, &c.face, &leg->stretch, faceList);
  gravMem->midMoveSpeed -= leg->stretch;
  float n[2] = {0.0f, 0.0f};
  if (gravFootprintCut(gravMem, leg, n)) {
    return gravFootprintMet(gravMem, leg, n);
  }
  if (c.face != -1) {
    return gravStretchMet(gravMem, leg, &c);
  }
  int opposite = 7 - rayPairCorner(pair);  // the edge across the face from the corner: 4 -> 3, 5 -> 2, 6 -> 1
  gravMem->typeIndex = cut ? 0 : opposite;
  return gravStretchRan(gravMem, leg);
}

// Corner leg (the unit on the corner its type names, 4 to 6): the stretch on the face of the corner's fan that
// the move leads into. The fan's list lives for this leg only.
static gravNext gravCornerLeg(trelGravity *gravMem, gravLeg *leg) {
  if (!gravPassAllowed(gravMem, leg->terList)) {
    return gravNextDone;
  }
  ArrayList *faceList = initArrayList(10, 8, 10);
  float pair[2] = {0.0f, 0.0f};
  float dist = FLT_MAX;
  gravNext next = gravNextDone;
  if (gravCornerChoose(gravMem, leg->terList, faceList, pair, &dist)) {
    next = gravCornerStretch(gravMem, leg, faceList, pair, dist);
  }
  freeArrayList(faceList);
  return next;
}

// The unit flies to pos (in its chunk's frame); the chunk it is then over becomes its chunk, so its slots (and
// streaming) follow it. 0 when that chunk is not loaded: the unit then stays where it was.
static int gravAirFollow(trelGravity *gravMem, ArrayList *terList, const float *pos) {
  int da = 0;
  int db = 0;
  worldToTer(pos[0], pos[2], &da, &db, terrainScale);
  int slot = terSlotOf(da, db);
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
    const int *was = chunkArrayCoords[gravMem->ignoreChunk];
    const int *moved = chunkArrayCoords[slot];
    gravMem->ignoreChunk = terSlotOf(was[0] - moved[0], was[1] - moved[1]);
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

// The first contact of a flight, left of the tic's distance still to fly: the landing keeps the velocity's share
// along the face met, not the impact speed (hops cannot gather speed), and the move goes on on the ground.
static gravNext gravLand(trelGravity *gravMem, ArrayList *terList, const gravContact *c, float left) {
  float *f0 = nullptr;
  float *f1 = nullptr;
  float *f2 = nullptr;
  float n[3] = {0.0f, 0.0f, 0.0f};
  float along[3] = {0.0f, 0.0f, 0.0f};
  gravFace(gravMem, c->slot, c->face, &f0, &f1, &f2, n);
  crossProd3(gravMem->curMoveVec, n, along);
  float share = vectNorm(along, 3);
  gravMem->midMoveSpeed = left * share;
  gravMem->curMoveSpeed *= share;
  handleCollision(gravMem, c->barys, c->type, c->face, c->slot, terList);
  gravMem->ignoreFace = -1;  // a flight leaves no face behind: the one last stood on is ground like any other
  return gravIsCorner(c->type) ? gravNextCorner : gravNextFace;
}

// Air leg: the tic's flight in straight steps of at most gravAirStepMax, the unit's chunk following it after
// each; the first contact lands it.
static gravNext gravAirLeg(trelGravity *gravMem, gravLeg *leg) {
  float left = gravMem->midMoveSpeed;
  for (int steps = 0; steps < gravAirStepsMax; steps++) {
    float step = left < gravAirStepMax ? left : gravAirStepMax;
    // A footprint in the way: the step ends short of it, and the flight goes on along it.
    float *mv = gravMem->curMoveVec;
    float d[2] = {mv[0], mv[2]};
    float n[2] = {0.0f, 0.0f};
    float t = 0.0f;
    int blocked = gravFootprintsAhead(gravMem, gravMem->position, d, step, &t, n);
    if (blocked) {
      float across = sqrtf(d[0] * d[0] + d[1] * d[1]);
      step = across > 0.0f ? t - gravFootprintGap / across : 0.0f;
      step = step > 0.0f ? step : 0.0f;
    }
    gravContact c = {{0.0f, 0.0f}, 0, -1, 0};
    float scale = step;
    adjTerSearch(gravMem, c.barys, &c.type, &c.slot, &c.face, &scale);
    if (c.face != -1) {
      return gravLand(gravMem, leg->terList, &c, left);
    }
    float pos[3] = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 3; i++) {
      gravMem->tmpMoveVec[i] = gravMem->curMoveVec[i] * step;
      pos[i] = gravMem->position[i] + gravMem->tmpMoveVec[i];
    }
    if (gravAirFollow(gravMem, leg->terList, pos)) {
      left -= step;
    } else {
      left *= gravAirDropSideways(gravMem);
    }
    if (blocked) {
      // Only the fall is left when the turns run out: never through the footprint.
      float share = gravTurnAlong(gravMem, n, nullptr);
      if (share == 0.0f) {
        share = gravAirDropSideways(gravMem);
      }
      left *= share;
    }
    if (left <= 0.0f) {
      break;
    }
  }
  return gravNextDone;
}

// The one loop of a tic's move: each leg runs and names the next, until one ends the move. No leg calls another,
// so however many legs a tic takes, one leg (and one corner fan) is under way at a time.
static void gravRunLegs(trelGravity *gravMem, gravLeg *leg, gravNext next) {
  typedef gravNext (*gravLegRun)(trelGravity *gravMem, gravLeg *leg);
  static const gravLegRun legs[] = {gravFaceLeg, gravCornerLeg, gravEdgeLeg, gravAirLeg};  // in gravNext's order
  while (next != gravNextDone) {
    // A per-leg obstacle check (placed structures' footprints) belongs here: it sees the leg about to run and may
    // end the move or turn it before the leg runs.
    next = legs[next](gravMem, leg);
  }
}

static void gravRunFrom(trelGravity *gravMem, ArrayList *terList, gravNext first) {
  gravLeg leg = {terList, nullptr, nullptr, nullptr, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f}, 0.0f};
  gravRunLegs(gravMem, &leg, first);
}

void faceHandle(trelGravity *gravMem, ArrayList *terList) { gravRunFrom(gravMem, terList, gravNextFace); }

void cornerHandle(trelGravity *gravMem, ArrayList *terList) { gravRunFrom(gravMem, terList, gravNextCorner); }

void airHandle(trelGravity *gravMem, ArrayList *terList) { gravRunFrom(gravMem, terList, gravNextAir); }

void edgeFromFace(trelGravity *gravMem, ArrayList *terList, const float *oldNorm) {
  gravLeg leg = {terList, nullptr, nullptr, nullptr, {oldNorm[0], oldNorm[1], oldNorm[2]}, {0.0f, 0.0f}, 0.0f};
  gravRunLegs(gravMem, &leg, gravNextEdge);
}

void faceTravel(trelGravity *gravMem, gravLeg *leg) { gravRunLegs(gravMem, leg, gravTravel(gravMem, leg)); }

void faceTravelCollision(trelGravity *gravMem, gravLeg *leg, const gravContact *contact) {
  gravRunLegs(gravMem, leg, gravStretchMet(gravMem, leg, contact));
}

void faceTravelNoCollision(trelGravity *gravMem, gravLeg *leg) {
  gravRunLegs(gravMem, leg, gravStretchRan(gravMem, leg));
}

// ---- the per-tic move ----

// With logWrite set the position goes to the log file; with gravDebug set the tic is traced.
static void gravTraceTic(const trelGravity *gravMem) {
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
}

// The first leg of the tic by where the unit is; a grounded unit with nothing to spend only follows its face (an
// edit may have moved it), untraced, and takes no leg.
static gravNext gravFirstLeg(trelGravity *gravMem) {
  int type = gravMem->typeIndex;
  if (type >= 0 && type <= 6 && gravMem->midMoveSpeed < trelGrav_SMALL_NUM) {
    gravLiftOnFace(gravMem);
    return gravNextDone;
  }
  if (type >= 0 && type <= 3) {
    return gravNextFace;
  }
  if (gravIsCorner(type)) {
    return gravNextCorner;
  }
  return type == 7 ? gravNextAir : gravNextDone;
}

// What the tic did not spend is dropped, and the face left during it is no longer passed by: a unit that stands
// still does not retry a stopped move every tic, and no later sweep skips ground it stands on.
static void gravEndMove(trelGravity *gravMem) {
  gravMem->midMoveSpeed = 0.0f;
  gravMem->ignoreFace = -1;
  if (gravMem->typeIndex >= 0 && gravMem->typeIndex <= 6 && gravStandingValid(gravMem)) {
    gravKeepOnFace(gravMem);
  }
}

// A unit that ends its move inside a footprint (a structure placed on it) walks out of it the shortest way, as a
// move of its own over the ground; the tic's own direction and speed stay as they were.
static void gravFootprintsPushOut(trelGravity *gravMem, ArrayList *terList) {
  for (int round = 0; round < gravFootprintPushRounds; round++) {
    float out[2] = {0.0f, 0.0f};
    float way = gravFootprintsWayOut(gravMem, gravFootprintGap, out);
    int type = gravMem->typeIndex;
    if (!(way > 0.0f) || type < 0 || type > 7 || (type <= 6 && !gravStandingValid(gravMem))) {
      return;
    }
    float keepVec[3] = {gravMem->curMoveVec[0], gravMem->curMoveVec[1], gravMem->curMoveVec[2]};
    float keepSpeed = gravMem->curMoveSpeed;
    gravMem->curMoveVec[0] = out[0];
    gravMem->curMoveVec[1] = 0.0f;
    gravMem->curMoveVec[2] = out[1];
    gravMem->midMoveSpeed = way;
    gravMem->curMoveSpeed = way;  // enough for the rolls over the edges on the way
    gravFootprintsIgnored = 1;  // the way leads out of all of them
    gravRunFrom(gravMem, terList, gravFirstLeg(gravMem));
    gravFootprintsIgnored = 0;
    for (int i = 0; i < 3; i++) gravMem->curMoveVec[i] = keepVec[i];
    gravMem->curMoveSpeed = keepSpeed;
    gravEndMove(gravMem);
  }
}

void gravMoveStart(trelGravity *gravMem, ArrayList *terList) {
  gravTraceTic(gravMem);
  loopBreaker = 0;
  gravFootprintTurns = 0;
  int type = gravMem->typeIndex;
  if (type >= 0 && type <= 6 && !gravStandingValid(gravMem)) {
    settrelGravity(gravMem, terList);  // placed again, as at start-up; this tic moves nothing more
    return;
  }
  gravFootprintsAsk(gravMem, gravMem->midMoveSpeed + gravMem->curMoveSpeed + gravFootprintReachMore);
  gravRunFrom(gravMem, terList, gravFirstLeg(gravMem));
  gravEndMove(gravMem);
  if (gravMem->typeIndex >= 0 && gravMem->typeIndex <= 6 && gravStandingValid(gravMem)) {
    gravPushClear(gravMem);
  }
  // Last: whatever else moved the unit, it never ends a tic inside a footprint.
  gravFootprintsPushOut(gravMem, terList);
}
