// scene_structs_test: structures over real chunks: the model's shape, the ground under a point, structures
// following the ground, and the structure a ray points at.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "terrain_util.h"
#include "trel.h"
#include "trelStruct.h"
#include "trelTerrain.h"

namespace {

const float kScale = terrainScale;  // the chunk scale of the program (the terrain module's)

// The start-up hexagon of flat chunks and the six shipped models (untextured); no placed structure yet.
class StructWorld : public TerrainTempDir {
 protected:
  StructWorld() : TerrainTempDir("scene_structs") {}
  void SetUp() override {
    TerrainTempDir::SetUp();
    trelStructReset();
    teras = initArrayList(10, sizeof(void *), 10);
    for (int b = 3; b >= -3; b--)
      for (int a = -3; a <= 3; a++)
        if (abs(a + b) <= 3) arrayListAddEndPointer(teras, initTerrain(6, a, b, kScale / 6.0f));
    models = initArrayList(10, sizeof(void *), 10);
    entities = initArrayList(10, sizeof(void *), 10);
    const char *files[6] = {"PSS1.obj", "tree2UV.obj", "Girl1.obj", "wall1.obj", "icosphere.obj", "furnaceUv.obj"};
    for (const char *f : files) {
      std::string path = std::string(VIZ_SOURCE_DIR) + "/res/model/" + f;
      arrayListAddEndPointer(models, trelMakeModel(path.c_str(), TREL_NO_TEX));
    }
    sceneEntityCount = 0;
  }
  void TearDown() override {
    for (int i = 0; i < arrayListGetLength(entities); i++) free(arrayListGetPointer(entities, i));
    for (int i = 0; i < arrayListGetLength(models); i++) trelFreeModel((trelModel *)arrayListGetPointer(models, i));
    freeArrayList(entities);
    freeArrayList(models);
    entities = models = nullptr;
    sceneEntityCount = 0;
    trelStructReset();
    TerrainTempDir::TearDown();
  }
  trelModel *model(int i) { return (trelModel *)arrayListGetPointer(models, i); }
  trelEntity *place(int m, float scale, float x, float y, float z, float yaw, int a, int b) {
    float loc[3] = {x, y, z}, rots[3] = {0.0f, yaw, 0.0f};
    int chunk[2] = {a, b};
    trelEntity *e = trelInitEntity(model(m), scale, loc, rots, chunk);
    arrayListAddEndPointer(entities, e);
    return e;
  }
  trelEntity *ent(int i) { return (trelEntity *)arrayListGetPointer(entities, i); }
};

// The highest face over a point given in chunk (a, b)'s frame, by brute force over every loaded face: the
// reference the module's look-up is held to.
bool groundByScan(int a, int b, float x, float z, float *y) {
  bool found = false;
  for (int i = 0; i < arrayListGetLength(teras); i++) {
    trelTerrain *t = (trelTerrain *)arrayListGetPointer(teras, i);
    float ox = 0.0f, oz = 0.0f;
    terToWorldNew(t->chunkCoords[0] - a, t->chunkCoords[1] - b, &ox, &oz, kScale);
    for (int f = 0; f < terNumFaces(t); f++) {
      float *p[3];
      terFaceVerts(t, f, &p[0], &p[1], &p[2]);
      float ax = p[1][0] - p[0][0], az = p[1][2] - p[0][2], bx = p[2][0] - p[0][0], bz = p[2][2] - p[0][2];
      double det = (double)ax * bz - (double)az * bx;
      if (fabs(det) < 1e-9) continue;
      double px = x - ox - p[0][0], pz = z - oz - p[0][2];
      double u = (px * bz - pz * bx) / det, v = (ax * pz - az * px) / det;
      if (u < -1e-6 || v < -1e-6 || u + v > 1 + 1e-6) continue;
      float h = (float)(p[0][1] + u * (p[1][1] - p[0][1]) + v * (p[2][1] - p[0][1]));
      if (!found || h > *y) *y = h;
      found = true;
    }
  }
  return found;
}

// Heights from a seeded hash of the position, so that the copies of a border vertex in two chunks agree.
float hillAt(float wx, float wz, unsigned seed) {
  return 3.0f * sinf(0.21f * wx + (float)seed) * cosf(0.17f * wz - 0.5f * (float)seed) + 0.05f * wx;
}

// Moves every vertex of every chunk to hillAt (or back to 0 with seed 0) and marks the chunks changed.
void shapeGround(unsigned seed) {
  for (int i = 0; i < arrayListGetLength(teras); i++) {
    trelTerrain *t = (trelTerrain *)arrayListGetPointer(teras, i);
    float ox = 0.0f, oz = 0.0f;
    terToWorldNew(t->chunkCoords[0], t->chunkCoords[1], &ox, &oz, kScale);
    for (int v = 0; v < terNumVerts(t); v++) {
      float *p = terVert(t, v);
      p[1] = seed == 0 ? 0.0f : hillAt(p[0] + ox, p[2] + oz, seed);
    }
    terTouch(t);
  }
}

TEST_F(StructWorld, ShapesAreTheBoxesOfTheModelsVertices) {
  trelShape s;
  ASSERT_EQ(trelModelShape(model(5), &s), 1);
  EXPECT_FLOAT_EQ(s.lo[1], 0.0f);  // the furnace stands on its base
  EXPECT_NEAR(s.hi[1], 2.7f, 1e-4);
  EXPECT_NEAR(s.lo[0], -0.97f, 1e-4);
  ASSERT_EQ(trelModelShape(model(4), &s), 1);
  EXPECT_NEAR(s.lo[1], -1.0f, 1e-4);  // the sphere about its centre
  // Its base on the ground: the sphere's centre one radius (times its scale) above it.
  EXPECT_NEAR(trelStructStandY(model(4), 2.0f, 5.0f), 7.0f, 1e-4);
  EXPECT_FLOAT_EQ(trelStructStandY(model(5), 1.0f, 5.0f), 5.0f);
  trelModel *empty = trelInitModel();
  EXPECT_EQ(trelModelShape(empty, &s), 0);
  EXPECT_FLOAT_EQ(trelStructStandY(empty, 1.0f, 5.0f), 5.0f);
  trelFreeModel(empty);
}

// Points of one chunk's frame anywhere: inside it, across its borders, on a shared edge, beyond the loaded ones.
TEST_F(StructWorld, GroundUnderAPointIsFoundInTheChunkItLiesOver) {
  shapeGround(7);
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> d(-40.0f, 40.0f);
  int checked = 0;
  for (int i = 0; i < 400; i++) {
    int a = (int)(rng() % 3) - 1, b = (int)(rng() % 3) - 1;
    float x = d(rng), z = d(rng);
    float want = 0.0f, got = -99.0f;
    bool has = groundByScan(a, b, x, z, &want);
    int chunk[2] = {a, b};
    ASSERT_EQ(trelGroundAt(teras, chunk, x, z, &got), has ? 1 : 0) << a << "," << b << " " << x << "," << z;
    if (has) {
      EXPECT_NEAR(got, want, 1e-4) << a << "," << b << " " << x << "," << z;
    }
    checked += has;
  }
  EXPECT_GT(checked, 300);
  // A vertex on the border between chunks (0, 0) and (0, 1), and a point far beyond the loaded hexagon.
  int origin[2] = {0, 0};
  float ox = 0.0f, oz = 0.0f;
  terToWorldNew(0, 1, &ox, &oz, kScale);
  float want = 0.0f, got = 0.0f;
  ASSERT_TRUE(groundByScan(0, 0, 0.5f * ox, 0.5f * oz, &want));
  ASSERT_EQ(trelGroundAt(teras, origin, 0.5f * ox, 0.5f * oz, &got), 1);
  EXPECT_NEAR(got, want, 1e-4);
  EXPECT_EQ(trelGroundAt(teras, origin, 2000.0f, 0.0f, &got), 0);
}

// Structures of every model over several chunks, as the ground changes shape and then changes back: each
// stands on the ground under its centre, and comes back to exactly where it stood.
TEST_F(StructWorld, StructuresRiseAndSinkWithTheGroundAndComeBackExactly) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> d(-15.0f, 15.0f), turn(-3.0f, 3.0f);
  const int kinds[4] = {5, 3, 1, 4};
  const float scales[4] = {1.0f, 1.0f, 4.0f, 2.0f};
  for (int i = 0; i < 40; i++) {
    int k = i % 4;
    place(kinds[k], scales[k], d(rng), 0.0f, d(rng), turn(rng), (int)(rng() % 3) - 1, (int)(rng() % 3) - 1);
  }
  trelStructSettle(teras);  // the first look sees every chunk as new: all stand on the flat ground
  std::vector<float> flat;
  for (int i = 0; i < 40; i++) flat.push_back(ent(i)->loc[1]);
  EXPECT_EQ(trelStructSettle(teras), 0) << "nothing changed: nothing moves";
  for (unsigned seed : {3u, 9u}) {
    shapeGround(seed);
    EXPECT_GT(trelStructSettle(teras), 30);
    for (int i = 0; i < 40; i++) {
      trelEntity *e = ent(i);
      float g = 0.0f;
      ASSERT_TRUE(groundByScan(e->chunkCoord[0], e->chunkCoord[1], e->loc[0], e->loc[2], &g));
      EXPECT_NEAR(e->loc[1], trelStructStandY(e->model, e->scale, g), 1e-4) << "structure " << i;
    }
  }
  shapeGround(0);
  trelStructSettle(teras);
  for (int i = 0; i < 40; i++) EXPECT_EQ(ent(i)->loc[1], flat[i]) << "structure " << i;
}

