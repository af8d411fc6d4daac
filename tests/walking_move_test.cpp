// Tests of placement, flight, landing, reset and the travel over faces, edges and corners.
#include <fstream>
#include <iterator>

#include "logToFile.h"
#include "walking_util.h"

namespace {

// Runs single tics of the walk on small known grounds and compares the unit's face, feature type,
// position, speed and printed trace with worked values. A unit is either placed by settrelGravity
// or put on a feature by setting its fields; setMove then gives it a direction and speed, and
// captureTic advances it through gravMoveStart on the shared teras list. Types run from 0 for a
// face through 1 to 3 for edges and 4 to 6 for corners to 7 for the air.
std::string captureTic(trelGravity *g) {
  testing::internal::CaptureStdout();
  gravMoveStart(g, teras);
  return testing::internal::GetCapturedStdout();
}

// Distance of the unit's centre from the plane of its face, and its offset from the lifted face point.
void expectLifted(trelGravity *g, float tol = 1e-4f) {
  Vec3 n = faceNormal(g->terArray[0], g->faceIndex);
  Vec3 p = unitFacePoint(g);
  Vec3 want = {p[0] + n[0] * 0.501f, p[1] + n[1] * 0.501f, p[2] + n[2] * 0.501f};
  Vec3 pos = {g->position[0], g->position[1], g->position[2]};
  EXPECT_LT(dist3(pos, want), tol) << pos[0] << " " << pos[1] << " " << pos[2];
}

TEST(AddMoveVec, AddsAndCaps) {
  trelGravity g = trelGravity();
  g.maxMoveSpeed = 1.0f;
  const float add[3] = {0, 0, 0.6f};
  addMoveVec(&g, add, 1.0f);
  EXPECT_FLOAT_EQ(g.curMoveVec[2], 1.0f);
  EXPECT_FLOAT_EQ(g.curMoveSpeed, 0.6f);
  addMoveVec(&g, add, 1.0f);
  EXPECT_FLOAT_EQ(g.curMoveSpeed, 1.0f);  // 1.2 capped
  // The last argument caps the sum even below the speed already reached: 1.0 + 0.6 is cut to 0.6,
  // which is why the opposite 0.6 below cancels it exactly.
  addMoveVec(&g, add, 0.6f);
  EXPECT_FLOAT_EQ(g.curMoveSpeed, 0.6f);
  const float back[3] = {0, 0, -0.6f};
  addMoveVec(&g, back, 1.0f);  // exactly cancelled: speed 0, direction left as it was
  EXPECT_FLOAT_EQ(g.curMoveSpeed, 0.0f);
}

TEST_F(WalkWorld, PlacedInTheAirFallsAndLandsWithoutSliding) {
  initUnit(&unit, 1.5f, 1.0f, 0.866f);
  testing::internal::CaptureStdout();
  settrelGravity(&unit, teras);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("checkGravLoc()\n"), std::string::npos);
  EXPECT_NE(out.find("barys {"), std::string::npos);
  ASSERT_EQ(unit.typeIndex, 7);
  // The move is set again before every tic. From height 1.0 at 0.3 a tic, the second tic would
  // reach 0.4 but meets the ground at 0.501; the bound of five keeps a unit that fails to land
  // from looping forever.
  for (int tic = 0; tic < 5 && unit.typeIndex == 7; tic++) {
    setMove(&unit, 0, -1, 0, 0.3f);
    captureTic(&unit);
  }
  ASSERT_EQ(unit.typeIndex, 0);
  EXPECT_NEAR(unit.position[1], 0.501f, 1e-5);
  EXPECT_NEAR(unit.position[0], 1.5f, 1e-5);
  EXPECT_NEAR(unit.position[2], 0.866f, 1e-5);
  expectLifted(&unit);
}

