// walking_footprint_test: a circle sweeping into a structure's footprint, and the way out of one.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "trelGravity.h"

namespace {

// Checks the sweep of a circle against a turned rectangle in the x-z plane, and the push that
// frees a circle already overlapping one. The box helper turns a centre, an angle and half sizes
// into a footprint, while distanceTo gives a separate distance against which random sweeps and
// pushed positions are measured. Tables hold worked answers, and a seeded random run samples the
// path up to each reported contact.
gravFootprint box(float cx, float cz, float angle, float hx, float hz) {
  gravFootprint f = {{cx, cz}, {cosf(angle), sinf(angle)}, {hx, hz}, -100.0f};
  return f;
}

// Distance from p to the footprint's rectangle (0 inside): the reference the sweep is held to.
float distanceTo(const gravFootprint &f, const float *p) {
  float dx = p[0] - f.centre[0], dz = p[1] - f.centre[1];
  // The offset is projected on axisX and on its quarter turn (-axisX[1], axisX[0]), so axisX must
  // have unit length for the result to be a true distance.
  float x = dx * f.axisX[0] + dz * f.axisX[1], z = -dx * f.axisX[1] + dz * f.axisX[0];
  float ex = fmaxf(fabsf(x) - f.half[0], 0.0f), ez = fmaxf(fabsf(z) - f.half[1], 0.0f);
  return sqrtf(ex * ex + ez * ez);
}

TEST(WalkingFootprint, SweepsMeetSidesAndRoundedCorners) {
  const gravFootprint straight = box(0, 0, 0, 2, 1), turned = box(0, 0, 1.5707964f, 2, 1);
  struct Case {
    const char *what;
    const gravFootprint *f;
    float p[2], d[2], maxT;
    int hit;
    // The time counts multiples of d, not distance: the head-on case meets the side at x = -2.5
    // after 2.5, or after 1.25 with d doubled. On the rounded corner the centre is 0.3 above and
    // 0.4 short of it, so the normal is (-0.4, 0.3) / 0.5.
    float t, n[2];
  } cases[] = {
      {"head on at its side", &straight, {-5, 0}, {1, 0}, 10, 1, 2.5f, {-1, 0}},
      {"head on at its end", &straight, {0, -5}, {0, 1}, 10, 1, 3.5f, {0, -1}},
      {"past it", &straight, {-5, 3}, {1, 0}, 10, 0, 0, {0, 0}},
      {"onto a rounded corner", &straight, {-5, 1.3f}, {1, 0}, 10, 1, 2.6f, {-0.8f, 0.6f}},
      {"past a corner's quarter", &straight, {-5, 1.49f}, {1, 0.05f}, 10, 0, 0, {0, 0}},
      {"stopped short of it", &straight, {-5, 0}, {1, 0}, 2.0f, 0, 0, {0, 0}},
      {"away from it", &straight, {-5, 0}, {-1, 0}, 10, 0, 0, {0, 0}},
      {"twice as fast", &straight, {-5, 0}, {2, 0}, 10, 1, 1.25f, {-1, 0}},
      {"a turned one", &turned, {-5, 0}, {1, 0}, 10, 1, 3.5f, {-1, 0}},
      {"already touching", &straight, {-2.3f, 0}, {1, 0}, 10, 0, 0, {0, 0}},
  };
  for (const Case &c : cases) {
    float t = -1.0f, n[2] = {0, 0};
    ASSERT_EQ(gravFootprintSweep(c.f, c.p, c.d, 0.5f, c.maxT, &t, n), c.hit) << c.what;
    if (!c.hit) continue;
    EXPECT_NEAR(t, c.t, 1e-4) << c.what;
    EXPECT_NEAR(n[0], c.n[0], 1e-4) << c.what;
    EXPECT_NEAR(n[1], c.n[1], 1e-4) << c.what;
  }
}

// Random footprints and moves: a reported contact is the first place the circle touches (at the contact it
// touches, nowhere before); a move reported free never comes that close.
TEST(WalkingFootprint, ContactsAreTheFirstTouch) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  int hits = 0;
  for (int i = 0; i < 3000; i++) {
    gravFootprint f = box(u(rng), u(rng), 3.2f * u(rng), 0.3f + 2 * fabsf(u(rng)), 0.3f + 2 * fabsf(u(rng)));
    float p[2] = {6 * u(rng), 6 * u(rng)}, d[2] = {2 * u(rng), 2 * u(rng)};
    const float r = 0.5f, maxT = 4.0f;
    // The sweep reports no hit for a start that already touches, as the table above shows, so such
    // a start would fail the sampling below.
    if (distanceTo(f, p) <= r) continue;
    float t = -1.0f, n[2] = {0, 0};
    int hit = gravFootprintSweep(&f, p, d, r, maxT, &t, n);
    float stop = hit ? t : maxT;
    for (int k = 0; k < 200; k++) {
      float s = stop * (float)k / 200.0f;
      float q[2] = {p[0] + s * d[0], p[1] + s * d[1]};
      ASSERT_GT(distanceTo(f, q), r - 1e-3f) << "case " << i << " at " << s << (hit ? " before the contact" : "");
    }
    if (!hit) continue;
    hits++;
    float q[2] = {p[0] + t * d[0], p[1] + t * d[1]};
    EXPECT_NEAR(distanceTo(f, q), r, 1e-3f) << "case " << i;
    float back[2] = {q[0] + 0.01f * n[0], q[1] + 0.01f * n[1]};
    EXPECT_GT(distanceTo(f, back), r) << "case " << i << ": the normal points out";
  }
  // Too few hits would let the contact checks pass almost unexercised.
  EXPECT_GT(hits, 300);
}

TEST(WalkingFootprint, ThePushOutIsTheShortestWay) {
  const gravFootprint f = box(0, 0, 0, 2, 1);
  struct Case {
    float p[2];
    float depth, out[2];
  } cases[] = {
      {{0, 0.2f}, 1.3f, {0, 1}},          // inside: out through the nearer side
      {{1.9f, 0}, 0.6f, {1, 0}},
      {{-2.3f, 0}, 0.2f, {-1, 0}},        // reaching in from outside
      {{-2.2f, 1.2f}, 0.5f - 0.2828427f, {-0.7071068f, 0.7071068f}},  // at a corner
      {{-3, 0}, 0, {0, 0}},               // clear of it
  };
  for (const Case &c : cases) {
    float out[2] = {0, 0};
    // The push is a unit direction and a depth along it. From (0, 0.2) the side at z = 1 is 0.8
    // away, and the radius 0.5 makes 1.3; the corner case lies 0.2828 from the corner, which
    // leaves 0.2172.
    float depth = gravFootprintPush(&f, c.p, 0.5f, out);
    EXPECT_NEAR(depth, c.depth, 1e-4) << c.p[0] << ", " << c.p[1];
    if (c.depth == 0) continue;
    EXPECT_NEAR(out[0], c.out[0], 1e-4) << c.p[0] << ", " << c.p[1];
    EXPECT_NEAR(out[1], c.out[1], 1e-4) << c.p[0] << ", " << c.p[1];
    float moved[2] = {c.p[0] + out[0] * depth, c.p[1] + out[1] * depth};
    EXPECT_NEAR(distanceTo(f, moved), 0.5f, 1e-4) << "pushed just clear";
  }
}

}  // namespace
