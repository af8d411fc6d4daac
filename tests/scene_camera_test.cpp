// scene_camera_test: the orbiting camera, the projection-and-view matrix, entities and the initial scene.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "trel.h"
#include "trelGravity.h"

namespace {

// clip = projMatrix * (p, 1)
void project(const float *p, float *clip) {
  for (int r = 0; r < 4; r++)
    clip[r] = projMatrix[4 * r] * p[0] + projMatrix[4 * r + 1] * p[1] + projMatrix[4 * r + 2] * p[2] +
              projMatrix[4 * r + 3];
}

struct CamFixture : public ::testing::Test {
  float unit[3] = {0.0f, 0.0f, 0.0f};
  int chunk[2] = {0, 0};
  trelCamera *cam = nullptr;
  void SetUp() override {
    screenDims[0] = 600;
    screenDims[1] = 400;
    cam = initCam();
    cam->followVect = unit;
    cam->followChunk = chunk;
  }
  void TearDown() override {
    free(cam->position);
    free(cam);
  }
};

TEST_F(CamFixture, InitialCameraSitsAboveAndBehindTheTarget) {
  EXPECT_EQ(cam->distance, 10.0f);
  EXPECT_EQ(cam->rots[0], -0.7853982f);
  EXPECT_EQ(cam->rots[1], 0.0f);
  EXPECT_EQ(cam->position[0], 0.0f);
  EXPECT_EQ(cam->position[1], 3.0f);
  EXPECT_EQ(cam->position[2], 0.0f);
  float eye[3] = {};
  genCamTransVect3rd(cam, eye);
  EXPECT_NEAR(eye[0], 0.0f, 1e-6);
  EXPECT_NEAR(eye[1], 3.0f + 7.0710678f, 1e-5);
  EXPECT_NEAR(eye[2], -7.0710678f, 1e-5);
}

// The eye is the negative of the translation the view matrix applies, for any orbit and offset.
TEST_F(CamFixture, EyeIsTheNegatedViewTranslation) {
  const float orbits[][5] = {{-0.7853982f, 0.0f, 10.0f, 0.0f, 0.0f},
                             {0.3f, 1.2f, 4.5f, 2.0f, -7.0f},
                             {-2.5f, -3.9f, 25.0f, -11.0f, 3.25f}};
  for (const auto &o : orbits) {
    cam->rots[0] = o[0];
    cam->rots[1] = o[1];
    cam->distance = o[2];
    unit[0] = o[3];
    unit[1] = 1.5f;
    unit[2] = o[4];
    float m[16] = {};
    float eye[3] = {};
    genCamTransMatrix3rd(cam, m);
    genCamTransVect3rd(cam, eye);
    EXPECT_FLOAT_EQ(eye[0], -m[3]);
    EXPECT_FLOAT_EQ(eye[1], -m[7]);
    EXPECT_FLOAT_EQ(eye[2], -m[11]);
    for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14}) EXPECT_EQ(m[i], (i % 5 == 0) ? 1.0f : 0.0f);
    EXPECT_EQ(m[15], 1.0f);
  }
}

TEST_F(CamFixture, ProjectionRowsAreExact) {
  cam->rots[0] = 0.0f;
  cam->distance = 0.0f;
  cam->position[1] = 0.0f;  // view = identity: projMatrix is the bare projection
  makeProjMatrix(cam);
  const float want[16] = {400.0f / 600.0f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2.0f / 196.0f, -204.0f / 196.0f, 0, 0, 1, 0};
  for (int i = 0; i < 16; i++) EXPECT_EQ(projMatrix[i], want[i]) << "element " << i;
  screenDims[0] = 1920;
  screenDims[1] = 1080;
  makeProjMatrix(cam);
  EXPECT_EQ(projMatrix[0], 1080.0f / 1920.0f);
}

