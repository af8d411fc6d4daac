// terUndo: the undo history of strokes and other steps; undo and redo swap a chunk's lists with the kept copy.
#include "terUndo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "logNotice.h"
#include "terEdit.h"

const int terUndoMaxSteps = 128;
const size_t terUndoMaxBytes = (size_t)64 << 20;

// A chunk as it stood: on undo or redo its lists trade places with the live chunk's, so the copy then holds
// the state to go back to.
struct terUndoChunk {
  int coords[2];
  int unsaved;
  int numVerts;
  int numFaces;
  ArrayList *verts;
  ArrayList *faces;
};

struct terUndoStep {
  char name[terUndoNameChars];                    // what the step did, for the player's notice
  int numChunks;
  terUndoChunk *chunks;                           // stroke step, or null
  void (*apply)(const void *data, int redo);      // custom step, or null
  void *data;
  size_t bytes;
};

// History, owned by this module (see terUndo.h); pending is the stroke between Begin and Commit.
static terUndoStep *undoSteps = nullptr;
static int undoCount = 0;
static int undoCursor = 0;
static size_t undoBytes = 0;
static terUndoChunk undoPending[7];
static char undoNextName[terUndoNameChars] = "";  // the name the next step pushed takes
// The open drag: groupOpen from the press to the release; groupLive while the history's last step is the drag's
// own, to which later strokes of the drag add their chunks.
static int groupOpen = 0;
static int groupLive = 0;
static trelTerrain *undoPendingTer[7] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

static size_t listBytes(const ArrayList *list) {
  size_t n = 0;
  for (const ArrayList *b = list; b; b = b->next) {
    n += sizeof(ArrayList) + (size_t)b->maxEles * (size_t)b->eleSize;
  }
  return n;
}

static size_t stepBytes(const terUndoStep *st) {
  size_t n = sizeof(terUndoStep);
  for (int i = 0; i < st->numChunks; i++) {
    n += sizeof(terUndoChunk) + listBytes(st->chunks[i].verts) + listBytes(st->chunks[i].faces);
  }
  return st->apply ? n + st->bytes : n;
}

static ArrayList *copyList(ArrayList *src) {
  ArrayList *out = initArrayList(src->maxEles, src->eleSize, src->overflow);
  ArrayList *dst = out;
  for (ArrayList *b = src; b; b = b->next) {
    if (b != src) {
      dst->next = initArrayList(src->maxEles, src->eleSize, src->overflow);
      dst = dst->next;
    }
    memcpy(arrayListData(dst), arrayListData(b), (size_t)b->curEles * (size_t)b->eleSize);
    dst->curEles = b->curEles;
  }
  return out;
}

// Same records in the same order; the block layout may differ.
static int sameList(ArrayList *a, ArrayList *b, int count) {
  if (arrayListGetLength(a) != count || arrayListGetLength(b) != count) {
    return 0;
  }
  ArrayList *ba = a, *bb = b;
  int ia = 0, ib = 0;
  while (ba && bb) {
    if (ia == ba->curEles) { ba = ba->next; ia = 0; continue; }
    if (ib == bb->curEles) { bb = bb->next; ib = 0; continue; }
    int run = ba->curEles - ia < bb->curEles - ib ? ba->curEles - ia : bb->curEles - ib;
    size_t sz = (size_t)ba->eleSize;
    if (memcmp(arrayListData(ba) + (size_t)ia * sz, arrayListData(bb) + (size_t)ib * sz, (size_t)run * sz) != 0) {
      return 0;
    }
    ia += run;
    ib += run;
  }
  return 1;
}

static void freeStep(terUndoStep *st) {
  for (int i = 0; i < st->numChunks; i++) {
    freeArrayList(st->chunks[i].verts);
    freeArrayList(st->chunks[i].faces);
  }
  free(st->chunks);
  free(st->data);
  memset(st, 0, sizeof(*st));
}

