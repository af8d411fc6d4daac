// Tests of the vector and matrix math: conventions, zero vectors, tie-breaks and precision steps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "trel/kolt.h"
#include "trel/trelSay.h"

namespace {

// Checks the math helpers on small inputs whose answers can be worked out by hand. Vectors and
// matrices are plain float arrays, and many helpers write back into one of their inputs, so within
// a test one call's result is often the next call's input and the order of the lines matters. A
// 4x4 matrix is stored row by row and applied to a column vector, with the translation in column
// 3. Comparisons are exact unless a tolerance is given. Printer output is checked as text through
// captured.
const float kNaN = NAN;

// Compares as many components as the braces list, so got must hold at least that many and later
// ones go unchecked. With tol left at 0 the match is exact, and a NaN component can never pass.
void expectVec(const float *got, std::initializer_list<float> want, float tol = 0.0f) {
  int i = 0;
  for (float w : want) {
    if (tol == 0.0f) {
      EXPECT_EQ(got[i], w) << "component " << i;
    } else {
      EXPECT_NEAR(got[i], w, tol) << "component " << i;
    }
    i++;
  }
}

// The output is the third argument. It replaces the first operand in the add and the second in the
// subtract, so both overlaps are covered: {11, 22, 33} minus {10, 20, 30} lands in b as {1, 2, 3}.
TEST(KoltVectors, AddSubAllowOutputAliasingAnInput) {
  float a[3] = {1, 2, 3};
  float b[3] = {10, 20, 30};
  vectAdd(a, b, a, 3);
  expectVec(a, {11, 22, 33});
  vectSub(a, b, b, 3);
  expectVec(b, {1, 2, 3});
  vectMultScalar(b, -2.0f, 3);
  expectVec(b, {-2, -4, -6});
  EXPECT_EQ(dotProd(a, b, 3), -11 * 2 - 22 * 4 - 33 * 6);
}

TEST(KoltVectors, NormalizeAndScaleLeaveZeroVectorsAlone) {
  float z[3] = {0, 0, 0};
  vectNormalize(z, 3);
  expectVec(z, {0, 0, 0});
  vectScaleTo(z, 5.0f, 3);
  expectVec(z, {0, 0, 0});

  // One NaN makes the whole length NaN, and the vector must then stay as it was, as for length
  // zero. The untouched 1 shows that no NaN factor was multiplied in.
  float n[3] = {kNaN, 1, 1};
  vectScaleTo(n, 5.0f, 3);
  EXPECT_TRUE(std::isnan(n[0]));
  EXPECT_EQ(n[1], 1.0f);

  float v[3] = {3, 0, 4};
  EXPECT_EQ(vectNorm(v, 3), 5.0f);
  // The length is 5, so scaling to 10 doubles {3, 0, 4} to {6, 0, 8}. Normalizing then has to give
  // exactly 0.6f and 0.8f; a result one rounding step away fails.
  vectScaleTo(v, 10.0f, 3);
  expectVec(v, {6, 0, 8});
  vectNormalize(v, 3);
  expectVec(v, {0.6f, 0, 0.8f});
}

TEST(KoltVectors, CrossAndFaceNormOrder) {
  const float x[3] = {1, 0, 0};
  const float y[3] = {0, 1, 0};
  float out[3] = {0, 0, 0};
  crossProd3(x, y, out);
  expectVec(out, {0, 0, 1});
  crossProd3(y, x, out);
  expectVec(out, {0, 0, -1});

  const float p[3] = {0, 0, 0};
  const float q[3] = {1, 0, 0};
  const float r[3] = {0, 0, 1};
  // The normal is (q - p) × (r - p): (1, 0, 0) × (0, 0, 1) = (0, -1, 0). Swapping q and r would
  // flip its sign.
  faceNorm(p, q, r, out);
  expectVec(out, {0, -1, 0});

  // Unlike crossProd3, this form returns heap memory that the caller must release with free.
  float *fresh = crossProduct3(x, y);
  expectVec(fresh, {0, 0, 1});
  free(fresh);
}

// dx and dz are the rises in y per unit of x and z on the plane through three points. In the
// general row the edges are (1, 3, 1) and (2, 4, -1), so dx + dz = 3 and 2dx - dz = 4, giving 7/3
// and 2/3. The moved row has the same edges, so its slopes must not change.
TEST(KoltPlane, SlopesForEachCase) {
  struct Case {
    float f0[3], f1[3], f2[3];
    float dx, dz;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 2, 1}, {1, 1, 0}, 1.0f, 2.0f},            // v.x = 0
      {{0, 0, 0}, {1, 1, 0}, {0, 2, 1}, 1.0f, 2.0f},            // v.z = 0
      {{0, 0, 0}, {1, 5, 1}, {0, 2, 1}, 3.0f, 2.0f},            // u.x = 0
      {{0, 0, 0}, {1, 5, 1}, {1, 3, 0}, 3.0f, 2.0f},            // u.z = 0
      {{0, 0, 0}, {1, 3, 1}, {2, 4, -1}, 7.0f / 3, 2.0f / 3},   // general
      {{5, 1, -2}, {6, 4, -1}, {7, 5, -3}, 7.0f / 3, 2.0f / 3}, // general, moved
  };
  for (const Case &c : cases) {
    float dx = 0, dz = 0;
    axisAlignNewer(c.f0, c.f1, c.f2, &dx, &dz);
    EXPECT_NEAR(dx, c.dx, 1e-5f);
    EXPECT_NEAR(dz, c.dz, 1e-5f);
  }
}

