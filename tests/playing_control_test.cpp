// playing_control_test: the unit control call by call: turning, walking, Shift, braking, jumping, steep faces, slopes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "input.h"
#include "settings.h"
#include "trel.h"
#include "trelGravity.h"
#include "trelTerrain.h"
#include "unitControl.h"

static const double kPi = 3.14159265358979323846;

// One face P0 (0, 0, 0), P1 (0, k, 1), P2 (1, 0, 0): normal (0, 1, -k) upwards, rising k per unit of Z.
static trelTerrain *slopeChunk(float k) {
  trelTerrain *ter = (trelTerrain *)calloc(1, sizeof(trelTerrain));
  ter->verts = initArrayList(terArrayListSize, sizeof(vertTex), 200);
  ter->faces = initArrayList(terArrayListSize, sizeof(faceEle), 200);
  ter->movedVerts = initArrayList(10, sizeof(int), 10);
  vertTex v[3] = {{1, {0.0f, 0.0f, 0.0f}, 0}, {1, {0.0f, k, 1.0f}, 0}, {1, {1.0f, 0.0f, 0.0f}, 0}};
  for (int i = 0; i < 3; i++) arrayListAddEnd(ter->verts, &v[i]);
  faceEle f = {{0, 1, 2}};
  arrayListAddEnd(ter->faces, &f);
  ter->numVerts = 3;
  ter->numFaces = 1;
  return ter;
}

class PlayingUnitControl : public ::testing::Test {
 protected:
  void SetUp() override {
    wP = sP = aP = dP = qP = eP = shiftP = spaceP = 0;
    littleG = -0.6f;
    jumpScale = 2.0f;
    cam_ = {};
    myCam = &cam_;
    unit_ = {};
    unit_.addMoveSpeed = 0.6f;
    unit_.maxMoveSpeed = 1.0f;
    unit_.typeIndex = 0;
    unit_.faceIndex = 0;
    stand(0.0f);
  }
  void TearDown() override {
    freeTerrain(ter_);
    ter_ = nullptr;
    myCam = nullptr;
    wP = sP = aP = dP = qP = eP = shiftP = spaceP = 0;
  }
  void stand(float k) {
    if (ter_) freeTerrain(ter_);
    ter_ = slopeChunk(k);
    unit_.terArray[0] = ter_;
  }
  void moving(float speed, float x, float y, float z) {
    unit_.curMoveSpeed = speed;
    unit_.curMoveVec[0] = x;
    unit_.curMoveVec[1] = y;
    unit_.curMoveVec[2] = z;
  }
  void step() { constructMoveVect(&unit_); }
  void expectVelocity(float speed, float x, float y, float z) {
    EXPECT_NEAR(unit_.curMoveSpeed, speed, 1e-5);
    EXPECT_NEAR(unit_.curMoveVec[0], x, 1e-5);
    EXPECT_NEAR(unit_.curMoveVec[1], y, 1e-5);
    EXPECT_NEAR(unit_.curMoveVec[2], z, 1e-5);
  }
  trelCamera cam_ = {};
  trelGravity unit_ = {};
  trelTerrain *ter_ = nullptr;
};

TEST_F(PlayingUnitControl, TwentyTurnsMakeHalfACircleForUnitAndCameraInEveryState) {
  // Turning works on the ground, in the air and on steep faces alike.
  struct Case { int type; float k; int key; double sign; } cases[] = {
      {0, 0.0f, 'a', -1.0}, {0, 0.0f, 'd', 1.0}, {7, 0.0f, 'a', -1.0}, {0, 1.0202f, 'd', 1.0}};
  for (const Case &c : cases) {
    SetUp();
    unit_.typeIndex = c.type;
    stand(c.k);
    keyPress(c.key);
    for (int i = 0; i < 20; i++) step();
    keyRelease(c.key);
    EXPECT_NEAR(unit_.yAngle, c.sign * kPi, 1e-5) << "type " << c.type << " key " << (char)c.key;
    EXPECT_NEAR(cam_.rots[1], c.sign * kPi, 1e-5);
    TearDown();
  }
}

