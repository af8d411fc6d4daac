// playing_frame_test: the frames between tics (frameView): the walker, the camera and the play clock shown
// between their state before and after a tic, across chunk borders, jumps and input between tics; and the real
// tic sequence walked over borders showing a path without steps.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "frameView.h"
#include "playing_util.h"

namespace {

// A unit and a camera of our own, for the cases that need no terrain.
struct Stage {
  trelGravity unit = {};
  float offset[3] = {0.0f, 3.0f, 0.0f};
  trelCamera cam = {10.0f, {-0.7853982f, 0.0f, 0.0f}, nullptr, offset, nullptr, -0.7853982f};
  Stage() {
    cam.followVect = unit.position;
    cam.followChunk = unit.chunkCoords;
    frameViewReset(&unit, &cam);
  }
  void place(float x, float y, float z, int a = 0, int b = 0) {
    unit.position[0] = x;
    unit.position[1] = y;
    unit.position[2] = z;
    unit.chunkCoords[0] = a;
    unit.chunkCoords[1] = b;
  }
};

// The walker's place in the frame of chunk (0, 0), whatever chunk the view is in.
void worldPos(const frameViewState &v, float *out) {
  float ox = 0.0f, oz = 0.0f;
  terToWorldNew(v.chunk[0], v.chunk[1], &ox, &oz, terrainScale);
  out[0] = v.pos[0] + ox;
  out[1] = v.pos[1];
  out[2] = v.pos[2] + oz;
}

TEST(FrameView, ShowsTheWalkerAndCameraBetweenTheirStatesBeforeAndAfterATic) {
  Stage s;
  s.place(1.0f, 0.5f, 2.0f);
  frameViewReset(&s.unit, &s.cam);
  EXPECT_FALSE(frameViewMoving());
  frameViewTicBegin(&s.unit, &s.cam);
  s.place(1.0f, 0.5f, 3.0f);
  s.unit.yAngle = 0.2f;
  s.cam.rots[1] = 0.2f;
  s.cam.rots[0] = -0.9f;
  framePlayMs += 50;
  frameViewTicEnd(&s.unit, &s.cam);
  EXPECT_TRUE(frameViewMoving());
  struct Case { float alpha, z, yaw, pitch; } cases[] = {
      {0.0f, 2.0f, 0.0f, -0.7853982f}, {0.25f, 2.25f, 0.05f, -0.8140486f}, {0.5f, 2.5f, 0.1f, -0.8426991f},
      {1.0f, 3.0f, 0.2f, -0.9f},       {-1.0f, 2.0f, 0.0f, -0.7853982f},   {7.0f, 3.0f, 0.2f, -0.9f},
  };
  for (const Case &c : cases) {
    frameViewState v = {};
    frameViewAt(c.alpha, &v);
    EXPECT_FLOAT_EQ(v.pos[2], c.z) << c.alpha;
    EXPECT_FLOAT_EQ(v.pos[0], 1.0f) << c.alpha;
    EXPECT_NEAR(v.yAngle, c.yaw, 1e-6f) << c.alpha;
    EXPECT_NEAR(v.camRots[1], c.yaw, 1e-6f) << c.alpha;
    EXPECT_NEAR(v.camRots[0], c.pitch, 1e-6f) << c.alpha;
    EXPECT_EQ(v.playMs, framePlayMs - 50 + (unsigned)lroundf(50.0f * std::fmin(std::fmax(c.alpha, 0.0f), 1.0f)));
  }
  // A tic that moves nothing: the frames between it and the next show one picture.
  frameViewTicBegin(&s.unit, &s.cam);
  frameViewTicEnd(&s.unit, &s.cam);
  EXPECT_FALSE(frameViewMoving());
}

// Crossing into the next chunk re-frames the walker's position: the view goes on from where it was, in the
// new chunk's frame, instead of sweeping across the world.
TEST(FrameView, AChunkCrossingStaysContinuous) {
  Stage s;
  float ox = 0.0f, oz = 0.0f;
  terToWorldNew(0, 1, &ox, &oz, terrainScale);  // chunk (0, 1) lies oz along z
  s.place(0.0f, 0.5f, oz / 2.0f - 0.4f);
  frameViewReset(&s.unit, &s.cam);
  frameViewTicBegin(&s.unit, &s.cam);
  s.place(0.0f, 0.5f, oz / 2.0f + 0.6f - oz, 0, 1);  // one step on, in the frame of chunk (0, 1)
  frameViewTicEnd(&s.unit, &s.cam);
  for (float alpha : {0.0f, 0.3f, 0.5f, 1.0f}) {
    frameViewState v = {};
    frameViewAt(alpha, &v);
    EXPECT_EQ(v.chunk[1], 1);
    float w[3];
    worldPos(v, w);
    EXPECT_NEAR(w[2], oz / 2.0f - 0.4f + alpha, 1e-4f) << alpha;
  }
}

// A walker put somewhere else outside a tic (R, V, Load, an undo) or by a jump within one is shown there at once.
TEST(FrameView, AJumpIsShownAtOnce) {
  Stage s;
  s.place(5.0f, 0.5f, 5.0f);
  frameViewReset(&s.unit, &s.cam);
  frameViewTicBegin(&s.unit, &s.cam);
  s.place(5.0f, 0.5f, 6.0f);
  frameViewTicEnd(&s.unit, &s.cam);
  s.place(-1.0f, 0.5f, -2.0f);  // R between two tics
  frameViewInput(&s.unit, &s.cam);
  frameViewState v = {};
  frameViewAt(0.0f, &v);
  EXPECT_FLOAT_EQ(v.pos[0], -1.0f);
  EXPECT_FLOAT_EQ(v.pos[2], -2.0f);
  // Inside a tic: the pass guard's reset moves the walker far in one step.
  frameViewTicBegin(&s.unit, &s.cam);
  s.place(-1.0f, 0.5f, -2.0f + frameViewJump + 1.0f);
  frameViewTicEnd(&s.unit, &s.cam);
  frameViewAt(0.0f, &v);
  EXPECT_FLOAT_EQ(v.pos[2], -2.0f + frameViewJump + 1.0f);
  // Just within the jump: interpolated.
  frameViewTicBegin(&s.unit, &s.cam);
  s.place(-1.0f, 0.5f, -2.0f + 2.0f * frameViewJump);
  frameViewTicEnd(&s.unit, &s.cam);
  frameViewAt(0.0f, &v);
  EXPECT_FLOAT_EQ(v.pos[2], -2.0f + frameViewJump + 1.0f);
}

// The camera's own moves between tics (drag, wheel, Home) show at once; the tic's share is still interpolated.
TEST(FrameView, ADragShowsAtOnceAndTheTicsTurnIsStillInterpolated) {
  Stage s;
  frameViewTicBegin(&s.unit, &s.cam);
  s.cam.rots[1] = 0.1571f;  // the tic turned the camera with the walker (D held)
  frameViewTicEnd(&s.unit, &s.cam);
  trelCamOrbit(&s.cam, 30, 0);  // a drag of 30 pixels: 0.3 radians
  trelCamZoom(&s.cam, 2);
  frameViewInput(&s.unit, &s.cam);
  frameViewState v = {};
  frameViewAt(0.0f, &v);
  EXPECT_NEAR(v.camRots[1], 0.3f, 1e-6f);
  EXPECT_FLOAT_EQ(v.camDistance, 8.0f);
  frameViewAt(0.5f, &v);
  EXPECT_NEAR(v.camRots[1], 0.3f + 0.1571f / 2.0f, 1e-6f);
  frameViewAt(1.0f, &v);
  EXPECT_NEAR(v.camRots[1], 0.4571f, 1e-6f);
}

// The pointer picks with the camera of the picture: myCam until a frame was shown, then the view's own, which
// follows the shown walker in the walker's chunk.
TEST(FrameView, ThePicturesCameraFollowsTheShownWalker) {
  Stage s;
  trelCamera *before = myCam;
  myCam = &s.cam;
  frameViewReset(&s.unit, &s.cam);
  EXPECT_EQ(frameViewCamera(), &s.cam);
  frameViewTicBegin(&s.unit, &s.cam);
  s.place(0.0f, 0.5f, 1.0f, 2, -1);
  frameViewTicEnd(&s.unit, &s.cam);
  frameViewShow(1.0f);
  trelCamera *view = frameViewCamera();
  ASSERT_NE(view, &s.cam);
  EXPECT_FLOAT_EQ(view->followVect[2], 1.0f);
  EXPECT_EQ(view->followChunk[0], 2);
  EXPECT_EQ(view->followChunk[1], -1);
  float eyeView[3], eyeLive[3];
  genCamTransVect3rd(view, eyeView);
  genCamTransVect3rd(&s.cam, eyeLive);
  for (int i = 0; i < 3; i++) EXPECT_FLOAT_EQ(eyeView[i], eyeLive[i]);
  myCam = before;
  frameViewReset(nullptr, nullptr);
}

// The real tics (held keys, the move, streaming) walked across chunk borders and turned: the frames drawn 60
// times a second show the walker and the eye on a path without steps, and the last frame of a tic meets the
// first of the next.
class FramePath : public PlayingWorld {};

TEST_F(FramePath, FramesBetweenRealTicsShowAPathWithoutSteps) {
  oldCoords[0] = gMem->chunkCoords[0];
  oldCoords[1] = gMem->chunkCoords[1];
  frameViewReset(gMem, myCam);
  const int mptMs = 50, frameMs = 16;
  wP = 1;
  int crossings = 0;
  float last[3] = {0, 0, 0}, lastEye[3] = {0, 0, 0};
  bool have = false;
  float longest = 0.0f, longestEye = 0.0f;
  int now = 0, nextTic = 0;
  for (int frame = 0; frame < 60 * 12; frame++, now += frameMs) {
    if (frame == 60 * 6) dP = 1;  // turn for a while: the camera swings with the walker
    if (frame == 60 * 7) dP = 0;
    while (now >= nextTic) {
      frameViewTicBegin(gMem, myCam);
      constructMoveVect(gMem);
      gravMoveStart(gMem, teras);
      if (gMem->chunkCoords[0] != oldCoords[0] || gMem->chunkCoords[1] != oldCoords[1]) {
        walkOverEdge(gMem->chunkCoords, terrainViewRadius, teras, 0);
        oldCoords[0] = gMem->chunkCoords[0];
        oldCoords[1] = gMem->chunkCoords[1];
        crossings++;
      }
      framePlayMs += mptMs;
      frameViewTicEnd(gMem, myCam);
      nextTic += mptMs;
    }
    float alpha = (float)(now - (nextTic - mptMs)) / (float)mptMs;
    frameViewShow(alpha);
    frameViewState v = *frameViewShown();
    float w[3];
    worldPos(v, w);
    float eye[3];
    genCamTransVect3rd(frameViewCamera(), eye);
    float ox = 0.0f, oz = 0.0f;
    terToWorldNew(v.chunk[0], v.chunk[1], &ox, &oz, terrainScale);
    eye[0] += ox;
    eye[2] += oz;
    if (have) {
      float d = 0.0f, e = 0.0f;
      for (int i = 0; i < 3; i++) {
        d += (w[i] - last[i]) * (w[i] - last[i]);
        e += (eye[i] - lastEye[i]) * (eye[i] - lastEye[i]);
      }
      longest = std::fmax(longest, std::sqrt(d));
      longestEye = std::fmax(longestEye, std::sqrt(e));
    }
    for (int i = 0; i < 3; i++) {
      last[i] = w[i];
      lastEye[i] = eye[i];
    }
    have = true;
  }
  wP = 0;
  EXPECT_GE(crossings, 3) << "the walk crosses chunk borders";
  // Walking speed is 1 per tic: a 16 ms frame moves the walker about 0.32 at most; the eye, 10 behind, swings
  // 0.157 radians per tic while turning: about 1.6 per tic, 0.5 per frame.
  EXPECT_LT(longest, 0.45f);
  EXPECT_LT(longestEye, 0.8f);
  frameViewReset(nullptr, nullptr);
}

}  // namespace
