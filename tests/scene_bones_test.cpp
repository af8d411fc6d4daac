// scene_bones_test: the bone set-up, the per-vertex bone pairs and the walk cycle's matrices over time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "trel.h"

namespace {

const float kPivots[8][3] = {{-0.117224f, 1.068889f, 0.119589f}, {-0.198058f, 0.592103f, 0.245403f},
                             {0.144976f, 1.075612f, 0.127528f},  {0.2123f, 0.5640798f, 0.218364f},
                             {0.337628f, 2.150771f, -0.029943f}, {-0.289486f, 2.220693f, -0.029288f},
                             {-0.745905f, 1.74538f, -0.068883f}, {0.748504f, 1.699105f, -0.115619f}};

// Rotation by angle a about the x axis through pivot p, in the system's convention
// (y' = c y + s z, z' = -s y + c z), written out directly.
void pivotXRotation(const float *p, double a, double *m) {
  double c = cos(a), s = sin(a);
  double r[9] = {1, 0, 0, 0, c, s, 0, -s, c};
  for (int i = 0; i < 16; i++) m[i] = 0;
  for (int row = 0; row < 3; row++) {
    double rp = 0;
    for (int k = 0; k < 3; k++) {
      m[4 * row + k] = r[3 * row + k];
      rp += r[3 * row + k] * p[k];
    }
    m[4 * row + 3] = p[row] - rp;
  }
  m[15] = 1;
}

void expectBone(int b, double angle) {
  double want[16] = {};
  pivotXRotation(kPivots[b], angle, want);
  for (int i = 0; i < 16; i++) EXPECT_NEAR(animMats[16 * b + i], want[i], 2e-6) << "bone " << b << " element " << i;
}

// A character whose model has n vertices; the bones are built against it.
struct BoneFixture : public ::testing::Test {
  trelModel model = {};
  void useModel(unsigned int n) {
    model.numVerts = n;
    free(myCharacter);
    myCharacter = initCharacter(&model);
  }
  void TearDown() override { trelSceneReset(); }
};

TEST_F(BoneFixture, SetUpGivesPivotsKeyAnglesAndIdentities) {
  useModel(0);
  initBonesWith(nullptr, 0);
  for (int b = 0; b < numBones; b++) {
    ASSERT_NE(bs[b], nullptr);
    for (int k = 0; k < 3; k++) EXPECT_EQ(bs[b]->loc[k], kPivots[b][k]);
    for (int i = 0; i < 16; i++) EXPECT_EQ(animMats[16 * b + i], i % 5 == 0 ? 1.0f : 0.0f);
  }
  const float q = 0.7853982f, s = 0.5235988f;
  const float keys[3][5] = {{0, q, 0, -q, 0}, {0, -s, 0, s, 0}, {0, -q, 0, q, 0}};
  for (int b = 0; b < numBones; b++)
    for (int f = 0; f < numFrames; f++)
      for (int k = 0; k < 3; k++)
        EXPECT_EQ(bs[b]->rots[3 * f + k], (b < 3 && k == 0) ? keys[b][f] : 0.0f) << b << " " << f << " " << k;
}

// The stored table sized to the model: short tables, bad entries and the inner-bone-first order.
TEST_F(BoneFixture, PairsAreSizedToTheModelAndOrderedInnerFirst) {
  const int table[] = {0, 1, 2, 3, 4, 7, 5, 6, 0, -1, 2, -1, -1, -1, 1, 0, 9, 1, 3, -7};
  useModel(12);  // two vertices more than the table holds
  testing::internal::CaptureStdout();
  initBonesWith(table, 20);
  fflush(stdout);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("covers 10 vertices but the character model has 12"), std::string::npos) << out;
  ASSERT_EQ(charBoneVerts, 12u);
  const int want[] = {1, 0, 3, 2, 4, 7, 5, 6, 0, -1, 2, -1, -1, -1, 1, 0, -1, 1, 3, -1, -1, -1, -1, -1};
  for (int i = 0; i < 24; i++) EXPECT_EQ(charBoneIndexs[i], want[i]) << "entry " << i;

  // A longer table is cut to the model.
  useModel(2);
  testing::internal::CaptureStdout();
  initBonesWith(table, 20);
  fflush(stdout);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(charBoneVerts, 2u);
  EXPECT_EQ(charBoneIndexs[0], 1);
  EXPECT_EQ(charBoneIndexs[3], 2);
}

