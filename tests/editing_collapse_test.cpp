// editing_collapse_test: short edges merged at their midpoints, inside a chunk and across chunk borders.
#include "editing_util.h"

namespace {

class EditingCollapse : public EdWorldTest {
 protected:
  void SetUp() override {
    EdWorldTest::SetUp();
    list = initArrayList(10, sizeof(editVert), 10);
  }
  void select(int slot, int vert) {
    editVert ev = edEntry(unit.terArray, slot, vert, 0.0f);
    arrayListAddEnd(list, &ev);
  }
  std::string shrink() {
    testing::internal::CaptureStdout();
    shrinkBrushLazy(list, unit.terArray, &unit);
    return testing::internal::GetCapturedStdout();
  }
  std::string gaps() {
    testing::internal::CaptureStdout();
    totalEdgeCheck(unit.terArray);
    return testing::internal::GetCapturedStdout();
  }
  // Moves every copy of the vertex at centre-frame position from to position to.
  void moveVertex(const EdPos &from, const EdPos &to) {
    for (int s = 0; s < 7; s++) {
      float ox = 0, oz = 0;
      terSlotDelta(s, 0, &ox, &oz);
      int v = edFindVert(unit.terArray[s], EdPos{from[0] - ox, from[1], from[2] - oz});
      if (v >= 0) {
        float *p = getTerVertLoc(unit.terArray[s], v);
        p[0] = to[0] - ox;
        p[1] = to[1];
        p[2] = to[2] - oz;
      }
    }
  }
  std::vector<int> facesWith(trelTerrain *ter, int a, int b) {
    std::vector<int> out;
    for (int f = 0; f < ter->numFaces; f++) {
      EdTri t = edFace(ter, f);
      bool ha = t[0] == a || t[1] == a || t[2] == a;
      bool hb = t[0] == b || t[1] == b || t[2] == b;
      if (ha && hb) {
        out.push_back(f);
      }
    }
    return out;
  }
};

}  // namespace

// Vertex 63 (the centre) is moved towards its neighbour 64 at (3, 0, 0).
TEST_F(EditingCollapse, ShortEdgeInsideAChunkMergesAtItsMidpoint) {
  trelTerrain *c0 = unit.terArray[0];
  moveVertex({0, 0, 0}, {2.2f, 0, 0});
  std::vector<int> doomed = facesWith(c0, 63, 64);
  ASSERT_EQ(doomed.size(), 2u);
  select(0, 63);
  select(0, 64);
  std::string out = shrink();
  EXPECT_NE(out.find("\tEdgeTooShort (c: 0) (v: 63)\n"), std::string::npos);
  EXPECT_EQ(c0->numFaces, 214);
  EXPECT_EQ(arrayListGetLength(c0->faces), 214);
  EXPECT_EQ(c0->numVerts, 127);
  EXPECT_EQ(getTerVert(c0, 63)->exists, 0);
  EXPECT_LT(edDist(edVert(c0, 64), EdPos{2.6f, 0, 0}), 1e-5f);
  for (int f = 0; f < c0->numFaces; f++) {
    EdTri t = edFace(c0, f);
    EXPECT_TRUE(t[0] != 63 && t[1] != 63 && t[2] != 63) << "face " << f;
    EXPECT_TRUE(t[0] != t[1] && t[1] != t[2] && t[0] != t[2]) << "face " << f;
  }
  ASSERT_EQ(arrayListGetLength(list), 1);  // 63's entry is gone, 64's owns every face of the merged vertex
  editVert *b = (editVert *)arrayListDataPointer(list, 0);
  EXPECT_EQ(b->vertIs[0], 64);
  EXPECT_EQ(arrayListGetLength(b->faceList), 6 + 6 - 2 - 2);
  EXPECT_EQ(edCountLines(gaps(), "\tGAP"), 0);
}

