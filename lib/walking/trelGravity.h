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

// ---- state ----
// Settings, owned by this module. trelGravTerScale and trelGravTerEdge are copied from the shell's settings at
// start-up (trelGravSetTerScale/Edge) and never reset; the tolerance and the slot table are constants.
extern float trelGravTerScale;
extern int trelGravTerEdge;
extern float trelGrav_SMALL_NUM;
extern int trelGravChunkArrayCoords[7][2];

// Pass guard, owned by this module: loopBreaker counts the handler passes of one tic and is reset to 0 at the
// start of every tic by gravMoveStart; loopBreakerOn and loopLimit are fixed.
extern int loopBreaker;
extern int loopBreakerOn;
extern int loopLimit;

// Trace switches, owned by the developer: off at start, never reset; they change no result.
extern int gravDebug;
extern int gravDebug1;
extern int gravDebug2;
extern int logWrite;

void trelGravSetTerScale(float terScale);
void trelGravSetTerEdge(int terEdge);
void fillTerArray(trelGravity *memObj, ArrayList *ters);
// The unit's chunk becomes the one in slot (its coordinates only; the position is not touched), slots refilled.
void gravMoveChunk(trelGravity *gravMem, int slot, ArrayList *terList);
// Streaming step around chunk c: drops chunks at distance >= radius (saved first when saving is 1),
// then makes sure every chunk at distance <= radius - 1 is loaded or generated.
void walkOverEdge(const int chunkCoords[2], int radius, ArrayList *terList, int saving);

// Mesh adjacency across chunks (trelGravityAdj.cpp). Slots are indices into terArray; empty slots are skipped.
// p of the unit's chunk frame read in the frame of the chunk in slot (out may be p).
void gravSlotFrame(const float *p, int slot, float *out);
void adjFace(trelGravity *gravMem, ArrayList *terList);
int adjFaceChunk(trelGravity *gravMem, trelTerrain *ter, int index0, int index1, int ignoreFace);
void edgeChangeBarys(trelGravity *gravMem, int newEdge);
int terVertIndex2(trelTerrain *ter, const float *vert0, const float *vert1, int *index0, int *index1);
int terVertIndex(trelTerrain *ter, const float *vert0);
void cornerFaces(trelGravity *gravMem, ArrayList *terList, ArrayList *faceList, int *bestIndex, float *bestScalar,
                 float *bestPosBarys);
void cornerFacesChunk(trelGravity *gravMem, trelTerrain *ter, int chunkArrayIndex, int index0, ArrayList *faceList,
                      int *bestIndex, float *bestScalar, float *bestPosBarys);
// 1 when the unit's corner lies on its chunk's border and no neighbour's face in the fan faceList shares it: the
// ground beyond is not loaded or does not match.
int gravCornerFanOpen(trelGravity *gravMem, ArrayList *faceList);
void faceScalars(trelGravity *gravMem, float *scalars, trelTerrain *ter, int faceIndex, const float *posBarys);
// Move lengths from the pair posBarys along the pair moveBarys to edge f0-f2 (first 0), edge f0-f1 (second 0)
// and edge f1-f2, in that order; the edge the unit stands on (type 1..3) gets -1.
void gravEdgeScalars(const float *posBarys, const float *moveBarys, int type, float *scalars);
// The nearest point (in the unit's frame) of any face but the one stood on that the unit's centre is nearer to
// than reach, seen from the face's front; 0 when there is none.
int gravNearestOther(trelGravity *gravMem, float reach, float *point, float *dist);
void adjTerSearch(trelGravity *gravMem, float *retBarys, int *retType, int *retChunk, int *retFace,
                  float *retScale);
void adjTerSearchIgnoreList(trelGravity *gravMem, float *retBarys, int *retType, int *retChunk, int *retFace,
                            float *retScale, ArrayList *faceList);

// Placement, the per-tic move, flight and travel (trelGravityMove.cpp). radius is the unit's, 0.5.
void settrelGravity(trelGravity *memObj, ArrayList *terList);
void checkGravLoc(trelGravity *memObj, float detectDist, ArrayList *terList);
void addMoveVec(trelGravity *gravMem, const float *addVec, float scalar);
void gravMoveStart(trelGravity *gravMem, ArrayList *terList);
void airHandle(trelGravity *gravMem, ArrayList *terList, float radius);
void handleCollision(trelGravity *gravMem, const float *lowBarys, int lowType, int lowFace, int lowChunk,
                     ArrayList *terList, float radius);
void resetUnit(trelGravity *gMem, ArrayList *terList, int radius, int savingOn);

// Placement on the ground (trelGravityPlace.cpp), for every path that replaces the ground under the unit
// (start-up, reload, restore, undo or redo of its chunk, a chunk streaming in under it).
// gravPlaceOnGround: the unit lands on the topmost surface at its x and z, as the spawn places it (a unit in
// the air above that surface keeps flying); 0 when no loaded ground lies there (the unit is left as it was).
int gravPlaceOnGround(trelGravity *unit, ArrayList *terList);
// The program's rule for all those paths, set once by the shell (on the ground, else back at the spawn);
// gravPlaceUnit applies it, or gravPlaceOnGround when none is set (the unit falls where no ground is).
void gravSetPlaceRule(void (*rule)(trelGravity *unit, ArrayList *terList));
void gravPlaceUnit(trelGravity *unit, ArrayList *terList);
void faceHandle(trelGravity *gravMem, ArrayList *terList, float radius);
void faceTravel(trelGravity *gravMem, ArrayList *terList, float radius, float scalar, float *vert0, float *vert1,
                float *vert2, float *faceOnNorm, float *moveBarys);
void faceTravelCollision(trelGravity *gravMem, const float *lowBarys, int lowType, int lowFace, int lowChunk,
                         ArrayList *terList, float *vert0, float *vert1, float *vert2, float *faceOnNorm,
                         float radius);
void faceTravelNoCollision(trelGravity *gravMem, ArrayList *terList, float radius, float *moveBarys, float scalar,
                           float *vert0, float *vert1, float *vert2, float *faceOnNorm);
void edgeFromFace(trelGravity *gravMem, ArrayList *terList, float radius, const float *oldNorm);
void cornerHandle(trelGravity *gravMem, ArrayList *terList, float radius);

#endif