static void dropOldest(void) {
  undoBytes -= undoSteps[0].bytes;
  freeStep(&undoSteps[0]);
  memmove(undoSteps, undoSteps + 1, (size_t)(undoCount - 1) * sizeof(terUndoStep));
  undoCount--;
  undoCursor = undoCursor > 0 ? undoCursor - 1 : 0;
}

void terUndoNameNext(const char *name) { snprintf(undoNextName, sizeof(undoNextName), "%s", name ? name : ""); }

// The step takes the name given for it, else one of its kind.
static void nameStep(terUndoStep *st) {
  if (undoNextName[0] != '\0') {
    snprintf(st->name, sizeof(st->name), "%s", undoNextName);
  } else if (st->apply) {
    snprintf(st->name, sizeof(st->name), "%s", "a change");
  } else {
    snprintf(st->name, sizeof(st->name), "a stroke over %d chunk%s", st->numChunks, st->numChunks == 1 ? "" : "s");
  }
  undoNextName[0] = '\0';
}

static void pushStep(terUndoStep *st) {
  nameStep(st);
  while (undoCount > undoCursor) {  // a new step ends the redo tail
    undoCount--;
    undoBytes -= undoSteps[undoCount].bytes;
    freeStep(&undoSteps[undoCount]);
  }
  if (!undoSteps) {
    undoSteps = (terUndoStep *)calloc((size_t)terUndoMaxSteps + 1, sizeof(terUndoStep));
    if (!undoSteps) {
      printf("terUndo: out of memory, the history is off\n");
      terUndoStep dead = *st;
      freeStep(&dead);
      return;
    }
  }
  undoSteps[undoCount] = *st;
  undoCount++;
  undoCursor = undoCount;
  undoBytes += st->bytes;
  while (undoCount > terUndoMaxSteps || (undoBytes > terUndoMaxBytes && undoCount > 1)) {
    dropOldest();
  }
}

void terUndoPushCustom(void (*apply)(const void *data, int redo), const void *data, int size) {
  if (!apply || size < 0) {
    return;
  }
  terUndoStep st;
  memset(&st, 0, sizeof(st));
  st.apply = apply;
  st.data = malloc(size > 0 ? (size_t)size : 1);
  if (!st.data) {
    printf("terUndo: out of memory, step not kept\n");
    return;
  }
  if (size > 0) {
    memcpy(st.data, data, (size_t)size);
  }
  st.bytes = (size_t)size;
  st.bytes = stepBytes(&st);
  pushStep(&st);
  groupLive = 0;  // the drag's step is no longer the last
}

static void dropPending(void) {
  for (int s = 0; s < 7; s++) {
    if (undoPendingTer[s]) {
      freeArrayList(undoPending[s].verts);
      freeArrayList(undoPending[s].faces);
      undoPendingTer[s] = nullptr;
    }
  }
}

void terUndoClear(void) {
  groupLive = 0;
  for (int i = 0; i < undoCount; i++) {
    freeStep(&undoSteps[i]);
  }
  free(undoSteps);
  undoSteps = nullptr;
  undoCount = 0;
  undoCursor = 0;
  undoBytes = 0;
  dropPending();
}

void terUndoStrokeBegin(trelTerrain **terArray) {
  dropPending();
  for (int s = 0; s < 7; s++) {
    trelTerrain *ter = terArray[s];
    if (!ter) {
      continue;
    }
    terUndoChunk *c = &undoPending[s];
    c->coords[0] = ter->chunkCoords[0];
    c->coords[1] = ter->chunkCoords[1];
    c->unsaved = ter->unsaved;
    c->numVerts = ter->numVerts;
    c->numFaces = ter->numFaces;
    c->verts = copyList(ter->verts);
    c->faces = copyList(ter->faces);
    undoPendingTer[s] = ter;
  }
}

