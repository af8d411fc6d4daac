// sceneCam: the camera's share of the tic: the ground under the eye keeps the eye above it; GL-free.
#ifndef VIZ_SCENE_CAM_H
#define VIZ_SCENE_CAM_H

#include "trel.h"
#include "trelGravity.h"

// Stateless: reads the unit's seven neighbourhood chunks, changes only the camera's pitch and distance.

// The eye stays at least this far above the terrain under it.
const float sceneCamClearance = 1.0f;

// How far above flat ground the eye must be at this pitch so that the ground at the picture's lower edge lies
// beyond the near plane (nearer ground is clipped and the terrain's underside shows through); never below
// sceneCamClearance.
float sceneCamNeedClearance(float pitch);

// Height of the topmost terrain face under (x, z) of the unit's chunk frame, among the unit's seven chunks;
// 0 when no loaded face lies under the point.
int sceneGroundUnder(const trelGravity *unit, float x, float z, float *y);
// Steepens the pitch so the eye clears the ground under it.
void sceneCamKeepAboveGround(trelCamera *cam, const trelGravity *unit);
// How fast the pitch returns to the chosen one once the ground lets it, radians per tic.
const float sceneCamPitchReturn = 0.06f;
// The camera's share of a tic, after the walker's move: the pitch turns back towards the chosen one, then the
// ground steepens it as far as it must; a distance beyond the zoom limit (a window made wider) comes back.
void sceneCamFollow(trelCamera *cam, const trelGravity *unit);

#endif
