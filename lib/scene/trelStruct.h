// trelStruct: structures in the world: their model's shape, standing on the ground, the one a ray points at;
// GL-free.
#ifndef TREL_STRUCT_H
#define TREL_STRUCT_H

#include "trel.h"
#include "trel/trelArrayList.h"
#include "trelGravity.h"

// A model's shape as structures use it: the box of its vertices in the model's frame.
struct trelShape {
  float lo[3];
  float hi[3];
};

// ---- state ----
// Owned by this module for the whole run, emptied by trelStructReset (which trelSceneReset runs): one shape per
// model record (made on first use, made again when the record's arrays change), and the revision of every chunk
// the last trelStructSettle saw.
void trelStructReset(void);

// The shape of m; 0 for a model without vertices.
int trelModelShape(const trelModel *m, trelShape *out);

// The ground under (x, z) in the frame of chunk `chunk` (absolute coordinates), among the chunks of terList:
// the top face there, looked for in whichever chunk the point lies over. 0 when no loaded face lies there.
int trelGroundAt(ArrayList *terList, const int chunk[2], float x, float z, float *y);
// The height at which a structure of model m at scale stands with its base on ground groundY.
float trelStructStandY(const trelModel *m, float scale, float groundY);
// Puts an entity's base on the ground under its position; 0 (unchanged) when that ground is not loaded.
int trelStructStand(ArrayList *terList, trelEntity *e);
// Every entity over a chunk that changed since the last call (a stroke, an undo, a chunk read or made anew)
// stands on the ground again, so structures rise and sink with it; returns how many moved. Cheap when no
// chunk changed.
int trelStructSettle(ArrayList *terList);

// The placed structure (entities from sceneEntityCount on) that the ray eye + t dir (in the frame of chunk
// eyeChunk) meets first, on one of its model's triangles, for 0 < t < maxT: its index in entities, with *t;
// -1 for none.
int trelStructPick(const float *eye, const float *dir, const int eyeChunk[2], float maxT, float *t);

// The footprints of the placed structures whose box may come within reach of pos (frame of chunk `chunk`):
// each the box of its model's vertices seen from above, scaled and turned by the structure's yaw, standing from a
// little below its base; at most max into out, in that frame. The walking unit's footprint source.
int trelStructFootprints(const int chunk[2], const float *pos, float reach, gravFootprint *out, int max);

#endif
