// sceneCam: the camera's share of the tic: the ground under the eye keeps the eye above it; GL-free.
#include "sceneCam.h"

#include <cmath>

#include "settings.h"
#include "trelTerrain.h"

int sceneGroundUnder(const trelGravity *unit, float x, float z, float *y) {
  int found = 0;
  float best = 0.0f;
  const float reach = 1.5f * terrainScale;  // a chunk's faces stay near its hexagon of circumradius scale
  float lx = 0.0f, lz = 0.0f;  // (x, z) in the frame of the slot being walked
  auto enter = [&](int, trelTerrain *, float ox, float oz) {
    lx = x - ox;
    lz = z - oz;
    return !(lx * lx + lz * lz > reach * reach);
  };
  auto face = [&](int, int, const float *p0, const float *p1, const float *p2) {
    float h = 0.0f;
    if (terFaceHeightAt(p0, p1, p2, lx, lz, &h) && (!found || h > best)) {
      best = h;
      found = 1;
    }
  };
  terForEachSlotFace(unit->terArray, enter, face);
  if (found) *y = best;
  return found;
}

float sceneCamNeedClearance(float pitch) {
  // The projection's focal length is 1: the lower edge of the picture looks 45 degrees below the view axis.
  const double half = 0.7853981633974483;
  double below = fabs((double)pitch) + half;
  if (below > 1.5707963267948966) below = 1.5707963267948966;
  double need = (double)near * sin(below) / cos(half);
  return need > (double)sceneCamClearance ? (float)need : sceneCamClearance;
}

void sceneCamKeepAboveGround(trelCamera *cam, const trelGravity *unit) {
  if (!cam || !unit) return;
  // A steeper pitch moves the eye and asks for another clearance: a few rounds settle both.
  for (int round = 0; round < 4; round++) {
    float eye[3] = {0.0f, 0.0f, 0.0f};
    genCamTransVect3rd(cam, eye);
    float ground = 0.0f;
    if (!sceneGroundUnder(unit, eye[0], eye[2], &ground)) return;
    if (!trelCamKeepAbove(cam, ground, sceneCamNeedClearance(cam->rots[0]))) return;
  }
}

void sceneCamFollow(trelCamera *cam, const trelGravity *unit) {
  if (!cam) return;
  // The pitch that clears the ground where the walker is now; then a step back towards the chosen one, kept only
  // as far as the ground lets it. Steepening the step again instead would swing the view back and forth each
  // tic at the edge of a mound (straight down the eye leaves the mound, one step back brings it over it again).
  sceneCamKeepAboveGround(cam, unit);
  float cleared = cam->rots[0];
  trelCamPitchBack(cam, sceneCamPitchReturn);
  if (cam->rots[0] != cleared) {
    sceneCamKeepAboveGround(cam, unit);
    if (cam->rots[0] < cleared) cam->rots[0] = cleared;
  }
  float limit = trelCamZoomLimitNow();
  if (cam->distance > limit) cam->distance = limit;
}