TEST_F(WalkWorld, PlacedOverANeighbourMovesIntoItsFrame) {
  initUnit(&unit, 0.0f, 0.3f, 15.7f);  // just over the upper side of chunk (0, 0)
  testing::internal::CaptureStdout();
  settrelGravity(&unit, teras);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(unit.chunkCoords[0], 0);
  EXPECT_EQ(unit.chunkCoords[1], 1);
  EXPECT_EQ(unit.typeIndex, 0);
  EXPECT_EQ(unit.terArray[0], findChunk(teras, 0, 1));
  // Neighbouring chunk frames lie 31.176914 apart along z, so 15.7 becomes -15.476914. The height
  // stays 0.3, since placement on a face does not lift the unit.
  EXPECT_NEAR(unit.position[2], 15.7f - 31.176914f, 1e-4);
  EXPECT_FLOAT_EQ(unit.position[1], 0.3f);
}

TEST_F(WalkWorld, PlacementOnEachFeature) {
  // f0 (0,0,0), f1 (0,0,4), f2 (4,0,0): edge 1 along z at x = 0, edge 2 along x at z = 0, edge 3 the diagonal.
  struct Case {
    float at[3];
    int type;
    float pos[3];
    float barys[2];
  };
  // A point beyond the triangle snaps to its nearest feature: (2.2, 2.2) goes to the middle of the
  // diagonal, while (-0.1, 4.2) is past both the edge at x = 0 and its end at z = 4 and so takes
  // corner type 5. Over the face the height is kept; edges give 0 and corners 0.51.
  const Case cases[] = {
      {{1, 0.3f, 1}, 0, {1, 0.3f, 1}, {0.25f, 0.25f}},
      {{-0.2f, 0.3f, 2}, 1, {0, 0, 2}, {0.5f, 0}},
      {{2, 0.3f, -0.2f}, 2, {2, 0, 0}, {0, 0.5f}},
      {{2.2f, 0.3f, 2.2f}, 3, {2, 0, 2}, {0.5f, 0.5f}},
      {{-0.2f, 0.3f, -0.2f}, 4, {0, 0.51f, 0}, {0, 0}},
      {{-0.1f, 0.3f, 4.2f}, 5, {0, 0.51f, 4}, {1, 0}},
      {{4.2f, 0.3f, -0.1f}, 6, {4, 0.51f, 0}, {0, 1}},
  };
  useChunks({makeChunk(0, 0, {{0, 0, 0}, {0, 0, 4}, {4, 0, 0}}, {{0, 1, 2}})});
  for (const Case &c : cases) {
    initUnit(&unit, c.at[0], c.at[1], c.at[2]);
    testing::internal::CaptureStdout();
    settrelGravity(&unit, teras);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(unit.typeIndex, c.type) << out;
    EXPECT_NE(out.find("tempDist: "), std::string::npos);
    for (int i = 0; i < 3; i++) EXPECT_NEAR(unit.position[i], c.pos[i], 1e-5) << "type " << c.type;
    for (int i = 0; i < 2; i++) EXPECT_NEAR(unit.barys[i], c.barys[i], 1e-5) << "type " << c.type;
  }
}

TEST_F(WalkWorld, LandingInANeighbourChangesChunkAndIgnoredSlot) {
  initUnit(&unit, 0.0f, 3.0f, 17.0f);
  unit.typeIndex = 7;
  fillTerArray(&unit, teras);
  setMove(&unit, 0, -1, 0, 3.0f);
  captureTic(&unit);
  EXPECT_EQ(unit.chunkCoords[0], 0);
  EXPECT_EQ(unit.chunkCoords[1], 1);
  EXPECT_EQ(unit.ignoreChunk, 5);
  EXPECT_EQ(unit.typeIndex, 0);
  EXPECT_NEAR(unit.position[2], 17.0f - 31.176914f, 1e-4);
  expectLifted(&unit);
}

