// terRecover: crash recovery of unsaved chunks: the changed-chunk count, the autosave, the save that clears it.
#ifndef TER_RECOVER_H
#define TER_RECOVER_H

#include <ctime>

#include "trelTerrain.h"

// Recovery files are chunk files in their own folder beside the world's (terRecoverDir(), never inside it,
// so the world's listing cannot see them): "world-recovery/00" holds the last autosaved state of chunk (0, 0).

// ---- state ----
// Settings, fixed for the run: ms of play between two autosaves, and the time one tic may spend writing
// recovery files (the autosave is spread over as many tics as it needs; at least one file goes per tic).
extern unsigned terRecoverIntervalMs;  // 30000
extern double terRecoverTicBudgetMs;   // 1.0

// Autosave state, owned by this module from the first terRecoverTic to terRecoverReset:
//  - the recovery files this run wrote (coords and the revision written), so an unchanged chunk is not
//    written twice and "Quit without saving" knows what it made;
//  - the files kept from an earlier run by "Later", which the autosave never overwrites;
//  - the autosave being staged: a snapshot of the changed chunks taken in one tic, written as ".stage" files
//    over the next tics, then renamed into place together in one tic, so a crash leaves either the old or
//    the new set, never a mix of neighbouring chunks from two moments.

// Loaded chunks that hold edits world/ does not have.
int terCountUnsaved(ArrayList *terList);

// One tic of the autosave, with the ms clock: every terRecoverIntervalMs a snapshot of the changed chunks
// (those not yet written at their revision) is taken, and a staged snapshot is written within the budget.
// Prints "Recovery: %d chunks written to world-recovery/" when a snapshot lands.
void terRecoverTic(ArrayList *terList, unsigned nowMs);
// 1 while a snapshot is being staged, or the files it replaced are being let go.
int terRecoverBusy(void);

// Streaming: before a step around centre drops the chunks outside radius, the changed ones are written to
// the recovery folder when saving is off (with saving on the step writes them to world/ itself);
// terRecoverStreamDone, after the step, removes recovery files its saves made stale.
void terRecoverStreamOut(ArrayList *terList, const int centre[2], int radius, int saving);
void terRecoverStreamDone(void);

// The save (C, Save, "Save and quit"): every loaded chunk to world/; a chunk saved is no longer unsaved and
// its recovery file goes. Returns how many chunks could not be written (their edits stay unsaved).
int terRecoverSaveWorld(ArrayList *terList);
// "Quit without saving": the recovery files this run wrote are removed.
void terRecoverDropSession(void);

// ---- start-up ----
// What the recovery folder offers: valid recovery files newer than their files in world/, loaded as chunks.
struct terRecoverOffer {
  ArrayList *chunks;  // pointers to trelTerrain, owned by the offer until restored or released
  int count;
  int damaged;        // files that failed the chunk-file checks: reported by name, left alone
  time_t newest;      // modification time of the newest offered file
};
// Scans the recovery folder: removes unfinished ".stage"/".tmp" files and files made stale by world/
// (not newer than their world/ file); fills offer (count 0: nothing to offer).
void terRecoverScan(terRecoverOffer *offer);
// Restore: the offered chunks replace the loaded ones with their coordinates (or join the list) as
// changed chunks, so a save writes them to world/. The files stay until a save or a discard.
void terRecoverRestore(terRecoverOffer *offer, ArrayList *terList);
// Discard: the offered files are removed. Later: they are kept, and the autosave leaves them alone.
void terRecoverDiscard(terRecoverOffer *offer);
void terRecoverLater(terRecoverOffer *offer);
// "HH:MM" for a time on the day of now (local time), else "YYYY-MM-DD HH:MM".
void terRecoverTimeText(char *out, int outSize, time_t when, time_t now);

// The module's reset (start-up, shut-down, the tests' fixtures): its state released, the autosave clock back to
// its start; a staged snapshot not yet renamed is dropped with its ".stage" files.
void terRecoverReset(void);

#endif
