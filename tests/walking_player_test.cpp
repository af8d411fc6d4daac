// walking_player_test: the unit driven as a player drives it (held keys through the control, the move and the
// streaming step): it never gains endless speed, never falls through the ground, never freezes, loses no edit.
#include <sys/stat.h>

#include <algorithm>
#include <iostream>

#include "walking_player_util.h"

namespace {

float groundSpeed(const trelGravity *g) {
  return std::sqrt(g->curMoveVec[0] * g->curMoveVec[0] + g->curMoveVec[2] * g->curMoveVec[2]) * g->curMoveSpeed;
}

bool hasBug(const std::string &out) {
  return out.find("BUG") != std::string::npos || out.find("Bug") != std::string::npos;
}

// W+Space on flat ground: every hop leaves with the running jump and lands back at the walking speed, so the unit
// never outruns its neighbour slots and never drops under the world.
TEST_F(WalkPlayer, HopsWithWAndSpaceSettleAtASteadyTopSpeed) {
  keyPress('w');
  for (int t = 0; t < 10; t++) {
    tic();
    ASSERT_EQ(unitProblem(gMem, 1.0f), "") << "tic " << t;
  }
  keyPress(SDLK_SPACE);
  float topGround = 0.0f;
  float topSpeed = 0.0f;
  int hops = 0;
  for (int t = 0; t < 400; t++) {
    int before = gMem->typeIndex;
    TicResult r = tic();
    ASSERT_FALSE(hasBug(r.out)) << "tic " << t << "\n" << r.out;
    ASSERT_EQ(unitProblem(gMem, 1.6f), "") << "tic " << t << "\n" << r.out;
    if (before == 7 && gMem->typeIndex != 7) hops++;
    topGround = std::max(topGround, groundSpeed(gMem));
    topSpeed = std::max(topSpeed, gMem->curMoveSpeed);
  }
  EXPECT_GT(hops, 20);
  EXPECT_LE(topGround, 1.0f + 1e-4f);
  EXPECT_NEAR(topSpeed, std::sqrt(1.0f + 1.2f * 1.2f), 0.05f);  // the running jump
  EXPECT_GT(gMem->position[1], 0.4f);
}

// An island of one chunk (every other stored chunk rejected, so missing): the unit stops at its edge; a jump
// there lands back on the same face.
TEST_F(WalkPlayer, AJumpAtTheEdgeOfALoneChunkLandsOnIt) {
  for (int b = -5; b <= 5; b++) {
    for (int a = -5; a <= 5; a++) {
      if (std::abs(a + b) > 5 || (a == 0 && b == 0)) continue;
      char path[64] = {0};
      terrainFileName(path, sizeof(path), "world/", a, b);
      FILE *f = fopen(path, "wb");  // empty: rejected on loading
      ASSERT_NE(f, nullptr);
      fclose(f);
    }
  }
  ASSERT_EQ(saveTerrainFiles(playingChunk(0, 0), "world/"), 1);
  testing::internal::CaptureStdout();
  keyPress('v');
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(arrayListGetLength(teras), 1);
  keyPress('w');
  int stopped = 0;
  for (int t = 0; t < 40; t++) {
    TicResult r = tic();
    if (r.out.find("not loaded") != std::string::npos) stopped = 1;
  }
  keyRelease('w');
  ASSERT_TRUE(stopped);
  keyPress(SDLK_SPACE);
  tic();
  keyRelease(SDLK_SPACE);
  for (int t = 0; t < 30; t++) {
    TicResult r = tic();
    ASSERT_GT(gMem->position[1], 0.4f) << "tic " << t << " fell through the ground\n" << r.out;
  }
  EXPECT_NE(gMem->typeIndex, 7);
  EXPECT_EQ(gMem->ignoreFace, -1);
}

// The pass guard's reset drops the far chunks as streaming does: with saving on, they are written first.
TEST_F(WalkPlayer, PassGuardResetSavesTheChunksItDropsWhenSavingIsOn) {
  struct Case { int saving; bool written; } cases[] = {{1, true}, {0, false}};
  for (const Case &c : cases) {
    savingOn = c.saving;
    remove("world/06");
    // Walk one chunk away from the spawn: chunk (0, 6) streams in, and the reset around (0, 0) drops it.
    keyPress('w');
    for (int t = 0; t < 60 && gMem->chunkCoords[1] == 0; t++) tic();
    keyRelease('w');
    ASSERT_EQ(gMem->chunkCoords[1], 1);
    trelTerrain *far = playingChunk(0, 6);
    ASSERT_NE(far, nullptr);
    terVert(far, 3)[1] = 2.0f;  // an edit the player made there
    terMarkEdited(far);
    int saved = loopLimit;
    loopLimit = 0;  // the next pass is the one past the limit
    keyPress('w');
    TicResult r = tic();
    keyRelease('w');
    loopLimit = saved;
    EXPECT_NE(r.out.find("BUG : loopBreaker == 0"), std::string::npos) << r.out;
    EXPECT_EQ(gMem->chunkCoords[0], 0);
    EXPECT_EQ(gMem->chunkCoords[1], 0);
    struct stat st;
    EXPECT_EQ(stat("world/06", &st) == 0, c.written) << "saving " << c.saving;
    for (int t = 0; t < 40; t++) tic();
  }
}

// A chunk that came back flat beside an edited neighbour: the unit stops on the seam, free to walk back.
TEST_F(WalkPlayer, AMismatchedSeamStopsTheUnitOnTheEdge) {
  trelTerrain *next = playingChunk(0, 1);
  ASSERT_NE(next, nullptr);
  for (int k = 0; k < next->numVerts; k++) terVert(next, k)[1] = 0.05f;  // its seam no longer meets ours
  keyPress('w');
  int stops = 0;
  for (int t = 0; t < 40; t++) {
    TicResult r = tic();
    ASSERT_FALSE(hasBug(r.out)) << "tic " << t << "\n" << r.out;
    ASSERT_EQ(unitProblem(gMem, 1.0f), "") << "tic " << t;
    stops += r.out.find("adjFace()") != std::string::npos;
  }
  keyRelease('w');
  EXPECT_GT(stops, 0);
  EXPECT_EQ(gMem->chunkCoords[1], 0);
  float z = gMem->position[2];
  EXPECT_GT(z, 14.0f);
  keyPress('s');
  for (int t = 0; t < 10; t++) tic();
  keyRelease('s');
  EXPECT_LT(gMem->position[2], z - 5.0f);  // walked back
}

}  // namespace

