// editing_vertical_test: Raise, Lower and Flatten through the brush entry, the radius and strength every brush
// takes, strong moves in steps of the original size, and wide strokes that leave the vertices shared beyond the seven.
#include <cmath>

#include "editing_mesh_check.h"
#include "editing_util.h"
#include "rayFace.h"
#include "terUndo.h"

namespace {

class EditingVertical : public testing::Test {
 protected:
  void SetUp() override {
    editBrushSize = 7.0f;
    editBrushStrength = 1.0f;
    terUndoClear();
    unit = edMakeUnit(0, 0.501f, 0);
    testing::internal::CaptureStdout();
    edStartWorld(&unit);
    testing::internal::GetCapturedStdout();
  }
  void TearDown() override {
    editBrushSize = 7.0f;
    editBrushStrength = 1.0f;
    terUndoClear();
    edEndWorld();
  }
  std::vector<std::string> snapshot() {
    std::vector<std::string> out;
    for (int s = 0; s < 7; s++) out.push_back(edChunkBytes(unit.terArray[s]));
    return out;
  }
  // Straight down onto (x, z) with the given edit type; the trace.
  std::string stroke(float x, float z, int push, int editType) {
    float loc[3] = {x, 20.0f, z}, vec[3] = {0, -1, 0};
    testing::internal::CaptureStdout();
    grandBrush(loc, vec, &unit, push, editType, 0.05f);
    return testing::internal::GetCapturedStdout();
  }
  // The displacement alone on two entries of the flat centre chunk: vertex 63 at the hit (0, 0, 0) and vertex 64
  // 3.5 from it; returns their heights afterwards.
  std::array<float, 2> vertical(int dir, float y, float nearHeight) {
    trelTerrain *c0 = unit.terArray[0];
    getTerVertLoc(c0, 64)[1] = nearHeight;
    ArrayList *list = initArrayList(10, sizeof(editVert), 10);
    editVert atHit = edEntry(unit.terArray, 0, 63, 0.0f);
    editVert near = edEntry(unit.terArray, 0, 64, 3.5f);
    arrayListAddEnd(list, &atHit);
    arrayListAddEnd(list, &near);
    testing::internal::CaptureStdout();
    brushVertical(list, unit.terArray, dir, y);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "brushVertical()\n");
    edFreeEditList(list);
    return {edVert(c0, 63)[1], edVert(c0, 64)[1]};
  }
  trelGravity unit;
};

}  // namespace

// Straight up or down by the strength times the original falloff (cos(pi/4) at half the radius); Flatten moves
// toward the height by at most that and stops there. x and z never change.
TEST_F(EditingVertical, VerticalMovesFollowTheFalloffAndTheStrength) {
  const float half = std::cos(3.14159265f / 4.0f);
  struct Case {
    int dir;
    float strength, target, nearStart, atHit, near;
  } cases[] = {
      {1, 1.0f, 0, 0, 1.0f, half},           // Raise
      {-1, 1.0f, 0, 0, -1.0f, -half},        // Lower
      {1, 2.5f, 0, 0, 2.5f, 2.5f * half},    // stronger
      {-1, 0.1f, 0, 0, -0.1f, -0.1f * half},
      {0, 1.0f, 3.0f, 0, 1.0f, half},        // Flatten up toward 3, by at most the falloff
      {0, 1.0f, 0.4f, 0, 0.4f, 0.4f},        // ... and no farther than the height
      {0, 3.0f, -0.5f, 1.5f, -0.5f, -0.5f},  // from above, down to it
      {0, 1.0f, -0.5f, 2.0f, -0.5f, 2.0f - half},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << "dir " << c.dir << " s " << c.strength << " to " << c.target);
    TearDown();
    SetUp();
    editBrushStrength = c.strength;
    std::array<float, 2> y = vertical(c.dir, c.target, c.nearStart);
    EXPECT_NEAR(y[0], c.atHit, 1e-5f);
    EXPECT_NEAR(y[1], c.near, 1e-5f);
    EXPECT_EQ(edVert(unit.terArray[0], 64)[0], 3.0f);
    EXPECT_EQ(edVert(unit.terArray[0], 64)[2], 0.0f);
  }
}

// The hit face's corners can lie beyond a small radius, where the falloff turns negative: they stay put rather
// than dip under a raise.
TEST_F(EditingVertical, NothingBeyondTheRadiusMoves) {
  editBrushSize = 2.0f;
  std::array<float, 2> y = vertical(1, 0.0f, 0.0f);  // the second entry is 3.5 away
  EXPECT_NEAR(y[0], 1.0f, 1e-6f);
  EXPECT_EQ(y[1], 0.0f);
}

