// walking_blocked_test: placed structures block the walker in the real tic (keys, control, move, streaming): it
// stops at them or slides along them, is pushed out of one placed on it, and a long seeded walk among many on
// rough ground never ends a tic inside one.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "trelStruct.h"
#include "walking_player_util.h"

namespace {

class BlockedWalk : public WalkPlayer {
 protected:
  void SetUp() override {
    WalkPlayer::SetUp();
    const char *files[6] = {"PSS1.obj", "tree2UV.obj", "Girl1.obj", "wall1.obj", "icosphere.obj", "furnaceUv.obj"};
    for (int i = 0; i < 6; i++) {
      trelFreeModel((trelModel *)arrayListGetPointer(models, i));
      std::string path = std::string(VIZ_SOURCE_DIR) + "/res/model/" + files[i];
      *(trelModel **)arrayListDataPointer(models, i) = trelMakeModel(path.c_str(), TREL_NO_TEX);
    }
    sceneEntityCount = arrayListGetLength(entities);
    trelGravFootprints = trelStructFootprints;
  }
  void TearDown() override {
    trelGravFootprints = nullptr;
    sceneEntityCount = 0;
    WalkPlayer::TearDown();
  }
  // A structure standing on the ground at (x, z) of chunk (a, b), turned by yaw.
  trelEntity *place(int model, float scale, float x, float z, float yaw, int a = 0, int b = 0) {
    float loc[3] = {x, 0.0f, z}, rots[3] = {0.0f, yaw, 0.0f};
    int chunk[2] = {a, b};
    trelEntity *e = trelInitEntity((trelModel *)arrayListGetPointer(models, model), scale, loc, rots, chunk);
    trelStructStand(teras, e);
    arrayListAddEndPointer(entities, e);
    return e;
  }
  // Where the unit's sphere (of radius r) reaches more than tolerance into a footprint ("" when into none).
  std::string insideFootprint(float tolerance = 1e-3f, float r = trelGravRadius) {
    static gravFootprint fs[4096];
    int n = trelStructFootprints(gMem->chunkCoords, gMem->position, 50.0f, fs, 4096);
    const float p[2] = {gMem->position[0], gMem->position[2]};
    for (int i = 0; i < n; i++) {
      float out[2] = {0.0f, 0.0f};
      float depth = gravFootprintPush(&fs[i], p, r, out);
      if (depth > tolerance && gMem->position[1] + r > fs[i].yLo) {
        std::ostringstream o;
        o << "the unit reaches " << depth << " into the footprint about (" << fs[i].centre[0] << ", "
          << fs[i].centre[1] << ") half " << fs[i].half[0] << " x " << fs[i].half[1] << ", unit at (" << p[0]
          << ", " << gMem->position[1] << ", " << p[1] << ") type " << gMem->typeIndex;
        return o.str();
      }
    }
    return "";
  }
  // The unit turned to the heading yaw (radians), standing still.
  void face(float yaw) {
    gMem->yAngle = yaw;
    gMem->curMoveSpeed = 0.0f;
  }
};

// The walker heads straight at a furnace: it stops against the furnace's front, W held; at a furnace turned 45
// degrees it slides along the slanted side instead, and goes on past it.
TEST_F(BlockedWalk, TheWalkerStopsAtAStructureOrSlidesAlongIt) {
  float start[3] = {gMem->position[0], gMem->position[1], gMem->position[2]};
  // The walker faces +z at yaw 0: a furnace 6 ahead, its front (z - 0.8) square to the way.
  face(0.0f);
  place(5, 1.0f, start[0], start[2] + 6.0f, 0.0f);
  keyPress('w');
  for (int t = 0; t < 40; t++) {
    TicResult r = tic();
    ASSERT_EQ(insideFootprint(), "") << "tic " << t << "\n" << r.out;
    ASSERT_EQ(unitProblem(gMem, 1.6f), "") << "tic " << t;
  }
  trelShape furnace;
  ASSERT_TRUE(trelModelShape((trelModel *)arrayListGetPointer(models, 5), &furnace));
  EXPECT_NEAR(gMem->position[2], start[2] + 6.0f + furnace.lo[2] - trelGravRadius, 0.01f) << "stopped at the front";
  EXPECT_NEAR(gMem->position[0], start[0], 0.02f) << "head on: no slide";
  keyRelease('w');
  // A furnace turned 45 degrees, its corner off to the left of the way: the walker slides along its side and on.
  free(arrayListGetPointer(entities, sceneEntityCount));
  arrayListRemove(entities, sceneEntityCount);
  float here[3] = {0.0f, 0.0f, 0.0f};
  unitWorld(gMem, here);
  place(5, 1.0f, gMem->position[0] - 0.6f, gMem->position[2] + 5.0f, 0.7853982f);
  keyPress('w');
  float widest = 0.0f;
  for (int t = 0; t < 20; t++) {
    TicResult r = tic();
    ASSERT_EQ(insideFootprint(), "") << "tic " << t << "\n" << r.out;
    ASSERT_EQ(unitProblem(gMem, 1.6f), "") << "tic " << t;
    float w[3] = {0.0f, 0.0f, 0.0f};
    unitWorld(gMem, w);
    widest = std::max(widest, w[0] - here[0]);
  }
  keyRelease('w');
  float there[3] = {0.0f, 0.0f, 0.0f};
  unitWorld(gMem, there);
  EXPECT_GT(there[2], here[2] + 15.0f) << "it went on past the furnace";
  EXPECT_GT(widest, 1.5f) << "it slid to the right, along the slanted side";
}

// Running jumps at a thin wall across the way from a run-up of several lengths, W held and Space from the third
// tic: in the air as on the ground the walker never gets through it, nor comes down on its far side.
TEST_F(BlockedWalk, AJumpNeverGoesThroughAWall) {
  float home[3] = {gMem->position[0], gMem->position[1], gMem->position[2]};
  int hitInTheAir = 0;
  for (float ahead = 5.0f; ahead <= 9.0f; ahead += 0.25f) {
    SCOPED_TRACE(ahead);
    for (int i = 0; i < 3; i++) gMem->position[i] = home[i];
    settrelGravity(gMem, teras);
    face(0.0f);
    float start[3] = {0.0f, 0.0f, 0.0f};
    unitWorld(gMem, start);
    place(3, 1.0f, gMem->position[0], gMem->position[2] + ahead, 0.0f, gMem->chunkCoords[0], gMem->chunkCoords[1]);
    float nearSide = start[2] + ahead - 0.4f - trelGravRadius;
    keyPress('w');
    for (int t = 0; t < 30; t++) {
      if (t == 2) keyPress(SDLK_SPACE);
      TicResult r = tic();
      float w[3] = {0.0f, 0.0f, 0.0f};
      unitWorld(gMem, w);
      if (gMem->typeIndex == 7 && w[2] > nearSide - 0.05f) hitInTheAir++;
      ASSERT_LE(w[2], nearSide + 1e-3f) << "tic " << t << " type " << gMem->typeIndex << "\n" << r.out;
      ASSERT_EQ(insideFootprint(), "") << "tic " << t;
    }
    keyRelease(SDLK_SPACE);
    keyRelease('w');
    for (int t = 0; t < 30; t++) tic();  // down again
    free(arrayListGetPointer(entities, arrayListGetLength(entities) - 1));
    arrayListRemove(entities, arrayListGetLength(entities) - 1);
  }
  EXPECT_GT(hitInTheAir, 3) << "the runs met the wall in the air";
}

// A structure placed on the walker, standing or in the air: the next tic pushes it out the shortest way.
TEST_F(BlockedWalk, AStructurePlacedOnTheWalkerPushesItAside) {
  struct Case {
    const char *what;
    int model;
    float scale, dx, dz, yaw;
    bool jump;
  } cases[] = {
      {"a furnace right on it", 5, 1.0f, 0.2f, 0.0f, 0.0f, false},
      {"a wall across it", 3, 1.0f, 0.0f, 0.1f, 0.3f, false},
      {"a tree on it", 1, 4.0f, 0.3f, -0.2f, 0.0f, false},
      {"a furnace under it in a jump", 5, 1.0f, -0.3f, 0.2f, 1.0f, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    if (c.jump) {
      keyPress(SDLK_SPACE);
      tic();
      keyRelease(SDLK_SPACE);
      ASSERT_EQ(gMem->typeIndex, 7);
    }
    place(c.model, c.scale, gMem->position[0] + c.dx, gMem->position[2] + c.dz, c.yaw, gMem->chunkCoords[0],
          gMem->chunkCoords[1]);
    ASSERT_NE(insideFootprint(), "") << "the case does not put the walker inside";
    TicResult r = tic();
    EXPECT_EQ(insideFootprint(), "") << r.out;
    for (int t = 0; t < 30; t++) {
      tic();
      ASSERT_EQ(insideFootprint(), "") << "tic " << t;
    }
    EXPECT_EQ(unitProblem(gMem, 1.6f), "");
    free(arrayListGetPointer(entities, arrayListGetLength(entities) - 1));
    arrayListRemove(entities, arrayListGetLength(entities) - 1);
  }
}

// 200 structures of every model on rough ground around the spawn and a seeded walk of held keys (turning,
// strafing, jumping, slow walking, heading home past 30 from the spawn) of 20,000 tics: no tic ends with the
// walker inside a footprint, and every tic leaves a sound walker. WALK_TICS makes it longer.
TEST_F(BlockedWalk, ASeededWalkAmongTwoHundredStructuresNeverEndsATicInsideOne) {
  dropOnto(roughGround);
  for (int t = 0; t < 40 && gMem->typeIndex == 7; t++) tic();
  PlayerLcg rng = {4242u};
  const int kinds[4][2] = {{5, 1}, {3, 1}, {1, 4}, {4, 1}};
  float spawn[3] = {0.0f, 0.0f, 0.0f};
  unitWorld(gMem, spawn);
  int placedCount = 0;
  while (placedCount < 200) {
    float x = (rng.next() * 2.0f - 1.0f) * 30.0f, z = (rng.next() * 2.0f - 1.0f) * 30.0f;
    if ((x - spawn[0]) * (x - spawn[0]) + (z - spawn[2]) * (z - spawn[2]) < 36.0f) continue;  // room to start
    const int *k = kinds[placedCount % 4];
    int a = 0, b = 0;
    worldToTer(x, z, &a, &b, terrainScale);
    float ox = 0.0f, oz = 0.0f;
    terToWorldNew(a, b, &ox, &oz, terrainScale);
    place(k[0], (float)k[1], x - ox, z - oz, rng.next() * 6.2831853f, a, b);
    placedCount++;
  }
  ASSERT_EQ(insideFootprint(), "");
  int tics = 20000;
  if (const char *v = getenv("WALK_TICS")) tics = atoi(v);
  int blockedTics = 0, air = 0, crossings = 0;
  for (int t = 0; t < tics;) {
    playerPickKeys(rng);
    int len = 3 + (int)(rng.next() * 30);
    for (int i = 0; i < len && t < tics; i++, t++) {
      playerHeadHome(30.0f);
      float before[3] = {0.0f, 0.0f, 0.0f};
      unitWorld(gMem, before);
      TicResult r = tic();
      crossings += r.crossed;
      air += gMem->typeIndex == 7;
      std::string inside = insideFootprint();
      ASSERT_EQ(inside, "") << "tic " << t << "\n" << r.out.substr(0, 4000);
      if (t % 10 == 0) {  // the walker's own soundness (a scan of every face): every tenth tic
        ASSERT_EQ(unitProblem(gMem, 12.0f), "") << "tic " << t << "\n" << r.out.substr(0, 4000);
      }
      ASSERT_EQ(r.out.find("BUG"), std::string::npos) << "tic " << t << "\n" << r.out.substr(0, 4000);
      if (insideFootprint(0.0f, trelGravRadius + 0.01f) != "") blockedTics++;  // within 0.01: against one
    }
  }
  std::cout << tics << " tics among 200 structures: " << blockedTics << " against one, " << air << " in the air, "
            << crossings << " border crossings\n";
  EXPECT_GT(blockedTics, 100) << "the walk hardly met the structures";
  EXPECT_GT(air, 100);
}

}  // namespace
