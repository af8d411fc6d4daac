// Resources: the character's per-vertex bone table matches its model vertex for vertex, limb by limb.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "trel.h"
#include "trelCharBones.h"

namespace {

// The eight bone pivots the walk cycle turns the limbs about.
const float kPivots[8][3] = {
    {-0.117224f, 1.068889f, 0.119589f}, {-0.198058f, 0.592103f, 0.245403f}, {0.144976f, 1.075612f, 0.127528f},
    {0.2123f, 0.5640798f, 0.218364f},   {0.337628f, 2.150771f, -0.029943f}, {-0.289486f, 2.220693f, -0.029288f},
    {-0.745905f, 1.74538f, -0.068883f}, {0.748504f, 1.699105f, -0.115619f}};

float dist(const float *a, const float *b) {
  float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

float distToSegment(const float *p, const float *a, const float *b) {
  float ab[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, ap[3] = {p[0] - a[0], p[1] - a[1], p[2] - a[2]};
  float t = (ap[0] * ab[0] + ap[1] * ab[1] + ap[2] * ab[2]) / (ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2]);
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  float q[3] = {a[0] + t * ab[0], a[1] + t * ab[1], a[2] + t * ab[2]};
  return dist(p, q);
}

// On the bone's side of the body's midline (x = 0.015), allowing the limb's skin to reach just across it.
bool sameSide(const float *p, int bone) { return (p[0] - 0.015f) * (kPivots[bone][0] > 0 ? 1 : -1) > -0.03f; }

class ResourcesBones : public ::testing::Test {
 protected:
  void SetUp() override {
    model = trelInitModel();
    std::string path = std::string(VIZ_SOURCE_DIR) + "/res/model/PSS1.obj";
    ASSERT_EQ(trelReadModel(path.c_str(), model), 1);
  }
  void TearDown() override { trelFreeModel(model); }
  trelModel *model = nullptr;
};

TEST_F(ResourcesBones, TableHasTwoBonesPerVertex) {
  EXPECT_EQ(boneIndexsCount, static_cast<int>(2 * model->numVerts));
}

// Each bound vertex must sit on the limb its bones turn: a thigh vertex near its hip-knee segment, a shin or
// foot vertex below its knee, an upper-arm vertex near its shoulder-elbow segment, a forearm or hand vertex
// past its elbow. Unbound vertices must not be left on the lower legs or out on the arms, or the walk cycle
// would tear them off the limb.
TEST_F(ResourcesBones, EveryBoundVertexLiesOnItsLimb) {
  ASSERT_EQ(boneIndexsCount, static_cast<int>(2 * model->numVerts));
  std::map<std::pair<int, int>, int> counts;
  for (unsigned int v = 0; v < model->numVerts; v++) {
    const float *p = model->verts + 3 * v;
    int b0 = boneIndexs[2 * v], b1 = boneIndexs[2 * v + 1];
    counts[{b0, b1}]++;
    SCOPED_TRACE("vertex " + std::to_string(v) + " bones " + std::to_string(b0) + "," + std::to_string(b1) +
                 " at " + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]));
    if (b0 == -1) {
      EXPECT_EQ(b1, -1);
      EXPECT_GE(p[1], 0.85f);                   // nothing below the thighs is left unbound
      EXPECT_LE(std::fabs(p[0] - 0.015f), 0.42f);  // nor anything out on the arms
      continue;
    }
    if (b0 == 0 || b0 == 2) {  // a leg: hip b0, knee b0 + 1
      int knee = b0 + 1;
      EXPECT_TRUE(sameSide(p, b0));
      if (b1 == -1) {
        EXPECT_LE(distToSegment(p, kPivots[b0], kPivots[knee]), 0.22f);
      } else {
        EXPECT_EQ(b1, knee);
        EXPECT_LE(p[1], kPivots[knee][1] + 0.1f);
        EXPECT_LE(std::fabs(p[0] - kPivots[knee][0]), 0.2f);
      }
      continue;
    }
    ASSERT_TRUE(b0 == 4 || b0 == 5) << "unexpected first bone";
    int elbow = b0 == 4 ? 7 : 6;
    EXPECT_TRUE(sameSide(p, b0));
    if (b1 == -1) {
      EXPECT_LE(distToSegment(p, kPivots[b0], kPivots[elbow]), 0.16f);
    } else {
      EXPECT_EQ(b1, elbow);
      EXPECT_LE(dist(p, kPivots[elbow]), 0.95f);
      EXPECT_GE(dist(p, kPivots[b0]), dist(kPivots[b0], kPivots[elbow]) - 0.12f);
    }
  }
  // every limb part is there, bound to its bones
  const std::pair<int, int> parts[] = {{0, -1}, {0, 1}, {2, -1}, {2, 3}, {4, -1}, {4, 7}, {5, -1}, {5, 6}};
  for (const auto &part : parts) EXPECT_GE(counts[part], 20) << part.first << "," << part.second;
  EXPECT_GE(counts[std::make_pair(-1, -1)], 100);
  EXPECT_EQ(counts.size(), 9u);
}

}  // namespace
