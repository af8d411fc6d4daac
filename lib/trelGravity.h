// trelGravity: the walking unit, its placement, flight, travel over the mesh and its neighbourhood slots.
#ifndef TREL_GRAVITY_H
#define TREL_GRAVITY_H

#include "trelTerrain.h"

// The walking unit: a sphere of radius 0.5 on the mesh or in the air. One instance, gMem, made by the shell.
struct trelGravity {
  float position[3];
  float yAngle;
  int chunkCoords[2];
  int faceIndex;
  int typeIndex;
  float barys[2];
  float curMoveVec[3];
  float tmpMoveVec[3];
  float curMoveSpeed;
  float midMoveSpeed;
  float addMoveSpeed;
  float maxMoveSpeed;
  trelTerrain *terArray[7];
  int jumping;
  int ignoreChunk;
  int ignoreFace;
};

// Module settings: copied from the shell's settings at start-up (trelGravSetTerScale/Edge), then fixed.
extern float trelGravTerScale;
extern int trelGravTerEdge;
extern float trelGrav_SMALL_NUM;
extern int trelGravChunkArrayCoords[7][2];

// Pass guard: loopBreaker is reset to 0 at the start of every tic by gravMoveStart.
extern int loopBreaker;
extern int loopBreakerOn;
extern int loopLimit;

// Trace switches, off unless a developer turns them on.
extern int gravDebug;
extern int gravDebug1;
extern int gravDebug2;
extern int logWrite;

void trelGravSetTerScale(float terScale);
void trelGravSetTerEdge(int terEdge);
void fillTerArray(trelGravity *memObj, ArrayList *ters);
// Streaming step around chunk c: drops chunks at distance >= radius (saved first when saving is 1),
// then makes sure every chunk at distance <= radius - 1 is loaded or generated.
void walkOverEdge(const int chunkCoords[2], int radius, ArrayList *terList, int saving);

#endif