TEST_F(WalkWorld, ResetRecentresTheWorldAndLands) {
  int away[2] = {3, 0};
  testing::internal::CaptureStdout();
  walkOverEdge(away, 6, teras, 0);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(findChunk(teras, -5, 5), nullptr);
  unit.chunkCoords[0] = 3;
  unit.typeIndex = 0;
  unit.curMoveSpeed = 0.7f;
  testing::internal::CaptureStdout();
  resetUnit(&unit, teras, 6, 0);
  testing::internal::GetCapturedStdout();
  // The count is the centre plus five full rings of chunks, 1 + 6 * (1 + 2 + 3 + 4 + 5) = 91, so a
  // radius of 6 loads five rings.
  EXPECT_EQ(arrayListGetLength(teras), 91);
  EXPECT_NE(findChunk(teras, -5, 5), nullptr);
  EXPECT_EQ(unit.chunkCoords[0], 0);
  EXPECT_EQ(unit.chunkCoords[1], 0);
  EXPECT_EQ(unit.typeIndex, 0);
  EXPECT_FLOAT_EQ(unit.position[0], 0.4f);
  EXPECT_NEAR(unit.position[1], 0.5f, 1e-4);
  EXPECT_FLOAT_EQ(unit.position[2], 0.4f);
  EXPECT_EQ(unit.curMoveSpeed, 0.0f);
  EXPECT_EQ(unit.curMoveVec[1], 0.0f);
  EXPECT_EQ(unit.ignoreFace, -1);

  // Nothing kept loaded: no face below, the unit waits in the air at height 10.
  testing::internal::CaptureStdout();
  resetUnit(&unit, teras, 0, 0);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("resetUnit bug, no collision\n"), std::string::npos);
  EXPECT_EQ(unit.typeIndex, 7);
  EXPECT_FLOAT_EQ(unit.position[1], 10.0f);
  setMove(&unit, 0, -1, 0, 1.0f);
  captureTic(&unit);  // every slot empty: flies on, no crash
  EXPECT_FLOAT_EQ(unit.position[1], 9.0f);
}

TEST_F(WalkWorld, PassGuardResetsTheUnit) {
  int saved = loopLimit;
  loopLimit = 1;
  initUnit(&unit, 1.8f, 0.501f, 0.866f);
  testing::internal::CaptureStdout();
  settrelGravity(&unit, teras);
  testing::internal::GetCapturedStdout();
  setMove(&unit, 1, 0, 0, 1.0f);  // reaches an edge within the tic: a second pass is needed
  std::string out = captureTic(&unit);
  loopLimit = saved;
  EXPECT_NE(out.find("\n\n\tBUG : loopBreaker == 1\n"), std::string::npos) << out;
  // This is the spot where resetUnit puts a unit, so the guard ends the tic with a reset instead
  // of leaving the unit at the edge.
  EXPECT_FLOAT_EQ(unit.position[0], 0.4f);
  EXPECT_NEAR(unit.position[1], 0.5f, 1e-4);
}

TEST_F(WalkWorld, FaceIndexPastTheFaceListPlacesTheUnitAgain) {
  initUnit(&unit, 1.5f, 0.501f, 0.866f);
  fillTerArray(&unit, teras);
  unit.typeIndex = 0;
  // The chunk's faces run from 0 to 215, so 256 points past them, and the tic answers by running
  // checkGravLoc() as a first placement does.
  unit.faceIndex = 216 + 40;  // faces deleted by an edit
  setMove(&unit, 1, 0, 0, 1.0f);
  std::string out = captureTic(&unit);
  EXPECT_NE(out.find("checkGravLoc()\n"), std::string::npos);
  EXPECT_EQ(unit.typeIndex, 0);
  EXPECT_GE(unit.faceIndex, 0);
  EXPECT_LT(unit.faceIndex, 216);
}

TEST_F(WalkWorld, MoveInsideALargeFace) {
  useChunks({makeChunk(0, 0, {{0, 0, 0}, {0, 0, 40}, {40, 0, 0}}, {{0, 1, 2}})});
  unit.faceIndex = 0;
  unit.typeIndex = 0;
  // Weights of 0.25 and 0.25 mean (10, 0, 10). The position is not set here, so the 10.3 expected
  // below shows that it is derived from the weights; 0.3 along a side of 40 adds 0.0075 to the
  // second one.
  unit.barys[0] = 0.25f;
  unit.barys[1] = 0.25f;
  unit.ignoreFace = 0;
  setMove(&unit, 1, 0, 0, 0.3f);
  captureTic(&unit);
  EXPECT_EQ(unit.typeIndex, 0);
  EXPECT_NEAR(unit.barys[0], 0.25f, 1e-6);
  EXPECT_NEAR(unit.barys[1], 0.25f + 0.3f / 40.0f, 1e-6);
  EXPECT_NEAR(unit.position[0], 10.3f, 1e-5);
  EXPECT_NEAR(unit.position[1], 0.501f, 1e-6);
  EXPECT_EQ(unit.ignoreFace, -1);
}

