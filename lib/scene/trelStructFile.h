// trelStructFile: the placed structures' file world/structures: written with the world, read at start-up and
// on a reload; GL-free.
#ifndef TREL_STRUCT_FILE_H
#define TREL_STRUCT_FILE_H

// The file is plain text (see the README): a header line "vizezuz structures <version>", a line with the
// count, then one line per structure: model index, scale, x y z, rotations x y z, chunk a b.
const int trelStructFileVersion = 1;
#define TREL_STRUCT_FILE_NAME "structures"

// ---- state ----
// Owned by this module for the whole run: set when the last read refused the file (it was left as it was),
// cleared by a read or a save that succeeds. A save while it is set keeps the refused file's bytes as
// "structures.damaged" before it writes the current structures.
extern int trelStructFileRefused;

// Writes the placed structures (entities from sceneEntityCount on) to folder + "structures" through a
// temporary file, so a failed save leaves the previous file whole. 1 when written, or when there is nothing
// to write (no structure placed and no file stored).
int trelStructSave(const char *folder);
// Replaces the placed structures by those of folder + "structures": 1 when read, or when there is no file
// (then none stand). A damaged file is reported by name and line and left untouched, and no placed
// structure stands (the world loads without them): 0.
int trelStructLoad(const char *folder);
// The bytes trelStructSave would write now (malloc'd, length in *size), for copies of the file elsewhere.
char *trelStructFileText(int *size);
// 1 when the file at path reads as a structures file (else its fault is reported by line, as by a load).
int trelStructFileCheck(const char *path);

#endif
