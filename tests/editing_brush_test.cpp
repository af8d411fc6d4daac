// editing_brush_test: the stroke itself: pick, reach limit, push and pull, paint, combine, information brushes,
// and the unit placed again when a stroke takes away the face it stands on.
#include "editing_util.h"
#include "rayFace.h"

namespace {

// Gives each test a freshly built world with the unit at the origin. World set-up and strokes
// print to stdout, so the output is captured: set-up text is thrown away, and stroke text shows
// how far the brush got.
class EditingBrush : public testing::Test {
 protected:
  void SetUp() override {
    unit = edMakeUnit(0, 0.501f, 0);
    testing::internal::CaptureStdout();
    edStartWorld(&unit);
    testing::internal::GetCapturedStdout();
  }
  void TearDown() override { edEndWorld(); }
  // One byte string per slot, so comparing two snapshots shows a change in any of the seven
  // chunks, not just the centre one.
  std::vector<std::string> snapshot() {
    std::vector<std::string> out;
    for (int s = 0; s < 7; s++) {
      out.push_back(edChunkBytes(unit.terArray[s]));
    }
    return out;
  }
  // The ray starts at y 20 and points straight down, so x and z are also those of the hit.
  // Captures cannot nest in googletest: call this only while no other capture is open.
  std::string stroke(float x, float z, int push, int editType) {
    float loc[3] = {x, 20.0f, z}, vec[3] = {0, -1, 0};
    testing::internal::CaptureStdout();
    grandBrush(loc, vec, &unit, push, editType, 0.05f);
    return testing::internal::GetCapturedStdout();
  }
  trelGravity unit;
};

}  // namespace

TEST_F(EditingBrush, SkyClickChangesNothing) {
  std::vector<std::string> before = snapshot();
  float loc[3] = {0, 5, 0}, vec[3] = {0, 1, 0};
  testing::internal::CaptureStdout();
  grandBrush(loc, vec, &unit, 1, 0, 0.05f);
  // The exact match matters: after its header line the brush must stop without printing any pick
  // or selection.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n\tgrandBrush()\n");
  EXPECT_EQ(snapshot(), before);
}

TEST_F(EditingBrush, ReachLimitRefusesFarHits) {
  struct Case {
    float x;
    bool edited;
  };
  // With the unit at the origin the two hits lie about 9.5 and 8.5 away, so the reach limit must
  // fall between them.
  for (const Case &c : {Case{9.5f, false}, Case{8.5f, true}}) {
    SCOPED_TRACE(c.x);
    std::vector<std::string> before = snapshot();
    std::string out = stroke(c.x, 0.3f, 1, 0);
    // Expected in both cases: the far ray does find a face, and it is the distance that refuses
    // it.
    EXPECT_NE(out.find("lowFace: "), std::string::npos);
    EXPECT_EQ(out.find("faceToList4()") != std::string::npos, c.edited);
    EXPECT_EQ(snapshot() != before, c.edited);
  }
}

TEST_F(EditingBrush, CombineSelectsButChangesNothing) {
  std::vector<std::string> before = snapshot();
  std::string out = stroke(1.1f, 0.7f, 0, 2);
  EXPECT_NE(out.find("faceToList4()"), std::string::npos);
  // The edit pass runs to its end, so the unchanged bytes below are not the result of an early
  // return.
  EXPECT_NE(out.find("\tterEditList() OVER\n"), std::string::npos);
  EXPECT_EQ(snapshot(), before);
}

