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

// ---- footprints (trelGravityBlock.cpp) ----
// What the unit cannot pass: a structure's footprint, seen from above a rectangle about centre with half sizes
// half along the unit axes axisX and (-axisX[1], axisX[0]), all in x and z of the frame of the chunk the
// footprints were asked for. It stands from yLo upwards without end: the unit is blocked by it wherever it is
// not below yLo, so it can neither pass through nor come down into one.
struct gravFootprint {
  float centre[2];
  float axisX[2];
  float half[2];
  float yLo;
};
// The footprints that may lie within reach of point pos of chunk `chunk`'s frame, into out (at most max), in
// that frame; returns how many. The shell sets it (the placed structures); null: nothing blocks the unit.
typedef int (*gravFootprintSource)(const int chunk[2], const float *pos, float reach, gravFootprint *out, int max);
extern gravFootprintSource trelGravFootprints;
// The first t in [0, maxT] at which a circle of radius r from p moving by t * d (x and z) touches the footprint,
// with the outward normal there; 0 when it does not, or when it touches it already at t = 0.
int gravFootprintSweep(const gravFootprint *f, const float p[2], const float d[2], float r, float maxT, float *t,
                       float n[2]);
// How far a circle of radius r at p reaches into the footprint (0 when it does not), and the way out of it.
float gravFootprintPush(const gravFootprint *f, const float p[2], float r, float out[2]);

#endif
