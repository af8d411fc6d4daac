// terRecover: crash recovery of unsaved chunks: the changed-chunk count, the autosave, the save that clears it.
#ifndef TER_RECOVER_H
#define TER_RECOVER_H

#include <ctime>

#include "trelTerrain.h"

// Recovery files are chunk files in their own folder beside the world's (terRecoverDir(), never inside it,
// so the world's listing cannot see them): "world-recovery/00" holds the last autosaved state of chunk (0, 0).
// The world's other files (the placed structures, the items) are kept there under their own names.
// Files an earlier run offered and the player left for later ("Later") are moved into its "later/" folder,
// so the autosave can protect newer edits of the same chunks; the next start offers the newest of the two.

// ---- state ----
// Settings, fixed for the run: ms of play between two autosaves, and the time one tic may spend writing
// recovery files (the autosave is spread over as many tics as it needs; at least one file goes per tic).
extern unsigned terRecoverIntervalMs;  // 30000
extern double terRecoverTicBudgetMs;   // 1.0

// Autosave state, owned by this module from the first terRecoverTic to terRecoverReset:
//  - the recovery files this run wrote (coords and the revision written), so an unchanged chunk is not
//    written twice and "Quit without saving" knows what it made;
//  - for each of the world's other files, the bytes this run last wrote (as a hash);
//  - the autosave being staged: a snapshot of the changed chunks taken in one tic, written as ".stage" files
//    over the next tics, then renamed into place together in one tic, so a crash leaves either the old or
//    the new set, never a mix of neighbouring chunks from two moments.

// Chunks that hold edits world/ does not have: those of the list and the held ones (trelTerrain.h).
int terCountUnsaved(ArrayList *terList);

// The world's files besides the chunks that the autosave keeps, each by its name in the world folder. Its
// module gives: text, the bytes a save would write now (malloc'd, length in *size), or null when world/ holds
// that state already; check, 1 when the file at path reads back (a damaged one is reported by its reader);
// apply, the file folder + name replaces the module's state (Restore), 1 when it did. label names it in the
// recovery panel's title ("structures"). Registered once at start-up; at most terRecoverMaxFiles.
enum { terRecoverMaxFiles = 4 };
struct terRecoverFile {
  const char *name;
  const char *label;
  char *(*text)(int *size);
  int (*check)(const char *path);
  int (*apply)(const char *folder);
};
void terRecoverAddFile(const terRecoverFile *file);
int terRecoverFileCount(void);
const terRecoverFile *terRecoverFileAt(int i);
// After a save wrote the file to world/: its recovery copies are stale and go.
void terRecoverFileSaved(const char *name);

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

// The save (C, Save, "Save and quit"): every loaded and held chunk to world/; a chunk saved is no longer
// unsaved and its recovery files go; a held chunk saved is let go of. Failures are told on screen (each chunk
// the player asked to save, again at every such save). Returns how many chunks could not be written (their
// edits stay unsaved).
int terRecoverSaveWorld(ArrayList *terList);
// "Quit without saving", and a reload that gives the unsaved edits up: the recovery files this run wrote (and
// the ones it restored) are removed; files left for later by an earlier run stay.
void terRecoverDropSession(void);

// ---- start-up ----
// What the recovery folder offers: for each chunk and each other file, the newest valid recovery file (of the
// folder and its "later/" folder) that is newer than its file in world/; the chunks loaded.
struct terRecoverOffer {
  ArrayList *chunks;  // pointers to trelTerrain, owned by the offer until restored or released
  ArrayList *later;   // of int, one per chunk: 1 when its file is in "later/"
  int count;          // chunks offered
  int damaged;        // files that failed the checks: reported by name, left alone
  time_t newest;      // modification time of the newest offered file
  int files;          // bit i: the other file terRecoverFileAt(i) is offered
  int filesLater;     // bit i: from "later/"
};
// 1 when the offer holds anything (chunks or other files).
int terRecoverOffered(const terRecoverOffer *offer);
// Scans the recovery folder: removes unfinished ".stage"/".tmp" files and files made stale by world/
// (not newer than their world/ file); fills offer (nothing offered: terRecoverOffered is 0).
void terRecoverScan(terRecoverOffer *offer);
// Restore: the offered chunks replace the loaded (or held) ones with their coordinates, or join the list, as
// changed chunks, so a save writes them to world/; the other files replace their modules' state. The files
// stay until a save or a discard.
void terRecoverRestore(terRecoverOffer *offer, ArrayList *terList);
// Discard: the offered files are removed (in both folders). Later: files of the folder itself move into
// "later/", where the autosave never writes, so they are offered again at the next start beside newer edits.
void terRecoverDiscard(terRecoverOffer *offer);
void terRecoverLater(terRecoverOffer *offer);
// "HH:MM" for a time on the day of now (local time), else "YYYY-MM-DD HH:MM".
void terRecoverTimeText(char *out, int outSize, time_t when, time_t now);

// The module's reset (start-up, shut-down, the tests' fixtures): its state released, the autosave clock back to
// its start, no other files registered (the shell registers them after it); a staged snapshot not yet renamed
// is dropped with its ".stage" files.
void terRecoverReset(void);

#endif