// Through the brush entry: the ground under the hit rises (or sinks, or levels) and every vertex copy on the
// border of (0, 0) and (0, 1) keeps its partner.
TEST_F(EditingVertical, RaiseLowerAndFlattenThroughTheBrushEntry) {
  unit.position[2] = 10.0f;
  auto groundAt = [&](float x, float z) {
    float loc[3] = {x, 50.0f, z}, vec[3] = {0, -1, 0};
    int c = -1, f = -1;
    float scale = 0, barys[2] = {0, 0};
    rayToFace(loc, vec, unit.terArray, &c, &f, &scale, barys);
    return 50.0f - scale;
  };
  std::string out = stroke(1.1f, 14.0f, 1, terEditRaise);
  EXPECT_NE(out.find("brushVertical()"), std::string::npos);
  EXPECT_NE(out.find("shrinkBrushLazy()"), std::string::npos);  // the same surgery as push
  EXPECT_NE(out.find("totalEdgeCheck()"), std::string::npos);
  EXPECT_GT(groundAt(1.1f, 14.0f), 0.6f);
  EXPECT_EQ(edCheckSurface(unit.terArray), "");
  stroke(1.1f, 14.0f, 0, terEditRaise);
  stroke(1.1f, 14.0f, 0, terEditRaise);
  EXPECT_LT(groundAt(1.1f, 14.0f), -0.3f);
  // Flatten toward 0 from the pit: each dab brings the middle closer, never past.
  float before = groundAt(1.1f, 14.0f);
  float loc[3] = {1.1f, 20.0f, 14.0f}, vec[3] = {0, -1, 0};
  for (int i = 0; i < 6; i++) {
    testing::internal::CaptureStdout();
    grandBrushFlatten(loc, vec, &unit, 0.0f);
    testing::internal::GetCapturedStdout();
  }
  float after = groundAt(1.1f, 14.0f);
  EXPECT_GT(after, before + 0.2f);
  EXPECT_LT(std::fabs(after), 0.15f);
  EXPECT_EQ(edCheckSurface(unit.terArray), "");
  testing::internal::CaptureStdout();
  totalEdgeCheck(unit.terArray);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "totalEdgeCheck()\n");
}

// Push, pull and smooth take the strength as the factor on their move; at 1 they are the original strokes.
TEST_F(EditingVertical, TheStrengthScalesTheStatedMoves) {
  for (float s : {0.5f, 2.0f}) {
    SCOPED_TRACE(s);
    TearDown();
    SetUp();
    trelTerrain *c0 = unit.terArray[0];
    editBrushStrength = s;
    ArrayList *list = initArrayList(10, sizeof(editVert), 10);
    editVert atHit = edEntry(unit.terArray, 0, 63, 0.0f);
    arrayListAddEnd(list, &atHit);
    float vec[3] = {0, -1, 0}, norm[3] = {0, 7.794f, 0}, point[3] = {0, 0, 0};
    testing::internal::CaptureStdout();
    brushInternal1(point, vec, norm, list, unit.terArray, 1);
    testing::internal::GetCapturedStdout();
    EXPECT_NEAR(edVert(c0, 63)[1], -s, 1e-5f);
    edFreeEditList(list);
  }
  // Smooth through the brush entry: a weaker stroke leaves more of a spike standing.
  float peak[2] = {0, 0};
  for (int k = 0; k < 2; k++) {
    TearDown();
    SetUp();
    trelTerrain *c0 = unit.terArray[0];
    getTerVertLoc(c0, 63)[1] = 3.0f;  // (0, 0, 0) made a spike
    editBrushStrength = k == 0 ? 0.5f : 1.0f;
    stroke(0.2f, 0.1f, 0, 1);
    peak[k] = edVert(c0, 63)[1];
  }
  EXPECT_LT(peak[1], 2.5f);
  EXPECT_GT(peak[0], peak[1] + 0.3f) << "at 0.5 the spike comes down by about half as much";
}

// The selection and the falloff follow the radius: a radius 2 stroke moves only the vertices within 2.
TEST_F(EditingVertical, TheRadiusBoundsTheSelection) {
  for (float r : {2.0f, 7.0f, 20.0f}) {
    SCOPED_TRACE(r);
    TearDown();
    SetUp();
    editBrushSize = r;
    unit.position[0] = 1.1f;
    unit.position[2] = 0.7f;
    stroke(1.1f, 0.7f, 4, 3);  // paint iron: the selection alone decides what changes
    int painted = 0, outside = 0;
    for (int s = 0; s < 7; s++) {
      float ox = 0, oz = 0;
      terSlotDelta(s, 0, &ox, &oz);
      for (int v = 0; v < unit.terArray[s]->numVerts; v++) {
        EdPos q = edVert(unit.terArray[s], v);
        float d = edDist(EdPos{q[0] + ox, q[1], q[2] + oz}, EdPos{1.1f, 0.0f, 0.7f});
        if (getTerVert(unit.terArray[s], v)->texi != 0) {
          painted++;
          outside += d >= r && d > 3.2f ? 1 : 0;  // the hit face's corners lie within 3.2 whatever the radius
        }
      }
    }
    EXPECT_EQ(outside, 0);
    // One vertex per 7.8 square units of this grid (edges 3 long): most of the disc's are painted.
    EXPECT_GT(painted, r < 3 ? 2 : (int)(0.7f * 3.14159f * r * r / 7.8f));
  }
}