// Only the structures over changed chunks move; one over a chunk that is not loaded stays as it is, and
// stands on the ground once its chunk comes.
TEST_F(StructWorld, OnlyStructuresOverChangedChunksMove) {
  trelEntity *near = place(5, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0, 0);
  trelEntity *other = place(5, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 2, 0);
  trelEntity *away = place(5, 1.0f, 1.0f, 4.5f, 1.0f, 0.0f, 9, 9);
  trelStructSettle(teras);
  trelTerrain *t = findChunk(teras, 0, 0);
  for (int v = 0; v < terNumVerts(t); v++) terVert(t, v)[1] += 2.0f;
  for (int v = 0; v < terNumVerts(t); v++) terVert(findChunk(teras, 2, 0), v)[1] += 1.0f;  // not marked changed
  terTouch(t);
  EXPECT_EQ(trelStructSettle(teras), 1);
  EXPECT_FLOAT_EQ(near->loc[1], 2.0f);
  EXPECT_FLOAT_EQ(other->loc[1], 0.0f);
  EXPECT_FLOAT_EQ(away->loc[1], 4.5f);
  // The chunk under the far one arrives (streamed in): it stands on it.
  trelTerrain *arrived = initTerrain(6, 9, 9, kScale / 6.0f);
  for (int v = 0; v < terNumVerts(arrived); v++) terVert(arrived, v)[1] = -3.0f;
  arrayListAddEndPointer(teras, arrived);
  EXPECT_EQ(trelStructSettle(teras), 1);
  EXPECT_FLOAT_EQ(away->loc[1], -3.0f);
}

