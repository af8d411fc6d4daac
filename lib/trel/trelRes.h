// trelRes: the resource folder the program reads its shaders, images, models and font from.
#ifndef TREL_RES_H
#define TREL_RES_H

// How to open a resource: name it "res/..." as it sits in the repository (res/model/wall1.obj) and open
// the name trelResPath gives back; the readers textFileRead (shaders), trelReadModel (models),
// trelAtlasInitFT2 (the font) and the shell's loadTexture (images) already do, so a "res/..." literal
// handed to them is found wherever the resources are. Never open a "res/..." name directly.

// ---- state ----
// The chosen folder, ending in "/": "res/" in the working folder (the default), or the installed share
// folder (P/share/vizezuz/ beside P/bin/vizezuz). Owned by this module; set once at start-up, before the
// first resource is read (trelResChoose), and fixed for the run.
const char *trelResDir(void);

// Where the resources come from: res/ of the working folder when it is a folder there, else shareDir when
// it is a folder; trelResNone (the folder left as it was) when neither is.
enum trelResWhere { trelResNone = 0, trelResWorking = 1, trelResShare = 2 };
int trelResChoose(const char *shareDir);
// dir with or without a trailing "/"; 0 (nothing changed) when it is empty or too long.
int trelResSetDir(const char *dir);

// The installed share folder of the executable at exePath: its folder's ../share/vizezuz/, written to out
// (made absolute and tidied when it exists). 0 when exePath has no folder part or out is too small.
int trelResShareDir(const char *exePath, char *out, int outSize);

// path with a leading "res/" replaced by the chosen folder, into out; any other path as it is. Returns out
// (an empty string when path does not fit).
const char *trelResPath(char *out, int outSize, const char *path);

#endif
