// Tests of mesh adjacency: faces across edges and chunk borders, pair changes, corner fans and sphere sweeps.
#include <set>
#include <utility>

#include "walking_util.h"

namespace {

// Edge type t of a face as its two vertex indices.
std::pair<int, int> edgeVerts(trelTerrain *ter, int f, int t) {
  const int *is = terFaceVertIs(ter, f);
  if (t == 1) return {is[0], is[1]};
  if (t == 2) return {is[0], is[2]};
  return {is[1], is[2]};
}

bool edgeInChunk(trelTerrain *ter, int f, int t) {
  std::pair<int, int> e = edgeVerts(ter, f, t);
  for (int g = 0; g < ter->numFaces; g++) {
    if (g == f) continue;
    const int *is = terFaceVertIs(ter, g);
    int hits = 0;
    for (int i = 0; i < 3; i++) hits += (is[i] == e.first || is[i] == e.second);
    if (hits == 2) return true;
  }
  return false;
}

void onEdge(trelGravity *g, int f, int t, float param) {
  g->faceIndex = f;
  g->typeIndex = t;
  g->barys[0] = (t == 1) ? param : (t == 2 ? 0.0f : 1.0f - param);
  g->barys[1] = (t == 1) ? 0.0f : param;
}

TEST(EdgeChangeBarys, Table) {
  struct Case {
    int oldType;
    int newEdge;
    float in[2];
    float out[2];
  };
  const Case cases[] = {
      {1, 0, {0.3f, 0.0f}, {0.7f, 0.0f}},   {1, 1, {0.3f, 0.0f}, {0.0f, 0.3f}},
      {1, 2, {0.3f, 0.0f}, {0.3f, 0.7f}},   {2, 0, {0.0f, 0.25f}, {0.25f, 0.0f}},
      {2, 1, {0.0f, 0.25f}, {0.0f, 0.75f}}, {2, 2, {0.0f, 0.25f}, {0.75f, 0.25f}},
      {3, 0, {0.6f, 0.4f}, {0.6f, 0.0f}},   {3, 1, {0.6f, 0.4f}, {0.0f, 0.4f}},
      {3, 2, {0.6f, 0.4f}, {0.4f, 0.6f}},   {0, 1, {0.2f, 0.3f}, {0.2f, 0.3f}},
  };
  for (const Case &c : cases) {
    trelGravity g = trelGravity();
    g.typeIndex = c.oldType;
    g.barys[0] = c.in[0];
    g.barys[1] = c.in[1];
    edgeChangeBarys(&g, c.newEdge);
    EXPECT_FLOAT_EQ(g.barys[0], c.out[0]) << c.oldType << "->" << c.newEdge;
    EXPECT_FLOAT_EQ(g.barys[1], c.out[1]) << c.oldType << "->" << c.newEdge;
  }
}

// Three faces round A, B, C: edge AB is type 1 on both its faces, edge AC type 2 on F0 and type 3 on F2.
class FanChunk : public WalkWorld {
 protected:
  void SetUp() override {
    WalkWorld::SetUp();
    useChunks({makeChunk(0, 0, {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {-1, 0, 0.5f}, {0.5f, 0, -1}},
                         {{0, 1, 2}, {1, 0, 3}, {4, 0, 2}})});
  }
};

TEST_F(FanChunk, EdgeInsideAChunk) {
  onEdge(&unit, 0, 1, 0.3f);
  adjFace(&unit, teras);
  EXPECT_EQ(unit.faceIndex, 1);
  EXPECT_EQ(unit.typeIndex, 1);
  EXPECT_FLOAT_EQ(unit.barys[0], 0.7f);
  EXPECT_FLOAT_EQ(unit.barys[1], 0.0f);
  EXPECT_EQ(unit.chunkCoords[0], 0);
  EXPECT_EQ(unit.chunkCoords[1], 0);

  onEdge(&unit, 0, 2, 0.25f);
  adjFace(&unit, teras);
  EXPECT_EQ(unit.faceIndex, 2);
  EXPECT_EQ(unit.typeIndex, 3);
  EXPECT_FLOAT_EQ(unit.barys[0], 0.75f);
  EXPECT_FLOAT_EQ(unit.barys[1], 0.25f);
}

TEST_F(FanChunk, OpenEdgeStopsOrFails) {
  // Edge BC has no face beyond. With no neighbour chunk loaded the ground may go on there: the unit stops.
  onEdge(&unit, 0, 3, 0.5f);
  testing::internal::CaptureStdout();
  adjFace(&unit, teras);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(unit.typeIndex, 3);
  EXPECT_NE(out.find("adjFace(): the chunk across this edge is not loaded\n"), std::string::npos) << out;

  // With every neighbour loaded (and empty) nothing can lie beyond: a broken crossing, reported; the unit
  // still stops on the edge rather than freezing.
  for (int c = 1; c < 7; c++) {
    arrayListAddEndPointer(teras, makeChunk(chunkArrayCoords[c][0], chunkArrayCoords[c][1], {}, {}));
  }
  fillTerArray(&unit, teras);
  onEdge(&unit, 0, 3, 0.5f);
  unit.curMoveSpeed = unit.midMoveSpeed = 1.0f;
  testing::internal::CaptureStdout();
  adjFace(&unit, teras);
  out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(unit.typeIndex, 3);
  EXPECT_EQ(unit.curMoveSpeed, 0.0f);
  EXPECT_EQ(unit.midMoveSpeed, 0.0f);
  EXPECT_NE(out.find("BUG: adj face not found\n"), std::string::npos) << out;
}

// Every edge of chunk (0, 0), at parameter 0.3: the unit keeps its world point, and leaves the chunk exactly
// when the edge is on the border, into the neighbour on that side.
TEST_F(WalkWorld, EveryEdgeOfAChunkKeepsTheWorldPoint) {
  trelTerrain *home = findChunk(teras, 0, 0);
  std::set<std::pair<int, int>> sides;
  int border = 0;
  for (int f = 0; f < home->numFaces; f++) {
    for (int t = 1; t <= 3; t++) {
      initUnit(&unit, 0, 0, 0);
      unit.chunkCoords[0] = unit.chunkCoords[1] = 0;
      fillTerArray(&unit, teras);
      onEdge(&unit, f, t, 0.3f);
      Vec3 before = toWorld(unitFacePoint(&unit), 0, 0);
      bool inside = edgeInChunk(home, f, t);
      testing::internal::CaptureStdout();
      adjFace(&unit, teras);
      std::string out = testing::internal::GetCapturedStdout();
      ASSERT_GE(unit.typeIndex, 1) << "face " << f << " edge " << t << "\n" << out;
      ASSERT_LE(unit.typeIndex, 3);
      Vec3 after = toWorld(unitFacePoint(&unit), unit.chunkCoords[0], unit.chunkCoords[1]);
      EXPECT_LT(dist3(before, after), 1e-4f) << "face " << f << " edge " << t;
      EXPECT_EQ(out.find("BUG"), std::string::npos) << out;
      if (inside) {
        EXPECT_EQ(unit.chunkCoords[0], 0);
        EXPECT_EQ(unit.chunkCoords[1], 0);
        EXPECT_NE(unit.faceIndex, f);
        continue;
      }
      border++;
      int a = 0;
      int b = 0;
      worldToTer(before[0] * 1.001f, before[2] * 1.001f, &a, &b, terrainScale);
      EXPECT_EQ(unit.chunkCoords[0], a) << "face " << f << " edge " << t;
      EXPECT_EQ(unit.chunkCoords[1], b) << "face " << f << " edge " << t;
      EXPECT_EQ(unit.terArray[0], findChunk(teras, a, b));
      sides.insert({a, b});
    }
  }
  EXPECT_EQ(border, 36);
  EXPECT_EQ(sides.size(), 6u);
}

// A border edge towards slot 3 whose first vertex lies at an angle in (0, pi/3).
int edgeTowardsSlot3(trelTerrain *home, int *typeOut) {
  for (int f = 0; f < home->numFaces; f++) {
    for (int t = 1; t <= 3; t++) {
      if (edgeInChunk(home, f, t)) continue;
      std::pair<int, int> e = edgeVerts(home, f, t);
      float *p = terVert(home, e.first);
      float *q = terVert(home, e.second);
      double th = atan2(p[2], p[0]);
      // The side facing (1, 0): its points satisfy x*cos30 + z*sin30 = 15.588.
      float side = 0.8660254f * (p[0] + q[0]) * 0.5f + 0.5f * (p[2] + q[2]) * 0.5f;
      if (th > 0.1 && th < 1.0 && std::fabs(side - 15.588f) < 0.01f) {
        *typeOut = t;
        return f;
      }
    }
  }
  return -1;
}

TEST_F(WalkWorld, BorderCrossingSkipsAMissingNeighbourAndAFacelessOne) {
  int t = 0;
  int f = edgeTowardsSlot3(findChunk(teras, 0, 0), &t);
  ASSERT_GE(f, 0);
  // Chunk (1, 0) still has the vertices but no face on that edge: the other candidates are tried.
  trelTerrain *east = findChunk(teras, 1, 0);
  fillTerArray(&unit, teras);
  onEdge(&unit, f, t, 0.3f);
  for (int g = 0; g < east->numFaces; g++) {
    int *is = terFaceVertIs(east, g);
    float *p0 = terVert(east, is[0]);
    if (p0[0] < -8.0f) is[0] = is[1] = is[2] = 63;  // faces near the shared side lose their vertices
  }
  testing::internal::CaptureStdout();
  adjFace(&unit, teras);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("BUG: adjFace() verts found, face not\n"), std::string::npos) << out;
  // A border edge the neighbour does not share: the unit stops on it, as at a chunk that is not loaded.
  EXPECT_NE(out.find("adjFace(): the chunk across this edge does not match\n"), std::string::npos) << out;
  EXPECT_EQ(unit.typeIndex, t);

