// mouseEdit: right-button edits, the picking ray, structure placement and preview, brush outline, debug markers.
#ifndef VIZ_MOUSE_EDIT_H
#define VIZ_MOUSE_EDIT_H

#include "trel.h"
#include "trel/trelArrayList.h"

// A debug marker: a sphere or a segment, in the frame of the chunk chunkCoords (absolute coordinates).
struct floatingSphere {
  float pos[3];
  float scale;
};
struct floatingSeg {
  float point0[3];
  float point1[3];
};
union floatingShape {
  floatingSphere sphere;
  floatingSeg seg;
};
struct floatingEle {
  int id;  // 0 sphere, 1 segment
  int chunkCoords[2];
  floatingShape shape;
};

// The marker list: made by initFloatingList at start-up only when enableFloatingList is 1 (else null);
// owned by the shell, never emptied.
extern ArrayList *floatingList;


void initFloatingList(void);
// The module's reset: the marker list freed (null), no drag held, the pointer at (0, 0).
void mouseEditReset(void);
// The per-tic marker pass: walks the list and draws nothing.
void drawFloatingEles(void);
// The picking ray through window pixel (x, y): a unit direction in the centre frame in ret[0..2], ret[3] = 0.
void makeClickVect(int x, int y, float *ret);
// Right-button press at (x, y): the brush of the selected hot bar under the mouse. With a sculpting or texture
// brush it also starts a drag: until mouseEditDragEnd, mouseEditDragTic dabs again where the pointer goes, and
// the whole drag is one undo step. A press on ground beyond the reach says so on screen.
void editTerStart(int x, int y);
// The drag (mouseEdit.cpp; state owned there, from a press to its release): the pointer's latest position
// (motion events), the dab a tic owes (once per tic, after the events), the release.
void mouseEditPointer(int x, int y);
void mouseEditDragTic(void);
void mouseEditDragEnd(void);
int mouseEditDragging(void);
// [ and ] step the brush radius, with Shift the strength; the brush line on screen shows both.
void mouseEditBrushKey(int key, int shift);
// 1 when ground point q (centre frame) is within the brush's reach of the unit (the ring's colour, the message).
int mouseEditInReach(const float *q);
// The terrain point under window pixel (x, y): slot of the hit chunk (-1 for none) and the hit point in
// that slot's frame.
int mouseEditPick(int x, int y, float *hit);
// 1 while a brush with a reach is chosen: a texture brush, or Push, Pull, Smooth, Combine, Raise, Lower, Flatten.
int mouseEditBrushChosen(void);
// What a right release at window pixel (x, y) places for the structure item chosen on the item bar: its model
// (the item's), scale, place (loc in the frame of the hit slot, base on the ground), turn and chunk.
struct mouseEditPlace {
  int modelIndex;
  trelModel *model;
  float scale;
  int slot;
  float loc[3];
  float rots[3];
  int chunk[2];
};
// 0 when no structure item is chosen or there is no ground under the pointer.
int mouseEditPlacement(int x, int y, mouseEditPlace *out);
// A structure entity where the mouse points (placeStrutureAt: at window pixel (x, y)).
void placeStruture(void);
void placeStrutureAt(int x, int y);

// GL side (mouseEditDraw.cpp; the brush outline in mouseEditRing.cpp).
void renderStruture(void);
// The ring of the chosen brush's radius on the ground under the pointer, gold where a stroke would act and
// dashed red beyond the reach; nothing over the sky. Once per tic.
void renderBrushRing(void);
void renderModelWireFrame(trelModel *mod, trelCamera *cam, const float *loc, const float *rots, float scale,
                          const int *chunkCoord);

#endif