// A later stroke of the drag: a chunk the step already holds keeps its older copy (the state before the drag);
// a chunk the drag changes for the first time joins the step.
static void addToGroup(terUndoStep *st, terUndoChunk *kept, int n) {
  terUndoChunk *grown = (terUndoChunk *)realloc(st->chunks, (size_t)(st->numChunks + n) * sizeof(terUndoChunk));
  if (!grown) {
    printf("terUndo: out of memory, the drag's step keeps only its first chunks\n");
  } else {
    st->chunks = grown;
  }
  for (int i = 0; i < n; i++) {
    int known = 0;
    for (int k = 0; k < st->numChunks && !known; k++) {
      known = st->chunks[k].coords[0] == kept[i].coords[0] && st->chunks[k].coords[1] == kept[i].coords[1];
    }
    if (known || !grown) {
      freeArrayList(kept[i].verts);
      freeArrayList(kept[i].faces);
    } else {
      st->chunks[st->numChunks++] = kept[i];
    }
  }
  undoBytes -= st->bytes;
  st->bytes = stepBytes(st);
  undoBytes += st->bytes;
  if (strncmp(st->name, "a stroke over ", 14) == 0) {  // the drag's own name counts what it covers now
    snprintf(st->name, sizeof(st->name), "a stroke over %d chunk%s", st->numChunks, st->numChunks == 1 ? "" : "s");
  }
  while (undoBytes > terUndoMaxBytes && undoCount > 1) {
    dropOldest();
  }
}

void terUndoStrokeCommit(void) {
  terUndoChunk kept[7];
  int n = 0;
  for (int s = 0; s < 7; s++) {
    trelTerrain *ter = undoPendingTer[s];
    if (!ter) {
      continue;
    }
    terUndoChunk *c = &undoPending[s];
    int same = c->numVerts == ter->numVerts && c->numFaces == ter->numFaces &&
               sameList(c->verts, ter->verts, ter->numVerts) && sameList(c->faces, ter->faces, ter->numFaces);
    if (same) {
      freeArrayList(c->verts);
      freeArrayList(c->faces);
    } else {
      terMarkEdited(ter);
      kept[n++] = *c;
    }
    undoPendingTer[s] = nullptr;
  }
  if (n == 0) {
    return;
  }
  // Which chunks a stroke changed, for a reader of the trace (a stroke near a border changes several); a dab of
  // a drag joins the drag's one undo step.
  int joins = groupLive && undoCount > 0 && undoCursor == undoCount;
  printf("Stroke%s: changed chunks", joins ? " (the same drag)" : "");
  for (int i = 0; i < n; i++) printf(" (%d, %d)", kept[i].coords[0], kept[i].coords[1]);
  printf("\n");
  if (joins) {
    addToGroup(&undoSteps[undoCount - 1], kept, n);
    return;
  }
  terUndoStep st;
  memset(&st, 0, sizeof(st));
  st.numChunks = n;
  st.chunks = (terUndoChunk *)malloc((size_t)n * sizeof(terUndoChunk));
  if (!st.chunks) {
    printf("terUndo: out of memory, stroke not kept\n");
    for (int i = 0; i < n; i++) {
      freeArrayList(kept[i].verts);
      freeArrayList(kept[i].faces);
    }
    return;
  }
  memcpy(st.chunks, kept, (size_t)n * sizeof(terUndoChunk));
  st.bytes = stepBytes(&st);
  pushStep(&st);
  groupLive = groupOpen;
}

void terUndoGroupBegin(void) {
  groupOpen = 1;
  groupLive = 0;
}

void terUndoGroupEnd(void) {
  groupOpen = 0;
  groupLive = 0;
}

int terUndoGroupOpen(void) { return groupOpen; }

// The loaded chunk at these coordinates: the world list first, the unit's slots when there is no list.
static trelTerrain *findChunk(const int *coords, trelGravity *unit) {
  int n = teras ? arrayListGetLength(teras) : 0;
  for (int i = 0; i < n; i++) {
    trelTerrain *ter = (trelTerrain *)arrayListGetPointer(teras, i);
    if (ter && ter->chunkCoords[0] == coords[0] && ter->chunkCoords[1] == coords[1]) {
      return ter;
    }
  }
  for (int s = 0; !teras && unit && s < 7; s++) {
    trelTerrain *ter = unit->terArray[s];
    if (ter && ter->chunkCoords[0] == coords[0] && ter->chunkCoords[1] == coords[1]) {
      return ter;
    }
  }
  return nullptr;
}