TEST_F(PlayingUnitControl, WalkingAcceleratesToTheCapAndShiftHoldsItLower) {
  wP = 1;
  step();
  expectVelocity(0.6f, 0.0f, 0.0f, 1.0f);
  EXPECT_FLOAT_EQ(unit_.midMoveSpeed, 0.6f);
  step();
  EXPECT_FLOAT_EQ(unit_.curMoveSpeed, 1.0f);  // 1.2 capped
  EXPECT_FLOAT_EQ(unit_.midMoveSpeed, 1.0f);

  moving(0.0f, 0.0f, 0.0f, 0.0f);
  shiftP = 1;
  step();
  EXPECT_FLOAT_EQ(unit_.curMoveSpeed, 0.6f);
  step();
  EXPECT_FLOAT_EQ(unit_.curMoveSpeed, 0.6f);
  EXPECT_FLOAT_EQ(unit_.midMoveSpeed, 0.6f);
}

TEST_F(PlayingUnitControl, HeadingAndStrafeDirections) {
  struct Case { float yaw; int w, s, q, e; float x, z; } cases[] = {
      {0.0f, 1, 0, 0, 0, 0.0f, 1.0f},            // W along +Z
      {0.0f, 0, 1, 0, 0, 0.0f, -1.0f},           // S along -Z
      {0.0f, 0, 0, 1, 0, -1.0f, 0.0f},           // Q along -X
      {0.0f, 0, 0, 0, 1, 1.0f, 0.0f},            // E along +X
      {(float)(kPi / 2), 1, 0, 0, 0, 1.0f, 0.0f},  // W towards (sin, cos) of the heading
      {(float)(kPi / 2), 0, 0, 1, 0, 0.0f, 1.0f},  // Q towards (-cos, sin)
  };
  for (const Case &c : cases) {
    moving(0.0f, 0.0f, 0.0f, 0.0f);
    unit_.yAngle = c.yaw;
    wP = c.w, sP = c.s, qP = c.q, eP = c.e;
    step();
    EXPECT_NEAR(unit_.curMoveVec[0], c.x, 1e-6) << c.yaw << c.w << c.s << c.q << c.e;
    EXPECT_NEAR(unit_.curMoveVec[2], c.z, 1e-6);
    EXPECT_FLOAT_EQ(unit_.curMoveSpeed, 0.6f);
  }
}

TEST_F(PlayingUnitControl, BrakingStopsWithinTwoTicsAndKeepsTheDirection) {
  struct Case { float start; int w, s; float after1, mid1, after2, mid2; } cases[] = {
      {1.0f, 0, 0, 0.4f, 0.4f, 0.0f, 0.4f},
      {1.0f, 1, 1, 0.4f, 0.4f, 0.0f, 0.4f},  // W with S cancel: exactly like no key
      {1.5f, 0, 0, 0.6f, 0.6f, 0.0f, 0.6f},  // above 1.2 drops to 0.6 at once
      {0.6f, 0, 0, 0.0f, 0.9f, 0.0f, 0.9f},  // 0.6 or less stops; midMoveSpeed untouched (0.9 set below)
  };
  for (const Case &c : cases) {
    moving(c.start, 0.0f, 0.0f, 1.0f);
    unit_.midMoveSpeed = 0.9f;
    wP = c.w, sP = c.s;
    step();
    EXPECT_NEAR(unit_.curMoveSpeed, c.after1, 1e-6) << c.start;
    EXPECT_NEAR(unit_.midMoveSpeed, c.mid1, 1e-6) << c.start;
    step();
    EXPECT_NEAR(unit_.curMoveSpeed, c.after2, 1e-6) << c.start;
    EXPECT_NEAR(unit_.midMoveSpeed, c.mid2, 1e-6) << c.start;
    EXPECT_FLOAT_EQ(unit_.curMoveVec[2], 1.0f);
  }
}

