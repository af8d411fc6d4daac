// terUndo: the undo history: brush strokes (the chunks they changed, as they were) and steps of other modules.
#ifndef TER_UNDO_H
#define TER_UNDO_H

#include <cstddef>

#include "trelGravity.h"
#include "trelTerrain.h"

// ---- state ----
// History, owned by this module: the steps, oldest first, and a cursor; the steps after the cursor are the
// redo tail, dropped when a new step is pushed. Emptied by terUndoClear (a reload) and never saved.
// Bounds: at most terUndoMaxSteps steps and terUndoMaxBytes bytes of copies; the oldest steps go first.
// A stroke step holds one copy per chunk it changed (a few kilobytes each), so the byte bound only bites on
// chunks far larger than any brush makes.
extern const int terUndoMaxSteps;
extern const size_t terUndoMaxBytes;

// What the next step pushed (a stroke's commit or a custom step) did, for the notice that undo and redo give
// the player ("Undone: Push stroke"); without one a stroke is "a stroke over N chunks", a custom step "a
// change". Cut to terUndoNameChars - 1 characters.
enum { terUndoNameChars = 48 };
void terUndoNameNext(const char *name);

// A step of another module: the history keeps a copy of the size bytes; apply(data, 0) undoes the step and
// apply(data, 1) redoes it.
void terUndoPushCustom(void (*apply)(const void *data, int redo), const void *data, int size);
// A reload (V, Load) clears the history: its copies describe chunks that are no longer there. Also the module's
// reset (start-up, shut-down, the tests' fixtures): a stroke begun and not committed is dropped too.
void terUndoClear(void);

// Around one stroke: Begin copies the loaded slots before anything changes; Commit keeps the copies of the
// chunks that changed, marks those chunks edited and pushes the step (nothing when no chunk changed).
void terUndoStrokeBegin(trelTerrain **terArray);
void terUndoStrokeCommit(void);

// A drag: every stroke from GroupBegin to GroupEnd is one step, holding each chunk as it was before the first
// stroke that changed it (so one undo gives the chunks back as they were at the press). The group's step is in
// the history from its first change on; an undo, redo or clear during the drag closes it, and later strokes of
// the drag make a new step. The group state is owned here and lives from the press to the release.
void terUndoGroupBegin(void);
void terUndoGroupEnd(void);
int terUndoGroupOpen(void);

// Ctrl+Z and Ctrl+Y: 1 when a step was undone or redone; a stroke whose chunk is not loaded stays, with a message.
// Each tells the player on screen what it did (logNotice): "Undone: Push stroke", "Nothing to redo".
// The chunks are found by their coordinates, so a chunk dropped and loaded again is still restored. The unit is
// placed again when its face changed, as after a stroke.
int terUndoUndo(trelGravity *unit);
int terUndoRedo(trelGravity *unit);

// For tests and benchmarks.
int terUndoCount(void);
int terUndoCursor(void);
size_t terUndoBytes(void);

#endif