TEST_F(EditingCollapse, EdgeOfExactlyShrinkEdgeStays) {
  moveVertex({0, 0, 0}, {2.0f, 0, 0});
  select(0, 63);
  select(0, 64);
  std::string out = shrink();
  EXPECT_EQ(out.find("EdgeTooShort"), std::string::npos);
  EXPECT_EQ(unit.terArray[0]->numFaces, 216);
  EXPECT_EQ(arrayListGetLength(list), 2);
}

TEST_F(EditingCollapse, PartnerOutsideTheEditListStillMerges) {
  trelTerrain *c0 = unit.terArray[0];
  moveVertex({0, 0, 0}, {2.2f, 0, 0});
  select(0, 63);
  shrink();
  EXPECT_EQ(arrayListGetLength(list), 0);
  EXPECT_EQ(c0->numFaces, 214);
  EXPECT_EQ(getTerVert(c0, 63)->exists, 0);
  EXPECT_LT(edDist(edVert(c0, 64), EdPos{2.6f, 0, 0}), 1e-5f);
  EXPECT_EQ(edCountLines(gaps(), "\tGAP"), 0);
}

// Vertex 3 sits on the side shared with slot 2 (two copies); vertex 11 is inside chunk (0, 0).
TEST_F(EditingCollapse, CopyWherePartnerHasNoneIsAdoptedAndMoved) {
  trelTerrain *c0 = unit.terArray[0], *c2 = unit.terArray[2];
  const float top = 15.588457f;
  ASSERT_LT(edDist(edVert(c0, 3), EdPos{0, 0, top}), 1e-3f);
  float ox = 0, oz = 0;
  terSlotDelta(2, 0, &ox, &oz);
  int a2 = edFindVert(c2, EdPos{-ox, 0, top - oz});
  ASSERT_GE(a2, 0);
  moveVertex(edVert(c0, 11), {0.3f, 0, 15.0f});
  select(0, 3);
  editVert *a = (editVert *)arrayListDataPointer(list, 0);
  ASSERT_EQ(a->chunkIs[1], 2);
  shrink();
  EdPos mid = {0.15f, 0, (top + 15.0f) / 2};
  EXPECT_EQ(getTerVert(c0, 3)->exists, 0);
  EXPECT_EQ(getTerVert(c2, a2)->exists, 1);
  EXPECT_LT(edDist(edVert(c0, 11), mid), 1e-4f);
  EdPos a2c = edVert(c2, a2);
  EXPECT_LT(edDist(EdPos{a2c[0] + ox, a2c[1], a2c[2] + oz}, mid), 1e-4f);
  EXPECT_EQ(c0->numFaces, 214);
  EXPECT_EQ(c2->numFaces, 216);
  EXPECT_EQ(edCountLines(gaps(), "\tGAP"), 0);
}

// Vertices 3 and 4 both lie on the side towards slot 2: the faces on both sides of the edge go.
TEST_F(EditingCollapse, BorderEdgeCollapseMergesEveryCopy) {
  trelTerrain *c0 = unit.terArray[0], *c2 = unit.terArray[2];
  const float top = 15.588457f;
  moveVertex({0, 0, top}, {2.2f, 0, top});
  select(0, 3);
  shrink();
  EXPECT_EQ(c0->numFaces, 215);
  EXPECT_EQ(c2->numFaces, 215);
  EXPECT_EQ(getTerVert(c0, 3)->exists, 0);
  EXPECT_LT(edDist(edVert(c0, 4), EdPos{2.6f, 0, top}), 1e-4f);
  EXPECT_EQ(edCountLines(gaps(), "\tGAP"), 0);
}

