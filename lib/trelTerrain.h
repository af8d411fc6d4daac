// trelTerrain: terrain chunks on the hexagonal lattice, their flat generation, chunk files and streaming.
#ifndef TREL_TERRAIN_H
#define TREL_TERRAIN_H

#include "trel/trelArrayList.h"

// One vertex. exists 0 marks a slot retired by editing (a later new vertex may reuse it).
struct vertTex {
  int exists;
  float loc[3];
  int texi;
};

// One triangle: indices into the chunk's vertex list; the order is the winding (normal (P1-P0)x(P2-P0)).
struct faceEle {
  int indexes[3];
};

// One chunk. numVerts and numFaces always equal the lengths of verts and faces.
struct trelTerrain {
  int numVerts;
  int numFaces;
  int chunkCoords[2];
  ArrayList *verts;       // of vertTex, blocks of terArrayListSize, overflow terOverflow() (200)
  ArrayList *faces;       // of faceEle, blocks of terArrayListSize, overflow terOverflow() (200)
  ArrayList *movedVerts;  // of int, blocks of 10; never filled
  int unsaved;            // in memory only: 1 while the chunk holds edits that world/ does not have
  unsigned revision;      // in memory only: unique over the run, renewed by every change to verts or faces
};

// ---- state ----
// Setting, owned by this module: block size of a chunk's vertex and face lists; fixed for the whole run.
extern int terArrayListSize;

// World, owned by this module (the list owns its chunks): the loaded chunks as pointers to trelTerrain.
// Made by initTers at start-up, freed and rebuilt by the reload command and the pause menu's Load, kept full
// around the unit by walkOverEdge.
extern ArrayList *teras;

// Generation and the hexagonal grid (trelTerrain.cpp).
trelTerrain *initTerrain(int edge, int x, int y, float scale);
void initTers(void);
// Overflow of a chunk's vertex and face lists: 0.8 of terArrayListSize, truncated.
int terOverflow(void);
int numHexVerts(int radius);
int numHexFaces(int radius);
// Column range of grid row r in a hexagon of the given radius (vertices of a chunk, chunks around one).
int hexRowFirst(int radius, int r);
int hexRowLast(int radius, int r);
void genHexVertsAL(int radius, float scale, ArrayList *verts);
void genHexFaceAL(int radius, ArrayList *faces);
void terToWorld(int tx, int ty, float *wx, float *wy, float scale);
void terToWorldNew(int tx, int ty, float *wx, float *wy, float scale);
void worldToTer(float wx, float wz, int *terX, int *terZ, float scale);

// Accessors: pointers into the chunk's lists; indices must be valid.
void terFaceVerts(trelTerrain *ter, int faceIndex, float **p0, float **p1, float **p2);
int *terFaceVertIs(trelTerrain *ter, int faceIndex);
int *getTerFace(trelTerrain *ter, int faceIndex);
faceEle *getTerFaceEle(trelTerrain *ter, int faceIndex);
float *terVert(trelTerrain *ter, int vertIndex);
float *getTerVertLoc(trelTerrain *ter, int vertIndex);
vertTex *getTerVert(trelTerrain *ter, int vertIndex);
// Counts that read an empty neighbour slot (null) as a chunk with no vertices and no faces.
int terNumVerts(const trelTerrain *ter);
int terNumFaces(const trelTerrain *ter);

// Change marks: terTouch renews the revision (drawn copies of the chunk are stale); terMarkEdited also marks
// the chunk unsaved. Every path that changes a loaded chunk's verts or faces calls one of them.
unsigned terNextRevision(void);
void terTouch(trelTerrain *ter);
void terMarkEdited(trelTerrain *ter);

// The loaded-chunk list: ensuring one chunk, releasing chunks.
void checkAndSpawn(ArrayList *terList, int coX, int coY, float scale, int edge);
void freeTerrain(trelTerrain *ter);
void freeWorld(ArrayList *terList);

// Chunk files (trelTerrainFile.cpp). relFolder and directory end in "/".
int intStrSize(int i);
void terrainFileName(char *out, int outSize, const char *relFolder, int a, int b);
int saveTerrainFiles(trelTerrain *ter, const char *relFolder);  // 1 written, 0 failed (old file kept)
void saveTerrainList(ArrayList *terList, const char *relFolder);
void loadTerrainFilesCoords(ArrayList *terList, const char *directory, const int middleCoord[2], int radius);
int loadTerrainOneFilesCoords(ArrayList *terList, const char *directory, const int middleCoord[2]);

#endif
