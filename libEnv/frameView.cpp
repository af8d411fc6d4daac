// frameView: the walker, the camera and the play clock between two tics, interpolated; GL-free.
#include "frameView.h"

#include <cmath>
#include <cstring>

#include "settings.h"
#include "trelTerrain.h"

// Keeps two snapshots of the walker, camera and play clock, viewBefore and viewLast, and blends
// them into the picture's view. Around each tic frameViewTicBegin makes both equal and
// frameViewTicEnd refreshes viewLast, so their difference is what the tic did. frameViewInput
// folds in changes made between tics, and frameViewShow writes the blend at alpha into viewShown
// and viewCam. Positions are relative to a chunk, so the two are brought into one chunk's frame
// before they are compared or blended.
unsigned framePlayMs = 1;

static frameViewState viewBefore = {};  // before the last tic
static frameViewState viewLast = {};    // after it, or after the input since
static frameViewState viewShown = {};   // what the last frame showed
static int viewMade = 0;                // 1 once a frame was shown
// The picture's camera: its followed point, target offset and chunk are the shown state's.
static float viewFollow[3] = {0.0f, 0.0f, 0.0f};
static float viewOffset[3] = {0.0f, 3.0f, 0.0f};
static int viewChunk[2] = {0, 0};
// Holds pointers to the three arrays above, so frameViewShow updates the picture by copying into
// them.
static trelCamera viewCam = {10.0f, {0.0f, 0.0f, 0.0f}, viewFollow, viewOffset, viewChunk, 0.0f};

// A null unit or cam leaves its fields in s as they were, so s must hold usable values beforehand;
// the play clock is taken in either case.
static void capture(const trelGravity *unit, const trelCamera *cam, frameViewState *s) {
  if (unit) {
    memcpy(s->pos, unit->position, sizeof s->pos);
    s->chunk[0] = unit->chunkCoords[0];
    s->chunk[1] = unit->chunkCoords[1];
    s->yAngle = unit->yAngle;
  }
  if (cam) {
    s->camDistance = cam->distance;
    s->camRots[0] = cam->rots[0];
    s->camRots[1] = cam->rots[1];
    if (cam->position) memcpy(s->camOffset, cam->position, sizeof s->camOffset);
  }
  s->playMs = framePlayMs;
}

// Exact comparison, without a tolerance: the smallest change counts as a move.
static int walkerSame(const frameViewState *a, const frameViewState *b) {
  return memcmp(a->pos, b->pos, sizeof a->pos) == 0 && a->chunk[0] == b->chunk[0] && a->chunk[1] == b->chunk[1] &&
         a->yAngle == b->yAngle;
}

static int cameraSame(const frameViewState *a, const frameViewState *b) {
  return a->camDistance == b->camDistance && a->camRots[0] == b->camRots[0] && a->camRots[1] == b->camRots[1] &&
         memcmp(a->camOffset, b->camOffset, sizeof a->camOffset) == 0;
}

static void copyWalker(frameViewState *to, const frameViewState *from) {
  memcpy(to->pos, from->pos, sizeof to->pos);
  to->chunk[0] = from->chunk[0];
  to->chunk[1] = from->chunk[1];
  to->yAngle = from->yAngle;
}

// The walker's position of s in the frame of chunk c.
static void posInChunk(const frameViewState *s, const int c[2], float *out) {
  float ox = 0.0f, oz = 0.0f;
  // Shifts x and z by the world offset between the two chunks; the height needs no shift.
  terToWorldNew(s->chunk[0] - c[0], s->chunk[1] - c[1], &ox, &oz, terrainScale);
  out[0] = s->pos[0] + ox;
  out[1] = s->pos[1];
  out[2] = s->pos[2] + oz;
}

void frameViewReset(const trelGravity *unit, const trelCamera *cam) {
  frameViewState s = {};
  capture(unit, cam, &s);
  viewBefore = viewLast = viewShown = s;
  viewMade = 0;
}