// The unit's face index follows the removal of the two faces on a collapsed edge of the centre chunk only.
TEST_F(EditingCollapse, UnitFaceIndexFollowsRemovalsInTheCentreChunk) {
  moveVertex({0, 0, 0}, {2.2f, 0, 0});
  std::vector<int> doomed = facesWith(unit.terArray[0], 63, 64);
  ASSERT_EQ(doomed.size(), 2u);
  int low = std::min(doomed[0], doomed[1]), high = std::max(doomed[0], doomed[1]);
  struct Case {
    int face;
    int expect;
  };
  std::vector<Case> cases = {{low - 1, low - 1}, {high + 5, high + 3}};  // below both, above both
  if (low + 1 < high) {
    cases.push_back({low + 1, low});  // between them
  }
  for (const Case &c : cases) {
    SCOPED_TRACE(c.face);
    TearDown();
    SetUp();
    moveVertex({0, 0, 0}, {2.2f, 0, 0});
    unit.faceIndex = c.face;
    select(0, 63);
    shrink();
    EXPECT_EQ(unit.faceIndex, c.expect);
  }
  // A collapse in slot 2's chunk leaves the centre chunk's face numbers alone.
  TearDown();
  SetUp();
  float ox = 0, oz = 0;
  terSlotDelta(2, 0, &ox, &oz);
  moveVertex({ox, 0, oz}, {ox + 2.2f, 0, oz});
  unit.faceIndex = 200;
  select(2, 63);
  shrink();
  EXPECT_EQ(unit.terArray[2]->numFaces, 214);
  EXPECT_EQ(unit.faceIndex, 200);
}

// B is the corner of (0, 0), (1, 0) and (1, -1) (three copies); A, on the side towards (1, 0), gets a stray
// copy in slot 2 with a face of its own. Merging them would need four copies: the collapse is reported and kept
// out, and every copy stays where it was, so no crack opens.
TEST_F(EditingCollapse, MergeNeedingAFourthCopyIsReportedAndKeptOut) {
  trelTerrain *c0 = unit.terArray[0], *c2 = unit.terArray[2];
  int bv = edFindVert(c0, {18.0f, 0, 0});
  int av = edFindVert(c0, {16.5f, 0, 2.598076f});
  ASSERT_GE(bv, 0);
  ASSERT_GE(av, 0);
  editVert b = edEntry(unit.terArray, 0, bv, 0.0f);
  ASSERT_EQ(editVertNumCopies(&b), 3);
  freeArrayList(b.faceList);
  EdPos near = {17.6f, 0, 0.4f};
  moveVertex(edVert(c0, av), near);
  float ox = 0, oz = 0;
  terSlotDelta(2, 0, &ox, &oz);
  std::vector<EdPos> stray = {
      {near[0] - ox, 0, near[2] - oz}, {near[0] - ox + 3, 0, near[2] - oz}, {near[0] - ox, 0, near[2] - oz + 3}};
  int first = c2->numVerts;
  for (const EdPos &p : stray) {
    vertTex vt = {1, {p[0], p[1], p[2]}, 0};
    arrayListAddEnd(c2->verts, &vt);
    c2->numVerts++;
  }
  faceEle fe = {{first, first + 2, first + 1}};
  arrayListAddEnd(c2->faces, &fe);
  c2->numFaces++;
  select(0, av);
  editVert *a = (editVert *)arrayListDataPointer(list, 0);
  ASSERT_EQ(editVertNumCopies(a), 3);
  int faces[7];
  for (int s = 0; s < 7; s++) faces[s] = unit.terArray[s]->numFaces;
  std::string out = shrink();
  EXPECT_NE(out.find("\tcopy limit:"), std::string::npos) << out.substr(0, 2000);
  EXPECT_EQ(out.find("EdgeTooShort"), std::string::npos);
  for (int s = 0; s < 7; s++) EXPECT_EQ(unit.terArray[s]->numFaces, faces[s]) << "slot " << s;
  EXPECT_EQ(getTerVert(c0, av)->exists, 1);
  EXPECT_LT(edDist(edVert(c0, av), near), 1e-4f);
  EXPECT_LT(edDist(edVert(c0, bv), EdPos{18.0f, 0, 0}), 1e-4f);
  EXPECT_EQ(edCountLines(gaps(), "\tGAP"), 0);
}
