// editing_rehome_test: a face pushed over a neighbouring chunk is rebuilt there; the gap report on whole ground.
#include "editing_util.h"

namespace {

class EditingRehome : public EdWorldTest {
 protected:
  void SetUp() override {
    EdWorldTest::SetUp();
    list = initArrayList(10, sizeof(editVert), 10);
    c0 = unit.terArray[0];
    inner = edFindVert(c0, {13.5f, 0, 2.598076f});
    b1 = edFindVert(c0, {16.5f, 0, 2.598076f});
    b2 = edFindVert(c0, {15.0f, 0, 5.196152f});
  }
  // The face of the centre chunk with the inner vertex and the two on the side towards slot 3.
  int borderFace() {
    for (int f = 0; f < c0->numFaces; f++) {
      EdTri t = edFace(c0, f);
      int hits = 0;
      for (int v : t) {
        hits += (v == inner || v == b1 || v == b2) ? 1 : 0;
      }
      if (hits == 3) {
        return f;
      }
    }
    return -1;
  }
  std::string rehome() {
    testing::internal::CaptureStdout();
    simpleChunkChanging2(list, unit.terArray, &unit);
    return testing::internal::GetCapturedStdout();
  }
  trelTerrain *c0 = nullptr;
  int inner = -1, b1 = -1, b2 = -1;
};

}  // namespace

TEST_F(EditingRehome, FlatGroundHasNoGaps) {
  testing::internal::CaptureStdout();
  totalEdgeCheck(unit.terArray);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "totalEdgeCheck()\n");
}

// Moving the inner corner to (21, 0, 8) puts that one face's centroid 18.27 from the centre, nearest slot 3.
TEST_F(EditingRehome, FaceOverTheNeighbourIsRebuiltThere) {
  ASSERT_GE(inner, 0);
  int moved = borderFace();
  ASSERT_GE(moved, 0);
  trelTerrain *c3 = unit.terArray[3];
  float ox = 0, oz = 0;
  terSlotDelta(3, 0, &ox, &oz);
  int b1In3 = edFindVert(c3, {16.5f - ox, 0, 2.598076f - oz});
  int b2In3 = edFindVert(c3, {15.0f - ox, 0, 5.196152f - oz});
  ASSERT_GE(b1In3, 0);
  ASSERT_GE(b2In3, 0);
  float *p = getTerVertLoc(c0, inner);
  p[0] = 21.0f;
  p[2] = 8.0f;
  editVert ev = edEntry(unit.terArray, 0, inner, 0.0f);
  arrayListAddEnd(list, &ev);
  unit.faceIndex = moved + 5;
  std::string out = rehome();
  EXPECT_NE(out.find("lowestI: 3\n"), std::string::npos);
  EXPECT_EQ(edCountLines(out, "lowestI"), 1);
  EXPECT_EQ(c0->numFaces, 215);
  EXPECT_EQ(c3->numFaces, 217);
  EXPECT_EQ(c3->numVerts, 128);
  EdTri made = edFace(c3, 216);
  std::vector<int> corners(made.begin(), made.end());
  EXPECT_NE(std::find(corners.begin(), corners.end(), b1In3), corners.end());
  EXPECT_NE(std::find(corners.begin(), corners.end(), b2In3), corners.end());
  EXPECT_NE(std::find(corners.begin(), corners.end(), 127), corners.end());
  EXPECT_LT(edDist(edVert(c3, 127), EdPos{21.0f - ox, 0, 8.0f - oz}), 1e-4f);
  editVert *e = (editVert *)arrayListDataPointer(list, 0);
  EXPECT_EQ(e->chunkIs[1], 3);  // the new record became the vertex's copy in slot 3
  EXPECT_EQ(e->vertIs[1], 127);
  EXPECT_EQ(getTerVert(c0, inner)->exists, 1);  // five of its faces stay in the centre chunk
  EXPECT_EQ(unit.faceIndex, moved + 4);
  testing::internal::CaptureStdout();
  totalEdgeCheck(unit.terArray);
  EXPECT_EQ(testing::internal::GetCapturedStdout().find("\tGAP"), std::string::npos);
}

TEST_F(EditingRehome, UnitBelowTheMovedFaceKeepsItsIndex) {
  int moved = borderFace();
  ASSERT_GT(moved, 0);
  float *p = getTerVertLoc(c0, inner);
  p[0] = 21.0f;
  p[2] = 8.0f;
  editVert ev = edEntry(unit.terArray, 0, inner, 0.0f);
  arrayListAddEnd(list, &ev);
  unit.faceIndex = moved - 1;
  rehome();
  EXPECT_EQ(unit.faceIndex, moved - 1);
}

// A centroid exactly terrainScale from the centre stays where it is; a little farther out it does not.
TEST_F(EditingRehome, CentroidOnTheChunkRadiusStays) {
  int f = borderFace();
  ASSERT_GE(f, 0);
  EdTri t = edFace(c0, f);
  float sx = 0, sz = 0;
  for (int v : t) {
    if (v != inner) {
      sx += getTerVertLoc(c0, v)[0];
      sz += getTerVertLoc(c0, v)[2];
    }
  }
  struct Case {
    float xSum;
    bool moves;
  };
  for (const Case &c : {Case{54.0f, false}, Case{54.3f, true}}) {
    SCOPED_TRACE(c.xSum);
    float *p = getTerVertLoc(c0, inner);
    p[0] = c.xSum - sx;
    p[2] = -sz;
    editVert ev = edEntry(unit.terArray, 0, inner, 0.0f);
    freeArrayList(ev.faceList);
    ev.faceList = initArrayList(10, sizeof(touchingFace), 10);  // only that face is examined
    touchingFace tf = {0, f, 0, {0, 0, 0}, 0};
    arrayListAddEnd(ev.faceList, &tf);
    edFreeEditList(list);
    list = initArrayList(10, sizeof(editVert), 10);
    arrayListAddEnd(list, &ev);
    std::string out = rehome();
    EXPECT_EQ(out.find("norm >") != std::string::npos, c.moves) << out;
    EXPECT_EQ(c0->numFaces, c.moves ? 215 : 216);
  }
}

// The corner vertex 0 already has its three copies: a fourth is refused with a trace, the arrays untouched.
TEST_F(EditingRehome, NoFourthCopy) {
  editVert ev = edEntry(unit.terArray, 0, 0, 0.0f);
  ASSERT_EQ(editVertNumCopies(&ev), 3);
  arrayListAddEnd(list, &ev);
  float ox = 0, oz = 0;
  terSlotDelta(6, 0, &ox, &oz);
  EdPos p = edVert(c0, 0);
  float there[3] = {p[0] - ox, p[1], p[2] - oz};
  testing::internal::CaptureStdout();
  newVertEVertList(6, 999, there, list, unit.terArray);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\tBUG\n");
  editVert *e = (editVert *)arrayListDataPointer(list, 0);
  EXPECT_EQ(e->chunkIs[0], 0);
  EXPECT_EQ(e->chunkIs[1], 1);
  EXPECT_EQ(e->chunkIs[2], 2);
  EXPECT_NE(e->vertIs[2], 999);
}