TEST_F(CamFixture, TargetProjectsToTheScreenCentreAtDepthTen) {
  makeProjMatrix(cam);
  const float target[3] = {0.0f, 3.0f, 0.0f};
  float clip[4] = {};
  project(target, clip);
  EXPECT_NEAR(clip[0], 0.0f, 1e-5);
  EXPECT_NEAR(clip[1], 0.0f, 1e-5);
  EXPECT_NEAR(clip[3], 10.0f, 1e-5);
  // The followed unit carries the target with it.
  unit[0] = 5.0f;
  unit[2] = -2.0f;
  makeProjMatrix(cam);
  const float moved[3] = {5.0f, 3.0f, -2.0f};
  project(moved, clip);
  EXPECT_NEAR(clip[0], 0.0f, 1e-5);
  EXPECT_NEAR(clip[1], 0.0f, 1e-5);
}

// Points on the line of sight: 1 unit out is in front of the near side, 1000 units out is drawn.
TEST_F(CamFixture, NearPointsAreClippedFarPointsAreNot) {
  cam->rots[1] = 0.6f;
  makeProjMatrix(cam);
  float eye[3] = {};
  genCamTransVect3rd(cam, eye);
  const float target[3] = {0.0f, 3.0f, 0.0f};
  for (float k : {1.0f, 1000.0f}) {
    float p[3] = {};
    float clip[4] = {};
    for (int i = 0; i < 3; i++) p[i] = eye[i] + (target[i] - eye[i]) * (k / 10.0f);
    project(p, clip);
    EXPECT_NEAR(clip[3], k, k * 1e-4);
    bool inside = clip[2] >= -clip[3] && clip[2] <= clip[3];
    EXPECT_EQ(inside, k > 2.0f) << "distance " << k << " depth " << clip[2] / clip[3];
  }
}

TEST_F(CamFixture, WheelZoomNeverReachesTheTargetAndDragOrbits) {
  const struct {
    int wheel;
    float after;
  } steps[] = {{10, 10.0f}, {9, 1.0f}, {1, 1.0f}, {-5, 6.0f}, {11, 6.0f}, {5, 1.0f}};
  for (const auto &st : steps) {
    trelCamZoom(cam, st.wheel);
    EXPECT_EQ(cam->distance, st.after) << "wheel " << st.wheel;
  }
  cam->rots[1] = 0.0f;
  trelCamOrbit(cam, 100, 0);
  EXPECT_EQ(cam->rots[1], 1.0f);
  EXPECT_EQ(cam->rots[0], -0.7853982f);
  trelCamOrbit(cam, -50, 25);
  EXPECT_EQ(cam->rots[1], 0.5f);
  EXPECT_EQ(cam->rots[0], (float)(-0.7853982f + 0.25));
  trelCamOrbit(cam, 0, -25);
  EXPECT_EQ(cam->rots[0], (float)((double)(float)(-0.7853982f + 0.25) - 0.25));
}

// Where a world point lands on the screen: clip y over w (1 the top edge, -1 the bottom).
float screenY(const float *p) {
  float clip[4] = {};
  project(p, clip);
  return clip[1] / clip[3];
}