namespace {

struct RunStats {
  int tics = 0;
  int ground = 0;
  int air = 0;
  int steep = 0;
  int crossings = 0;
  int bugTics = 0;
  int longestStill = 0;
  float topSpeed = 0.0f;
  std::string firstBug;
  std::string failure;
};

// The unit's state in one line, for a failure report.
std::string unitLine(const trelGravity *g) {
  std::ostringstream o;
  o << "chunk " << g->chunkCoords[0] << ", " << g->chunkCoords[1] << " pos " << g->position[0] << ", "
    << g->position[1] << ", " << g->position[2] << " type " << g->typeIndex << " face " << g->faceIndex << " speed "
    << g->curMoveSpeed << " keys w" << wP << " s" << sP << " a" << aP << " d" << dP << " q" << qP << " e" << eP
    << " space" << spaceP << " shift" << shiftP;
  return o.str();
}

class WalkPlayerRun : public WalkPlayer {
 protected:
  bool walkableUnderfoot() {
    if (gMem->typeIndex < 0 || gMem->typeIndex > 6 || !gMem->terArray[0]) return false;
    float *p0 = nullptr;
    float *p1 = nullptr;
    float *p2 = nullptr;
    terFaceVerts(gMem->terArray[0], gMem->faceIndex, &p0, &p1, &p2);
    float n[3] = {0.0f, 0.0f, 0.0f};
    faceNorm(p0, p1, p2, n);
    vectNormalize(n, 3);
    return n[1] >= unitWalkableNormY;
  }
  // One tic with its checks; false (and st.failure set) at the first broken rule.
  bool checkedTic(unsigned seed, int t, float speedBound, int &still, float *last, RunStats &st) {
    bool moving = (wP != sP) || (qP != eP);
    std::string before = unitLine(gMem);
    trelGravity beforeUnit = *gMem;
    TicResult r = tic();
    st.tics++;
    st.crossings += r.crossed;
    gMem->typeIndex == 7 ? st.air++ : st.ground++;
    if (gMem->typeIndex != 7 && !walkableUnderfoot()) st.steep++;
    st.topSpeed = std::max(st.topSpeed, gMem->curMoveSpeed);
    if (hasBug(r.out) && st.bugTics++ == 0) st.firstBug = "tic " + std::to_string(t) + "\n" + r.out.substr(0, 4000);
    std::string why = unitProblem(gMem, speedBound);
    float now[3] = {0.0f, 0.0f, 0.0f};
    unitWorld(gMem, now);
    float d[3] = {now[0] - last[0], now[1] - last[1], now[2] - last[2]};
    still = (moving && walkableUnderfoot() && vectNorm(d, 3) < 0.01f) ? still + 1 : 0;
    st.longestStill = std::max(st.longestStill, still);
    for (int k = 0; k < 3; k++) last[k] = now[k];
    if (why.empty() && still > 5) why = "standing still with a movement key held on walkable ground";
    if (why.empty()) return true;
    std::ostringstream o;
    o << "seed " << seed << " tic " << t << ": " << why << "\nbefore: " << before << "\nafter: " << unitLine(gMem)
      << "\n" << nearestFaceInfo(gMem, beforeUnit) << r.out.substr(0, 4000);
    st.failure = o.str();
    return false;
  }
  void run(unsigned seed, int tics, float speedBound, RunStats &st) {
    PlayerLcg rng = {seed};
    int still = 0;
    float last[3] = {0.0f, 0.0f, 0.0f};
    unitWorld(gMem, last);
    for (int t = 0; t < tics;) {
      playerPickKeys(rng);
      int len = 3 + (int)(rng.next() * 30);
      for (int i = 0; i < len && t < tics; i++, t++) {
        if (homeRadius > 0.0f) playerHeadHome(homeRadius);
        if (!checkedTic(seed, t, speedBound, still, last, st)) return;
      }
    }
  }
  float homeRadius = 0.0f;
};

int envInt(const char *name, int fallback) {
  const char *v = getenv(name);
  return v ? atoi(v) : fallback;
}

void sayRun(const char *name, const RunStats &st) {
  std::cout << name << ": " << st.tics << " tics, " << st.ground << " grounded (" << st.steep << " on steep faces), "
            << st.crossings << " border crossings, top speed " << st.topSpeed << ", longest still " << st.longestStill
            << ", BUG tics " << st.bugTics << "\n";
}

// WALK_SEEDS and WALK_TICS make a longer run than the suite's (one seed of 1,500 tics).
TEST_F(WalkPlayerRun, RandomKeysOnFlatGround) {
  RunStats st;
  unsigned seeds = (unsigned)envInt("WALK_SEEDS", 1);
  for (unsigned s = 0; s < seeds && st.failure.empty(); s++) run(1000u + s, envInt("WALK_TICS", 1500), 1.6f, st);
  EXPECT_EQ(st.failure, "");
  EXPECT_EQ(st.bugTics, 0) << st.firstBug;
  EXPECT_GT(st.crossings, 0);
  EXPECT_GT(st.air, 0);
  sayRun("flat", st);
}

TEST_F(WalkPlayerRun, RandomKeysOnRoughGround) {
  RunStats st;
  homeRadius = 38.0f;
  dropOnto(roughGround);
  unsigned seeds = (unsigned)envInt("WALK_SEEDS", 1);
  for (unsigned s = 0; s < seeds && st.failure.empty(); s++) run(2000u + s, envInt("WALK_TICS", 1500), 12.0f, st);
  EXPECT_EQ(st.failure, "");
  EXPECT_EQ(st.bugTics, 0) << st.firstBug;
  EXPECT_GT(st.steep, 20);  // the run met the steep ground
  EXPECT_GT(st.crossings, 0);
  sayRun("rough", st);
}

}  // namespace

