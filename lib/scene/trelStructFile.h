// trelStructFile: the placed structures' file world/structures: written with the world, read at start-up and
// on a reload; GL-free.
#ifndef TREL_STRUCT_FILE_H
#define TREL_STRUCT_FILE_H

// The file is plain text (see the README): a header line "vizezuz structures <version>", a line with the
// count, then one line per structure: model index, scale, x y z, rotations x y z, chunk a b.
const int trelStructFileVersion = 1;
#define TREL_STRUCT_FILE_NAME "structures"

// ---- state ----
// Owned by this module for the whole run: 1 while the stored file is one the last read could not read at all
// (or could not keep a copy of), so its bytes are not kept anywhere yet; cleared by a read that keeps them
// and by a save. A save while it is set first moves the file aside as "structures.damaged-N".
extern int trelStructFileRefused;
// Reads that replaced the placed structures (each trelStructLoad), counted over the run: who keeps a placed
// structure's address across tics knows from it that the list was emptied.
extern int trelStructLoads;

// Writes the placed structures (entities from sceneEntityCount on) to folder + "structures" through a
// temporary file, so a failed save leaves the previous file whole. 1 when written, or when there is nothing
// to write (no structure placed and no file stored).
int trelStructSave(const char *folder);
// Replaces the placed structures by those of folder + "structures": 1 when the file was read whole, or when
// there is no file (then none stand). A damaged file (0): every line that holds a structure still loads; each
// bad line is reported by file and line (on standard output and on screen); a file whose first line is not
// this format's loads nothing. Its bytes are kept as "structures.damaged-N" (a new N each time, never over
// an older copy; no second copy of the same bytes) before any save can replace it; an empty file has
// nothing to keep.
int trelStructLoad(const char *folder);
// The bytes trelStructSave would write now (malloc'd, length in *size), for copies of the file elsewhere.
char *trelStructFileText(int *size);
// 1 when the file at path reads as a structures file (else its fault is reported by line, as by a load).
int trelStructFileCheck(const char *path);

#endif