// Two faces sharing the edge x = 2 (from (2,0,-10) to (2,0,10)); the second is given by its far corner.
class EdgeStrip : public WalkWorld {
 protected:
  void build(Vec3 far, bool farWindsBack) {
    // The corner order decides which way the second face looks: {3, 2, 1} turns it upward like the
    // first, {3, 1, 2} downward. In both faces the shared edge joins the last two corners, which
    // makes it edge type 3.
    Tri second = farWindsBack ? Tri{3, 1, 2} : Tri{3, 2, 1};
    useChunks({makeChunk(0, 0, {{-10, 0, 0}, {2, 0, 10}, {2, 0, -10}, far}, {{0, 1, 2}, second})});
  }
  // Unit on face 0 at (x, 0, 0), lifted.
  void standAt(float x) {
    // With equal weights the corners at z = 10 and z = -10 cancel, and x = -10 + 24 * b; x = 2
    // gives 0.5 each, a point on the shared edge.
    float b = (x + 10.0f) / 24.0f;
    unit.faceIndex = 0;
    unit.typeIndex = 0;
    unit.barys[0] = b;
    unit.barys[1] = b;
    unit.position[0] = x;
    unit.position[1] = 0.501f;
    unit.position[2] = 0.0f;
  }
};

TEST_F(EdgeStrip, ConvexEdgeRollCostsSpeed) {
  const float c30 = 0.8660254f;
  build({2 + 12 * c30, -6, 0}, false);  // 30 degrees down beyond the edge
  standAt(1.6f);
  setMove(&unit, 1, 0, 0, 1.0f);
  std::string out = captureTic(&unit);
  EXPECT_EQ(out.find("BUG"), std::string::npos) << out;
  EXPECT_EQ(unit.faceIndex, 1);
  // The roll costs half the turning angle in radians: 30 degrees is 0.5236, leaving 0.7382. The
  // loss does not shorten the current tic, whose remaining 0.6 is still walked in full.
  EXPECT_NEAR(unit.curMoveSpeed, 1.0f - 0.5f * 0.5235988f, 1e-4);
  // 0.6 left, spent down the slope from (2, 0, 0).
  EXPECT_NEAR(unit.position[0], 2 + 0.6f * c30 + 0.5f * 0.501f, 1e-4);
  EXPECT_NEAR(unit.position[1], -0.3f + c30 * 0.501f, 1e-4);
  expectLifted(&unit);

  // Too slow to roll on: the move ends just over the edge, on the second face's edge.
  standAt(1.6f);
  setMove(&unit, 1, 0, 0, 0.2f);
  // midMoveSpeed sets how far this tic goes, and the roll is charged to curMoveSpeed. A distance
  // of 0.2 would end at x = 1.8, short of the edge; now the unit gets there, and the charge of
  // 0.2618 uses up the 0.2.
  unit.midMoveSpeed = 1.0f;
  captureTic(&unit);
  EXPECT_EQ(unit.faceIndex, 1);
  EXPECT_EQ(unit.typeIndex, 3);
  EXPECT_LE(unit.curMoveSpeed, 0.0f);
  EXPECT_NEAR(unit.position[0], 2 + 0.5f * 0.501f, 1e-4);
  expectLifted(&unit);
}

TEST_F(EdgeStrip, SteepFaceAheadIsMetBeforeTheEdge) {
  build({8, 10.392305f, 0}, false);  // rising at 60 degrees
  standAt(1.0f);
  // The move would end at x = 1.9, before the edge at 2, yet the slope is met on the way: at x of
  // about 1.711 the centre, at height 0.501, is also 0.501 from the slope's plane.
  setMove(&unit, 1, 0, 0, 0.9f);
  std::string out = captureTic(&unit);
  EXPECT_EQ(out.find("BUG"), std::string::npos) << out;
  EXPECT_EQ(unit.faceIndex, 1);
  EXPECT_EQ(unit.typeIndex, 0);
  EXPECT_EQ(unit.ignoreFace, -1);
  expectLifted(&unit);
  // The contact came after 0.712; the rest, 0.188, went up the slope.
  EXPECT_NEAR(unit.position[1], 0.251f + 0.188f * 0.8660254f + 0.5f * 0.501f, 2e-3);
}

