// trelGravity: the walking unit, its placement, flight, travel over the mesh and its neighbourhood slots.
#ifndef TREL_GRAVITY_H
#define TREL_GRAVITY_H

#include "trelTerrain.h"

// Radius of the walking unit's sphere. A unit on the ground has its centre trelGrav_SMALL_NUM + trelGravRadius
// (0.501) above its face; the tolerances of the walk that are sizes near this one are named beside their use.
const float trelGravRadius = 0.5f;

// The walking unit: a sphere of radius trelGravRadius on the mesh or in the air. One instance, gMem, made by the
// shell at start-up and never freed.
struct trelGravity {
  float position[3];   // centre of the sphere, in the frame of the chunk at chunkCoords
  float yAngle;        // heading in radians, turned by the unit control and read by the camera
  int chunkCoords[2];  // the chunk the unit is in; terArray[0] is that chunk
  int faceIndex;       // face of terArray[0] the unit stands on, or stood on last
  // Where the unit is: the surface type code of rayFace.h on faceIndex (0 inside the face, 1 to 3 on an edge,
  // 4 to 6 on a corner), 7 in the air, -1 a failed crossing (nothing sets it now: a crossing that finds no face
  // stops the unit on its edge), 8 before the shell's first placement. gravMoveStart moves nothing for -1 or 8.
  int typeIndex;
  float barys[2];         // the pair on faceIndex (rayFace.h convention); on an edge or corner it lies on it
  float curMoveVec[3];    // direction of motion, unit length or zero
  float tmpMoveVec[3];    // scratch: the control's input for the tic, then the step taken in the air
  float curMoveSpeed;     // speed along curMoveVec, in distance per tic
  float midMoveSpeed;     // distance still to cover in this tic: set by the control, used up by the move
  float addMoveSpeed;     // length of the control's input per tic (0.6)
  float maxMoveSpeed;     // top ground speed (1.0), the cap of addMoveVec
  trelTerrain *terArray[7];  // the neighbourhood slots: slot i is chunkCoords + chunkArrayCoords[i], or
                             // null; they point into the world's chunk list and are refreshed by fillTerArray
  int jumping;            // nothing reads or writes it
  int ignoreChunk;        // slot of the face the sweep passes by (the one just left), -1 for none
  int ignoreFace;         // that face's index, -1 for none; cleared when a move ends, at a jump and a landing
};

// ---- state ----
// Settings, owned by this module: the tolerance, a constant. The chunk scale and edge and the slot table are the
// terrain module's (terrainScale, terrainEdge, chunkArrayCoords).
// The lift's margin over the radius, and the distance left under which a tic's move counts as used up.
extern float trelGrav_SMALL_NUM;

// Pass guard, owned by this module: loopBreaker counts the handler passes of one tic and is reset to 0 at the
// start of every tic by gravMoveStart; loopBreakerOn and loopLimit are fixed (trelGravReset puts them back).
extern int loopBreaker;
extern int loopBreakerOn;
extern int loopLimit;

// Trace switches, owned by the developer: off at start and after trelGravReset; they change no result.
extern int gravDebug;
extern int gravDebug1;
extern int gravDebug2;
extern int logWrite;

// The module's reset: the pass guard (count, switch, limit) and the trace switches back to their start values,
// no placement rule set (gravSetPlaceRule).
void trelGravReset(void);
// The unit as the shell makes it before its first placement: at (x, y, z) of chunk (0, 0), still, not placed
// (typeIndex 8), the control's step 0.6 and top ground speed 1.0, no face passed by, no slots filled.
void trelGravUnitReset(trelGravity *unit, float x, float y, float z);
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
// The face of the unit's corner fan the move leads into; the slots name every chunk the fan can reach.
void cornerFaces(trelGravity *gravMem, ArrayList *faceList, int *bestIndex, float *bestScalar, float *bestPosBarys);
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

// Placement, the per-tic move, flight and travel (trelGravityMove.cpp).
void settrelGravity(trelGravity *memObj, ArrayList *terList);
void checkGravLoc(trelGravity *memObj, float detectDist, ArrayList *terList);
void addMoveVec(trelGravity *gravMem, const float *addVec, float scalar);
void resetUnit(trelGravity *gMem, ArrayList *terList, int radius, int savingOn);
// Takes over a contact the sweep reported (face lowFace of slot lowChunk, type lowType, pair lowBarys): the unit
// stands on it, lifted, its chunk the contact's; the face left becomes the one passed by.
void handleCollision(trelGravity *gravMem, const float *lowBarys, int lowType, int lowFace, int lowChunk,
                     ArrayList *terList);