// Straight down onto flat ground, before any later pass: the virtual centre is 8 above (push) or below (pull).
TEST_F(EditingBrush, PushAndPullMoveAwayFromTheVirtualCentre) {
  struct Case {
    int push;
    float sign;
  };
  for (const Case &c : {Case{1, -1.0f}, Case{0, 1.0f}}) {
    SCOPED_TRACE(c.push);
    // The first case has moved vertices, so the second needs a new flat world. The manual pair
    // stays balanced with googletest's own SetUp and TearDown.
    TearDown();
    SetUp();
    trelTerrain *c0 = unit.terArray[0];
    ArrayList *list = initArrayList(10, sizeof(editVert), 10);
    editVert atHit = edEntry(unit.terArray, 0, 63, 0.0f);   // (0, 0, 0), the hit point
    editVert near = edEntry(unit.terArray, 0, 64, 3.5f);    // (3, 0, 0), 3.5 from (-0.5, 0, 0)
    arrayListAddEnd(list, &atHit);
    arrayListAddEnd(list, &near);
    // The normal is not of unit length: 7.794 is 3 * 3 * sin 60°, the cross product of two sides
    // of a face with edges of 3. The expected steps below do not scale with it.
    float vec[3] = {0, -1, 0}, norm[3] = {0, 7.794f, 0}, point[3] = {-0.5f, 0, 0};
    // Puts the vertex exactly on the hit point, to agree with the distance 0 in its entry.
    getTerVertLoc(c0, 63)[0] = -0.5f;
    testing::internal::CaptureStdout();
    brushInternal1(point, vec, norm, list, unit.terArray, c.push);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "brushInternal1()\n");
    EXPECT_LT(edDist(edVert(c0, 63), EdPos{-0.5f, c.sign, 0}), 1e-5f);
    // From the virtual centre to the vertex: for a push (3, 0, 0) - (-0.5, 8, 0) = (3.5, -8, 0),
    // of length about 8.73.
    float dir[3] = {3.5f, 8.0f * c.sign, 0};
    float len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1]);
    // The step shrinks with distance: 1 at the hit, cos 45° = 0.707 at 3.5. A push therefore takes
    // this vertex to about (3.283, -0.648, 0).
    float l = std::cos(3.14159265f / 4.0f);
    EXPECT_LT(edDist(edVert(c0, 64), EdPos{3.0f + l * dir[0] / len, l * dir[1] / len, 0}), 1e-5f);
    edFreeEditList(list);
  }
}

TEST_F(EditingBrush, BorderVertexMovesWithAllItsCopies) {
  ArrayList *list = initArrayList(10, sizeof(editVert), 10);
  editVert ev = edEntry(unit.terArray, 0, 3, 2.0f);
  // Must hold before going on, because vertIs[1] is used below as a vertex number in slot 2's
  // chunk.
  ASSERT_EQ(ev.chunkIs[1], 2);
  arrayListAddEnd(list, &ev);
  float vec[3] = {0.3f, -0.9539392f, 0}, norm[3] = {0, 1, 0}, point[3] = {1, 0, 14};
  testing::internal::CaptureStdout();
  brushInternal1(point, vec, norm, list, unit.terArray, 1);
  testing::internal::GetCapturedStdout();
  float ox = 0, oz = 0;
  terSlotDelta(2, 0, &ox, &oz);
  EdPos a = edVert(unit.terArray[0], 3), b = edVert(unit.terArray[2], ev.vertIs[1]);
  // Rules out a pass in which the copies agree only because neither of them moved.
  EXPECT_GT(edDist(a, EdPos{0, 0, 15.588457f}), 0.5f);
  // Each chunk stores positions in its own frame, so slot 2's copy is shifted by the slot delta
  // before comparing.
  EXPECT_LT(edDist(a, EdPos{b[0] + ox, b[1], b[2] + oz}), 1e-5f);
  edFreeEditList(list);
}