void frameViewInput(const trelGravity *unit, const trelCamera *cam) {
  frameViewState now = viewLast;
  capture(unit, cam, &now);
  // With both ends at the new place, the walker does not slide there from the old one.
  if (!walkerSame(&now, &viewLast)) copyWalker(&viewBefore, &now);
  if (!cameraSame(&now, &viewLast)) {
    // Shifts the older state by the same amount. With distances 10 and 12 and a zoom of 2, they
    // become 12 and 14: at alpha 0.5 the view goes from 11 to 13 at once, and the tic's own 2 are
    // still blended.
    viewBefore.camDistance += now.camDistance - viewLast.camDistance;
    for (int i = 0; i < 2; i++) viewBefore.camRots[i] += now.camRots[i] - viewLast.camRots[i];
    for (int i = 0; i < 3; i++) viewBefore.camOffset[i] += now.camOffset[i] - viewLast.camOffset[i];
  }
  viewLast = now;
}

void frameViewTicBegin(const trelGravity *unit, const trelCamera *cam) {
  frameViewInput(unit, cam);
  // Ends the previous blend: the next one starts from the state the tic starts from.
  viewBefore = viewLast;
}

void frameViewTicEnd(const trelGravity *unit, const trelCamera *cam) {
  capture(unit, cam, &viewLast);
  float before[3] = {0.0f, 0.0f, 0.0f};
  // Measured in the new chunk's frame, so crossing a chunk border does not look like a jump.
  posInChunk(&viewBefore, viewLast.chunk, before);
  float d2 = 0.0f;
  for (int i = 0; i < 3; i++) d2 += (viewLast.pos[i] - before[i]) * (viewLast.pos[i] - before[i]);
  // Written as a negated test so that a NaN distance also counts as a jump. A move of exactly 10
  // is still blended, and the camera is blended either way.
  if (!(d2 <= frameViewJump * frameViewJump)) copyWalker(&viewBefore, &viewLast);
}

int frameViewMoving(void) { return !walkerSame(&viewBefore, &viewLast) || !cameraSame(&viewBefore, &viewLast); }

static float lerp(float a, float b, float t) { return a + (b - a) * t; }

void frameViewAt(float alpha, frameViewState *out) {
  float t = alpha < 0.0f ? 0.0f : (alpha > 1.0f ? 1.0f : alpha);
  // A NaN alpha passes the clamp, since both comparisons are false; it shows the newest state.
  if (!(t == t)) t = 1.0f;
  const frameViewState *a = &viewBefore, *b = &viewLast;
  float from[3] = {0.0f, 0.0f, 0.0f};
  posInChunk(a, b->chunk, from);
  for (int i = 0; i < 3; i++) out->pos[i] = lerp(from[i], b->pos[i], t);
  out->chunk[0] = b->chunk[0];
  out->chunk[1] = b->chunk[1];
  out->yAngle = lerp(a->yAngle, b->yAngle, t);
  out->camDistance = lerp(a->camDistance, b->camDistance, t);
  for (int i = 0; i < 2; i++) out->camRots[i] = lerp(a->camRots[i], b->camRots[i], t);
  for (int i = 0; i < 3; i++) out->camOffset[i] = lerp(a->camOffset[i], b->camOffset[i], t);
  // The unsigned difference stays right when the clock wraps past its maximum. From 1000 to 1016
  // at 0.25 this gives 1004.
  out->playMs = a->playMs + (unsigned)lroundf((float)(b->playMs - a->playMs) * t);
}

void frameViewShow(float alpha) {
  frameViewAt(alpha, &viewShown);
  memcpy(viewFollow, viewShown.pos, sizeof viewFollow);
  memcpy(viewOffset, viewShown.camOffset, sizeof viewOffset);
  viewChunk[0] = viewShown.chunk[0];
  viewChunk[1] = viewShown.chunk[1];
  viewCam.distance = viewShown.camDistance;
  viewCam.rots[0] = viewShown.camRots[0];
  viewCam.rots[1] = viewShown.camRots[1];
  viewCam.rots[2] = 0.0f;
  viewMade = 1;
}

// The returned camera keeps its address from frame to frame while frameViewShow changes its
// contents.
trelCamera *frameViewCamera(void) { return viewMade ? &viewCam : myCam; }

const frameViewState *frameViewShown(void) { return viewMade ? &viewShown : &viewLast; }
