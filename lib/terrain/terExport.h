// terExport: the terrain as one OBJ mesh for modelling tools, with its material and the atlas beside it.
#ifndef TER_EXPORT_H
#define TER_EXPORT_H

#include "trelTerrain.h"

// Stateless: each export works on its own files and keeps nothing.

// An export writes OUT.obj, OUT.mtl (one material, "terrain", naming the atlas) and OUT.png (a copy of the
// terrain atlas), OUT being the OBJ's path without a trailing ".obj". The mesh is in chunk (0, 0)'s frame
// (each chunk's offset applied, y up), one object "chunk_A_B" per chunk with its live vertices and the faces
// the drawing shows; each face corner's texture coordinates are those the drawing gives it (terTileUV).
// All three files are written under temporary names and renamed when complete, so a failed export leaves
// what was there before.
struct terExportStats {
  int chunks;       // chunks written
  long long faces;  // triangles written
  long long verts;  // vertices written
  int skipped;      // chunk files left out (terExportWorld), each named as a fault
};

// OUT.mtl and OUT.png for objPath; 0 when they do not fit size.
int terExportNames(const char *objPath, char *mtlPath, char *pngPath, int size);

// The given chunks, in that order. 1 written; 0 failed, with the reason (naming the file) in why.
int terExportChunks(trelTerrain *const *chunks, int count, const char *objPath, const char *atlasPath,
                    float scale, terExportStats *stats, char *why, int whySize);

// Every chunk file of the folder worldDir (ending in "/"), in coordinate order, one at a time. A damaged file
// (or a digit name a save cannot write) is skipped and named with logNoticeFault. Fails, writing nothing,
// when the folder cannot be read or holds no readable chunk.
int terExportWorld(const char *worldDir, const char *objPath, const char *atlasPath, float scale,
                   terExportStats *stats, char *why, int whySize);

// The loaded chunks of terList (pointers to trelTerrain) beside the world folder, named after it ("world/"
// gives world.obj, world.mtl, world.png), the pause menu's Export; the OBJ's path goes to objPath.
int terExportList(ArrayList *terList, const char *worldDir, const char *atlasPath, float scale, char *objPath,
                  int objPathSize, terExportStats *stats, char *why, int whySize);

#endif