// Every copy of every vertex within the brush radius gets the texture, and nothing else changes.
TEST_F(EditingBrush, PaintSetsTheTextureOnEveryCopyInTheRadius) {
  unit.position[2] = 10.0f;  // within reach of a hit by the border
  float loc[3] = {1.1f, 20.0f, 12.7f}, vec[3] = {0, -1, 0};
  int slot = -1, face = -1;
  float scale = 0, barys[2] = {0, 0}, hit[3];
  // Picks with the same ray as the stroke below, to learn the hit point that the radius is
  // measured from.
  rayToFace(loc, vec, unit.terArray, &slot, &face, &scale, barys);
  ASSERT_EQ(slot, 0);
  float *f0, *f1, *f2;
  terFaceVerts(unit.terArray[0], face, &f0, &f1, &f2);
  baryFacePoint(hit, f0, f1, f2, barys);
  // With editType 3 the push argument carries the texture number, here 4.
  std::string out = stroke(1.1f, 12.7f, 4, 3);
  EXPECT_NE(out.find("setTexture\n"), std::string::npos);
  int painted = 0;
  for (int s = 0; s < 7; s++) {
    float ox = 0, oz = 0;
    terSlotDelta(s, 0, &ox, &oz);
    for (int v = 0; v < unit.terArray[s]->numVerts; v++) {
      EdPos q = edVert(unit.terArray[s], v);
      bool inside = edDist(EdPos{q[0] + ox, q[1], q[2] + oz}, EdPos{hit[0], hit[1], hit[2]}) < editBrushSize;
      EXPECT_EQ(getTerVert(unit.terArray[s], v)->texi, inside ? 4 : 0) << "slot " << s << " vertex " << v;
      painted += inside ? 1 : 0;
    }
  }
  EXPECT_GT(painted, 20);
  // One line with the old texture 0 for each painted copy; a border vertex counts once in every
  // chunk that holds it.
  EXPECT_EQ(edCountLines(out, "vt->texi: 0\n"), painted);
}

TEST_F(EditingBrush, InfoBrushesPrintFaceAndChunk) {
  float loc[3] = {1.1f, 20.0f, 0.7f}, vec[3] = {0, -1, 0};
  int slot = -1, face = -1;
  float scale = 0, barys[2] = {0, 0};
  rayToFace(loc, vec, unit.terArray, &slot, &face, &scale, barys);
  ASSERT_EQ(slot, 0);
  std::vector<std::string> before = snapshot();
  int *idx = getTerFace(unit.terArray[0], face);
  char want[200];
  snprintf(want, sizeof(want), "return: (c: 0) (f: %d)\nret Vs { %d, %d, %d}\nexists: (1, 1, 1, )\n", face, idx[0],
           idx[1], idx[2]);
  testing::internal::CaptureStdout();
  infoBrush(loc, vec, 0, unit.terArray);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), want);
  testing::internal::CaptureStdout();
  infoBrush(loc, vec, 1, unit.terArray);
  // A flat chunk is a hexagon with 6 edges of length 3 per side: 6 * 6 * 6 = 216 faces and 3 * 6 *
  // 7 + 1 = 127 vertices.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "chunkBrush\n(c: 0) (numFaces: 216) (numVerts: 127)\n");
  float sky[3] = {0, 1, 0};
  testing::internal::CaptureStdout();
  infoBrush(loc, sky, 0, unit.terArray);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(snapshot(), before);
}

// With every edge of the flat ground below shrinkEdge, a smooth stroke collapses the unit's own face.
TEST_F(EditingBrush, UnitIsPlacedAgainWhenItsFaceGoes) {
  unit.position[0] = 1.1f;
  unit.position[2] = 0.7f;
  testing::internal::CaptureStdout();
  settrelGravity(&unit, teras);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(unit.typeIndex, 0);
  // The flat ground's edges are 3 long, so all of them now count as too short.
  shrinkEdge = 3.5f;
  std::string out = stroke(1.1f, 0.7f, 0, 1);
  EXPECT_NE(out.find("EdgeTooShort"), std::string::npos);
  EXPECT_NE(out.find("placing the unit again"), std::string::npos);
  trelTerrain *c0 = unit.terArray[0];
  ASSERT_GE(unit.typeIndex, 0);
  ASSERT_LE(unit.typeIndex, 7);
  // Below 7 the unit is on the ground, so its face number must be valid in the shortened face
  // list; at 7 it is falling and has no face to check.
  if (unit.typeIndex < 7) {
    ASSERT_GE(unit.faceIndex, 0);
    ASSERT_LT(unit.faceIndex, c0->numFaces);
    float *f0, *f1, *f2;
    terFaceVerts(c0, unit.faceIndex, &f0, &f1, &f2);
    EXPECT_LT(pointFaceDist(unit.position, f0, f1, f2), 0.56f);
  }
}