// Long drags either way, in one motion or many small ones: the pitch stays in range, the eye stays above the
// target, and the picture stays upright (a point above the target shows above it on the screen).
TEST_F(CamFixture, LongDragsKeepTheViewUprightAndTheEyeAboveTheTarget) {
  const struct {
    const char *name;
    int yrel, steps;
    float pitch;
  } drags[] = {
      {"150 px up in one motion", -150, 1, trelCamPitchMin},     {"150 px up in 1 px steps", -1, 150, trelCamPitchMin},
      {"600 px down in one motion", 600, 1, trelCamPitchMax},    {"600 px down in 5 px steps", 5, 120, trelCamPitchMax},
      {"120 px down (the eye went under the ground)", 120, 1, trelCamPitchMax},
      {"10,000 px up", -10000, 1, trelCamPitchMin},
  };
  for (const auto &d : drags) {
    SCOPED_TRACE(d.name);
    trelCamHome(cam, 0.0f);
    for (int i = 0; i < d.steps; i++) trelCamOrbit(cam, 3, d.yrel);
    EXPECT_EQ(cam->rots[0], d.pitch);
    float eye[3] = {};
    genCamTransVect3rd(cam, eye);
    EXPECT_GT(eye[1], unit[1] + cam->position[1]);
    makeProjMatrix(cam);
    float target[3] = {unit[0], unit[1] + 3.0f, unit[2]};
    float above[3] = {unit[0], unit[1] + 4.0f, unit[2]};
    EXPECT_NEAR(screenY(target), 0.0f, 1e-4);
    EXPECT_GT(screenY(above), screenY(target));
  }
  // Back and forth: the pitch follows the drag inside the range.
  trelCamHome(cam, 0.0f);
  trelCamOrbit(cam, 0, -150);
  trelCamOrbit(cam, 0, 50);
  EXPECT_FLOAT_EQ(cam->rots[0], trelCamPitchMin + 0.5f);
}

TEST_F(CamFixture, EyeIsLiftedAboveTheGroundUnderIt) {
  const struct {
    float ground;
    bool changes;
  } cases[] = {{-50.0f, false}, {0.0f, false}, {8.0f, false}, {9.5f, true}, {11.0f, true}, {11.9f, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.ground);
    trelCamHome(cam, 0.3f);
    float before[3] = {};
    genCamTransVect3rd(cam, before);
    EXPECT_EQ(trelCamKeepAbove(cam, c.ground, 1.0f), c.changes ? 1 : 0);
    float eye[3] = {};
    genCamTransVect3rd(cam, eye);
    EXPECT_GE(eye[1], c.ground + 1.0f - 1e-4f);
    EXPECT_GE(cam->rots[0], trelCamPitchMin);
    EXPECT_LE(cam->rots[0], -0.7853982f);  // only ever steeper
    if (!c.changes) {
      EXPECT_EQ(eye[1], before[1]);
    }
    EXPECT_EQ(cam->distance, 10.0f);
    EXPECT_EQ(cam->rots[1], 0.3f);
  }
  // Ground higher than even straight down can clear: straight down, as high as the eye can go.
  trelCamHome(cam, 0.0f);
  trelCamKeepAbove(cam, 40.0f, 1.0f);
  EXPECT_EQ(cam->rots[0], trelCamPitchMin);
}

TEST_F(CamFixture, HomeRestoresTheStartUpOrbitBehindTheHeading) {
  trelCamera *fresh = initCam();
  trelCamOrbit(cam, 250, -80);
  trelCamZoom(cam, 4);
  cam->position[1] = 7.0f;
  trelCamHome(cam, 0.0f);
  EXPECT_EQ(cam->distance, fresh->distance);
  for (int i = 0; i < 3; i++) EXPECT_EQ(cam->rots[i], fresh->rots[i]);
  for (int i = 0; i < 3; i++) EXPECT_EQ(cam->position[i], fresh->position[i]);
  EXPECT_EQ(cam->followVect, unit);  // still following the unit
  trelCamHome(cam, -1.25f);
  EXPECT_EQ(cam->rots[1], -1.25f);
  free(fresh->position);
  free(fresh);
}