TEST_F(EdgeStrip, OverhangMakesTheUnitFly) {
  build({12, 0, 0}, true);  // the face beyond faces down
  standAt(1.6f);
  setMove(&unit, 1, 0, 0, 1.0f);
  std::string out = captureTic(&unit);
  EXPECT_NE(out.find("Fall Off Face\n"), std::string::npos) << out;
  EXPECT_EQ(unit.typeIndex, 7);
  // The flight starts at the edge, 0.501 off the face left, and flies the remaining 0.6.
  EXPECT_NEAR(unit.position[0], 2.6f, 1e-4);
  EXPECT_NEAR(unit.position[1], 0.501f, 1e-4);
}

TEST_F(EdgeStrip, MoveOffTheEdgeCrossesAtOnce) {
  build({2 + 12 * 0.8660254f, -6, 0}, false);
  standAt(2.0f);
  unit.typeIndex = 3;
  // Weights of 0.5 each leave nothing for the first corner, which agrees with type 3 and x = 2. No
  // distance is needed to reach the edge, so the whole 0.5 goes down the slope.
  unit.barys[0] = unit.barys[1] = 0.5f;
  setMove(&unit, 1, 0, 0, 0.5f);
  std::string out = captureTic(&unit);
  EXPECT_NE(out.find("BackTrack edge 2.\n"), std::string::npos) << out;
  EXPECT_EQ(unit.faceIndex, 1);
  expectLifted(&unit);
  EXPECT_NEAR(unit.position[0], 2 + 0.5f * 0.8660254f + 0.5f * 0.501f, 1e-4);
}

TEST_F(EdgeStrip, OpenEdgeStopsTheUnit) {
  // The neighbours are loaded but hold nothing: the edge is open ground's end, a broken crossing.
  std::vector<trelTerrain *> chunks = {makeChunk(0, 0, {{-10, 0, 0}, {2, 0, 10}, {2, 0, -10}}, {{0, 1, 2}})};
  // Slot 0 is the unit's own chunk and slots 1 to 6 are its neighbours. Loading them without faces
  // gives the BUG line, whereas a chunk that is not loaded gives a different message.
  for (int s = 1; s < 7; s++) {
    chunks.push_back(makeChunk(chunkArrayCoords[s][0], chunkArrayCoords[s][1], {}, {}));
  }
  useChunks(chunks);
  standAt(1.6f);
  setMove(&unit, 1, 0, 0, 1.0f);
  std::string out = captureTic(&unit);
  EXPECT_NE(out.find("BUG: adj face not found\n"), std::string::npos);
  // Stopped on the edge, not frozen: pushing on stays there, walking back leaves it.
  EXPECT_EQ(unit.typeIndex, 3);
  EXPECT_EQ(unit.curMoveSpeed, 0.0f);
  float x = unit.position[0];
  setMove(&unit, 1, 0, 0, 1.0f);
  captureTic(&unit);
  EXPECT_EQ(unit.position[0], x);
  setMove(&unit, -1, 0, 0, 1.0f);
  captureTic(&unit);
  EXPECT_NEAR(unit.position[0], x - 1.0f, 1e-4);
}