  // With the chunk gone altogether (not loaded), its slot is empty: the unit stops on the edge, still on it,
  // rather than being frozen as after a broken crossing.
  dropChunk(teras, 1, 0);
  fillTerArray(&unit, teras);
  EXPECT_EQ(unit.terArray[3], nullptr);
  onEdge(&unit, f, t, 0.3f);
  unit.curMoveSpeed = 1.0f;
  unit.midMoveSpeed = 1.0f;
  testing::internal::CaptureStdout();
  adjFace(&unit, teras);
  out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(unit.typeIndex, t);
  EXPECT_EQ(unit.chunkCoords[0], 0);
  EXPECT_EQ(unit.curMoveSpeed, 0.0f);
  EXPECT_EQ(unit.midMoveSpeed, 0.0f);
  EXPECT_NE(out.find("adjFace(): the chunk across this edge is not loaded\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("BUG"), std::string::npos) << out;
}

TEST_F(WalkWorld, BorderCrossingTowardsSlot3) {
  int t = 0;
  int f = edgeTowardsSlot3(findChunk(teras, 0, 0), &t);
  ASSERT_GE(f, 0);
  fillTerArray(&unit, teras);
  onEdge(&unit, f, t, 0.5f);
  testing::internal::CaptureStdout();
  adjFace(&unit, teras);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(unit.chunkCoords[0], 1);
  EXPECT_EQ(unit.chunkCoords[1], 0);
  EXPECT_EQ(unit.terArray[0], findChunk(teras, 1, 0));
  EXPECT_EQ(unit.terArray[6], findChunk(teras, 0, 0));
  EXPECT_NE(out.find("retVert {"), std::string::npos);
}

// The face of the fan that the move from the corner leads into holds the point a little along the move.
void expectFanChoice(trelGravity *g, ArrayList *list, int bestIndex, float dx, float dz) {
  ASSERT_GE(bestIndex, 0);
  const int *ele = (const int *)arrayListDataPointer(list, bestIndex);
  trelTerrain *ter = g->terArray[ele[0]];
  float *p0 = nullptr;
  float *p1 = nullptr;
  float *p2 = nullptr;
  terFaceVerts(ter, ele[1], &p0, &p1, &p2);
  // The corner in the chosen chunk's frame, then nudged along the move.
  float corner[3] = {0, 0, 0};
  float *home0 = nullptr;
  float *home1 = nullptr;
  float *home2 = nullptr;
  terFaceVerts(g->terArray[0], g->faceIndex, &home0, &home1, &home2);
  float *c = g->typeIndex == 4 ? home0 : (g->typeIndex == 5 ? home1 : home2);
  gravSlotFrame(c, ele[0], corner);
  float pt[3] = {corner[0] + 0.01f * dx, 0.0f, corner[2] + 0.01f * dz};
  float v[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
  float u[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
  float w[3] = {pt[0] - p0[0], pt[1] - p0[1], pt[2] - p0[2]};
  float b[2] = {0, 0};
  baryFaceSolve(v, u, w, b);
  EXPECT_GE(b[0], -1e-4f);
  EXPECT_GE(b[1], -1e-4f);
  EXPECT_LE(b[0] + b[1], 1.0f + 1e-4f);
}

// Finds a face of chunk (0, 0) with vertex vi and the corner type it has there.
int faceWithVert(trelTerrain *ter, int vi, int *type) {
  for (int f = 0; f < ter->numFaces; f++) {
    const int *is = terFaceVertIs(ter, f);
    for (int i = 0; i < 3; i++) {
      if (is[i] == vi) {
        *type = 4 + i;
        return f;
      }
    }
  }
  return -1;
}

TEST_F(WalkWorld, CornerFans) {
  trelTerrain *home = findChunk(teras, 0, 0);
  struct Case {
    const char *name;
    float at[3];
    unsigned size;
    unsigned ownFaces;
  };
  const Case cases[] = {
      {"interior vertex", {0, 0, 0}, 6, 6},
      {"top side", {3, 0, 15.588457f}, 6, 3},
      {"lower left side", {-13.5f, 0, -7.7942286f}, 6, 3},
      {"hexagon corner", {18, 0, 0}, 6, 2},
      {"hexagon corner at -120 degrees", {-9, 0, -15.588457f}, 6, 2},
  };
  fillTerArray(&unit, teras);
  for (const Case &c : cases) {
    int vi = terVertIndex(home, c.at);
    ASSERT_GE(vi, 0) << c.name;
    for (int k = 0; k < 12; k++) {
      double ang = 0.3 + k * (3.14159265358979 / 6.0);
      float dx = (float)cos(ang);
      float dz = (float)sin(ang);
      int type = 0;
      unit.faceIndex = faceWithVert(home, vi, &type);
      unit.typeIndex = type;
      unit.curMoveVec[0] = dx;
      unit.curMoveVec[1] = 0;
      unit.curMoveVec[2] = dz;
      ArrayList *list = initArrayList(10, 8, 10);
      int bestIndex = -1;
      float bestScalar = 3.4028235e38f;
      float bestPair[2] = {0, 0};
      cornerFaces(&unit, list, &bestIndex, &bestScalar, bestPair);
      EXPECT_EQ((unsigned)arrayListGetLength(list), c.size) << c.name;
      unsigned own = 0;
      bool ownFirst = true;
      for (int i = 0; i < arrayListGetLength(list); i++) {
        const int *ele = (const int *)arrayListDataPointer(list, i);
        if (ele[0] == 0) {
          own++;
          ownFirst = ownFirst && (unsigned)i < c.ownFaces;
        }
      }
      EXPECT_EQ(own, c.ownFaces) << c.name;
      EXPECT_TRUE(ownFirst) << c.name;
      // Where the move leaves the loaded neighbourhood at a fan's edge, only a face the move enters counts.
      if (bestIndex >= 0) {
        expectFanChoice(&unit, list, bestIndex, dx, dz);
        EXPECT_GT(bestScalar, 0.0f);
        EXPECT_LT(bestScalar, 3.1f);  // never beyond the far edge of a side-3 triangle
      }
      EXPECT_GE(bestIndex, 0) << c.name << " angle " << ang;
      freeArrayList(list);
    }
  }
}

TEST_F(WalkWorld, SweepRespectsDistanceStandingFaceAndIgnoredFace) {
  fillTerArray(&unit, teras);
  float barys[2] = {0, 0};
  int type = 0;
  int chunk = 0;
  int face = -1;
  // In the air 3.0 above the centre of a face (its edges are out of the sphere's reach): contact at 2.5.
  unit.position[0] = 1.5f;
  unit.position[2] = 0.866f;
  unit.position[1] = 3.0f;
  unit.typeIndex = 7;
  setMove(&unit, 0, -1, 0, 1);
  float scale = 2.0f;
  adjTerSearch(&unit, barys, &type, &chunk, &face, &scale);
  EXPECT_EQ(face, -1);
  EXPECT_FLOAT_EQ(scale, 2.0f);
  scale = 3.0f;
  adjTerSearch(&unit, barys, &type, &chunk, &face, &scale);
  ASSERT_GE(face, 0);
  EXPECT_NEAR(scale, 2.5f, 1e-5);
  EXPECT_EQ(chunk, 0);
  EXPECT_EQ(type, 0);
  int below = face;

  // Standing on that face 0.501 above it: not reported on the ground, reported in the air.
  unit.position[1] = 0.501f;
  unit.faceIndex = below;
  unit.typeIndex = 0;
  face = -1;
  scale = 1.0f;
  adjTerSearch(&unit, barys, &type, &chunk, &face, &scale);
  EXPECT_EQ(face, -1);
  unit.typeIndex = 7;
  adjTerSearch(&unit, barys, &type, &chunk, &face, &scale);
  EXPECT_EQ(face, below);
  // The ignored face of the ignored slot is passed by as well.
  unit.ignoreChunk = 0;
  unit.ignoreFace = below;
  face = -1;
  scale = 1.0f;
  adjTerSearch(&unit, barys, &type, &chunk, &face, &scale);
  EXPECT_EQ(face, -1);

  // The ignore list passes by exactly its {slot, face} pairs and announces itself.
  ArrayList *list = initArrayList(10, 8, 10);
  int other[2] = {1, below};
  arrayListAddEnd(list, other);
  testing::internal::CaptureStdout();
  adjTerSearchIgnoreList(&unit, barys, &type, &chunk, &face, &scale, list);
  EXPECT_EQ(face, below);
  int self[2] = {0, below};
  arrayListAddEnd(list, self);
  face = -1;
  scale = 1.0f;
  adjTerSearchIgnoreList(&unit, barys, &type, &chunk, &face, &scale, list);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(face, -1);
  EXPECT_NE(out.find("adjTerSearchIgnoreList()\n"), std::string::npos);
  freeArrayList(list);
}

TEST_F(WalkWorld, SweepFindsAFaceInANeighbourAndPassesEmptySlots) {
  // Falling just over chunk (0, 1) while still in (0, 0)'s frame.
  unit.position[0] = 0;
  unit.position[1] = 3;
  unit.position[2] = 17;
  unit.typeIndex = 7;
  setMove(&unit, 0, -1, 0, 3);
  dropChunk(teras, 1, 0);
  fillTerArray(&unit, teras);
  float barys[2] = {0, 0};
  int type = 0;
  int chunk = 0;
  int face = -1;
  float scale = 3.0f;
  adjTerSearch(&unit, barys, &type, &chunk, &face, &scale);
  EXPECT_EQ(chunk, 2);
  EXPECT_NEAR(scale, 2.5f, 1e-5);
}

}  // namespace

namespace {

// The sweep passes by faces out of reach without testing them: it must find what testing every face finds.
TEST_F(WalkWorld, SweepMatchesTestingEveryFace) {
  // Rough ground: every vertex of the neighbourhood raised by a bumpy function of its world position.
  for (ArrayList *block = teras; block; block = block->next) {
    trelTerrain **chunks = (trelTerrain **)arrayListData(block);
    for (int i = 0; i < block->curEles; i++) {
      for (int k = 0; k < chunks[i]->numVerts; k++) {
        float *p = terVert(chunks[i], k);
        Vec3 w = toWorld({p[0], p[1], p[2]}, chunks[i]->chunkCoords[0], chunks[i]->chunkCoords[1]);
        p[1] = 3.0f * std::sin(w[0] * 0.7f) * std::cos(w[2] * 0.5f);
      }
    }
  }
  fillTerArray(&unit, teras);
  unsigned seed = 99;
  auto rnd = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    return (float)((seed >> 8) & 0xffffff) / 16777216.0f;
  };
  int met = 0;
  for (int n = 0; n < 3000; n++) {
    unit.position[0] = (rnd() - 0.5f) * 40.0f;
    unit.position[1] = (rnd() - 0.5f) * 10.0f;
    unit.position[2] = (rnd() - 0.5f) * 40.0f;
    unit.typeIndex = 7;
    unit.ignoreFace = -1;
    float d[3] = {rnd() - 0.5f, rnd() - 0.5f, rnd() - 0.5f};
    vectNormalize(d, 3);
    for (int i = 0; i < 3; i++) unit.curMoveVec[i] = d[i];
    float reach = 0.05f + 3.0f * rnd();
    float barys[2] = {0, 0};
    int type = 0;
    int chunk = -1;
    int face = -1;
    float scale = reach;
    adjTerSearch(&unit, barys, &type, &chunk, &face, &scale);
    int wantChunk = -1;
    int wantFace = -1;
    float wantScale = reach;
    bool reaches = false;  // the sphere starts reaching into a face: the sweep's own rule, tested elsewhere
    for (int c = 0; c < 7; c++) {
      trelTerrain *ter = unit.terArray[c];
      float pos[3] = {0, 0, 0};
      gravSlotFrame(unit.position, c, pos);
      for (int f = 0; f < ter->numFaces; f++) {
        float *p0 = nullptr;
        float *p1 = nullptr;
        float *p2 = nullptr;
        terFaceVerts(ter, f, &p0, &p1, &p2);
        float b[2] = {0, 0};
        int t = 0;
        float n3[3] = {0, 0, 0};
        faceNorm(p0, p1, p2, n3);
        float w[3] = {pos[0] - p0[0], pos[1] - p0[1], pos[2] - p0[2]};
        if (dotProd(w, n3, 3) >= 0.0f && pointFaceDist(pos, p0, p1, p2) < 0.5f) reaches = true;
        float s = newerCircRayFaceScalar(pos, unit.curMoveVec, 0.5f, p0, p1, p2, b, &t);
        if (s > 0.0f && s < wantScale) {
          wantScale = s;
          wantChunk = c;
          wantFace = f;
        }
      }
    }
    if (reaches) continue;
    ASSERT_EQ(face, wantFace) << "sweep " << n;
    ASSERT_EQ(chunk, wantFace == -1 ? -1 : wantChunk) << "sweep " << n;
    ASSERT_EQ(scale, wantScale) << "sweep " << n;
    met += face != -1;
  }
  EXPECT_GT(met, 300);  // enough sweeps meet something for the comparison to mean anything
}

}  // namespace