TEST_F(PlayingUnitControl, JumpFromRestThenGravityInTheAir) {
  keyPress(SDLK_SPACE);
  keyPress('w');  // this tic's key input is not added to a jump
  step();
  EXPECT_EQ(unit_.typeIndex, 7);
  expectVelocity(1.2f, 0.0f, 1.0f, 0.0f);
  EXPECT_FLOAT_EQ(unit_.midMoveSpeed, 1.2f);
  EXPECT_EQ(spaceP, 1) << "the jump leaves the key held";
  keyRelease(SDLK_SPACE);
  step();
  expectVelocity(0.6f, 0.0f, 1.0f, 0.0f);
  step();
  expectVelocity(0.0f, 0.0f, 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(unit_.midMoveSpeed, 0.0f);
  step();
  expectVelocity(0.6f, 0.0f, -1.0f, 0.0f);
  EXPECT_FLOAT_EQ(unit_.midMoveSpeed, 0.6f);
}

TEST_F(PlayingUnitControl, JumpWhileRunningKeepsTheForwardSpeed) {
  moving(1.0f, 0.0f, 0.0f, 1.0f);
  spaceP = 1;
  step();
  EXPECT_NEAR(unit_.curMoveSpeed, std::sqrt(1.2 * 1.2 + 1.0), 1e-5);
  EXPECT_NEAR(unit_.curMoveVec[1] * unit_.curMoveSpeed, 1.2f, 1e-5);
  EXPECT_NEAR(unit_.curMoveVec[2] * unit_.curMoveSpeed, 1.0f, 1e-5);
}

TEST_F(PlayingUnitControl, SteepFaceOnlyGathersDownwardSpeed) {
  stand(1.0202f);  // unit normal y just under 0.70
  wP = sP = qP = eP = spaceP = 1;
  for (int i = 1; i <= 4; i++) {
    step();
    EXPECT_EQ(unit_.typeIndex, 0);
    expectVelocity(0.6f * i, 0.0f, -1.0f, 0.0f);
    EXPECT_FLOAT_EQ(unit_.midMoveSpeed, unit_.curMoveSpeed);
  }
  // A face at about 44 degrees (normal y 0.72) is still walkable.
  stand(0.9639f);
  moving(0.0f, 0.0f, 0.0f, 0.0f);
  wP = 1, sP = qP = eP = spaceP = 0;
  step();
  EXPECT_GT(unit_.curMoveVec[2], 0.0f);
}

TEST_F(PlayingUnitControl, InputFollowsTheSlopeOfTheFace) {
  stand(0.5f);
  wP = 1;
  step();
  const float *t = unit_.tmpMoveVec;
  EXPECT_NEAR(std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]), 0.6, 1e-6);
  EXPECT_NEAR(t[0], 0.0f, 1e-7);
  EXPECT_NEAR(t[1] / t[2], 0.5, 1e-6);
  expectVelocity(0.6f, 0.0f, (float)(0.5 / std::sqrt(1.25)), (float)(1.0 / std::sqrt(1.25)));
}

TEST_F(PlayingUnitControl, MissingChunkUnderTheUnitKeepsItWhereItIs) {
  // After a reload that left the unit's own chunk out, its slots are empty: nothing is read, it does not fall.
  unit_.terArray[0] = nullptr;
  unit_.typeIndex = 7;
  moving(0.6f, 0.0f, -1.0f, 0.0f);
  unit_.midMoveSpeed = 0.6f;
  wP = dP = 1;
  step();
  EXPECT_FLOAT_EQ(unit_.curMoveSpeed, 0.0f);
  EXPECT_FLOAT_EQ(unit_.midMoveSpeed, 0.0f);
  EXPECT_NEAR(unit_.yAngle, kPi / 20, 1e-6);  // turning still works
  // On the ground with an empty slot or a face index past the list: no read, no change of speed.
  unit_.typeIndex = 0;
  moving(0.6f, 0.0f, 0.0f, 1.0f);
  step();
  EXPECT_FLOAT_EQ(unit_.curMoveSpeed, 0.6f);
  unit_.terArray[0] = ter_;
  unit_.faceIndex = 1;
  step();
  EXPECT_FLOAT_EQ(unit_.curMoveSpeed, 0.6f);
}