// The first root takes the plus sign before dividing by 2a, so it is not necessarily the larger:
// for -1, 0, 4 it is (0 + 4) / -2 = -2. A double root fills both slots, and a negative
// discriminant gives two NaNs.
TEST(KoltQuad, RootsPlusFirstAndNaNWithoutRealRoots) {
  struct Case {
    float a, b, c, r0, r1;
  };
  const Case cases[] = {{1, -3, 2, 2, 1}, {2, 0, -8, 2, -2}, {1, 2, 1, -1, -1}, {-1, 0, 4, -2, 2}};
  for (const Case &c : cases) {
    float ret[2] = {0, 0};
    quadEq(c.a, c.b, c.c, ret);
    EXPECT_EQ(ret[0], c.r0);
    EXPECT_EQ(ret[1], c.r1);
  }
  float ret[2] = {0, 0};
  quadEq(1, 0, 1, ret);
  EXPECT_TRUE(std::isnan(ret[0]));
  EXPECT_TRUE(std::isnan(ret[1]));
}

// Returns an index, or -1 when no value qualifies. Negatives and NaN are skipped, zero counts even
// as -0.0, and the earlier of two equal values wins: {-1, 2, 0.5, 0.5} gives 2.
TEST(KoltPickers, LowestPosFloatFirstOfEqualAndZeroCounts) {
  struct Case {
    std::vector<float> v;
    int want;
  };
  const Case cases[] = {
      {{-1, 2, 0.5f, 0.5f}, 2}, {{-1, -2}, -1}, {{3, 0, 1}, 1}, {{kNaN, 4, kNaN, 1}, 3},
      {{kNaN}, -1},             {{}, -1},        {{-0.0f, 0}, 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(lowestPosFloat(c.v.data(), (int)c.v.size()), c.want);
  }
}

// Differs from lowestPosFloat in two ways, so they can't be swapped: zero does not qualify, and
// the later of equal values wins, as with {2, 1, 1}, which gives 2.
TEST(KoltPickers, LowestGreatZeroLastOfEqualAndZeroNeverCounts) {
  struct Case {
    float f0, f1, f2;
    int want;
  };
  const Case cases[] = {
      {1, 1, 5, 1}, {0, -1, 0, -1}, {2, -1, 0, 0}, {3, 3, 3, 2}, {2, 1, 1, 2},
      {kNaN, 1, 2, 1}, {1, kNaN, kNaN, 0}, {5, 4, 6, 1},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(lowestGreatZeroFloat3(c.f0, c.f1, c.f2), c.want) << c.f0 << " " << c.f1 << " " << c.f2;
  }
}

TEST(KoltMatrices, MultIsInPlaceAndComposesLeftToRight) {
  float m[16] = {};
  for (int i = 0; i < 16; i++) m[i] = (float)(i * i - 7);
  const float keep[16] = {m[0], m[1], m[2],  m[3],  m[4],  m[5],  m[6],  m[7],
                          m[8], m[9], m[10], m[11], m[12], m[13], m[14], m[15]};
  float id[16] = {};
  // A turn by zero serves as the identity matrix. It is tried on both sides of the product, and
  // the small whole numbers in m survive the multiplication exactly, so exact comparison is fair.
  xRotMatrix4(id, 0.0f);
  matMatMult(m, id);
  for (int i = 0; i < 16; i++) EXPECT_EQ(m[i], keep[i]);
  float id2[16] = {};
  xRotMatrix4(id2, 0.0f);
  matMatMult(id2, m);
  for (int i = 0; i < 16; i++) EXPECT_EQ(id2[i], keep[i]);

  // M·A·B applied to v equals M·(A·(B·v)).
  float a[16] = {};
  float b[16] = {};
  float mm[16] = {};
  yRotMatrix4(a, 0.3f);
  zRotMatrix4(b, -1.1f);
  xRotMatrix4(mm, 0.7f);
  mm[3] = 2.0f;  // a translation in column 3
  float composed[16] = {};
  // matMatMult overwrites its first argument, so the product is built in a copy; mm itself is
  // still needed for the step-by-step path.
  for (int i = 0; i < 16; i++) composed[i] = mm[i];
  matMatMult(composed, a);
  matMatMult(composed, b);
  const float v[4] = {1, -2, 3, 1};
  float once[4] = {};
  float step[4] = {};
  matVectMult(composed, v, once);
  // The rightmost matrix acts first, so the order here is the reverse of the multiplications
  // above. Later steps also use step as both input and output.
  matVectMult(b, v, step);
  matVectMult(a, step, step);
  matVectMult(mm, step, step);
  for (int i = 0; i < 4; i++) EXPECT_NEAR(once[i], step[i], 1e-5f);
  EXPECT_NEAR(once[0], step[0], 1e-5f);

  float sq[16] = {};
  float sqVar[16] = {};
  for (int i = 0; i < 16; i++) sq[i] = sqVar[i] = composed[i];
  matSquare(sq);
  matSquareVar(sqVar, 4);
  float twice[16] = {};
  for (int i = 0; i < 16; i++) twice[i] = composed[i];
  matMatMult(twice, composed);
  // Exact equality demands that both squaring helpers round just as matMatMult does; adding the
  // terms in another order could break it.
  for (int i = 0; i < 16; i++) {
    EXPECT_EQ(sq[i], twice[i]);
    EXPECT_EQ(sqVar[i], twice[i]);
  }
}

// At a quarter turn the x rotation sends +y to -z, where the usual right-handed turn would give
// +z. This fixes where the minus sine sits: index 9, with the plus sine at index 6.
TEST(KoltMatrices, RotationsTurnByMinusTheAngle) {
  struct Case {
    void (*rot)(float *, float);
    float in[4], out[4];
  };
  const float h = (float)M_PI_2;
  const Case cases[] = {
      {xRotMatrix4, {0, 1, 0, 1}, {0, 0, -1, 1}},
      {yRotMatrix4, {0, 0, 1, 1}, {-1, 0, 0, 1}},
      {zRotMatrix4, {1, 0, 0, 1}, {0, -1, 0, 1}},
  };
  for (const Case &c : cases) {
    float m[16] = {};
    for (float &e : m) e = 99.0f;  // every element must be overwritten
    c.rot(m, h);
    float got[4] = {};
    matVectMult(m, c.in, got);
    for (int i = 0; i < 4; i++) EXPECT_NEAR(got[i], c.out[i], 1e-6f);
    EXPECT_EQ(m[15], 1.0f);
  }
  float m[16] = {};
  xRotMatrix4(m, 0.25f);
  // Sine and cosine are taken in double and then rounded to float. Computing them in float could
  // differ in the last bit and fail these exact checks.
  EXPECT_EQ(m[5], (float)cos(0.25));
  EXPECT_EQ(m[6], (float)sin(0.25));
  EXPECT_EQ(m[9], -(float)sin(0.25));
}

TEST(KoltMatrices, SmallHelpers) {
  const float m[16] = {1, 2, 3, 100, 4, 5, 6, 100, 7, 8, 10, 100, 0, 0, 0, 1};
  float v[3] = {1, 1, 1};
  // The 100s in column 3 must be ignored: the first row gives 1 + 2 + 3 = 6. Input and output are
  // the same array.
  matVect3Mult(m, v, v);
  expectVec(v, {6, 15, 25});
  const float m3[9] = {1, 2, 3, 4, 5, 6, 7, 8, 10};
  EXPECT_EQ(matDet3(m3), -3.0f);
  const float m2[4] = {3, 8, 4, 6};
  EXPECT_EQ(matDet2(m2), -14.0f);
  float w[3] = {1, 0, -1};
  matVectMultVar(m3, w, w, 3);
  expectVec(w, {-2, -2, -3});
  const float a[3] = {1, 2, 3};
  const float b[3] = {1, 2, 3};
  const float c[3] = {1, 2, kNaN};
  EXPECT_EQ(vectVectSame(a, b, 3), 1);
  // Even an array compared with itself is not the same when it holds NaN, so equality goes by
  // value, not by address or bytes.
  EXPECT_EQ(vectVectSame(c, c, 3), 0);
  EXPECT_EQ(vectVectSame(a, c, 2), 1);
}

TEST(KoltAngle, SignedAngleAroundTheNormal) {
  const float up[3] = {0, 1, 0};
  const float x[3] = {1, 0, 0};
  const float z[3] = {0, 0, 1};
  const float negZ[3] = {0, 0, -1};
  // x × z points down, so k < 0 there.
  EXPECT_NEAR(compareAngle(up, x, x), 0.0f, 1e-6f);
  // The expected value is pi - pi/2 = +pi/2 here and 0 - pi/2 = -pi/2 for negZ. The angle is
  // positive when the cross product of the two vectors points against the normal.
  EXPECT_NEAR(compareAngle(up, x, z), (float)(atan2(0.0, -1.0) - M_PI_2), 1e-6f);
  EXPECT_NEAR(compareAngle(up, x, negZ), (float)(atan2(0.0, 1.0) - M_PI_2), 1e-6f);
}

// Captures what a printer writes to standard output.
template <typename F>
std::string captured(F print) {
  // The test library allows one capture of standard output at a time, so print must not start its
  // own.
  testing::internal::CaptureStdout();
  print();
  fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

// Whole outputs are compared, so separators, tabs and line ends are all part of the format. Floats
// carry six decimals.
TEST(KoltSay, PrinterFormats) {
  const int ints[3] = {1, -2, 3};
  const float fl[2] = {0.5f, 2};
  const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  EXPECT_EQ(captured([&] { sayIntArray("i", ints, 3); }), "i { 1, -2, 3}\n");
  EXPECT_EQ(captured([&] { sayIntArray("e", ints, 0); }), "e {}\n");
  EXPECT_EQ(captured([&] { sayFloatArray("f", fl, 2); }), "f { 0.500000, 2.000000}\n");
  EXPECT_EQ(captured([&] { sayVect("v", fl, 2); }), "v (0.500000, 2.000000, }\n");
  EXPECT_EQ(captured([&] { sayMat4("m", m); }),
            "m {\n1.000000, 0.000000, 0.000000, 0.000000},\n0.000000, 1.000000, 0.000000, 0.000000},\n"
            "0.000000, 0.000000, 1.000000, 0.000000},\n0.000000, 0.000000, 0.000000, 1.000000}\n");
  EXPECT_EQ(captured([&] { sayMat("s", fl, 1, 2); }), "s {\n\t0.500000 },\n\t2.000000}\n");
}

}  // namespace