namespace {

// Steep V valleys along X (sides past the walkable slope), their crease on a row of mesh edges or across faces:
// dropped in, the unit comes to rest in the crease (no ping-pong, no sinking into a side, no BUG line); pushing
// across the valley keeps it sound; walking along the valley takes it out.
TEST_F(WalkPlayer, ASteepValleyHoldsTheUnitAndCanBeWalkedAlong) {
  struct Case { float crease; float slope; float startZ; } cases[] = {
      {0.0f, 1.5f, 0.3f}, {0.0f, 2.5f, -1.0f}, {4.0f, 1.5f, 2.0f}, {1.299f, 3.0f, 1.0f}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "crease at z " << c.crease << ", slope " << c.slope);
    shape = [c](float, float z) { return std::min(c.slope * std::fabs(z - c.crease), 6.0f); };
    testing::internal::CaptureStdout();
    resetUnit(gMem, teras, terrainViewRadius, 0);
    testing::internal::GetCapturedStdout();
    shapeGround(shape);
    gMem->position[0] = -1.0f;
    gMem->position[1] = 7.0f;
    gMem->position[2] = c.startZ;
    gMem->typeIndex = 7;
    gMem->yAngle = 0.0f;
    float last[3] = {0.0f, 0.0f, 0.0f};
    float drift = 0.0f;
    for (int t = 0; t < 60; t++) {
      if (t == 40) keyPress('w');  // across the valley, into its far side
      TicResult r = tic();
      ASSERT_FALSE(hasBug(r.out)) << "tic " << t << "\n" << r.out;
      ASSERT_EQ(unitProblem(gMem, 8.0f), "") << "tic " << t << "\n" << r.out;
      float w[3] = {0.0f, 0.0f, 0.0f};
      unitWorld(gMem, w);
      if (t >= 25 && t < 40) drift = std::max(drift, std::fabs(w[2] - last[2]) + std::fabs(w[1] - last[1]));
      for (int i = 0; i < 3; i++) last[i] = w[i];
    }
    keyRelease('w');
    EXPECT_NE(gMem->typeIndex, 7);
    EXPECT_LT(drift, 0.05f);  // at rest: no ping-pong from side to side
    gMem->yAngle = (float)(3.14159265358979323846 / 2);  // W along +X, the valley line
    keyPress('w');
    for (int t = 0; t < 20; t++) {
      TicResult r = tic();
      ASSERT_FALSE(hasBug(r.out)) << "tic " << t << "\n" << r.out;
      ASSERT_EQ(unitProblem(gMem, 8.0f), "") << "tic " << t << "\n" << r.out;
    }
    keyRelease('w');
    float w[3] = {0.0f, 0.0f, 0.0f};
    unitWorld(gMem, w);
    EXPECT_GT(w[0] - last[0], 5.0f);
  }
}

