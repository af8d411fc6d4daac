// frameView: what a frame between two tics shows of the moving things: the walker, the camera and the play
// clock, interpolated from their state before the last tic to their state after it; GL-free.
#ifndef VIZ_FRAME_VIEW_H
#define VIZ_FRAME_VIEW_H

#include "trel.h"
#include "trelGravity.h"

// The moving things as one frame shows them.
struct frameViewState {
  float pos[3];        // the walker, in the frame of chunk
  int chunk[2];
  float yAngle;
  float camDistance;
  float camRots[2];    // pitch, yaw
  float camOffset[3];  // the camera's target above the walker
  unsigned playMs;     // the play clock
};

// A move longer than this in one tic is a jump (a reset inside the move): the view goes there at once.
const float frameViewJump = 10.0f;

// ---- state ----
// Owned here for the whole run, set again by frameViewReset (start-up, tests): the state before the last
// tic, the state as last seen (after that tic, or after the input since), the view of the last frame and
// its camera. framePlayMs is the play clock: the milliseconds of tics played, not paused; it starts at 1,
// so a walk cycle started at once is not taken for one at rest (startTime 0).
extern unsigned framePlayMs;

// The view and both states become the live state of unit and cam.
void frameViewReset(const trelGravity *unit, const trelCamera *cam);
// After the input of a pass, before a tic may run: a walker moved outside a tic (reset, reload, undo) is
// shown where it is at once; the camera's own moves (drag, wheel, Home) are added to the state before the
// tic too, so they show at once and the tic's share is still interpolated.
void frameViewInput(const trelGravity *unit, const trelCamera *cam);
// Right before a tic's move (the state before it) and right after it.
void frameViewTicBegin(const trelGravity *unit, const trelCamera *cam);
void frameViewTicEnd(const trelGravity *unit, const trelCamera *cam);
// 1 while the frames between the last two tics differ: the walker or the camera moved in the last tic (the
// play clock alone moves nothing on the screen).
int frameViewMoving(void);
// The view at alpha (0: the state before the last tic, 1: after it; clamped), in the frame of the walker's
// chunk now.
void frameViewAt(float alpha, frameViewState *out);
// Computes the view at alpha and makes it the picture's (frameViewCamera, frameViewShown).
void frameViewShow(float alpha);
// The camera of the picture on the screen (the last frame's view), which the pointer picks with; myCam until
// a frame was shown. Its followVect and position point into this module; followChunk is the walker's chunk.
trelCamera *frameViewCamera(void);
// The state the last frame showed (the live state until a frame was shown).
const frameViewState *frameViewShown(void);

#endif
