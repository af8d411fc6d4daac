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
  int saveErrno;          // in memory only: why its last save failed (an errno), 0 after a save that worked
  int saveWarned;         // in memory only: 1 once that failure was told on screen (until a save works)
};

// ---- state ----
// Settings, owned by this module and fixed for the whole run: block size of a chunk's vertex and face lists;
// the grid every chunk is made and placed on: terrainScale (18, the circumradius of a chunk's hexagon) and
// terrainEdge (6, grid steps from a chunk's centre to its corners). Every module reads these two here.
extern int terArrayListSize;
extern float terrainScale;
extern int terrainEdge;
// Streaming settings, owned by this module: the radius of the loaded hexagon around the unit (6), fixed; and
// savingOn (0 at start), toggled by the P key: 1 while a streaming step saves the chunks it drops.
extern int terrainViewRadius;
extern int savingOn;

// The neighbour slot table, a constant: slot 0 is a chunk itself, slots 1 to 6 its neighbours as
// chunk-coordinate offsets, in order of decreasing direction angle from 150 degrees.
extern const int chunkArrayCoords[7][2];
// The slot whose table entry is the offset (da, db), or -1 when it is not a neighbour's.
int terSlotOf(int da, int db);

// World, owned by this module (the list owns its chunks): the loaded chunks as pointers to trelTerrain.
// Made by initTers at start-up, freed and rebuilt by terReloadWorld (the reload command and the pause menu's
// Load), kept full around the unit by terStreamStep (walkOverEdge). All three build a chunk the same way:
// from its file in world/, generated when it has none, left missing when its file is rejected.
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
// The offset (x, z) of slot a's frame from slot b's, at terrainScale: a point of slot a's frame plus the
// offset is the same point in slot b's frame (y is the same in every frame).
void terSlotDelta(int a, int b, float *x, float *z);
// The three neighbour slots that can share a point of a chunk's border, nearest direction first: from the
// point's direction angle (x towards z) in the chunk's frame, in sectors of 60 degrees.
void terBorderSlots(const float *p, int slots[3]);

// Atlas tiles (trelTerrain.cpp): a face is drawn with one tile, the one most of its corners carry (corner 0's
// when all differ), 0 to 8: coordinates interpolated between two cells would smear the cells between them.
// Corner k of a face takes the k-th point of the sample triangle inside the top-left cell (u, v pairs, v = 1
// the image's top), moved to the tile's cell: terTileUV. The drawing and the OBJ export use the same rule.
extern const char *const terAtlasResName;  // "res/Terrain/atlas4.png": the atlas of the nine tiles
extern const float terTileSampleUV[6];
int terFaceTile(int t0, int t1, int t2);
void terTileUV(int tile, int corner, float uv[2]);

// Accessors: pointers into the chunk's lists; indices must be valid.
void terFaceVerts(trelTerrain *ter, int faceIndex, float **p0, float **p1, float **p2);
int *terFaceVertIs(trelTerrain *ter, int faceIndex);
int *getTerFace(trelTerrain *ter, int faceIndex);
faceEle *getTerFaceEle(trelTerrain *ter, int faceIndex);
float *terVert(trelTerrain *ter, int vertIndex);
float *getTerVertLoc(trelTerrain *ter, int vertIndex);
vertTex *getTerVert(trelTerrain *ter, int vertIndex);
// terVert without a call for a vertex of the first block (where a generated chunk's vertices all are): the
// face walks look up three corners per face.
inline float *terVertFast(trelTerrain *ter, int i) {
  ArrayList *first = ter->verts;
  if (i >= 0 && i < first->curEles) {
    return ((vertTex *)arrayListData(first))[i].loc;
  }
  return terVert(ter, i);
}
// Counts that read an empty neighbour slot (null) as a chunk with no vertices and no faces.
int terNumVerts(const trelTerrain *ter);
int terNumFaces(const trelTerrain *ter);

// The per-slot face walk over a neighbourhood of 7 slots (null for a chunk not loaded): slot 0 first, each
// chunk's faces in list order. enter(slot, ter, ox, oz) comes first for every loaded slot, with the offset
// (ox, oz) of its frame from slot 0's, and returns false to pass the slot by; then face(slot, index, f0, f1,
// f2) sees each of its faces, the corners pointing into the chunk's vertex list (in the slot's own frame).
template <class Enter, class Face>
void terForEachSlotFace(trelTerrain *const *terArray, Enter enter, Face face) {
  for (int s = 0; s < 7; s++) {
    trelTerrain *ter = terArray[s];
    float ox = 0.0f, oz = 0.0f;
    if (!ter) continue;
    terSlotDelta(s, 0, &ox, &oz);
    if (!enter(s, ter, ox, oz)) continue;
    int index = 0;
    for (ArrayList *blk = ter->faces; blk; blk = blk->next) {
      const faceEle *faces = (const faceEle *)arrayListData(blk);
      for (int j = 0; j < blk->curEles; j++, index++) {
        const int *is = faces[j].indexes;
        face(s, index, terVertFast(ter, is[0]), terVertFast(ter, is[1]), terVertFast(ter, is[2]));
      }
    }
  }
}

