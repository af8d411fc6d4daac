// scenePlace: edits of placed structures as steps of the undo history: each step holds the structure as it was
// and as it became (none for a placement's before and a removal's after); undo and redo swap them.
#include "scenePlace.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "terUndo.h"
#include "trelStruct.h"
#include "trelTerrain.h"

int sceneStructEdits = 0;

struct structStep {
  int hasBefore, hasAfter;
  sceneStructRec before, after;
  const char *what;  // for the trace: "placement", "removal", "turn" or "move" (a literal)
};

static int modelIndexOf(const trelModel *m) {
  int n = models ? arrayListGetLength(models) : 0;
  for (int i = 0; i < n; i++)
    if (arrayListGetPointer(models, i) == m) return i;
  return -1;
}

void sceneStructRecOf(const trelEntity *e, sceneStructRec *out) {
  memset(out, 0, sizeof(*out));
  out->model = modelIndexOf(e->model);
  out->scale = e->scale;
  memcpy(out->loc, e->loc, sizeof out->loc);
  memcpy(out->rots, e->rots, sizeof out->rots);
  memcpy(out->chunk, e->chunkCoord, sizeof out->chunk);
}

float sceneWrapYaw(float a) {
  const double twoPi = 6.283185307179586;
  double w = fmod((double)a + 3.141592653589793, twoPi);
  if (w < 0.0) w += twoPi;
  return (float)(w - 3.141592653589793);
}

// The height is left out: a structure stands on the ground, which strokes move under it; every other field
// is the structure's own.
static int entityIs(const trelEntity *e, const sceneStructRec *r) {
  return models && r->model >= 0 && r->model < arrayListGetLength(models) &&
         e->model == (trelModel *)arrayListGetPointer(models, r->model) && e->scale == r->scale &&
         e->loc[0] == r->loc[0] && e->loc[2] == r->loc[2] && memcmp(e->rots, r->rots, sizeof r->rots) == 0 &&
         e->chunkCoord[0] == r->chunk[0] && e->chunkCoord[1] == r->chunk[1];
}

// The latest placed structure that matches: the one the step made, since later steps were undone first.
static int findPlaced(const sceneStructRec *r) {
  for (int i = arrayListGetLength(entities) - 1; i >= sceneEntityCount; i--)
    if (entityIs((trelEntity *)arrayListGetPointer(entities, i), r)) return i;
  return -1;
}

static void setEntity(trelEntity *e, const sceneStructRec *r) {
  e->model = (trelModel *)arrayListGetPointer(models, r->model);
  e->scale = r->scale;
  memcpy(e->loc, r->loc, sizeof r->loc);
  memcpy(e->rots, r->rots, sizeof r->rots);
  memcpy(e->chunkCoord, r->chunk, sizeof r->chunk);
  trelStructStand(teras, e);  // on the ground as it is now
}

static void appendEntity(const sceneStructRec *r) {
  trelModel *m = (trelModel *)arrayListGetPointer(models, r->model);
  trelEntity *e = trelInitEntity(m, r->scale, r->loc, r->rots, r->chunk);
  trelStructStand(teras, e);
  arrayListAddEndPointer(entities, e);
}

static int recValid(const sceneStructRec *r) {
  return models && r->model >= 0 && r->model < arrayListGetLength(models);
}

// Goes from one state of the structure to the other: from the matching structure (none: one is made) to to
// (none: it is taken away).
static void swapState(int hasFrom, const sceneStructRec *from, int hasTo, const sceneStructRec *to) {
  if (!entities || (hasFrom && !recValid(from)) || (hasTo && !recValid(to))) return;
  if (!hasFrom) {
    appendEntity(to);
  } else {
    int i = findPlaced(from);
    if (i < 0) {
      printf("BUG scenePlace: the structure of this step is not placed; nothing changed\n");
      return;
    }
    trelEntity *e = (trelEntity *)arrayListGetPointer(entities, i);
    if (hasTo) {
      setEntity(e, to);
    } else {
      free(e);
      arrayListRemove(entities, i);
    }
  }
  sceneStructEdits++;
}

static void stepApply(const void *data, int redo) {
  structStep s = {};
  memcpy(&s, data, sizeof s);
  printf("%s: the %s of a structure\n", redo ? "Redo" : "Undo", s.what);
  if (redo) swapState(s.hasBefore, &s.before, s.hasAfter, &s.after);
  else swapState(s.hasAfter, &s.after, s.hasBefore, &s.before);
}

static void pushStep(const structStep *s) {
  terUndoPushCustom(stepApply, s, (int)sizeof(*s));
  sceneStructEdits++;
}

int scenePlaceStructure(int modelIndex, float scale, const float *loc, const float *rots, const int *chunk) {
  if (!models || !entities || modelIndex < 0 || modelIndex >= arrayListGetLength(models)) {
    printf("placeStruture: no structure model loaded\n");
    return 0;
  }
  structStep s = {};
  s.hasAfter = 1;
  s.what = "placement";
  s.after = {modelIndex, scale, {loc[0], loc[1], loc[2]}, {rots[0], rots[1], rots[2]}, {chunk[0], chunk[1]}};
  appendEntity(&s.after);
  pushStep(&s);
  return 1;
}

int scenePlacedIndex(const trelEntity *e) {
  if (!entities || !e) return -1;
  for (int i = arrayListGetLength(entities) - 1; i >= sceneEntityCount; i--)
    if (arrayListGetPointer(entities, i) == e) return i;
  return -1;
}

static trelEntity *placedAt(int index) {
  if (!entities || index < sceneEntityCount || index >= arrayListGetLength(entities)) return nullptr;
  return (trelEntity *)arrayListGetPointer(entities, index);
}

int sceneRemoveStructure(int index) {
  trelEntity *e = placedAt(index);
  if (!e) return 0;
  structStep s = {};
  s.hasBefore = 1;
  s.what = "removal";
  sceneStructRecOf(e, &s.before);
  free(e);
  arrayListRemove(entities, index);
  pushStep(&s);
  return 1;
}

int sceneTurnStructure(int index, float yaw) {
  trelEntity *e = placedAt(index);
  if (!e) return 0;
  structStep s = {};
  s.hasBefore = s.hasAfter = 1;
  s.what = "turn";
  sceneStructRecOf(e, &s.before);
  e->rots[1] = sceneWrapYaw(e->rots[1] + yaw);
  sceneStructRecOf(e, &s.after);
  pushStep(&s);
  return 1;
}

int sceneStructureMoved(int index, const sceneStructRec *before) {
  trelEntity *e = placedAt(index);
  if (!e) return 0;
  structStep s = {};
  s.hasBefore = s.hasAfter = 1;
  s.what = "move";
  s.before = *before;
  sceneStructRecOf(e, &s.after);
  if (entityIs(e, before)) return 0;  // put down where it was: nothing to undo
  pushStep(&s);
  return 1;
}
