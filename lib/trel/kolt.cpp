// kolt: vector and matrix math; float throughout except the named double-precision steps.
#include "trel/kolt.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "trel/trelMem.h"

// ---- vectors ----

void vectAdd(const float *a, const float *b, float *vSet, int length) {
  for (int i = length - 1; i >= 0; i--) {
    vSet[i] = a[i] + b[i];
  }
}

void vectSub(const float *a, const float *b, float *vSet, int length) {
  for (int i = length - 1; i >= 0; i--) {
    vSet[i] = a[i] - b[i];
  }
}

void vectMultScalar(float *vect, float scalar, int length) {
  for (int i = 0; i < length; i++) {
    vect[i] *= scalar;
  }
}

float dotProd(const float *vect1, const float *vect2, int length) {
  float sum = 0.0f;
  for (int i = 0; i < length; i++) {
    sum += vect1[i] * vect2[i];
  }
  return sum;
}

float vectNorm(const float *vec, int length) {
  float sumSq = 0.0f;
  for (int i = 0; i < length; i++) {
    sumSq += vec[i] * vec[i];
  }
  return (float)pow((double)sumSq, 0.5);
}

void vectNormalize(float *vec, int length) {
  float norm = vectNorm(vec, length);
  if (norm == 0.0f) {
    return;  // a zero vector has no direction; leave it as it is
  }
  for (int i = 0; i < length; i++) {
    vec[i] /= norm;
  }
}

void vectScaleTo(float *vect, float scalar, int length) {
  float factor = scalar / vectNorm(vect, length);
  if (!std::isfinite(factor)) {
    return;  // zero-length or NaN vector: nothing sensible to scale
  }
  vectMultScalar(vect, factor, length);
}

// Components are written in turn, so vSet must not alias a or b.
void crossProd3(const float *a, const float *b, float *vSet) {
  vSet[0] = a[1] * b[2] - a[2] * b[1];
  vSet[1] = a[2] * b[0] - a[0] * b[2];
  vSet[2] = a[0] * b[1] - a[1] * b[0];
}

void faceNorm(const float *p, const float *q, const float *r, float *norm) {
  float qp[3] = {0.0f, 0.0f, 0.0f};
  float rp[3] = {0.0f, 0.0f, 0.0f};
  vectSub(q, p, qp, 3);
  vectSub(r, p, rp, 3);
  crossProd3(qp, rp, norm);
}

// Slopes of the plane through f0, f1, f2; the zero tests pick a case that avoids dividing by an exact 0.
void axisAlignNewer(const float *f0, const float *f1, const float *f2, float *dx, float *dz) {
  float v[3] = {0.0f, 0.0f, 0.0f};
  float u[3] = {0.0f, 0.0f, 0.0f};
  vectSub(f1, f0, v, 3);
  vectSub(f2, f0, u, 3);
  if (v[0] == 0.0f) {
    *dz = v[1] / v[2];
    *dx = (u[1] - u[2] * *dz) / u[0];
  } else if (v[2] == 0.0f) {
    *dx = v[1] / v[0];
    *dz = (u[1] - u[0] * *dx) / u[2];
  } else if (u[0] == 0.0f) {
    *dz = u[1] / u[2];
    *dx = (v[1] - v[2] * *dz) / v[0];
  } else if (u[2] == 0.0f) {
    *dx = u[1] / u[0];
    *dz = (v[1] - v[0] * *dx) / v[2];
  } else {
    float r = v[0] / u[0];
    *dz = (u[1] - v[1] / r) / (u[2] - v[2] / r);
    *dx = (u[1] - u[2] * *dz) / u[0];
  }
}

// Plus root first; no real roots shows as NaN in both places.
void quadEq(float a, float b, float c, float *ret) {
  float disc = b * b - (4.0f * a) * c;
  double root = pow((double)disc, 0.5);
  float twoA = a + a;
  ret[0] = (float)((root + (double)(-b)) / (double)twoA);
  ret[1] = (float)(((double)(-b) - root) / (double)twoA);
}

int lowestPosFloat(const float *floats, int numFloats) {
  int best = -1;
  for (int i = 0; i < numFloats; i++) {
    if (!(floats[i] >= 0.0f)) {
      continue;  // negatives and NaN never count
    }
    if (best < 0 || floats[i] < floats[best]) {
      best = i;
    }
  }
  return best;
}

// Of two equal smallest values the later index wins.
int lowestGreatZeroFloat3(float f0, float f1, float f2) {
  const float f[3] = {f0, f1, f2};
  int best = -1;
  for (int i = 0; i < 3; i++) {
    if (!(f[i] > 0.0f)) {
      continue;
    }
    if (best < 0 || !(f[i] > f[best])) {
      best = i;
    }
  }
  return best;
}

// ---- 4x4 matrices, row-major, acting on column vectors ----

void matMatMult(float *mat1, const float *mat2) {
  for (int r = 0; r < 4; r++) {
    float row[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int c = 0; c < 4; c++) {
      float sum = 0.0f;
      for (int k = 0; k < 4; k++) {
        sum += mat1[4 * r + k] * mat2[4 * k + c];
      }
      row[c] = sum;
    }
    memcpy(mat1 + 4 * r, row, sizeof row);
  }
}