TEST(BoneMath, XyzRotMatComposesXThenYThenZ) {
  float m[16] = {};
  xyzRotMat(m, 0.0f, 0.0f, 0.0f);
  for (int i = 0; i < 16; i++) EXPECT_EQ(m[i], i % 5 == 0 ? 1.0f : 0.0f);
  // Rx(a) Ry(b) applied to the z axis: Ry first turns it to (-sin b, 0, cos b), then Rx.
  const float a = 0.4f, b = 0.9f;
  xyzRotMat(m, a, b, 0.0f);
  double want[3] = {-sin(b), sin(a) * cos(b), cos(a) * cos(b)};
  for (int r = 0; r < 3; r++) EXPECT_NEAR(m[4 * r + 2], want[r], 1e-6);
}

// The walk cycle started at 1000 ms, sampled through its key times.
TEST_F(BoneFixture, WalkCycleMatricesOverTime) {
  useModel(0);
  initBonesWith(nullptr, 0);
  const double q = 0.7853982, s = 0.5235988;
  struct {
    unsigned int ms;
    double b0, b1, b2;
    unsigned int startAfter;
  } steps[] = {{0, 0, 0, 0, 1000},           {250, q / 2, -s / 2, -q / 2, 1000},
               {500, q, -s, -q, 1000},        {1000, 0, 0, 0, 1000},
               {1250, -q / 2, s / 2, q / 2, 1000}, {2000, 0, 0, 0, 1000},
               {2001, 0, 0, 0, 0}};
  for (const auto &st : steps) {
    SCOPED_TRACE(st.ms);
    startTime = 1000;
    animBonesAt(1000 + st.ms);
    EXPECT_EQ(startTime, st.startAfter);
    expectBone(0, st.b0);
    expectBone(1, st.b1);
    expectBone(2, st.b2);
    for (int b = 3; b < numBones; b++) expectBone(b, 0.0);
  }
  // 500 ms is key frame 1 itself: exactly the key rotation, no blend step left over.
  startTime = 1000;
  animBonesAt(1500);
  float m[16];
  xyzRotMat(m, 0.7853982f, 0.0f, 0.0f);
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) EXPECT_EQ(animMats[4 * r + c], m[4 * r + c]);
}

TEST_F(BoneFixture, PivotsStayPutAndRestIsIdentity) {
  useModel(0);
  initBonesWith(nullptr, 0);
  startTime = 5000;
  animBonesAt(5300);
  for (int b = 0; b < numBones; b++) {
    const float *m = animMats + 16 * b;
    for (int r = 0; r < 3; r++) {
      float v = m[4 * r] * kPivots[b][0] + m[4 * r + 1] * kPivots[b][1] + m[4 * r + 2] * kPivots[b][2] + m[4 * r + 3];
      EXPECT_NEAR(v, kPivots[b][r], 1e-6) << "bone " << b;
    }
  }
  // At rest, and when the clock reads earlier than the start (a frame between tics showing the moment before
  // the cycle began), every matrix is the identity; the cycle still to come is kept.
  for (unsigned int now : {0u, 4999u}) {
    startTime = now == 0 ? 0 : 5000;
    animBonesAt(now);
    EXPECT_EQ(startTime, now == 0 ? 0u : 5000u);
    for (int b = 0; b < numBones; b++)
      for (int i = 0; i < 16; i++) EXPECT_EQ(animMats[16 * b + i], i % 5 == 0 ? 1.0f : 0.0f);
  }
}

// The shipped character and its table: lengths agree and the reorder leaves no outer-first pair.
TEST(CharacterTable, RealModelAndTableAgree) {
  std::string path = std::string(VIZ_SOURCE_DIR) + "/res/model/PSS1.obj";
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0) << "the character model " << path << " is missing";
  trelModel *m = trelMakeModel(path.c_str(), TREL_NO_TEX);
  ASSERT_GT(m->numVerts, 0u);
  myCharacter = initCharacter(m);
  testing::internal::CaptureStdout();
  initBones();
  fflush(stdout);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.find("covers"), std::string::npos) << out;
  int innerFirst = 0;
  for (unsigned int i = 0; i < charBoneVerts; i++) {
    int a = charBoneIndexs[2 * i], b = charBoneIndexs[2 * i + 1];
    EXPECT_FALSE((a == 0 && b == 1) || (a == 2 && b == 3)) << "vertex " << i;
    innerFirst += (a == 1 && b == 0) || (a == 3 && b == 2);
  }
  EXPECT_GT(innerFirst, 0);
  closingScene();
  trelFreeModel(m);
  free(myCharacter);
  myCharacter = nullptr;
}

}  // namespace