// The per-tic move: by typeIndex a face, corner or air leg, then the legs each one hands on to, one after the
// other in one loop, until one ends the move.
void gravMoveStart(trelGravity *gravMem, ArrayList *terList);

// What the legs of one tic's move hand each other: the face of the stretch under way and the stretch planned
// on it. Made by the loop that runs the legs, for one tic.
struct gravLeg {
  ArrayList *terList;  // the world's chunk list (slots are refilled from it)
  float *f0;           // corners of the stretch's face: pointers into slot 0's vertex list
  float *f1;
  float *f2;
  float norm[3];       // that face's unit normal; an edge leg reads it as the normal of the face left
  float moveBarys[2];  // change of the pair per unit of travel along the move
  float stretch;       // length of the stretch, shortened to a contact's distance
};
// A contact the sweep reported: face of the chunk in slot, its surface type code and pair.
struct gravContact {
  float barys[2];
  int type;
  int face;
  int slot;
};

// Entry points into the move at one leg: each runs that leg and every leg after it, as gravMoveStart would.
void faceHandle(trelGravity *gravMem, ArrayList *terList);    // a face leg: the unit on a face or edge (0 to 3)
void cornerHandle(trelGravity *gravMem, ArrayList *terList);  // a corner leg (4 to 6): a face of the fan
void edgeFromFace(trelGravity *gravMem, ArrayList *terList, const float *oldNorm);  // an edge leg: the roll over
void airHandle(trelGravity *gravMem, ArrayList *terList);     // an air leg: the tic's flight, up to a landing
// The stretch leg->stretch along leg's face through the sweep, and what it ends in.
void faceTravel(trelGravity *gravMem, gravLeg *leg);
void faceTravelCollision(trelGravity *gravMem, gravLeg *leg, const gravContact *contact);  // it met a face
void faceTravelNoCollision(trelGravity *gravMem, gravLeg *leg);  // it ran its full length on the face

// The crease rule: a unit wedged in a crease (other ground than its face, normal n, touching its sphere) is held
// by the two faces together when their mean normal is walkable (y at least walkableNormY).
int gravCreaseHolds(trelGravity *gravMem, const float *n, double walkableNormY);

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
// The footprints of one tic's move, owned by trelGravityBlock.cpp: asked of the source once at the start of the
// move (reach: how far the move may take the unit), then read in the frame of whatever chunk the unit is in.
void gravFootprintsAsk(const trelGravity *unit, float reach);
// The first footprint the unit's sphere meets moving from centre from by t * d (x and z) for t up to maxT, the
// time and the outward normal; a footprint the sphere already touches blocks a move into it at once (t = 0).
// 0 for none, and always while gravFootprintsIgnored is set (the move out of one, which may cross another).
int gravFootprintsAhead(const trelGravity *unit, const float *from, const float d[2], float maxT, float *t,
                        float n[2]);
extern int gravFootprintsIgnored;
// The shortest way (direction out, length returned) from the unit's centre to a place where its sphere reaches
// into no footprint, gap clear of them: 0 when it reaches into none.
float gravFootprintsWayOut(const trelGravity *unit, float gap, float out[2]);

// Placement on the ground (trelGravityPlace.cpp), for every path that replaces the ground under the unit
// (start-up, reload, restore, undo or redo of its chunk, a chunk streaming in under it).
// gravPlaceOnGround: the unit lands on the topmost surface at its x and z, as the spawn places it (a unit in
// the air above that surface keeps flying); 0 when no loaded ground lies there (the unit is left as it was).
int gravPlaceOnGround(trelGravity *unit, ArrayList *terList);
// The program's rule for all those paths, set once by the shell (on the ground, else back at the spawn);
// gravPlaceUnit applies it, or gravPlaceOnGround when none is set (the unit falls where no ground is).
void gravSetPlaceRule(void (*rule)(trelGravity *unit, ArrayList *terList));
void gravPlaceUnit(trelGravity *unit, ArrayList *terList);

#endif
