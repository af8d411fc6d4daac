// trelStructKeep: the placed structures as unsaved changes (what world/structures lacks) and their recovery copy.
#ifndef TREL_STRUCT_KEEP_H
#define TREL_STRUCT_KEEP_H

// ---- state ----
// Owned by this module for the whole run: the placed structures as world/structures holds them, set by
// trelStructMarkSaved after every read or save of that file that worked (and after a refused read: then no
// structure stands and none is saved), and a cache of the last count.

void trelStructMarkSaved(void);
// As before the first read: nothing saved, nothing counted, no file refused (trelSceneReset).
void trelStructKeepReset(void);
// Placed structures that differ from what world/ holds: added, removed, moved or turned ones (a moved one
// counts once; a rise or sink with the ground under it is not a change of its own). Placing, removing,
// turning, moving, undoing or redoing one changes it; nothing else does.
int trelStructUnsaved(void);

// For the autosave (the recovery folder's "structures"): the file's bytes while there are unsaved changes
// (malloc'd, length in *size), else null; a check of a copy at path; and a restore of folder's copy in place
// of the placed structures (1 when done; a damaged copy changes nothing).
char *trelStructRecoverText(int *size);
int trelStructRecoverCheck(const char *path);
int trelStructRecoverApply(const char *folder);

#endif