TEST_F(StructWorld, PickFindsTheNearestStructureOnItsTriangles) {
  place(1, 4.0f, -20.0f, 0.0f, 0.0f, 0.0f, 0, 0);   // 0: a scene tree, never picked
  sceneEntityCount = 1;
  place(5, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0);     // 1: a furnace at the origin, its front (z = -0.8) to -z
  place(5, 1.0f, 0.0f, 0.0f, 5.0f, 0.0f, 0, 0);     // 2: one behind it
  place(3, 1.0f, 10.0f, 0.0f, 0.0f, 1.5707964f, 0, 0);  // 3: a wall turned to run along z
  place(1, 4.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 1);     // 4: a big tree in the next chunk
  float ox = 0.0f, oz = 0.0f;
  terToWorldNew(0, 1, &ox, &oz, kScale);
  const int origin[2] = {0, 0};
  struct Ray {
    const char *what;
    float eye[3], dir[3];
    float maxT;
    int want;
    float t;  // the expected distance to the hit (-1: not checked)
  } rays[] = {
      {"the front furnace from in front", {0, 1, -10}, {0, 0, 1}, 1e9f, 1, 9.2f},
      {"the same ray stopped short by the ground", {0, 1, -10}, {0, 0, 1}, 9.0f, -1, -1},
      {"the back furnace from behind", {0, 1, 20}, {0, 0, -1}, 1e9f, 2, 14.2f},
      {"over both furnaces (the tree further on)", {0, 3.0f, -10}, {0, 0, 1}, 25.0f, -1, -1},
      {"down onto the front furnace's chimney", {0, 10, -0.35f}, {0, -1, 0}, 1e9f, 1, 7.3f},
      {"the wall along its length", {10, 1, -20}, {0, 0, 1}, 1e9f, 3, 16.0f},
      {"where the wall would be unturned", {6.5f, 1, -20}, {0, 0, 1}, 1e9f, -1, -1},
      {"the scene's tree", {-20, 2, -10}, {0, 0, 1}, 1e9f, -1, -1},
      {"the tree in the next chunk, at its trunk", {ox, 1, oz - 10}, {0, 0, 1}, 1e9f, 4, -1},
      {"beside the tree's trunk, inside its box", {ox + 2.6f, 0.6f, oz - 10}, {0, 0, 1}, 1e9f, -1, -1},
  };
  for (const Ray &r : rays) {
    float t = -1.0f;
    EXPECT_EQ(trelStructPick(r.eye, r.dir, origin, r.maxT, &t), r.want) << r.what;
    if (r.want >= 0 && r.t >= 0) {
      EXPECT_NEAR(t, r.t, 1e-3) << r.what;
    }
  }
  // Seen from the next chunk's frame the same furnace is found.
  const int next[2] = {0, 1};
  float eye[3] = {-ox, 1.0f, -oz - 10.0f}, dir[3] = {0, 0, 1};
  EXPECT_EQ(trelStructPick(eye, dir, next, 1e9f, nullptr), 1);
}

}  // namespace
