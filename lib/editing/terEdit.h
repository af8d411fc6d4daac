// terEdit: terrain sculpting: brush strokes, vertex selection, edge split and collapse, re-homing, relaxation.
#ifndef TER_EDIT_H
#define TER_EDIT_H

#include "trelGravity.h"
#include "trelTerrain.h"

// One face around an edit-list vertex. vec and length are filled by the collapse pass.
struct touchingFace {
  int chunk;      // slot of the chunk holding the face
  int face;       // index in that chunk's face list
  int vert;       // corner (0, 1, 2) holding the vertex's copy
  float vec[3];   // edge from this corner to the next one in winding order
  float length;   // |vec|
};

// One selected vertex with its copies in the seven slots. The copy list ends at the first -1 or after three.
struct editVert {
  float distance;        // from the hit point, measured at selection
  int chunkIs[3];        // slot of each copy
  int vertIs[3];         // vertex index of each copy in its slot's chunk
  ArrayList *faceList;   // of touchingFace, owned by the entry; null for entries made by splitting
};

// Split bookkeeping: an edge cut by one face, waiting for the face across it.
struct todoEdge {
  int v0;
  int v1;
  int vn;   // midpoint vertex
  int ci;   // slot
};

// Split bookkeeping: a vertex made by splitting.
struct newVert {
  int chunk;
  int vert;
};

// A face queued for removal by the collapse pass.
struct deleteFaceEle {
  int c;
  int f;
};

// A face examined (done list) or rebuilt elsewhere (move queue) by the re-homing pass.
struct doneFace {
  int c;
  int f;
};

// Module state.
// Fixed for the whole run: the reach and the edge thresholds. The chunk scale, the slot table and the
// same-position distance are the terrain module's (terrainScale, chunkArrayCoords, terSamePosDist).
extern float rangeRatio;
extern float splitEdge;
extern float shrinkEdge;
// Trace switches: owned by developers, 0 at start and after terEditReset.
extern int terEditDebugMode;
extern int lengthDebug;
// The brush the player holds, owned by this module for the whole run and set by the player's keys
// (terEditStepSize, terEditStepStrength), back to their start by terEditReset: editBrushSize is the radius
// (selection and falloff), 2 to 20, 7 at start; editBrushStrength the factor on each dab's move, 0.1 to 3, 1 at
// start (the strokes move exactly as the original brushes at 1). Texture brushes take only the radius.
extern float editBrushSize;
extern float editBrushStrength;
extern const float editBrushSizeMin, editBrushSizeMax, editBrushStrengthMin, editBrushStrengthMax;
// Nothing else lives between strokes: every list of a stroke is made and released inside grandBrush (the
// per-stroke face look-up of terEditIndex.cpp keeps only its storage; the undo history lives in terUndo).

// The module's reset: the settings and trace switches back to their start values, the stroke look-up's storage
// released.
void terEditReset(void);
void setTerEditDebugMode(int debugMode);
// chunkArrayCoords[a] - chunkArrayCoords[b]; terSlotDelta gives the offset of slot a's frame from slot b's.
void chunkCoordsDelta(int a, int b, int *retCoords);

// The unit's face as it stood before a change, to tell afterwards whether it still exists.
struct unitFaceMark {
  int valid;
  trelTerrain *ter;
  int indexes[3];
};

// Edit types beyond grandBrush's original four (0 push/pull, 1 smooth, 2 combine, 3 paint): vertical moves in
// world y with the same cosine falloff and the same surgery as push. terEditRaise raises (push 1) or lowers
// (push 0); terEditFlatten moves toward the hit point's height (grandBrushFlatten: toward a given height).
enum { terEditRaise = 4, terEditFlatten = 5 };

// The brush keys: one step of the radius or the strength up (dir > 0) or down, held within their bounds.
void terEditStepSize(int dir);
void terEditStepStrength(int dir);

// Brushes (terEdit.cpp).
// 1 when a stroke on point q (in the frame of the unit's chunk) is within the brush's reach of the unit; a stroke
// beyond it changes nothing, and the brush outline is not drawn there.
int terEditInReach(const trelGravity *gravMem, const float *q);
void grandBrush(const float *loc, const float *vec, trelGravity *gravMem, int push, int editType,
                float detectRadius);
// Flatten: every selected vertex moves toward height y by at most the strength times the falloff.
void grandBrushFlatten(const float *loc, const float *vec, trelGravity *gravMem, float y);
void brushInternal1(const float *point, const float *vec, const float *norm, ArrayList *vertList,
                    trelTerrain **terArray, int push);
// Raise (dir 1), lower (dir -1) or flatten toward y (dir 0): the displacement of the vertical brushes.
void brushVertical(ArrayList *vertList, trelTerrain **terArray, int dir, float y);
void rayToFace(const float *loc, const float *vec, trelTerrain **terArray, int *retChunk, int *retFace,
               float *retScale, float *retBarys);
