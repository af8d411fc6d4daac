// scenePlace: placing a structure as a step of the undo history, so Ctrl+Z takes it away and Ctrl+Y puts it back.
#ifndef VIZ_SCENE_PLACE_H
#define VIZ_SCENE_PLACE_H

#include "trel.h"

// Stateless: the placed structures live in the entities list (trel.h); the history keeps each step's record.

// Appends a structure of models[modelIndex] to entities and pushes the step onto the undo history.
// 0 (with a message) when there is no such model.
int scenePlaceStructure(int modelIndex, float scale, const float *loc, const float *rots, const int *chunk);

#endif