TEST(EditingBrushKeys, StepsStayWithinTheirBounds) {
  editBrushSize = 7.0f;
  editBrushStrength = 1.0f;
  struct Step {
    bool strength;
    int dir, times;
    float want;
  } steps[] = {
      {false, 1, 1, 8.0f}, {false, 1, 30, 20.0f}, {false, -1, 1, 19.0f}, {false, -1, 40, 2.0f},
      {true, 1, 1, 1.5f},  {true, 1, 2, 2.5f},    {true, 1, 9, 3.0f},    {true, -1, 1, 2.5f},
      {true, -1, 4, 0.9f}, {true, -1, 20, 0.1f},  {true, 1, 1, 0.2f},
  };
  for (const Step &s : steps) {
    for (int i = 0; i < s.times; i++) s.strength ? terEditStepStrength(s.dir) : terEditStepSize(s.dir);
    EXPECT_FLOAT_EQ(s.strength ? editBrushStrength : editBrushSize, s.want) << s.dir << " x" << s.times;
  }
  editBrushSize = 7.0f;
  editBrushStrength = 1.0f;
}

// A strong move is made of steps of the original size along the same ray, one undo step together: strength 3 is three
// original pushes, byte for byte.
TEST_F(EditingVertical, StrongMovesAreStatedStepsInOneUndoStep) {
  unit.position[0] = 1.1f;
  unit.position[2] = 0.7f;
  std::vector<std::string> flat = snapshot();
  for (int i = 0; i < 3; i++) stroke(1.1f, 0.7f, 1, 0);
  std::vector<std::string> three = snapshot();
  TearDown();
  SetUp();
  unit.position[0] = 1.1f;
  unit.position[2] = 0.7f;
  editBrushStrength = 3.0f;
  std::string out = stroke(1.1f, 0.7f, 1, 0);
  EXPECT_EQ(edCountLines(out, "brushInternal1()"), 3);
  EXPECT_EQ(snapshot(), three);
  EXPECT_EQ(terUndoCount(), 1);
  testing::internal::CaptureStdout();
  EXPECT_EQ(terUndoUndo(&unit), 1);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(snapshot(), flat);
}

// A radius 20 stroke from beside a corner of the unit's chunk reaches the outer edge of the seven: the vertices a
// chunk beyond them shares stay where they are, so no border opens there.
TEST_F(EditingVertical, WideStrokesLeaveTheEdgeOfTheSevenClosed) {
  unit.position[0] = 16.0f;
  unit.position[2] = 0.5f;
  testing::internal::CaptureStdout();
  settrelGravity(&unit, teras);
  testing::internal::GetCapturedStdout();
  // An edge of that outer edge left longer than the split length by earlier work, from the corner (36, 0) of
  // (1, 0), (1, -1) and (2, -1) along the border of (1, 0) and (2, -1): cut on the inside only, it would open.
  const float from[3] = {39.0f, 0.0f, 5.196152f}, to[3] = {40.2f, 0.0f, 7.274613f};
  int moved = 0;
  for (int i = 0; i < arrayListGetLength(teras); i++) {
    trelTerrain *ter = (trelTerrain *)arrayListGetPointer(teras, i);
    float ox = 0, oz = 0;
    terToWorldNew(ter->chunkCoords[0], ter->chunkCoords[1], &ox, &oz, 18.0f);
    int v = edFindVert(ter, EdPos{from[0] - ox, from[1], from[2] - oz});
    if (v < 0) continue;
    float *p = getTerVertLoc(ter, v);
    p[0] = to[0] - ox;
    p[2] = to[2] - oz;
    moved++;
  }
  ASSERT_EQ(moved, 2) << "a vertex of the border of (1, 0) and (2, -1)";
  editBrushSize = 20.0f;
  editBrushStrength = 3.0f;
  std::string out;
  for (int i = 0; i < 3; i++) out += stroke(24.0f, 0.5f, 1, terEditRaise);
  EXPECT_NE(out.find("pinned: "), std::string::npos) << "the stroke must reach the edge for this test";
  for (int s = 0; s < 7; s++) {
    trelGravity probe = edMakeUnit(0, 0, 0);
    probe.chunkCoords[0] = unit.terArray[s]->chunkCoords[0];
    probe.chunkCoords[1] = unit.terArray[s]->chunkCoords[1];
    fillTerArray(&probe, teras);
    testing::internal::CaptureStdout();
    totalEdgeCheck(probe.terArray);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "totalEdgeCheck()\n") << "slot " << s;
  }
  EXPECT_EQ(edBugLines(out), "");
}