// Zooming out stops where, looking straight down, the picture's corners still lie on the ground loaded around
// the walker: 126 units with the built-in settings (5 rings of chunks).
TEST_F(CamFixture, ZoomOutStopsWhereTheLoadedWorldStillFillsTheView) {
  const struct {
    int W, H;
    float limit;
  } sizes[] = {{600, 400, 66.888f}, {800, 600, 72.6f}, {1920, 1080, 58.765f}, {3440, 1440, 45.653f}, {400, 800, 109.7f}};
  for (const auto &c : sizes) {
    screenDims[0] = c.W;
    screenDims[1] = c.H;
    float limit = trelCamZoomLimitNow();
    EXPECT_NEAR(limit, c.limit, 0.05f) << c.W << "x" << c.H;
    // The corners of the straight-down picture at that distance: the eye's height once up and down, aspect
    // times across.
    float h = limit + 3.0f, a = (float)c.W / (float)c.H;
    EXPECT_NEAR(h * std::sqrt(1.0f + a * a), 126.0f, 0.01f);
    trelCamHome(cam, 0.0f);
    for (int i = 0; i < 200; i++) trelCamZoom(cam, -1);
    EXPECT_FLOAT_EQ(cam->distance, limit) << c.W << "x" << c.H;
    trelCamZoom(cam, 3);  // and in again, notch by notch
    EXPECT_FLOAT_EQ(cam->distance, limit - 3.0f);
  }
  EXPECT_FLOAT_EQ(trelCamZoomLimit(100.0f, 50.0f), 10.0f) << "never nearer than the start distance";
  // From beyond the limit (the window was made wider), zooming in still works and zooming out does nothing.
  screenDims[0] = 1920;
  screenDims[1] = 1080;
  cam->distance = 70.0f;
  trelCamZoom(cam, -1);
  EXPECT_FLOAT_EQ(cam->distance, 70.0f);
  trelCamZoom(cam, 1);
  EXPECT_FLOAT_EQ(cam->distance, 69.0f);
  screenDims[0] = 600;
  screenDims[1] = 400;
}

// The pitch the player chose (drag, Home) is kept apart from the one the ground forces, which turns back to it
// at most step per call.
TEST_F(CamFixture, ThePitchTurnsBackToTheChosenOne) {
  trelCamHome(cam, 0.0f);
  EXPECT_FLOAT_EQ(cam->pitchChosen, -0.7853982f);
  trelCamOrbit(cam, 0, 20);  // dragged up 0.2 radians
  EXPECT_FLOAT_EQ(cam->pitchChosen, (float)(-0.7853982f + 0.2));
  ASSERT_EQ(trelCamKeepAbove(cam, 40.0f, 1.0f), 1);  // a hill forces straight down
  EXPECT_EQ(cam->rots[0], trelCamPitchMin);
  EXPECT_FLOAT_EQ(cam->pitchChosen, (float)(-0.7853982f + 0.2)) << "the choice stays";
  int calls = 0;
  while (cam->rots[0] != cam->pitchChosen && calls < 100) {
    float before = cam->rots[0];
    trelCamPitchBack(cam, 0.06f);
    EXPECT_LE(cam->rots[0] - before, 0.06f + 1e-6f);
    calls++;
  }
  EXPECT_EQ(cam->rots[0], cam->pitchChosen);
  EXPECT_EQ(calls, 17);  // (1.5708 - 0.5854) / 0.06, rounded up
  trelCamOrbit(cam, 0, -500);  // a drag past straight down keeps both in range
  EXPECT_EQ(cam->pitchChosen, trelCamPitchMin);
  trelCamHome(cam, 0.0f);
  EXPECT_EQ(cam->rots[0], cam->pitchChosen);
}

TEST(SceneRecords, EntityAndCharacterCopyTheirArguments) {
  trelModel model = {};
  float pos[3] = {1.0f, 2.0f, 3.0f};
  float rots[3] = {0.1f, 0.2f, 0.3f};
  int chunk[2] = {-4, 5};
  trelEntity *e = trelInitEntity(&model, 2.5f, pos, rots, chunk);
  pos[0] = rots[0] = 99.0f;
  chunk[0] = 99;
  EXPECT_EQ(e->model, &model);
  EXPECT_EQ(e->scale, 2.5f);
  EXPECT_EQ(e->loc[0], 1.0f);
  EXPECT_EQ(e->loc[2], 3.0f);
  EXPECT_EQ(e->rots[0], 0.1f);
  EXPECT_EQ(e->rots[2], 0.3f);
  EXPECT_EQ(e->chunkCoord[0], -4);
  EXPECT_EQ(e->chunkCoord[1], 5);
  free(e);
  trelCharacter *ch = initCharacter(&model);
  EXPECT_EQ(ch->model, &model);
  EXPECT_EQ(ch->scale, 1.0f);
  EXPECT_EQ(ch->radius, 0.7f);
  EXPECT_EQ(ch->height, 1.0f);
  free(ch);
}

