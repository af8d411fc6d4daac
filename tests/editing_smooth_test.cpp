// editing_smooth_test: relaxation of one vertex towards its neighbours, inside a chunk and on a border.
#include "editing_util.h"

namespace {

class EditingSmooth : public EdWorldTest {};

}  // namespace

// The centre vertex 63 raised by 1.2 above its flat neighbours.
TEST_F(EditingSmooth, RaisedVertexSettlesByTheFraction) {
  struct Case {
    float scalar;
    float y;
  };
  std::vector<Case> cases = {{1.0f / 3.0f, 0.8f}, {1.0f / 6.0f, 1.0f}, {0.0f, 1.2f}, {1.0f, 0.0f}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.scalar);
    float *p = getTerVertLoc(unit.terArray[0], 63);
    p[0] = 0.0f;
    p[1] = 1.2f;
    p[2] = 0.0f;
    editVert ev = edEntry(unit.terArray, 0, 63, 0.0f);
    simpleSmooth(&ev, unit.terArray, c.scalar);
    EXPECT_NEAR(p[1], c.y, 1e-5f);
    EXPECT_NEAR(p[0], 0.0f, 1e-5f);
    EXPECT_NEAR(p[2], 0.0f, 1e-5f);
    freeArrayList(ev.faceList);
  }
}

// Vertex 3 sits on the side shared with slot 2: both chunks' faces count and both copies move together.
TEST_F(EditingSmooth, BorderVertexCopiesMoveTogether) {
  editVert ev = edEntry(unit.terArray, 0, 3, 0.0f);
  ASSERT_EQ(ev.chunkIs[1], 2);
  float *p0 = getTerVertLoc(unit.terArray[0], 3);
  float *p2 = getTerVertLoc(unit.terArray[2], ev.vertIs[1]);
  p0[1] = 1.2f;
  p2[1] = 1.2f;
  simpleSmooth(&ev, unit.terArray, 1.0f / 3.0f);
  float ox = 0, oz = 0;
  terSlotDelta(2, 0, &ox, &oz);
  EXPECT_NEAR(p0[1], 0.8f, 1e-5f);
  EXPECT_NEAR(p0[0], 0.0f, 1e-5f);
  EXPECT_NEAR(p0[2], 15.588457f, 1e-4f);
  EXPECT_LT(edDist(EdPos{p2[0] + ox, p2[1], p2[2] + oz}, EdPos{p0[0], p0[1], p0[2]}), 1e-5f);
  freeArrayList(ev.faceList);
}

TEST_F(EditingSmooth, VertexWithoutFacesStays) {
  trelTerrain *ter = edMakeChunk(0, 0, {{0, 5, 0}, {3, 0, 0}, {0, 0, 3}, {3, 0, 3}}, {{1, 2, 3}});
  trelTerrain *terArray[7] = {ter, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  editVert ev = edEntry(terArray, 0, 0, 0.0f);
  simpleSmooth(&ev, terArray, 1.0f);
  EXPECT_EQ(edVert(ter, 0), (EdPos{0, 5, 0}));
  freeArrayList(ev.faceList);
  freeTerrain(ter);
}
