// walking_place_test: the unit placed on the ground at its x and z when the ground under it is replaced
// (gravPlaceOnGround), over mounds, pits, borders, in the air and with no ground, checked against the faces.
#include <gtest/gtest.h>

#include <string>

#include "keeping_ground.h"
#include "walking_util.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

class WalkPlace : public WalkWorld {
 protected:
  int place() {
    CaptureStdout();
    int ok = gravPlaceOnGround(&unit, teras);
    GetCapturedStdout();
    return ok;
  }
  // A few tics with no key: a placed unit stays where it was put.
  void standStill(int tics) {
    CaptureStdout();
    for (int t = 0; t < tics; t++) {
      float down[3] = {0.0f, -0.6f, 0.0f};
      if (unit.typeIndex == 7) addMoveVec(&unit, down, 1000.0f);
      gravMoveStart(&unit, teras);
    }
    GetCapturedStdout();
  }
};

struct PlaceCase {
  const char *name;
  float bump;       // the ground at the unit's x and z raised (a mound) or lowered (a pit) by this much
  float startY;     // the unit's height before (in its chunk's frame)
  int startType;    // 8 not placed, 0 standing, 7 in the air
  bool keepsFlying;
};

// The ground under the unit was replaced by a mound over it, a pit under it, or the same flat ground: the unit
// ends on the topmost surface at its x and z, never inside or below it, and stays there; a unit in the air above
// the new ground keeps its flight.
TEST_F(WalkPlace, OnTheTopmostSurfaceAtItsXAndZ) {
  const PlaceCase cases[] = {
      {"not yet placed above flat ground", 0.0f, 1.0f, 8, false},
      {"standing, a mound of 12 rose over it", 12.0f, 0.501f, 0, false},
      {"standing, a mound of 40 rose over it", 40.0f, 0.501f, 0, false},
      {"standing over a pit 15 deep", -15.0f, 0.501f, 0, false},
      {"falling inside a mound", 12.0f, 3.0f, 7, false},
      {"flying high above a pit", -10.0f, 6.0f, 7, true},
  };
  for (const PlaceCase &c : cases) {
    SCOPED_TRACE(c.name);
    CaptureStdout();
    freeWorld(teras);
    initTers();
    GetCapturedStdout();
    if (c.bump != 0.0f) raiseBump(findChunk(teras, 0, 0), -1.0f, -2.0f, 9.0f, c.bump);
    initUnit(&unit, -1.0f, c.startY, -2.0f);
    unit.typeIndex = c.startType;
    fillTerArray(&unit, teras);
    ASSERT_TRUE(place());
    if (c.keepsFlying) {
      EXPECT_EQ(unit.typeIndex, 7);
      EXPECT_EQ(unit.position[1], c.startY);
      continue;
    }
    float above = 0.0f;
    EXPECT_TRUE(unitOnGround(teras, &unit, &above)) << "type " << unit.typeIndex << ", " << above << " above";
    EXPECT_NEAR(unit.position[0], -1.0f, 0.5f);
    EXPECT_NEAR(unit.position[2], -2.0f, 0.5f);
    EXPECT_EQ(unit.curMoveSpeed, 0.0f);
    standStill(20);
    EXPECT_TRUE(unitOnGround(teras, &unit, &above)) << "after 20 tics: type " << unit.typeIndex << ", " << above;
  }
}

// Over a neighbour's ground (the unit's x and z past its chunk's border): the unit lands there and the
// neighbour becomes its chunk, its position read in that chunk's frame.
TEST_F(WalkPlace, OverANeighboursGroundTheNeighbourBecomesItsChunk) {
  initUnit(&unit, 0.0f, 30.0f, 17.0f);  // past the edge towards chunk (0, 1)
  unit.typeIndex = 0;
  fillTerArray(&unit, teras);
  raiseBump(findChunk(teras, 0, 1), 0.0f, 17.0f - 31.17691f, 6.0f, 8.0f);  // near (0, 1)'s border
  ASSERT_TRUE(place());
  EXPECT_EQ(unit.chunkCoords[0], 0);
  EXPECT_EQ(unit.chunkCoords[1], 1);
  float above = 0.0f;
  EXPECT_TRUE(unitOnGround(teras, &unit, &above)) << above;
  EXPECT_GT(unit.position[1], 1.0f) << "on the raised ground, not the flat one";
}

// No loaded ground under the unit: nothing is placed and the unit is left as it was.
TEST_F(WalkPlace, NoGroundLeavesTheUnitAsItWas) {
  initUnit(&unit, -1.0f, 5.0f, -2.0f);
  unit.typeIndex = 0;
  useChunks({});
  trelGravity before = unit;
  EXPECT_FALSE(place());
  EXPECT_EQ(memcmp(before.position, unit.position, sizeof unit.position), 0);
  EXPECT_EQ(unit.typeIndex, 0);
  // Only a far chunk is loaded: still no ground under it.
  trelTerrain *far = initTerrain(6, 2, 2, 3.0f);
  useChunks({far});
  EXPECT_FALSE(place());
}

// Without a rule set, gravPlaceUnit places as gravPlaceOnGround does and lets a unit with no ground fall; with
// one, every caller's placement goes through it.
TEST_F(WalkPlace, TheProgramsRuleServesEveryCaller) {
  static int calls = 0;
  initUnit(&unit, -1.0f, 4.0f, -2.0f);
  fillTerArray(&unit, teras);
  CaptureStdout();
  gravPlaceUnit(&unit, teras);
  GetCapturedStdout();
  float above = 0.0f;
  EXPECT_TRUE(unitOnGround(teras, &unit, &above));
  gravSetPlaceRule([](trelGravity *, ArrayList *) { calls++; });
  gravPlaceUnit(&unit, teras);
  gravSetPlaceRule(nullptr);
  EXPECT_EQ(calls, 1);
  useChunks({});
  unit.typeIndex = 0;
  gravPlaceUnit(&unit, teras);
  EXPECT_EQ(unit.typeIndex, 7);
}

}  // namespace