// A sphere that starts reaching into a face (lifted off a steep neighbour beside it) meets it at once when it
// moves in, and nothing when it moves away; clear of the face the ordinary sweep applies.
TEST_F(WalkPlayer, ASphereReachingIntoAFaceMeetsItOnlyMovingIn) {
  trelTerrain *ter = gMem->terArray[0];
  float *p0 = nullptr;
  float *p1 = nullptr;
  float *p2 = nullptr;
  int f = 10;
  terFaceVerts(ter, f, &p0, &p1, &p2);
  float mid[3] = {(p0[0] + p1[0] + p2[0]) / 3, 0.0f, (p0[2] + p1[2] + p2[2]) / 3};
  struct Case { float height; float dirY; bool meets; } cases[] = {
      {0.3f, -1.0f, true}, {0.3f, 1.0f, false}, {0.3f, 0.0f, false}, {0.8f, -1.0f, true}};
  for (const Case &c : cases) {
    gMem->typeIndex = 7;
    gMem->ignoreFace = -1;
    gMem->position[0] = mid[0];
    gMem->position[1] = c.height;
    gMem->position[2] = mid[2];
    float d[3] = {0.3f, c.dirY, 0.2f};
    vectNormalize(d, 3);
    for (int i = 0; i < 3; i++) gMem->curMoveVec[i] = d[i];
    float barys[2] = {0.0f, 0.0f};
    int type = 0;
    int chunk = -1;
    int face = -1;
    float scale = 1.0f;
    adjTerSearch(gMem, barys, &type, &chunk, &face, &scale);
    EXPECT_EQ(face != -1, c.meets) << c.height << " " << c.dirY;
    if (c.meets && c.height < 0.5f) {
      EXPECT_EQ(face, f);
      EXPECT_LT(scale, 1e-5f);  // at once
    }
  }
}

}  // namespace

namespace {

// A unit that stands still prints nothing, tic after tic (after settling, on ground an edit lifted, after a reset,
// after a landing), and stays on its face.
TEST_F(WalkPlayer, StandingStillPrintsNothing) {
  auto quiet = [this](const char *when) {
    for (int t = 0; t < 10; t++) {
      TicResult r = tic();
      EXPECT_EQ(r.out, "") << when << ", tic " << t;
    }
  };
  quiet("settled");
  // An edit lifts the ground under the unit: standing still, it stays on it.
  const int *is = terFaceVertIs(gMem->terArray[0], gMem->faceIndex);
  for (int k = 0; k < 3; k++) terVert(gMem->terArray[0], is[k])[1] += 0.5f;
  quiet("on lifted ground");
  EXPECT_EQ(unitProblem(gMem, 1.0f), "");
  EXPECT_NEAR(gMem->position[1], 1.001f, 1e-3);
  testing::internal::CaptureStdout();
  keyPress('r');
  testing::internal::GetCapturedStdout();
  for (int t = 0; t < 200 && gMem->typeIndex == 7; t++) tic();
  ASSERT_NE(gMem->typeIndex, 7);
  quiet("after a reset");
  keyPress(SDLK_SPACE);
  tic();
  keyRelease(SDLK_SPACE);
  for (int t = 0; t < 40 && gMem->typeIndex == 7; t++) tic();
  ASSERT_NE(gMem->typeIndex, 7);
  quiet("after a landing");
}

}  // namespace

