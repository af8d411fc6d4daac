// scenePlace: edits of placed structures (placing, removing, turning, moving), each one step of the undo history.
#ifndef VIZ_SCENE_PLACE_H
#define VIZ_SCENE_PLACE_H

#include "trel.h"

// ---- state ----
// The placed structures live in the entities list (trel.h); the history keeps each step's records.
// sceneStructEdits counts the edits made, undone and redone over the run (never reset): anything that keeps
// the structures' unsaved state compares it with its own last look.
extern int sceneStructEdits;

// A placed structure as an edit records it.
struct sceneStructRec {
  int model;  // index in models
  float scale;
  float loc[3];
  float rots[3];
  int chunk[2];
};
void sceneStructRecOf(const trelEntity *e, sceneStructRec *out);

// Appends a structure of models[modelIndex] to entities, its base on the ground, and pushes the step.
// 0 (with a message) when there is no such model.
int scenePlaceStructure(int modelIndex, float scale, const float *loc, const float *rots, const int *chunk);
// Takes the placed structure entities[index] away (a step).
int sceneRemoveStructure(int index);
// Turns entities[index] about the vertical by yaw radians (a step).
int sceneTurnStructure(int index, float yaw);
// entities[index] was moved (and maybe turned) from where *before says: pushes that as a step.
int sceneStructureMoved(int index, const sceneStructRec *before);
// Index in entities of the placed structure e, or -1 when it is no longer one.
int scenePlacedIndex(const trelEntity *e);
// Yaw a + b kept within [-pi, pi).
float sceneWrapYaw(float a);

#endif
