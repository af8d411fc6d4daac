// structEdit: the placed structure under the pointer, and the keys that remove, turn and move it; GL-free.
#ifndef VIZ_STRUCT_EDIT_H
#define VIZ_STRUCT_EDIT_H

#include "trel.h"

// ---- state ----
// Owned by this module for the whole run, all empty at start and after structEditReset:
// - the structure pointed at, found anew by structEditPoint (every tic, and before a key acts);
// - the one picked up with M, which follows the pointer until a right press puts it down (a move step), M puts
//   it back, or an undo, redo or reload lets it go back; with where it stood when picked up;
// - the turn of the placement preview (multiples of 15 degrees, added to the camera-following yaw).
extern trelEntity *structPointed;   // null for none; valid until the list changes
extern trelEntity *structCarried;   // null for none
extern float structPreviewTurn;     // radians

const float structTurnStep = 0.2617994f;  // 15 degrees

// The pointer at window pixel (x, y): a carried structure goes to the ground under it; otherwise the placed
// structure it points at (in front of the ground, no panel in the way, not paused) becomes structPointed.
void structEditPoint(int x, int y);
// Delete, ',' and '.', M, with the pointer at (x, y): 1 when the key was one of them.
int structEditKey(int key, int x, int y);
// A right press at (x, y): puts a carried structure down there; 1 when it did (the press and its release then
// do nothing else).
int structEditRightPress(int x, int y);
// 1 when the right release belongs to a press that put a structure down (and clears that).
int structEditTakeRelease(void);
// A carried structure goes back where it was picked up (before an undo, a redo or a reload).
void structEditDrop(void);
// Nothing pointed at or carried, no preview turn (modulesReset).
void structEditReset(void);
// 1 while the placement preview would stand in for something else: a structure is carried or pointed at.
int structEditBusy(void);

#endif