namespace {

// However fast a flight, the sweep sees the ground under every stretch of it: a unit thrown at 40 a tic, low
// over the ground, comes down 60 away, two chunks off or more, on the ground there, not under the world.
TEST_F(WalkPlayer, AFastFlightLandsWhereItMeetsTheGround) {
  struct Case { float dx, dz; } cases[] = {{1.0f, 0.3f}, {-0.4f, -1.0f}, {0.2f, 1.0f}, {-1.0f, 0.1f}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "heading " << c.dx << ", " << c.dz);
    testing::internal::CaptureStdout();
    resetUnit(gMem, teras, terrainViewRadius, 0);
    testing::internal::GetCapturedStdout();
    for (int t = 0; t < 200 && gMem->typeIndex == 7; t++) tic();
    ASSERT_NE(gMem->typeIndex, 7);
    gMem->typeIndex = 7;
    gMem->position[1] = 2.0f;
    float v[3] = {c.dx, 0.0f, c.dz};
    vectNormalize(v, 3);
    v[1] = -0.025f;  // down 1.5 over 60
    for (int i = 0; i < 3; i++) gMem->curMoveVec[i] = v[i];
    // The moves of a few tics, without the control's gravity (so the flight stays low and long).
    for (int t = 0; t < 3 && gMem->typeIndex == 7; t++) {
      gMem->curMoveSpeed = gMem->midMoveSpeed = 40.0f;
      testing::internal::CaptureStdout();
      gravMoveStart(gMem, teras);
      testing::internal::GetCapturedStdout();
    }
    EXPECT_NE(gMem->typeIndex, 7);
    EXPECT_EQ(unitProblem(gMem, 40.0f), "");
    int a = gMem->chunkCoords[0];
    int b = gMem->chunkCoords[1];
    EXPECT_GE(std::max(std::abs(a), std::max(std::abs(b), std::abs(a + b))), 2);
  }
}

}  // namespace

namespace {

TEST_F(WalkPlayerRun, RandomKeysOnJaggedGround) {
  RunStats st;
  homeRadius = 38.0f;
  dropOnto(jaggedGround);
  unsigned seeds = (unsigned)envInt("WALK_SEEDS", 1);
  for (unsigned s = 0; s < seeds && st.failure.empty(); s++) run(3000u + s, envInt("WALK_TICS", 1500), 12.0f, st);
  EXPECT_EQ(st.failure, "");
  EXPECT_EQ(st.bugTics, 0) << st.firstBug;
  EXPECT_GT(st.steep, 20);
  sayRun("jagged", st);
}

}  // namespace

namespace {

// On a corner of the seam with a neighbour that no longer matches, a move outwards stops there (no BUG line)
// and the unit walks back.
TEST_F(WalkPlayer, AMismatchedSeamStopsTheUnitOnACorner) {
  trelTerrain *next = playingChunk(0, 1);
  ASSERT_NE(next, nullptr);
  for (int k = 0; k < next->numVerts; k++) terVert(next, k)[1] = 0.05f;
  trelTerrain *ter = gMem->terArray[0];
  // A face of ours with a corner on the side facing (0, 1), away from the hexagon's corners.
  int face = -1;
  int corner = -1;
  for (int f = 0; f < terNumFaces(ter) && face < 0; f++) {
    const int *is = terFaceVertIs(ter, f);
    for (int k = 0; k < 3; k++) {
      const float *p = terVert(ter, is[k]);
      if (std::fabs(p[2] - 15.588457f) < 0.01f && std::fabs(p[0]) < 5.0f) face = f, corner = k;
    }
  }
  ASSERT_GE(face, 0);
  float pair[2] = {corner == 1 ? 1.0f : 0.0f, corner == 2 ? 1.0f : 0.0f};
  unitStandOn(gMem, face, 4 + corner, pair);
  float v[3] = {0.0f, 0.0f, 1.0f};
  for (int i = 0; i < 3; i++) gMem->curMoveVec[i] = v[i];
  gMem->curMoveSpeed = gMem->midMoveSpeed = 1.0f;
  testing::internal::CaptureStdout();
  gravMoveStart(gMem, teras);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(hasBug(out)) << out;
  EXPECT_NE(out.find("cornerHandle(): the ground beyond this corner is missing\n"), std::string::npos) << out;
  EXPECT_EQ(gMem->chunkCoords[1], 0);
  EXPECT_EQ(unitProblem(gMem, 1.0f), "");
  keyPress('s');
  for (int t = 0; t < 10; t++) tic();
  keyRelease('s');
  EXPECT_LT(gMem->position[2], 10.0f);  // walked back
}

}  // namespace