// Change marks: terTouch renews the revision (drawn copies of the chunk are stale); terMarkEdited also marks
// the chunk unsaved. Every path that changes a loaded chunk's verts or faces calls one of them.
unsigned terNextRevision(void);
void terTouch(trelTerrain *ter);
void terMarkEdited(trelTerrain *ter);

// The mesh by position and by edge (trelTerrainMesh.cpp). Two positions read in one frame are the same vertex
// when they lie nearer than terSamePosDist: so are a vertex's copies in the chunks that share it, and a
// position looked up again.
const float terSamePosDist = 0.001f;
// |d| < terSamePosDist, d the difference of two positions, decided exactly as vectNorm decides it; the squared
// sum settles the far cases without the root (copy searches compare thousands of positions per stroke).
int terNearDelta(const float *d);
int terSamePos(const float *a, const float *b);
// Vertices by position, one rule: the live vertex with the lowest index at the position. A retired record
// (exists 0) is no vertex, even where it still lies: its slot is free for the next new vertex.
// terVertIndex: that vertex, or -1.
int terVertIndex(trelTerrain *ter, const float *p);
// The two ends of an edge at once (a record found as p0's is not tried for p1): 1 when both are found, else 0
// with the ones not found at -1.
int terVertIndex2(trelTerrain *ter, const float *p0, const float *p1, int *index0, int *index1);
// The face across an edge: the first face of ter in index order, other than ignoreFace (-1 for none), that has
// the distinct vertices v0 and v1 (either order) as an edge, or -1. *edge, when edge is not null, gets the
// edge's number on it: 0 f0-f1, 1 f0-f2, 2 f1-f2 (type codes 1 to 3).
int terFaceAcross(trelTerrain *ter, int v0, int v1, int ignoreFace, int *edge);
// The height at (x, z) of the face p0 p1 p2 seen from above (all in one frame): 1 with *y set when the point
// lies on it (a point on a shared edge lies on both), else 0; a face seen edge-on from above holds no point.
int terFaceHeightAt(const float *p0, const float *p1, const float *p2, float x, float z, float *y);

// Releasing chunks (trelTerrain.cpp).
void freeTerrain(trelTerrain *ter);
void freeWorld(ArrayList *terList);
// The module's reset: the loaded and the held chunks freed (teras null, the save retries' pause back to its
// first) and savingOn back to 0, as before start-up (initTers
// then builds the start-up hexagon). The revision counter never goes back.
void terReset(void);

// The loaded-chunk list (trelTerrainStream.cpp). Distances are hexagonal: max(|da|, |db|, |da + db|).
long long terHexDistance(int a1, int b1, int a2, int b2);
int terInHexagon(int a, int b, const int middle[2], int radius);
trelTerrain *terListFind(ArrayList *terList, int a, int b);
void terListAdd(ArrayList *terList, trelTerrain *ter);  // into the first free place
// Ensures chunk (coX, coY): already loaded, else read from world/, else generated ("ter: %p" trace).
void checkAndSpawn(ArrayList *terList, int coX, int coY, float scale, int edge);
// Ensures every chunk within reach of middle; trace 1 prints "ter: %p" for each generated chunk.
void terFillHexagon(ArrayList *terList, const int middle[2], int reach, float scale, int edge, int trace);
// The streaming step: drops the chunks at distance >= radius (saved first when saving is 1), then fills the
// hexagon of radius - 1 (a held chunk comes back before world/ is asked). A dropped chunk with edits world/
// lacks (saving off, or its save failed) is never let go of: it joins the held chunks.
void terStreamStep(const int middle[2], int radius, ArrayList *terList, int saving, float scale, int edge);
// Frees terList and the held chunks (the reload gives up their edits) and returns a fresh list holding the
// hexagon of reach around middle; trace 1 prints the reload command's "World Freed" and "reinit".
ArrayList *terReloadWorld(ArrayList *terList, const int middle[2], int reach, int trace);

