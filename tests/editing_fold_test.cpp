// editing_fold_test: a collapse never folds the surface: hand-made closed meshes where merging a short edge would
// leave the same triangle twice, and the replayed push-pull sequence at one spot that used to fold the ground.
#include "editing_mesh_check.h"
#include "editing_util.h"

namespace {

// An octahedron whose equator edge E0-E1 is 0.8 long; split = 1 puts a vertex X with only three edges into the
// face (T, E0, E1), so E0 and E1 share T as a neighbour outside the edge's two faces.
struct FoldMesh {
  std::vector<EdPos> verts;
  std::vector<EdTri> faces;
};

FoldMesh octahedron(bool split) {
  FoldMesh m;
  m.verts = {{0, 0, 0}, {0.8f, 0, 0}, {2, 0, 2.5f}, {-1.2f, 0, 2.5f}, {0.4f, 3, 1.2f}, {0.4f, -3, 1.2f}};
  enum { E0, E1, E2, E3, T, U, X };
  m.faces = {{T, E1, E2}, {T, E2, E3}, {T, E3, E0}, {U, E1, E0}, {U, E2, E1}, {U, E3, E2}, {U, E0, E3}};
  if (split) {
    m.verts.push_back({0.4f, 1.0f, 0.4f});
    m.faces.push_back({T, E0, X});
    m.faces.push_back({E0, E1, X});
    m.faces.push_back({E1, T, X});
  } else {
    m.faces.push_back({T, E0, E1});
  }
  return m;
}

// A tetrahedron with the short edge 0-1: its two other vertices span a face on each side of the edge.
FoldMesh tetrahedron() {
  FoldMesh m;
  m.verts = {{0, 0, 0}, {0.8f, 0, 0}, {0.4f, 0, 1.2f}, {0.4f, 1.2f, 0.4f}};
  m.faces = {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}};
  return m;
}

struct FoldCase {
  const char *name;
  FoldMesh mesh;
  bool collapses;  // the link condition holds
};

}  // namespace

// Vertex 0 is selected; its edge to vertex 1 is the short one.
TEST(EditingFold, ShortEdgeCollapsesOnlyWhereTheSurfaceStaysManifold) {
  std::vector<FoldCase> cases = {{"octahedron", octahedron(false), true},
                                 {"octahedron with a three-edge vertex", octahedron(true), false},
                                 {"tetrahedron", tetrahedron(), false}};
  for (FoldCase &c : cases) {
    SCOPED_TRACE(c.name);
    trelTerrain *ter = edMakeChunk(0, 0, c.mesh.verts, c.mesh.faces);
    trelTerrain *slots[7] = {ter, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    ASSERT_EQ(edCheckSurface(slots), "");
    ArrayList *list = initArrayList(10, sizeof(editVert), 10);
    editVert ev = edEntry(slots, 0, 0, 0.0f);
    arrayListAddEnd(list, &ev);
    int before = ter->numFaces;
    testing::internal::CaptureStdout();
    shrinkBrushLazy(list, slots, nullptr);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(edCheckSurface(slots), "");
    if (c.collapses) {
      EXPECT_EQ(ter->numFaces, before - 2);
      EXPECT_EQ(getTerVert(ter, 0)->exists, 0);
    } else {
      EXPECT_EQ(ter->numFaces, before);
      EXPECT_NE(out.find("EdgeKept"), std::string::npos);
      EXPECT_EQ(getTerVert(ter, 0)->exists, 1);
    }
    // Closed before, closed after: every edge in exactly two faces.
    std::map<std::pair<int, int>, int> edges;
    for (int f = 0; f < ter->numFaces; f++) {
      EdTri t = edFace(ter, f);
      for (int k = 0; k < 3; k++) edges[{std::min(t[k], t[(k + 1) % 3]), std::max(t[k], t[(k + 1) % 3])}]++;
    }
    for (const auto &e : edges) EXPECT_EQ(e.second, 2) << "edge " << e.first.first << "-" << e.first.second;
    edFreeEditList(list);
    freeTerrain(ter);
  }
}

// The sequence that folded the middle of chunk (0, 0) after 158 strokes: push on even strokes, pull on odd,
// straight down through (1.1, 0.7), the unit at rest beside it. Checked after every stroke.
TEST(EditingFold, AlternatingPushAndPullAtOneSpotNeverFolds) {
  trelGravity unit = edMakeUnit(1.1f, 0.501f, 0.7f);
  testing::internal::CaptureStdout();
  edStartWorld(&unit);
  settrelGravity(&unit, teras);
  testing::internal::GetCapturedStdout();
  float loc[3] = {1.1f, 40.0f, 0.7f}, vec[3] = {0.0f, -1.0f, 0.0f};
  int kept = 0;
  for (int i = 0; i < 400; i++) {
    testing::internal::CaptureStdout();
    grandBrush(loc, vec, &unit, i % 2 == 0 ? 1 : 0, 0, 0.05f);
    std::string out = testing::internal::GetCapturedStdout();
    kept += edCountLines(out, "EdgeKept");
    ASSERT_EQ(edBugLines(out), "") << "stroke " << i;
    ASSERT_EQ(edCheckSurface(unit.terArray), "") << "stroke " << i;
  }
  EXPECT_GT(kept, 0) << "the sequence no longer reaches a collapse that would fold";
  edEndWorld();
}
