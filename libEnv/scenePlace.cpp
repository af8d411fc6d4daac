// scenePlace: placing a structure as a step of the undo history, so Ctrl+Z takes it away and Ctrl+Y puts it back.
#include "scenePlace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "terUndo.h"

// The step's record: what the placement appended, by model index (the history outlives no model, but an
// index reads plainly in a debugger).
struct placeStep {
  int model;
  float scale;
  float loc[3];
  float rots[3];
  int chunk[2];
};

static int entityIsStep(const trelEntity *e, const placeStep *s) {
  return models && e->model == (trelModel *)arrayListGetPointer(models, s->model) && e->scale == s->scale &&
         memcmp(e->loc, s->loc, sizeof s->loc) == 0 && memcmp(e->rots, s->rots, sizeof s->rots) == 0 &&
         e->chunkCoord[0] == s->chunk[0] && e->chunkCoord[1] == s->chunk[1];
}

static void placeAppend(const placeStep *s) {
  trelModel *m = (trelModel *)arrayListGetPointer(models, s->model);
  arrayListAddEndPointer(entities, trelInitEntity(m, s->scale, s->loc, s->rots, s->chunk));
}

// Undo takes away the latest placed structure that matches (the latest placed one, since later steps were
// undone first); redo places it again.
static void placeApply(const void *data, int redo) {
  placeStep s = {};
  memcpy(&s, data, sizeof s);
  if (!entities || !models || s.model < 0 || s.model >= arrayListGetLength(models)) return;
  if (redo) {
    placeAppend(&s);
    return;
  }
  for (int i = arrayListGetLength(entities) - 1; i >= sceneEntityCount; i--) {
    trelEntity *e = (trelEntity *)arrayListGetPointer(entities, i);
    if (entityIsStep(e, &s)) {
      free(e);
      arrayListRemove(entities, i);
      return;
    }
  }
}

int scenePlaceStructure(int modelIndex, float scale, const float *loc, const float *rots, const int *chunk) {
  if (!models || !entities || modelIndex < 0 || modelIndex >= arrayListGetLength(models)) {
    printf("placeStruture: no structure model loaded\n");
    return 0;
  }
  placeStep s = {modelIndex, scale, {loc[0], loc[1], loc[2]}, {rots[0], rots[1], rots[2]}, {chunk[0], chunk[1]}};
  placeAppend(&s);
  terUndoPushCustom(placeApply, &s, (int)sizeof s);
  return 1;
}
