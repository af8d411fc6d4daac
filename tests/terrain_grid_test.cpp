// terrain_grid_test: flat chunk generation, vertex and face order, chunk placement, point-to-chunk, start-up hexagon.
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "terrain_util.h"
#include "trelGravity.h"

namespace {

// y is held to a tighter tolerance because the chunk is flat, while x and z are compared with
// values rounded to three decimals: 15.588 stands for 18 * sqrt(3) / 2 = 15.58846.
void expectLoc(trelTerrain *ter, int v, float x, float y, float z) {
  float *p = getTerVertLoc(ter, v);
  EXPECT_NEAR(p[0], x, 1e-3) << "vertex " << v;
  EXPECT_NEAR(p[1], y, 1e-6) << "vertex " << v;
  EXPECT_NEAR(p[2], z, 1e-3) << "vertex " << v;
}

// Takes the cross product of the edges p0-p1 and p0-p2 without normalising it, so len is twice the
// area of the face. ny is positive when the vertex order makes the face look up, and ny equal to
// len means the face is level.
void faceNormalY(trelTerrain *ter, int f, double *ny, double *len) {
  float *p0 = nullptr, *p1 = nullptr, *p2 = nullptr;
  terFaceVerts(ter, f, &p0, &p1, &p2);
  double v[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
  double u[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
  double n[3] = {v[1] * u[2] - v[2] * u[1], v[2] * u[0] - v[0] * u[2], v[0] * u[1] - v[1] * u[0]};
  *ny = n[1];
  *len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
}

}  // namespace

// A hexagon with n steps per side has 3n(n + 1) + 1 vertices and 6n^2 faces; for n = 6 that is 3 *
// 42 + 1 = 127 and 6 * 36 = 216. Size 0 is the centre vertex alone.
TEST(TerrainGrid, CountsOfTheHexagon) {
  EXPECT_EQ(numHexVerts(6), 127);
  EXPECT_EQ(numHexFaces(6), 216);
  EXPECT_EQ(numHexVerts(1), 7);
  EXPECT_EQ(numHexFaces(1), 6);
  EXPECT_EQ(numHexVerts(0), 1);
}

TEST(TerrainGrid, DefaultChunkLayout) {
  trelTerrain *ter = initTerrain(6, 2, -3, 3.0f);
  EXPECT_EQ(ter->chunkCoords[0], 2);
  EXPECT_EQ(ter->chunkCoords[1], -3);
  ASSERT_EQ(ter->numVerts, 127);
  ASSERT_EQ(ter->numFaces, 216);
  // One block of each list, with the shapes the chunk files and the editor rely on.
  EXPECT_EQ(ter->verts->curEles, 127);
  EXPECT_EQ(ter->verts->maxEles, 250);
  EXPECT_EQ(ter->verts->overflow, 200);
  EXPECT_EQ(ter->verts->next, nullptr);
  EXPECT_EQ(ter->faces->curEles, 216);
  EXPECT_EQ(ter->faces->overflow, 200);
  EXPECT_EQ(ter->faces->next, nullptr);
  EXPECT_EQ(arrayListGetLength(ter->movedVerts), 0);
  EXPECT_EQ(ter->movedVerts->maxEles, 10);

  // Positions are relative to the chunk's own centre, so (2, -3) does not show in them. The first
  // row has seven vertices from x = -9 to 9 in steps of 3, and vertex 63, the middle one of 127,
  // is the centre.
  expectLoc(ter, 0, -9, 0, 15.588f);
  expectLoc(ter, 6, 9, 0, 15.588f);
  expectLoc(ter, 63, 0, 0, 0);
  expectLoc(ter, 126, 9, 0, -15.588f);
  // The centre must be exactly zero, not merely within the tolerance above.
  EXPECT_EQ(getTerVertLoc(ter, 63)[0], 0.0f);
  EXPECT_EQ(getTerVertLoc(ter, 63)[2], 0.0f);

  // Rows from the largest Z down, X increasing within a row.
  for (int v = 0; v < 127; v++) {
    vertTex *vt = getTerVert(ter, v);
    EXPECT_EQ(vt->exists, 1);
    EXPECT_EQ(vt->texi, 0);
    if (v > 0) {
      float *prev = terVert(ter, v - 1);
      float *cur = terVert(ter, v);
      // Rows are about 2.6 apart in z, so the small tolerance only absorbs rounding and cannot
      // join two rows.
      bool sameRow = std::fabs(prev[2] - cur[2]) < 1e-3f;
      EXPECT_TRUE(sameRow ? cur[0] > prev[0] : cur[2] < prev[2]) << "vertex " << v;
    }
  }

  // Every face is an up-facing equilateral triangle of side 3: |n| = n.y = s^2 * sqrt(3) / 2.
  for (int f = 0; f < 216; f++) {
    double ny = 0, len = 0;
    faceNormalY(ter, f, &ny, &len);
    EXPECT_NEAR(ny, 9.0 * std::sqrt(3.0) / 2.0, 1e-3) << "face " << f;
    EXPECT_NEAR(len, ny, 1e-3) << "face " << f;
    EXPECT_EQ(getTerFace(ter, f), getTerFaceEle(ter, f)->indexes);
  }
  freeTerrain(ter);
}

TEST(TerrainGrid, FaceOrderOfTheSmallestHexagon) {
  trelTerrain *ter = initTerrain(1, 0, 0, 3.0f);
  // The rows hold vertices 0-1, 2-3-4 and 5-6. For face {2, 0, 3} the points are (-3, 0), (-1.5,
  // 2.598) and (0, 0) in x and z, giving a normal y of 2.598 * 3 = 7.794, so it faces up. Swapping
  // two indices would turn it over.
  const int want[6][3] = {{2, 0, 3}, {0, 1, 3}, {3, 1, 4}, {2, 3, 5}, {5, 3, 6}, {3, 4, 6}};
  ASSERT_EQ(ter->numFaces, 6);
  for (int f = 0; f < 6; f++) {
    int *is = terFaceVertIs(ter, f);
    EXPECT_EQ(is[0], want[f][0]) << "face " << f;
    EXPECT_EQ(is[1], want[f][1]) << "face " << f;
    EXPECT_EQ(is[2], want[f][2]) << "face " << f;
  }
  freeTerrain(ter);
}

// A chunk large enough for two blocks: the accessors must follow the chain.
TEST(TerrainGrid, AccessorsReachLaterBlocks) {
  trelTerrain *ter = initTerrain(9, 0, 0, 2.0f);
  ASSERT_EQ(ter->numVerts, 271);
  ASSERT_EQ(ter->numFaces, 486);
  ASSERT_NE(ter->verts->next, nullptr);
  EXPECT_EQ(ter->verts->curEles, 250);
  EXPECT_EQ(ter->verts->next->curEles, 21);
  // Block 0 holds 250 vertices, so index 260 is entry 10 of the second block. The sum is in bytes
  // because arrayListData gives a char pointer.
  EXPECT_EQ((char *)getTerVert(ter, 260), arrayListData(ter->verts->next) + 10 * sizeof(vertTex));
  EXPECT_EQ(getTerVertLoc(ter, 260), getTerVert(ter, 260)->loc);
  ASSERT_NE(ter->faces->next, nullptr);
  EXPECT_EQ(ter->faces->next->curEles, 236);
  // 485 - 250 = 235, the last entry of the second block.
  EXPECT_EQ(getTerFaceEle(ter, 485), (faceEle *)arrayListData(ter->faces->next) + 235);
  for (int f = 0; f < 486; f++) {
    double ny = 0, len = 0;
    faceNormalY(ter, f, &ny, &len);
    EXPECT_GT(ny, 0) << "face " << f;
  }
  float *p0 = nullptr, *p1 = nullptr, *p2 = nullptr;
  terFaceVerts(ter, 485, &p0, &p1, &p2);
  int *is = terFaceVertIs(ter, 485);
  EXPECT_EQ(p0, terVert(ter, is[0]));
  EXPECT_EQ(p1, terVert(ter, is[1]));
  EXPECT_EQ(p2, terVert(ter, is[2]));
  // The last face ends on the last of the 271 vertices, so the vertex lookup has to cross into the
  // second block too.
  EXPECT_EQ(is[2], 270);
  freeTerrain(ter);
}

// 18 is the side of a chunk, 6 steps of 3. One step in a moves the centre by 27 in x and 15.588 in
// z, and one step in b by 31.177 in z. For (3, -7) that is x = 81 and z = 46.765 - 218.238 =
// -171.473.
TEST(TerrainGrid, ChunkPlacement) {
  struct Case {
    int a, b;
    float x, z;
  } cases[] = {{0, 0, 0, 0},        {-1, 1, -27, 15.588f}, {0, 1, 0, 31.177f},   {1, 0, 27, 15.588f},
               {1, -1, 27, -15.588f}, {0, -1, 0, -31.177f}, {-1, 0, -27, -15.588f}, {3, -7, 81, -171.473f}};
  for (const Case &c : cases) {
    float x = 123, z = 456;  // set, not added to
    terToWorldNew(c.a, c.b, &x, &z, 18.0f);
    EXPECT_NEAR(x, c.x, 1e-2) << c.a << "," << c.b;
    EXPECT_NEAR(z, c.z, 1e-2) << c.a << "," << c.b;
  }
}

// Neighbouring chunks share their facing side: its seven grid points land on the same world spot.
TEST(TerrainGrid, NeighboursShareTheirSide) {
  trelTerrain *mid = initTerrain(6, 0, 0, 3.0f);
  // Slot 0 is the chunk itself, so the six neighbours are slots 1 to 6.
  for (int s = 1; s < 7; s++) {
    trelTerrain *nb = initTerrain(6, chunkArrayCoords[s][0], chunkArrayCoords[s][1], 3.0f);
    float ox = 0, oz = 0;
    terToWorldNew(nb->chunkCoords[0], nb->chunkCoords[1], &ox, &oz, 18.0f);
    int shared = 0;
    for (int i = 0; i < mid->numVerts; i++) {
      float *p = terVert(mid, i);
      for (int j = 0; j < nb->numVerts; j++) {
        float *q = terVert(nb, j);
        // The middle chunk sits at the world origin, so only the neighbour's points need an
        // offset. Grid points are 3 apart, so a point cannot match two others within this
        // tolerance.
        if (std::fabs(q[0] + ox - p[0]) < 1e-3f && std::fabs(q[2] + oz - p[2]) < 1e-3f) {
          shared++;
        }
      }
    }
    EXPECT_EQ(shared, 7) << "slot " << s;
    freeTerrain(nb);
  }
  freeTerrain(mid);
}

// The flat sides of chunk (0, 0) lie at z = 15.588 and -15.588, between the 15 and 16 used here,
// and its corners at x = 18 and -18. Just past the left corner, at x = -19, the sign of z decides
// between (-1, 1) and (-1, 0).
TEST(TerrainGrid, PointToChunk) {
  struct Case {
    float x, z;
    int a, b;
  } cases[] = {{0, 0, 0, 0},   {0, 15, 0, 0},  {0, 16, 0, 1},   {20, 1, 1, 0},    {20, -1, 1, -1},
               {-17, 1, 0, 0}, {-19, 1, -1, 1}, {-19, -1, -1, 0}, {0, -16, 0, -1}, {0, -15, 0, 0}};
  for (const Case &c : cases) {
    // 99 is no expected answer, so an output left unset would fail the test.
    int a = 99, b = 99;
    worldToTer(c.x, c.z, &a, &b, 18.0f);
    EXPECT_EQ(a, c.a) << "(" << c.x << ", " << c.z << ")";
    EXPECT_EQ(b, c.b) << "(" << c.x << ", " << c.z << ")";
  }
}

// Away from the borders the chunk found is the one whose centre is nearest.
TEST(TerrainGrid, PointToChunkIsNearestCentre) {
  // A fixed seed gives the same points on every run, so a failure can be repeated. Unsigned
  // arithmetic wraps by definition, and the shift drops the low bits, which repeat quickly in this
  // kind of generator.
  unsigned seed = 12345;
  int checked = 0;
  for (int n = 0; n < 20000; n++) {
    seed = seed * 1103515245u + 12345u;
    float x = (float)((seed >> 8) % 40000) / 100.0f - 200.0f;
    seed = seed * 1103515245u + 12345u;
    float z = (float)((seed >> 8) % 40000) / 100.0f - 200.0f;
    double best = 1e30, second = 1e30;
    int ba = 0, bb = 0;
    // The search must cover the nearest centre of each point between -200 and 200. Near the corner
    // (200, -200) that is chunk (7, -10), so b needs the whole range.
    for (int a = -10; a <= 10; a++) {
      for (int b = -10; b <= 10; b++) {
        float cx = 0, cz = 0;
        terToWorldNew(a, b, &cx, &cz, 18.0f);
        double d = std::hypot(x - cx, z - cz);
        if (d < best) {
          // The old best becomes the second best; without this the border test below would use a
          // gap that is too large.
          second = best;
          best = d;
          ba = a;
          bb = b;
        } else if (d < second) {
          second = d;
        }
      }
    }
    if (second - best < 0.01) {
      continue;  // on a border: either answer is fair
    }
    int a = 0, b = 0;
    worldToTer(x, z, &a, &b, 18.0f);
    ASSERT_EQ(std::make_pair(a, b), std::make_pair(ba, bb)) << "(" << x << ", " << z << ")";
    checked++;
  }
  // Makes sure the border skip leaves nearly all of the 20000 points tested.
  EXPECT_GT(checked, 19000);
}

class TerrainStartup : public TerrainTempDir {};

// The start-up hexagon is built as streaming builds it: the stored chunk (0, 0) comes back, the rest is flat.
TEST_F(TerrainStartup, NinetyOneChunksTheStoredOneFromItsFile) {
  ASSERT_EQ(system("mkdir world"), 0);
  trelTerrain *edited = initTerrain(6, 0, 0, 3.0f);
  // Raises the centre vertex so the stored chunk can be told from a flat one made from scratch.
  getTerVert(edited, 63)->loc[1] = 4.0f;
  ASSERT_EQ(saveTerrainFiles(edited, "world/"), 1);
  freeTerrain(edited);

  testing::internal::CaptureStdout();
  initTers();
  fflush(stdout);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "initTers()\n");
  // Radius 5 gives 3 * 5 * 6 + 1 = 91 chunks. Together with the set of 91 different coordinates
  // and the distance check, this means the hexagon is filled with no gaps or repeats.
  ASSERT_EQ(arrayListGetLength(teras), 91);
  trelTerrain *first = (trelTerrain *)arrayListGetPointer(teras, 0);
  trelTerrain *last = (trelTerrain *)arrayListGetPointer(teras, 90);
  EXPECT_EQ(first->chunkCoords[0], -5);
  EXPECT_EQ(first->chunkCoords[1], 5);
  EXPECT_EQ(last->chunkCoords[0], 5);
  EXPECT_EQ(last->chunkCoords[1], -5);
  std::set<std::pair<int, int>> seen;
  for (int i = 0; i < 91; i++) {
    trelTerrain *t = (trelTerrain *)arrayListGetPointer(teras, i);
    EXPECT_LE(hexDist(t->chunkCoords[0], t->chunkCoords[1]), 5);
    seen.insert({t->chunkCoords[0], t->chunkCoords[1]});
    EXPECT_EQ(t->numVerts, 127);
  }
  EXPECT_EQ(seen.size(), 91u);
  EXPECT_EQ(getTerVertLoc(findChunk(teras, 0, 0), 63)[1], 4.0f);
  EXPECT_EQ(getTerVertLoc(findChunk(teras, 1, 0), 63)[1], 0.0f);
}

TEST_F(TerrainStartup, NeighbourSlotsFollowTheList) {
  initTers();
  // Zeroed, so the unit stands in chunk (0, 0) and the slots should equal the offsets in
  // chunkArrayCoords.
  trelGravity unit = {};
  for (int i = 0; i < 7; i++) {
    unit.terArray[i] = (trelTerrain *)(uintptr_t)0x10;  // stale values must not survive
  }
  fillTerArray(&unit, teras);
  for (int i = 0; i < 7; i++) {
    ASSERT_NE(unit.terArray[i], nullptr) << "slot " << i;
    EXPECT_EQ(unit.terArray[i]->chunkCoords[0], chunkArrayCoords[i][0]);
    EXPECT_EQ(unit.terArray[i]->chunkCoords[1], chunkArrayCoords[i][1]);
  }
  EXPECT_EQ(unit.terArray[2], findChunk(teras, 0, 1));
  EXPECT_EQ(unit.terArray[6], findChunk(teras, -1, 0));

  // A chunk leaving the list empties its slot instead of leaving a dangling pointer.
  for (int i = 0; i < arrayListGetLength(teras); i++) {
    trelTerrain *t = (trelTerrain *)arrayListGetPointer(teras, i);
    if (t->chunkCoords[0] == 1 && t->chunkCoords[1] == 0) {
      freeTerrain(t);
      // The indices shift after a removal, so the loop stops here. The unit's slot still points at
      // the freed chunk until fillTerArray runs again.
      arrayListRemove(teras, i);
      break;
    }
  }
  fillTerArray(&unit, teras);
  EXPECT_EQ(unit.terArray[3], nullptr);
  // An empty slot counts as a chunk with no vertices and no faces, so code that loops over the
  // counts can skip it without a null check.
  EXPECT_EQ(terNumVerts(unit.terArray[3]), 0);
  EXPECT_EQ(terNumFaces(unit.terArray[3]), 0);
  EXPECT_EQ(unit.terArray[2], findChunk(teras, 0, 1));

  // At the edge of the hexagon the outer slots are empty.
  unit.chunkCoords[0] = 5;
  unit.chunkCoords[1] = 0;
  fillTerArray(&unit, teras);
  EXPECT_EQ(unit.terArray[0], findChunk(teras, 5, 0));
  EXPECT_EQ(unit.terArray[3], nullptr);
  EXPECT_EQ(unit.terArray[1], findChunk(teras, 4, 1));
}