// Run where res/ is missing: six empty models with their textures, the five entities of the table,
// one message per missing file, and a camera pointed into the unit.
TEST(SceneRecords, InitialSceneWithoutResourceFiles) {
  char tmpl[] = "/tmp/scene_init_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  char old[4096] = "";
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(tmpl), 0);
  testing::internal::CaptureStdout();
  initSceneLists();
  initSceneModels(11u, 12u, 13u, 15u);
  fflush(stdout);
  std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(chdir(old), 0);
  rmdir(tmpl);

  for (const char *f : {"PSS1.obj", "tree2UV.obj", "Girl1.obj", "wall1.obj", "icosphere.obj", "furnaceUv.obj"})
    EXPECT_NE(out.find(std::string("cannot open 'res/model/") + f + "'"), std::string::npos) << out;
  ASSERT_EQ(arrayListGetLength(models), 6);
  const unsigned int texs[6] = {TREL_NO_TEX, 11u, 12u, 13u, TREL_NO_TEX, 15u};
  trelModel *ms[6] = {};
  for (int i = 0; i < 6; i++) {
    ms[i] = (trelModel *)arrayListGetPointer(models, i);
    EXPECT_EQ(ms[i]->tex, texs[i]);
    EXPECT_EQ(ms[i]->numFaces, 0u);
  }
  struct {
    int model;
    float scale, loc[3], yaw;
    int chunk[2];
  } want[5] = {{1, 4.0f, {12, 0, 0}, 0.5235988f, {0, 0}},
               {2, 2.0f, {20, 0, 10}, 0.0f, {0, 0}},
               {1, 4.0f, {-12, 0, 4}, 0.0f, {0, 0}},
               {3, 1.0f, {-16, 0, 20}, 0.0f, {0, 0}},
               {5, 1.0f, {10, 0, 5}, 0.0f, {2, 1}}};
  ASSERT_EQ(arrayListGetLength(entities), 5);
  for (int i = 0; i < 5; i++) {
    SCOPED_TRACE(i);
    trelEntity *e = (trelEntity *)arrayListGetPointer(entities, i);
    EXPECT_EQ(e->model, ms[want[i].model]);
    EXPECT_EQ(e->scale, want[i].scale);
    for (int k = 0; k < 3; k++) EXPECT_EQ(e->loc[k], want[i].loc[k]);
    EXPECT_EQ(e->rots[0], 0.0f);
    EXPECT_EQ(e->rots[1], want[i].yaw);
    EXPECT_EQ(e->rots[2], 0.0f);
    EXPECT_EQ(e->chunkCoord[0], want[i].chunk[0]);
    EXPECT_EQ(e->chunkCoord[1], want[i].chunk[1]);
  }
  ASSERT_NE(myCharacter, nullptr);
  EXPECT_EQ(myCharacter->model, ms[0]);

  trelGravity unit = {};
  unit.position[1] = 2.0f;
  unit.chunkCoords[0] = 3;
  initSceneCamera(&unit);
  EXPECT_EQ(myCam->followVect, unit.position);
  EXPECT_EQ(myCam->followChunk, unit.chunkCoords);

  // An empty character model still gets its bones, and shut-down frees everything it made.
  initBones();
  ASSERT_NE(animMats, nullptr);
  closingScene();
  EXPECT_EQ(models, nullptr);
  EXPECT_EQ(animMats, nullptr);
  closingScene();  // twice is harmless
}

}  // namespace
