// modules: every module of the program back to its start state at once.
#ifndef VIZ_MODULES_H
#define VIZ_MODULES_H

// Each module's own reset, in an order that lets each release what it holds: the panels (and the recovery
// offer they hold), the recovery files' state, the undo history, editing, walking, the scene, the loaded world,
// the notices, the keys, the debug markers, the structure edits, the frame view; then the walking unit is
// freed (gMem null).
// Start-up runs it before it builds anything, shut-down to release everything, and the tests' fixtures around
// each test. The loop's own state (running, the tic clock) is not a module's: it stays.
void modulesReset(void);

#endif