// Held chunks (trelTerrainHeld.cpp): changed chunks that streamed out of the loaded hexagon while world/ lacks
// their edits, kept in memory as they were until a save writes them (C, Save, "Save and quit", or, with saving
// on, the retry below) or a reload gives them up. Owned by this module (the list owns its chunks); they are
// unsaved chunks of the world: counted, saved, autosaved, and back in the hexagon when the walker returns.
// Memory is what the edits take: about 8 KB for a chunk of the default size.
ArrayList *terHeldList(void);   // of trelTerrain *; null while nothing is held
int terHeldCount(void);
void terHeldAdd(trelTerrain *ter);
trelTerrain *terHeldTake(int a, int b);  // out of the held chunks (the caller owns it), or null
void terHeldFreeAll(void);
// Saves that keep failing (saving on): the held chunks are tried again a few at a time, after a pause that
// doubles with every failed try (terHeldRetryFirstMs up to terHeldRetryMaxMs) and starts again after a save
// that worked; nowMs is the program's ms clock. A chunk written is let go of.
extern const unsigned terHeldRetryFirstMs;  // 1000
extern const unsigned terHeldRetryMaxMs;    // 60000
extern const int terHeldRetryBatch;         // 16 chunks per try
void terHeldRetry(unsigned nowMs, int saving);
// A failed save of a held chunk outside the retry (a streaming step) waits for the pause too.
void terHeldRetryLater(void);
unsigned terHeldRetryPauseMs(void);  // the pause before the next try (for tests)

// The world's folders (trelTerrainFile.cpp), each ending in "/": the chunk files, the structures and the
// items in terWorldDir() ("world/" unless the player chose another), the autosave beside it in
// terRecoverDir() (the same name + "-recovery/", never inside the world, so its listing cannot see it).
// Owned by this module; set before start-up reads the world, fixed for the run after that.
const char *terWorldDir(void);
const char *terRecoverDir(void);
// dir with or without a trailing "/"; 0 (nothing changed) when it is empty, the root, too long, or ends in
// "." or ".." (whose recovery folder would not be beside it; the command line hands over absolute paths).
int terSetWorldDir(const char *dir);

// Chunk files (trelTerrainFile.cpp, trelTerrainSave.cpp). relFolder and directory end in "/".
// A save is durable: the file is on the disk, under its name, when it reports success, which also clears
// the chunk's unsaved mark. A failed save leaves the previous file as it was and names the file.
int intStrSize(int i);
void terrainFileName(char *out, int outSize, const char *relFolder, int a, int b);
// The chunk's file bytes, exactly as a save writes them: the 16-byte header (numVerts, numFaces, chunkCoords),
// then the raw vertex and face records of the lists. A fresh buffer the caller frees; *size is its length.
char *terChunkBytes(trelTerrain *ter, int *size);
int saveTerrainFiles(trelTerrain *ter, const char *relFolder);  // 1 written, 0 failed (old file kept)
int saveTerrainList(ArrayList *terList, const char *relFolder);  // chunks written
// A failed save keeps the reason in the chunk's saveErrno. terSaveTell puts the failures of a batch on screen
// ("Cannot save world/00: permission denied", "(and N more chunks)" when there are more), each chunk once
// until one of its saves works; only chunks with unsaved edits unless all is 1 (a save the player asked for).
void terSaveTell(trelTerrain **chunks, int count, const int *saved, int all);
// The system's reason as a player reads it: strerror's text starting in lower case.
void terSaveReason(int err, char *out, int outSize);
// Saves count chunks as one batch (one folder flush); saved[i] (if not null) gets 1 or 0; returns written.
int terSaveChunks(trelTerrain **chunks, int count, const char *relFolder, int *saved);
// The folder scan: every stored chunk within radius of middleCoord (rejected files are skipped).
void loadTerrainFilesCoords(ArrayList *terList, const char *directory, const int middleCoord[2], int radius);
// One chunk, opened by its name: 1 added; 0 no file; -1 a file that cannot be opened or trusted.
int loadTerrainOneFilesCoords(ArrayList *terList, const char *directory, const int middleCoord[2]);
// Why the last file read was refused, for the player ("is damaged", "is not a chunk file", "cannot be read:
// Permission denied"); set by every refusal, owned by this module.
const char *terLastRefusal(void);
// What the last terFillHexagon did: chunks read from their files, made new, left missing (their file refused).
void terLastFill(int *loaded, int *made, int *missing);
// A folder entry's name as a chunk file's: 1 with (a, b) when a save could have written it; -1 for digits
// and '-' of odd length (named by the scan); 0 for anything else ("structures", "0001", "a.png").
int terChunkName(const char *name, int *a, int *b);
// Chunk (a, b) read from its file in directory into a new chunk the caller frees (freeTerrain), with the
// same checks as the loaders; null with found 0 (no file) or -1 (refused or unopenable, the file named).
trelTerrain *terReadChunk(const char *directory, int a, int b, int *found);

#endif