void infoBrush(const float *loc, const float *vec, int type, trelTerrain **terArray);
unitFaceMark terEditMarkUnitFace(const trelGravity *gravMem);
// Places the unit again when the marked face is gone or rebuilt; who names the caller in the trace line.
void terEditReplaceUnitIfFaceGone(trelGravity *gravMem, const unitFaceMark *mark, const char *who);
// After an undo or redo, which can bring back ground many units above or below the unit (a whole drag): also
// when the ground came up past the unit on its own face, and from on top of the ground at its place.
void terEditPlaceUnitAfterUndo(trelGravity *gravMem, const unitFaceMark *mark, const char *who);

// Selection (terEditSelect.cpp).
void fillEditVert(trelTerrain **terArray, editVert *eVert);
ArrayList *faceListFromVertSimple2(editVert *eVert, trelTerrain **terArray);
int checkVertList(ArrayList *vertList, const int *svlData);
void faceToList4(ArrayList *vertList, trelTerrain **terArray, int chunkOn, const float *point,
                 float detectRadius);
int editVertNumCopies(const editVert *eVert);

// Splitting (terEditSplit.cpp).
void checkLengthVert(editVert *eVert, trelTerrain **terArray, ArrayList *todo, ArrayList *newVertList);
int searchTodo(ArrayList *todo, int eVertChunkI, int index0, int index1);
vertTex *vertTexGetNext(ArrayList *vertList, int *retIndex, int *numVerts);
void completeTodoEdges(trelTerrain **terArray, ArrayList *todo, ArrayList *newVertList);
void registerNewVerts(ArrayList *eVertList, trelTerrain **terArray, ArrayList *newVertList);

// Collapse (terEditCollapse.cpp).
void shrinkBrushLazy(ArrayList *eVertList, trelTerrain **terArray, trelGravity *gMem);
void shrinkEndHandle2(touchingFace *tFace, trelTerrain **terArray, editVert *eVert, ArrayList *deleteList,
                      ArrayList *eVertList);
void deleteFaceFromEVert(ArrayList *eVertList, int c, int f, int v);
void deleteFaceFromFaceList(ArrayList *faceList, int chunk, int face);
int checkDeleteList(ArrayList *deleteList, int chunk, int face);

// Re-homing and the gap report (terEditRehome.cpp).
void simpleChunkChanging2(ArrayList *eVertList, trelTerrain **terArray, trelGravity *gMem);
void newVertEVertList(int c, int v, const float *loc, ArrayList *eVertList, trelTerrain **terArray);
int checkDoneList(ArrayList *doneList, int chunk, int face);
void totalEdgeCheck(trelTerrain **terArray);
int adjFace2(trelTerrain **terArray, int ignoreFace, int v0, int v1);

// Per-stroke face look-up (terEditIndex.cpp), live between terEditIndexBegin and terEditIndexEnd inside
// grandBrush. terEditFacesAround gives the faces of slot s holding vertex v, ascending, in *faces; outside a
// stroke *faces is null and the count is the chunk's face count, to be scanned. Every pass that rewrites a
// face's corners reports it (before/after corners, null for none); removals mark the slot stale.
void terEditIndexBegin(trelTerrain **terArray);
void terEditIndexEnd(void);
int terEditFacesAround(trelTerrain **terArray, int s, int v, const int **faces);
void terEditIndexCorners(trelTerrain *ter, int s, int f, const int *before, const int *after);
void terEditIndexStale(trelTerrain *ter, int s);
// The copy search of fillEditVert while no vertex has moved yet in the stroke (the selection): the first live
// record of slot c at p (a point of another slot's frame) moved by (x, z); 0 when the caller must scan.
int terEditFindCopy(trelTerrain **terArray, int c, const float *p, float x, float z, int *found);
// Called before the first vertex moves: from then on the copy search scans.
void terEditIndexPositionsMoving(void);
// Releases the storage the look-up keeps between strokes (terEditReset).
void terEditIndexRelease(void);

// Vertices shared beyond the seven (terEditPin.cpp), live between terEditPinBegin and terEditPinEnd inside a
// stroke: a vertex on the outer edge of the seven slots also has a copy in a loaded chunk outside them, which no
// stroke edits; moving it would open a crack there. So such vertices are dropped from the edit list, never the
// far end of a collapse, and an edge between two of them is never split. Only brushes wider than the original
// radius reach them from the unit's chunk.
void terEditPinBegin(trelTerrain **terArray);
void terEditPinEnd(void);
int terEditSharedBeyond(trelTerrain **terArray, int s, int v);
void terEditDropPinned(ArrayList *eVertList, trelTerrain **terArray);

// Relaxation (terEditSmooth.cpp).
void simpleSmooth(editVert *eVert, trelTerrain **terArray, float scalar);

#endif
