// terrain_mesh_test: a chunk's mesh looked up by position and by edge: the same position, the vertex at a
// position (retired records passed over), the face across an edge.
#include "walking_util.h"

namespace {

TEST(TerrainMesh, SamePositionIsNearerThanTheMatchDistance) {
  const float a[3] = {3.0f, 1.0f, -2.0f};
  struct Case { float dx, dy, dz; bool same; } cases[] = {
      {0, 0, 0, true}, {0.0009f, 0, 0, true}, {0.0005f, 0.0005f, 0.0005f, true}, {0, 0, -0.0011f, false},
      {0.0006f, 0.0006f, 0.0006f, false}, {0.0019f, 0, 0, false}, {5, 0, 0, false}};
  for (const Case &c : cases) {
    const float b[3] = {a[0] + c.dx, a[1] + c.dy, a[2] + c.dz};
    EXPECT_EQ(terSamePos(a, b) != 0, c.same) << c.dx << " " << c.dy << " " << c.dz;
    EXPECT_EQ(terSamePos(b, a) != 0, c.same) << c.dx << " " << c.dy << " " << c.dz;
  }
}

// Vertex 1 is retired where vertex 2 lies (a collapse leaves its record there); vertex 4 is a second live
// vertex at the same place as 0.
TEST(TerrainMesh, VertexByPositionIsTheFirstLiveOne) {
  trelTerrain *ter = makeChunk(0, 0, {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 0}}, {});
  getTerVert(ter, 1)->exists = 0;
  const float near1[3] = {1.0005f, 0, 0};
  const float near0[3] = {0.0f, 0, 0.0009f};
  const float none[3] = {5, 0, 0};
  EXPECT_EQ(terVertIndex(ter, near1), 2);
  EXPECT_EQ(terVertIndex(ter, near0), 0);
  EXPECT_EQ(terVertIndex(ter, none), -1);
  int i0 = 0;
  int i1 = 0;
  EXPECT_EQ(terVertIndex2(ter, near1, near0, &i0, &i1), 1);
  EXPECT_EQ(i0, 2);
  EXPECT_EQ(i1, 0);
  // Both ends at one place: the first live record is the first end's, the next one the second's.
  EXPECT_EQ(terVertIndex2(ter, near0, near0, &i0, &i1), 1);
  EXPECT_EQ(i0, 0);
  EXPECT_EQ(i1, 4);
  EXPECT_EQ(terVertIndex2(ter, near1, none, &i0, &i1), 0);
  EXPECT_EQ(i0, 2);
  EXPECT_EQ(i1, -1);
  freeTerrain(ter);
}

// The edge 1-2 is edge f1-f2 of face 0 and edge f0-f2 of face 2; the edge 0-1 lies on faces 0 and 3.
TEST(TerrainMesh, FaceAcrossAnEdgeSkipsTheFaceLeft) {
  trelTerrain *ter = makeChunk(0, 0, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {-1, 0, 0}},
                               {{0, 1, 2}, {4, 0, 2}, {2, 3, 1}, {1, 0, 4}});
  struct Case { int v0, v1, ignore, face, edge; } cases[] = {
      {1, 2, -1, 0, 2}, {2, 1, -1, 0, 2}, {1, 2, 0, 2, 1}, {2, 1, 2, 0, 2}, {0, 1, 0, 3, 0},
      {4, 0, -1, 1, 0}, {3, 4, -1, -1, -1}, {1, 3, 2, -1, -1}};
  for (const Case &c : cases) {
    int edge = -1;
    EXPECT_EQ(terFaceAcross(ter, c.v0, c.v1, c.ignore, &edge), c.face) << c.v0 << "-" << c.v1 << " skip " << c.ignore;
    if (c.face >= 0) {
      EXPECT_EQ(edge, c.edge) << c.v0 << "-" << c.v1 << " skip " << c.ignore;
    }
  }
  freeTerrain(ter);
}

}  // namespace
