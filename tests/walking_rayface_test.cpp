// Tests of the sphere-against-face geometry: circular rays, end contacts and nearest-feature classification.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "rayFace.h"

namespace {

const float f0[3] = {0.0f, 0.0f, 0.0f};
const float fz[3] = {0.0f, 0.0f, 1.0f};
const float fx[3] = {1.0f, 0.0f, 0.0f};
const float kDown[3] = {0.0f, -1.0f, 0.0f};

TEST(RayFace, FaceIsMetOnlyFromTheSideItsNormalPointsTo) {
  const float start[3] = {0.25f, 2.0f, 0.25f};
  float barys[2] = {9.0f, 9.0f};
  int type = -9;
  // f0, fz, fx: normal (f1 - f0) x (f2 - f0) points up.
  EXPECT_FLOAT_EQ(newerCircRayFaceScalar(start, kDown, 0.5f, f0, fz, fx, barys, &type), 1.5f);
  EXPECT_EQ(type, 0);
  EXPECT_FLOAT_EQ(barys[0], 0.25f);
  EXPECT_FLOAT_EQ(barys[1], 0.25f);
  // The same face wound the other way faces down: the parameter is negative, i.e. no contact.
  EXPECT_FLOAT_EQ(newerCircRayFaceScalar(start, kDown, 0.5f, f0, fx, fz, barys, &type), -1.5f);
}

TEST(RayFace, TouchingAtTheStartGivesZero) {
  const float start[3] = {0.25f, 0.5f, 0.25f};
  float barys[2] = {0.0f, 0.0f};
  int type = -9;
  EXPECT_FLOAT_EQ(newerCircRayFaceScalar(start, kDown, 0.5f, f0, fz, fx, barys, &type), 0.0f);
}

TEST(RayFace, ParallelMoveTestsOnlyTheFarEdge) {
  // Moving along the plane never reaches it: the pair is NaN and only (f1, f2) is tried.
  // A sphere resting 0.5 above the plane, moving along +x towards the edge (fz, fx) from outside the face.
  const float start[3] = {-2.0f, 0.3f, 0.25f};
  const float along[3] = {1.0f, 0.0f, 0.0f};
  float barys[2] = {0.0f, 0.0f};
  int type = -9;
  float s = newerCircRayFaceScalar(start, along, 0.5f, f0, fz, fx, barys, &type);
  // Edge f1-f2 runs from (0,0,1) to (1,0,0); the centre comes within 0.5 of it at x = 0.75 - 0.4 * sqrt(2).
  EXPECT_EQ(type, 3);
  EXPECT_NEAR(s, 2.0f + 0.75f - 0.4f * std::sqrt(2.0f), 1e-5);
}

TEST(RayFace, EdgeAndCornerContactsFromOutside) {
  // Face in the plane y = 0; a sphere falling just outside an edge hits that edge.
  struct Case {
    const char *name;
    float start[3];
    int type;
    float scalar;
  };
  // Edge f0-f1 lies along z from (0,0,0) to (0,0,1): outside it is x < 0.
  const Case cases[] = {
      {"edge 1 inside", {-0.3f, 2.0f, 0.5f}, 1, 2.0f - 0.4f},
      {"edge 2 inside", {0.5f, 2.0f, -0.3f}, 2, 2.0f - 0.4f},
      {"corner f0", {-0.3f, 2.0f, -0.3f}, 4, 2.0f - std::sqrt(0.25f - 0.18f)},
  };
  for (const Case &c : cases) {
    float barys[2] = {0.0f, 0.0f};
    int type = -9;
    float s = newerCircRayFaceScalar(c.start, kDown, 0.5f, f0, fz, fx, barys, &type);
    EXPECT_EQ(type, c.type) << c.name;
    EXPECT_NEAR(s, c.scalar, 1e-5) << c.name;
    if (c.type == 4) {
      // A corner contact keeps the pair of the plane contact point, outside the face.
      EXPECT_NEAR(barys[0], -0.3f, 1e-6);
      EXPECT_NEAR(barys[1], -0.3f, 1e-6);
    } else if (c.type == 1) {
      EXPECT_NEAR(barys[0], 0.5f, 1e-5);
      EXPECT_FLOAT_EQ(barys[1], 0.0f);
    }
  }
}

TEST(RayFace, DegenerateFaceIsNeverMet) {
  const float a[3] = {0.0f, 0.0f, 0.0f};
  const float b[3] = {1.0f, 0.0f, 0.0f};
  const float c[3] = {2.0f, 0.0f, 0.0f};
  const float start[3] = {0.5f, 2.0f, 0.0f};
  float barys[2] = {0.0f, 0.0f};
  int type = 0;
  EXPECT_FLOAT_EQ(newerCircRayFaceScalar(start, kDown, 0.5f, a, b, c, barys, &type), -1.0f);
  EXPECT_FLOAT_EQ(newerCircRayFaceScalar(start, kDown, 0.5f, a, a, a, barys, &type), -1.0f);
  float dist = 0.0f;
  newPointFaceDist(start, a, b, c, &dist, &type, barys);
  EXPECT_TRUE(std::isfinite(barys[0]) && std::isfinite(barys[1]));
  EXPECT_GT(dist, 1e30f);
  EXPECT_NEAR(pointFaceDist(start, a, b, c), 2.0f, 1e-6);
}

TEST(RaySeg, InsideEndAndMiss) {
  const float s0[3] = {0.0f, 0.0f, 0.0f};
  const float s1[3] = {2.0f, 0.0f, 0.0f};
  struct Case {
    float start[3];
    float result;
    int type;
    float edgeScalar;
  };
  const Case cases[] = {
      {{1.0f, 2.0f, 0.0f}, 1.5f, 0, 0.5f},
      {{-0.3f, 2.0f, 0.0f}, 1.6f, 1, 0.0f},
      {{-1.0f, 2.0f, 0.0f}, -1.0f, 1, 0.0f},  // the end is never within reach: -1, outputs still written
      {{3.0f, 2.0f, 0.0f}, -1.0f, 2, 1.0f},
  };
  for (const Case &c : cases) {
    float edgeScalar = 7.0f;
    int type = 7;
    float r = newerCircRaySegScalar(s0, s1, c.start, kDown, 0.5f, &edgeScalar, &type);
    EXPECT_NEAR(r, c.result, 1e-5) << c.start[0];
    EXPECT_EQ(type, c.type) << c.start[0];
    EXPECT_FLOAT_EQ(edgeScalar, c.edgeScalar) << c.start[0];
  }
  // The line itself is never within reach: nothing is written.
  const float far[3] = {1.0f, 2.0f, 5.0f};
  float edgeScalar = 7.0f;
  int type = 7;
  EXPECT_FLOAT_EQ(newerCircRaySegScalar(s0, s1, far, kDown, 0.5f, &edgeScalar, &type), -1.0f);
  EXPECT_EQ(type, 7);
  EXPECT_FLOAT_EQ(edgeScalar, 7.0f);
  // A zero-length segment acts as a point.
  const float start[3] = {0.0f, 2.0f, 0.0f};
  EXPECT_NEAR(newerCircRaySegScalar(s0, s0, start, kDown, 0.5f, &edgeScalar, &type), 1.5f, 1e-6);
  EXPECT_EQ(type, 1);
}

TEST(RayPoint, ExitTimeWhenStartingInside) {
  const float p[3] = {0.0f, 0.0f, 0.0f};
  const float dir[3] = {1.0f, 0.0f, 0.0f};
  const float inside[3] = {0.2f, 0.0f, 0.0f};
  const float before[3] = {-2.0f, 0.0f, 0.0f};
  const float past[3] = {2.0f, 0.0f, 0.0f};
  EXPECT_NEAR(newCircRayPointScalar(p, inside, dir, 0.5f), 0.3f, 1e-6);
  EXPECT_NEAR(newCircRayPointScalar(p, before, dir, 0.5f), 1.5f, 1e-6);
  EXPECT_FLOAT_EQ(newCircRayPointScalar(p, past, dir, 0.5f), -1.0f);
}

TEST(PointFace, Classification) {
  struct Case {
    float point[3];
    int type;
    float param;  // retBarys[0] for an edge, ignored otherwise
    float dist;
  };
  // Face f0, fx, fz: v along x, u along z.
  const Case cases[] = {
      {{0.2f, 1.0f, 0.3f}, 0, 0.2f, 1.0f},
      {{0.5f, 1.0f, -0.5f}, 1, 0.5f, std::sqrt(1.25f)},
      {{-0.5f, 0.0f, 0.25f}, 2, 0.25f, 0.5f},
      {{-1.0f, 0.0f, -1.0f}, 4, 0.0f, std::sqrt(2.0f)},
      {{2.0f, 0.0f, 2.0f}, 3, 0.5f, std::sqrt(4.5f)},
      {{2.0f, 0.0f, -0.5f}, 5, 0.0f, std::sqrt(1.25f)},
      {{-0.5f, 0.0f, 2.0f}, 6, 0.0f, std::sqrt(1.25f)},
  };
  for (const Case &c : cases) {
    float dist = 0.0f;
    int type = -9;
    float barys[2] = {0.0f, 0.0f};
    newPointFaceDist(c.point, f0, fx, fz, &dist, &type, barys);
    EXPECT_EQ(type, c.type) << c.point[0] << "," << c.point[2];
    EXPECT_NEAR(dist, c.dist, 1e-5) << c.point[0] << "," << c.point[2];
    if (type >= 1 && type <= 3) {
      EXPECT_NEAR(barys[0], c.param, 1e-6);
    }
  }
}

TEST(PointFace, DistancesAndFacePoint) {
  const float p[3] = {0.25f, 2.0f, 0.25f};
  EXPECT_NEAR(pointFaceDist(p, f0, fx, fz), 2.0f, 1e-6);
  const float out[3] = {-1.0f, 0.0f, -1.0f};
  EXPECT_NEAR(pointFaceDist(out, f0, fx, fz), std::sqrt(2.0f), 1e-6);
  const float seg[3] = {0.5f, 1.0f, 0.0f};
  EXPECT_NEAR(pointSegDist(seg, f0, fx), 1.0f, 1e-6);
  const float beyond[3] = {3.0f, 0.0f, 0.0f};
  EXPECT_NEAR(pointSegDist(beyond, f0, fx), 2.0f, 1e-6);
  float point[3] = {0.0f, 0.0f, 0.0f};
  const float barys[2] = {0.25f, 0.5f};
  baryFacePoint(point, f0, fx, fz, barys);
  EXPECT_FLOAT_EQ(point[0], 0.25f);
  EXPECT_FLOAT_EQ(point[2], 0.5f);
}

TEST(RayFace, DebugModeChangesNoResult) {
  const float start[3] = {0.25f, 2.0f, 0.25f};
  float barys[2] = {0.0f, 0.0f};
  int type = -9;
  rayFaceDebugModeSet(1);
  testing::internal::CaptureStdout();
  float s = newerCircRayFaceScalar(start, kDown, 0.5f, f0, fz, fx, barys, &type);
  std::string out = testing::internal::GetCapturedStdout();
  rayFaceDebugModeSet(0);
  EXPECT_FLOAT_EQ(s, 1.5f);
  EXPECT_NE(out.find("rPoint"), std::string::npos);
}

}  // namespace
