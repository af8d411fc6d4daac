// worldKeep: what keeps the player's world: save, reload and placing the unit in one function that the keys,
// the pause menu and the prompts call, and the tic's streaming, autosave and save retries; no GL calls.
#ifndef VIZ_WORLD_KEEP_H
#define VIZ_WORLD_KEEP_H

// Stateless: the world is the terrain module's (teras and the held chunks), the placed structures the
// scene's, the items the bag's, the unit gMem (main.h).

// One world command (a uiWorldAction of plimbUi.h):
//  - uiWorldSave: every loaded and held chunk, the placed structures and the items to the world folder;
//    1 when all of it was written (what was not stays unsaved, told on screen);
//  - uiWorldReload, uiWorldReloadTraced (V's, with its trace lines): the chunks around the unit, the
//    structures and the items come back from the world folder; the unsaved edits, their recovery files of
//    this run and the undo history go; the unit is placed on the new ground;
//  - uiWorldPlaceUnit: the unit on the ground at its x and z, or back at the spawn when no ground is there.
int worldCommand(int action);
// Hands worldCommand to the panels (uiShell) and its placement to the walking module, and the structures and the
// items to the autosave; called once at start-up, before the world is read.
void worldKeepInstall(void);
// R: the unit back at the spawn (the chunks the reset drops are kept as streaming keeps them). With no ground
// there either, the unit waits unplaced (typeIndex 8: no tic moves it) until a command places it.
void worldUnitToSpawn(void);
// After the tic's move: streaming when the unit changed chunk (and the unit placed when its own chunk streamed
// in under it).
void worldKeepStep(void);
// Every tic, paused or not, with the ms clock: the held chunks' save retries and the autosave.
void worldKeepTic(unsigned nowMs);

#endif