// out = the top-left n x n of mat (rows stride floats apart) times vect; out must not alias vect.
static void matVectProduct(const float *mat, int stride, int n, const float *vect, float *out) {
  for (int r = 0; r < n; r++) {
    float sum = 0.0f;
    for (int c = 0; c < n; c++) {
      sum += mat[stride * r + c] * vect[c];
    }
    out[r] = sum;
  }
}

// out = a * b for n x n matrices; out must alias neither.
static void matProduct(const float *a, const float *b, float *out, int n) {
  for (int r = 0; r < n; r++) {
    for (int c = 0; c < n; c++) {
      float sum = 0.0f;
      for (int k = 0; k < n; k++) {
        sum += a[n * r + k] * b[n * k + c];
      }
      out[n * r + c] = sum;
    }
  }
}

void matVectMult(const float *mat, const float *vect, float *newVect) {
  float out[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  matVectProduct(mat, 4, 4, vect, out);
  memcpy(newVect, out, sizeof out);
}

void identityMatrix4(float *mat) {
  for (int i = 0; i < 16; i++) {
    mat[i] = (i % 5 == 0) ? 1.0f : 0.0f;
  }
}

// The rotations turn a column vector by -thea about their axis.
void xRotMatrix4(float *mat, float thea) {
  float c = (float)cos((double)thea);
  float s = (float)sin((double)thea);
  identityMatrix4(mat);
  mat[5] = c;
  mat[6] = s;
  mat[9] = -s;
  mat[10] = c;
}

void yRotMatrix4(float *mat, float thea) {
  float c = (float)cos((double)thea);
  float s = (float)sin((double)thea);
  identityMatrix4(mat);
  mat[0] = c;
  mat[2] = -s;
  mat[8] = s;
  mat[10] = c;
}

void zRotMatrix4(float *mat, float thea) {
  float c = (float)cos((double)thea);
  float s = (float)sin((double)thea);
  identityMatrix4(mat);
  mat[0] = c;
  mat[1] = s;
  mat[4] = -s;
  mat[5] = c;
}

// ---- library members the running program does not call ----

void matSquare(float *mat) {
  float out[16] = {0.0f};
  matProduct(mat, mat, out, 4);
  memcpy(mat, out, sizeof out);
}

static float *scratchFloats(int count, const char *who) {
  return (float *)trelAllocZero(count > 0 ? (size_t)count : 1, sizeof(float), who);
}

void matSquareVar(float *mat, int length) {
  if (length <= 0) {
    return;
  }
  float *out = scratchFloats(length * length, "matSquareVar()");
  matProduct(mat, mat, out, length);
  memcpy(mat, out, sizeof(float) * (size_t)(length * length));
  free(out);
}

void matVect3Mult(const float *mat, const float *vect, float *newVect) {
  float out[3] = {0.0f, 0.0f, 0.0f};
  matVectProduct(mat, 4, 3, vect, out);
  memcpy(newVect, out, sizeof out);
}

void matVectMultVar(const float *mat, const float *vect, float *newVect, int width) {
  if (width <= 0) {
    return;
  }
  float *out = scratchFloats(width, "matVectMultVar()");
  matVectProduct(mat, width, width, vect, out);
  memcpy(newVect, out, sizeof(float) * (size_t)width);
  free(out);
}

// The caller frees the result with free().
float *crossProduct3(const float *a, const float *b) {
  float *out = scratchFloats(4, "crossProduct3()");
  crossProd3(a, b, out);
  return out;
}

int vectVectSame(const float *a, const float *b, int length) {
  for (int i = 0; i < length; i++) {
    if (!(a[i] == b[i])) {
      return 0;
    }
  }
  return 1;
}

float matDet2(const float *mat) {
  return mat[0] * mat[3] - mat[1] * mat[2];
}

float matDet3(const float *mat) {
  return mat[0] * (mat[4] * mat[8] - mat[5] * mat[7]) - mat[1] * (mat[3] * mat[8] - mat[5] * mat[6]) +
         mat[2] * (mat[3] * mat[7] - mat[4] * mat[6]);
}

float compareAngle(const float *normal, const float *compVec, const float *vect) {
  float d = dotProd(compVec, vect, 3);
  float cross[3] = {0.0f, 0.0f, 0.0f};
  crossProd3(compVec, vect, cross);
  float k = dotProd(normal, cross, 3);
  return (float)(atan2((double)d, (double)k) - 1.5707963267948966);
}

// ---- debug printers ----

void sayVect(const char *str, const float *vect, int length) {
  printf("%s (", str);
  for (int i = 0; i < length; i++) {
    printf("%f, ", vect[i]);
  }
  printf("}\n");
}

void sayMat4(const char *str, const float *mat) {
  printf("%s {\n", str);
  for (int r = 0; r < 4; r++) {
    for (int c = 0; c < 4; c++) {
      printf(c ? ", %f" : "%f", mat[4 * r + c]);
    }
    printf(r < 3 ? "},\n" : "}\n");
  }
}

void sayMat(const char *str, const float *mat, int width, int height) {
  printf("%s {\n\t", str);
  for (int r = 0; r < height; r++) {
    if (r) {
      printf(" },\n\t");
    }
    for (int c = 0; c < width; c++) {
      printf(c ? ", %f" : "%f", mat[width * r + c]);
    }
  }
  printf("}\n");
}
