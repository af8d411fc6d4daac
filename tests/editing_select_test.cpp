// editing_select_test: copies of a vertex across chunks and the flood of the brush radius over the mesh.
#include <map>
#include <set>

#include "editing_util.h"
#include "rayFace.h"

namespace {

class EditingSelect : public EdWorldTest {
 protected:

  // The selection grandBrush makes for a ray straight down onto (x, z); hit point in *hit (hit slot's frame).
  ArrayList *selectAt(float x, float z, int *slot, float *hit) {
    float loc[3] = {x, 20.0f, z}, vec[3] = {0, -1, 0};
    int face = -1;
    float scale = 0, barys[2] = {0, 0};
    rayToFace(loc, vec, unit.terArray, slot, &face, &scale, barys);
    EXPECT_GE(*slot, 0);
    float *f0, *f1, *f2;
    terFaceVerts(unit.terArray[*slot], face, &f0, &f1, &f2);
    baryFacePoint(hit, f0, f1, f2, barys);
    ArrayList *list = initArrayList(10, sizeof(editVert), 10);
    int *idx = getTerFace(unit.terArray[*slot], face);
    for (int i = 0; i < 3; i++) {
      editVert ev = {0.0f, {*slot, -1, -1}, {idx[i], -1, -1}, nullptr};
      fillEditVert(unit.terArray, &ev);
      arrayListAddEnd(list, &ev);
    }
    testing::internal::CaptureStdout();
    faceToList4(list, unit.terArray, *slot, hit, editBrushSize);
    testing::internal::GetCapturedStdout();
    return list;
  }

  // Distinct vertex positions (centre frame) within r of p, with how many chunks hold each.
  std::map<std::pair<long, long>, int> positionsWithin(const float *p, int slot, float r) {
    std::map<std::pair<long, long>, int> out;
    float hx = 0, hz = 0;
    terSlotDelta(slot, 0, &hx, &hz);
    for (int s = 0; s < 7; s++) {
      float ox = 0, oz = 0;
      terSlotDelta(s, 0, &ox, &oz);
      for (int v = 0; v < unit.terArray[s]->numVerts; v++) {
        EdPos q = edVert(unit.terArray[s], v);
        if (edDist(EdPos{q[0] + ox, q[1], q[2] + oz}, EdPos{p[0] + hx, p[1], p[2] + hz}) < r) {
          out[{std::lround((q[0] + ox) * 100), std::lround((q[2] + oz) * 100)}]++;
        }
      }
    }
    return out;
  }

  void expectSelection(ArrayList *list, const float *hit, int slot) {
    std::map<std::pair<long, long>, int> want = positionsWithin(hit, slot, editBrushSize);
    std::map<std::pair<long, long>, int> got;
    std::set<std::pair<int, int>> copies;
    int n = arrayListGetLength(list);
    for (int i = 0; i < n; i++) {
      editVert *ev = (editVert *)arrayListDataPointer(list, i);
      int k = editVertNumCopies(ev);
      for (int c = 0; c < k; c++) {
        EXPECT_TRUE(copies.insert({ev->chunkIs[c], ev->vertIs[c]}).second) << "copy in two entries";
      }
      EXPECT_GT(arrayListGetLength(ev->faceList), 0);
      float ox = 0, oz = 0;
      terSlotDelta(ev->chunkIs[0], 0, &ox, &oz);
      EdPos q = edVert(unit.terArray[ev->chunkIs[0]], ev->vertIs[0]);
      got[{std::lround((q[0] + ox) * 100), std::lround((q[2] + oz) * 100)}] += k;
    }
    EXPECT_EQ(got, want);
  }

};

}  // namespace

TEST_F(EditingSelect, CopiesOfInnerBorderAndCornerVertices) {
  struct Case {
    int vert;
    std::array<int, 3> slots;
  };
  // 63 is the centre; 3 lies on the side towards slot 2; 0 is the corner shared with slots 1 and 2.
  std::vector<Case> cases = {{63, {0, -1, 0}}, {3, {0, 2, -1}}, {0, {0, 1, 2}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.vert);
    editVert ev = {0.0f, {0, 7, 7}, {c.vert, 7, 7}, nullptr};
    fillEditVert(unit.terArray, &ev);
    int n = editVertNumCopies(&ev);
    for (int i = 0; i < 3 && c.slots[i] != -1; i++) {
      EXPECT_EQ(ev.chunkIs[i], c.slots[i]);
    }
    if (c.slots[1] == -1) {
      EXPECT_EQ(n, 1);
      EXPECT_EQ(ev.chunkIs[1], -1);
    } else if (c.slots[2] == -1) {
      EXPECT_EQ(n, 2);
      EXPECT_EQ(ev.chunkIs[2], -1);
    } else {
      EXPECT_EQ(n, 3);
    }
  }
}

TEST_F(EditingSelect, FloodTakesEveryVertexWithinTheRadius) {
  int slot = -1;
  float hit[3];
  ArrayList *list = selectAt(1.1f, 0.7f, &slot, hit);
  EXPECT_EQ(slot, 0);
  expectSelection(list, hit, slot);
  edFreeEditList(list);
}

TEST_F(EditingSelect, FloodCrossesIntoTheNeighbourWithBothCopies) {
  int slot = -1;
  float hit[3];
  ArrayList *list = selectAt(1.1f, 12.7f, &slot, hit);
  expectSelection(list, hit, slot);
  int twoCopies = 0, inSlot2 = 0;
  for (int i = 0; i < arrayListGetLength(list); i++) {
    editVert *ev = (editVert *)arrayListDataPointer(list, i);
    twoCopies += editVertNumCopies(ev) == 2 ? 1 : 0;
    inSlot2 += ev->chunkIs[0] == 2 ? 1 : 0;
  }
  EXPECT_GE(twoCopies, 4);
  EXPECT_GT(inSlot2, 0);
  edFreeEditList(list);
}

// A vertex found near the corner of three chunks is selected once with all three copies.
TEST_F(EditingSelect, FloodAtACornerOfThreeChunks) {
  int slot = -1;
  float hit[3];
  ArrayList *list = selectAt(17.2f, 0.4f, &slot, hit);
  expectSelection(list, hit, slot);
  edFreeEditList(list);
}

TEST(EditingSelectSlots, EmptyNeighbourSlotsAreSkipped) {
  trelTerrain *ter = initTerrain(6, 0, 0, 3.0f);
  trelTerrain *terArray[7] = {ter, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  editVert ev = {0.0f, {0, -1, -1}, {0, -1, -1}, nullptr};
  fillEditVert(terArray, &ev);
  EXPECT_EQ(ev.chunkIs[1], -1);
  ArrayList *list = initArrayList(10, sizeof(editVert), 10);
  arrayListAddEnd(list, &ev);
  float at[3] = {-9.0f, 0.0f, 15.588457f};
  testing::internal::CaptureStdout();
  faceToList4(list, terArray, 0, at, 7.0f);
  testing::internal::GetCapturedStdout();
  // Rim neighbours are seen across one face only; the inner ones across two.
  EXPECT_GT(arrayListGetLength(list), 1);
  edFreeEditList(list);
  freeTerrain(ter);
}
