// unitControl: turning, gravity in the air, sliding off steep faces, walking, braking and jumping.
#include "unitControl.h"

#include <cmath>

#include "input.h"
#include "settings.h"
#include "trel.h"
#include "trel/kolt.h"

static const double unitTurnStep = 3.14159265358979323846 / 20.0;
static const double unitHalfPi = 3.14159265358979323846 / 2.0;

// The unit and the camera turn together, whatever the unit is doing.
static void unitTurn(trelGravity *gravMem) {
  if (aP) {
    gravMem->yAngle = (float)((double)gravMem->yAngle - unitTurnStep);
    if (myCam) myCam->rots[1] = (float)((double)myCam->rots[1] - unitTurnStep);
  }
  if (dP) {
    gravMem->yAngle = (float)((double)gravMem->yAngle + unitTurnStep);
    if (myCam) myCam->rots[1] = (float)((double)myCam->rots[1] + unitTurnStep);
  }
}

// Velocity v becomes the new direction and speed; a zero velocity leaves a zero direction.
static void unitSetVelocity(trelGravity *gravMem, const float *v) {
  gravMem->curMoveSpeed = vectNorm(v, 3);
  for (int i = 0; i < 3; i++) {
    gravMem->curMoveVec[i] = gravMem->curMoveSpeed != 0.0f ? v[i] / gravMem->curMoveSpeed : 0.0f;
  }
  gravMem->midMoveSpeed = gravMem->curMoveSpeed;
}

// In the air only gravity acts; over a missing chunk the unit waits where it is for the chunk to come back.
static void unitAir(trelGravity *gravMem) {
  if (gravMem->terArray[0] == nullptr) {
    gravMem->curMoveSpeed = 0.0f;
    gravMem->midMoveSpeed = 0.0f;
    return;
  }
  float v[3] = {0.0f, 0.0f, 0.0f};
  for (int i = 0; i < 3; i++) v[i] = gravMem->curMoveVec[i] * gravMem->curMoveSpeed;
  v[1] = v[1] + littleG;
  unitSetVelocity(gravMem, v);
}

// W/S along the heading, Q/E across it; W with S and Q with E cancel.
static void unitKeyInput(trelGravity *gravMem, float *tmp) {
  float x = 0.0f;
  float z = 0.0f;
  if (wP) z += 1.0f;
  if (sP) z -= 1.0f;
  if (qP) x += 1.0f;
  if (eP) x -= 1.0f;
  double theta = (double)gravMem->yAngle;
  tmp[0] = (float)(sin(theta) * z + sin(theta - unitHalfPi) * x);
  tmp[2] = (float)(cos(theta) * z + cos(theta - unitHalfPi) * x);
}

// The face passed by in the last move is ground again once the unit is in the air.
static void unitJump(trelGravity *gravMem) {
  gravMem->typeIndex = 7;
  gravMem->ignoreFace = -1;
  float v[3] = {0.0f, 0.0f, 0.0f};
  for (int i = 0; i < 3; i++) v[i] = gravMem->curMoveVec[i] * gravMem->curMoveSpeed;
  v[1] = v[1] - jumpScale * littleG;
  unitSetVelocity(gravMem, v);
}

// Without input the unit stops within two tics; the direction is kept.
static void unitBrake(trelGravity *gravMem) {
  float add = gravMem->addMoveSpeed;
  if (gravMem->curMoveSpeed > add) {
    gravMem->curMoveSpeed -= add;
    if (gravMem->curMoveSpeed > add) gravMem->curMoveSpeed = add;
    gravMem->midMoveSpeed = gravMem->curMoveSpeed;
  } else {
    gravMem->curMoveSpeed = 0.0f;
  }
}

static void unitGround(trelGravity *gravMem) {
  float *tmp = gravMem->tmpMoveVec;
  tmp[0] = tmp[1] = tmp[2] = 0.0f;
  trelTerrain *ter = gravMem->terArray[0];
  // No face to stand on (its chunk is gone or an edit removed the face): the move places the unit again.
  if (ter == nullptr || gravMem->faceIndex < 0 || gravMem->faceIndex >= terNumFaces(ter)) return;
  float *p0 = nullptr;
  float *p1 = nullptr;
  float *p2 = nullptr;
  terFaceVerts(ter, gravMem->faceIndex, &p0, &p1, &p2);
  float n[3] = {0.0f, 0.0f, 0.0f};
  faceNorm(p0, p1, p2, n);
  vectNormalize(n, 3);
  // Wedged in a crease, the unit rests on both faces: when the two hold it, it walks (out of a steep valley).
  if ((double)n[1] < unitWalkableNormY && !gravCreaseHolds(gravMem, n, unitWalkableNormY)) {
    tmp[1] = littleG;
    addMoveVec(gravMem, tmp, 1000.0f);
    gravMem->midMoveSpeed = gravMem->curMoveSpeed;
    return;
  }
  unitKeyInput(gravMem, tmp);
  float dx = 0.0f;
  float dz = 0.0f;
  axisAlignNewer(p0, p1, p2, &dx, &dz);
  tmp[1] = tmp[0] * dx + tmp[2] * dz;
  if (!std::isfinite(tmp[1])) tmp[1] = 0.0f;  // a near-vertical edge in the plane solve; such faces are steep
  vectScaleTo(tmp, gravMem->addMoveSpeed, 3);
  if (spaceP) {
    unitJump(gravMem);
    return;
  }
  if (tmp[0] == 0.0f && tmp[2] == 0.0f) {
    unitBrake(gravMem);
    return;
  }
  addMoveVec(gravMem, tmp, shiftP ? 0.6f : 1.0f);
  gravMem->midMoveSpeed = gravMem->curMoveSpeed;
}

void constructMoveVect(trelGravity *gravMem) {
  if (gravMem == nullptr) return;
  unitTurn(gravMem);
  if (gravMem->typeIndex == 7) {
    unitAir(gravMem);
  } else {
    unitGround(gravMem);
  }
}