// Swaps a stroke step's copies with the live chunks. The unsaved mark comes back as recorded unless the chunk was
// saved since (its mark is clear now): world/ then holds the state being left, so the restored one is unsaved.
static int swapStroke(terUndoStep *st, trelGravity *unit, const char *what) {
  trelTerrain *live[7] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  for (int i = 0; i < st->numChunks; i++) {
    live[i] = findChunk(st->chunks[i].coords, unit);
    if (!live[i]) {
      const char *verb = what[0] == 'U' ? "undo" : "redo";
      printf("%s: chunk (%d, %d) is not loaded, nothing changed; come back to it to %s this stroke\n", what,
             st->chunks[i].coords[0], st->chunks[i].coords[1], verb);
      logNoticeInfo("Cannot %s %s: chunk (%d, %d) is not loaded; walk back to it", verb, st->name,
                    st->chunks[i].coords[0], st->chunks[i].coords[1]);
      return 0;
    }
  }
  unitFaceMark mark = terEditMarkUnitFace(unit);
  // The chunk the unit stands in, or one beside it that its sphere may reach over the border, is replaced: the
  // unit is placed on the ground again.
  int underUnit = 0;
  for (int i = 0; i < st->numChunks; i++) {
    underUnit |= unit != nullptr && terHexDistance(live[i]->chunkCoords[0], live[i]->chunkCoords[1],
                                                   unit->chunkCoords[0], unit->chunkCoords[1]) <= 1;
  }
  for (int i = 0; i < st->numChunks; i++) {
    terUndoChunk *c = &st->chunks[i];
    trelTerrain *ter = live[i];
    terUndoChunk now = {{ter->chunkCoords[0], ter->chunkCoords[1]}, ter->unsaved, ter->numVerts, ter->numFaces,
                        ter->verts, ter->faces};
    ter->verts = c->verts;
    ter->faces = c->faces;
    ter->numVerts = c->numVerts;
    ter->numFaces = c->numFaces;
    ter->unsaved = now.unsaved ? c->unsaved : 1;
    terTouch(ter);
    *c = now;
  }
  undoBytes -= st->bytes;
  st->bytes = stepBytes(st);
  undoBytes += st->bytes;
  printf("%s: stroke over %d chunk%s\n", what, st->numChunks, st->numChunks == 1 ? "" : "s");
  if (underUnit && teras != nullptr) {
    printf("%s: the ground under the unit changed, placing the unit again\n", what);
    gravPlaceUnit(unit, teras);
  } else {
    terEditPlaceUnitAfterUndo(unit, &mark, what);
  }
  return 1;
}

static int applyStep(terUndoStep *st, trelGravity *unit, int redo) {
  if (st->apply) {
    st->apply(st->data, redo);
    return 1;
  }
  return swapStroke(st, unit, redo ? "Redo" : "Undo");
}

int terUndoUndo(trelGravity *unit) {
  groupLive = 0;  // strokes after this undo are a step of their own
  if (undoCursor == 0) {
    printf("Undo: nothing to undo\n");
    logNoticeInfo("Nothing to undo");
    return 0;
  }
  if (!applyStep(&undoSteps[undoCursor - 1], unit, 0)) {
    return 0;
  }
  undoCursor--;
  logNoticeInfo("Undone: %s", undoSteps[undoCursor].name);
  return 1;
}

int terUndoRedo(trelGravity *unit) {
  groupLive = 0;
  if (undoCursor >= undoCount) {
    printf("Redo: nothing to redo\n");
    logNoticeInfo("Nothing to redo");
    return 0;
  }
  if (!applyStep(&undoSteps[undoCursor], unit, 1)) {
    return 0;
  }
  logNoticeInfo("Redone: %s", undoSteps[undoCursor].name);
  undoCursor++;
  return 1;
}

int terUndoCount(void) { return undoCount; }
int terUndoCursor(void) { return undoCursor; }
size_t terUndoBytes(void) { return undoBytes; }