TEST_F(EdgeStrip, EdgeIntoAChunkNotLoadedStopsTheUnitWhichCanWalkBack) {
  useChunks({makeChunk(0, 0, {{-10, 0, 0}, {2, 0, 10}, {2, 0, -10}}, {{0, 1, 2}})});  // no neighbour loaded
  standAt(1.6f);
  setMove(&unit, 1, 0, 0, 1.0f);
  std::string out = captureTic(&unit);
  EXPECT_NE(out.find("adjFace(): the chunk across this edge is not loaded\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("BUG"), std::string::npos) << out;
  EXPECT_GE(unit.typeIndex, 1);
  EXPECT_LE(unit.typeIndex, 3);
  EXPECT_NEAR(unit.position[0], 2.0f, 1e-4);
  setMove(&unit, -1, 0, 0, 1.0f);
  captureTic(&unit);
  EXPECT_EQ(unit.typeIndex, 0);
  EXPECT_NEAR(unit.position[0], 1.0f, 1e-4);  // walked back one unit
  expectLifted(&unit);
}

// Four faces round the origin, corners on the axes at distance 4.
class CrossFan : public WalkWorld {
 protected:
  void SetUp() override {
    // The base set-up runs first and its world is then replaced. Every face lists the origin as
    // its first corner, so type 4 means the shared centre whichever face the unit is on.
    WalkWorld::SetUp();
    useChunks({makeChunk(0, 0, {{0, 0, 0}, {0, 0, 4}, {4, 0, 0}, {0, 0, -4}, {-4, 0, 0}},
                         {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}})});
  }
};

TEST_F(CrossFan, StretchEndingExactlyOnACornerTurnsIntoTheFan) {
  unit.faceIndex = 0;
  unit.typeIndex = 1;  // on the edge along z, halfway
  unit.barys[0] = 0.5f;
  unit.barys[1] = 0.0f;
  // The unit starts at (0, 0, 2), so 2 of the 3 units bring it exactly to the origin, and the last
  // one takes it to z = -1 along the edge shared by faces 1 and 2.
  setMove(&unit, 0, 0, -1, 3.0f);
  std::string out = captureTic(&unit);
  EXPECT_NE(out.find("cornerHandle()\n"), std::string::npos) << out;
  EXPECT_NE(out.find("adjTerSearchIgnoreList()\n"), std::string::npos);
  EXPECT_EQ(out.find("BUG"), std::string::npos) << out;
  EXPECT_EQ(unit.faceIndex, 1);  // of the two faces along the move, the first in list order
  EXPECT_EQ(unit.typeIndex, 0);
  EXPECT_NEAR(unit.position[0], 0.0f, 1e-6);
  EXPECT_NEAR(unit.position[1], 0.501f, 1e-6);
  EXPECT_NEAR(unit.position[2], -1.0f, 1e-6);
}

TEST_F(CrossFan, CornerWithoutAMoveStays) {
  unit.faceIndex = 0;
  unit.typeIndex = 4;
  unit.position[1] = 0.501f;
  setMove(&unit, 0, 0, 1, 0.5f);
  // Only the direction is cleared, not the speed, so the tic still reaches cornerHandle(), which
  // then finds no face to leave by.
  unit.curMoveVec[2] = 0.0f;
  std::string out = captureTic(&unit);
  EXPECT_NE(out.find("\nBUG : cornerHandle() no best index found\n"), std::string::npos) << out;
  EXPECT_EQ(unit.typeIndex, 4);
}

TEST_F(WalkWorld, TraceSwitchPrintsTheTic) {
  initUnit(&unit, 1.5f, 3.0f, 0.866f);
  unit.typeIndex = 7;
  fillTerArray(&unit, teras);
  setMove(&unit, 0, -1, 0, 0.5f);
  gravDebug = 1;
  std::string out = captureTic(&unit);
  gravDebug = 0;
  EXPECT_NE(out.find("\n\n    gravMoveStart() type: 7\n"), std::string::npos) << out;
  EXPECT_NEAR(unit.position[1], 2.5f, 1e-6);
}

TEST_F(WalkWorld, LogSwitchAppendsThePositionToTheLog) {
  testing::internal::CaptureStdout();
  ASSERT_EQ(logToFileInit("trace00"), 1);
  initUnit(&unit, 1.5f, 3.0f, 0.866f);
  unit.typeIndex = 7;
  fillTerArray(&unit, teras);
  setMove(&unit, 0, -1, 0, 0.5f);
  logWrite = 1;
  gravMoveStart(&unit, teras);
  logWrite = 0;
  testing::internal::GetCapturedStdout();
  std::ifstream in("trace00");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The logged height is 3.0, where the tic began, not the 2.5 to which a fall of 0.5 takes the
  // unit.
  EXPECT_NE(text.find("\n1.500000, 3.000000, 0.866000,\n"), std::string::npos) << text;
}

}  // namespace
