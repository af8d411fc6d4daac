// rayFace: how far a sphere travels before touching a face, an edge or a point, and where; nearest features.
#include "rayFace.h"

#include <cmath>
#include <cstdio>

#include "trel/kolt.h"

int rayFaceDebugMode = 0;

void rayFaceDebugModeSet(int value) { rayFaceDebugMode = value; }

// The parameter t is used as given, with no clamping, so a t outside 0 to 1 yields a pair beyond
// the edge's ends. Edge 3 runs from f1 to f2: t = 0.25 gives (0.75, 0.25), a quarter of the way
// from f1.
void rayTypePair(int type, float t, float *pair) {
  static const float corners[3][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}};
  if (type == 1) {
    pair[0] = t, pair[1] = 0.0f;
  } else if (type == 2) {
    pair[0] = 0.0f, pair[1] = t;
  } else if (type == 3) {
    pair[0] = 1.0f - t, pair[1] = t;
  } else if (type >= 4 && type <= 6) {
    pair[0] = corners[type - 4][0], pair[1] = corners[type - 4][1];
  }
}

// The comparisons are exact on purpose of use: a pair such as (0.9999, 0) is on no corner and
// gives 0. Pairs written by rayTypePair for codes 4 to 6 compare equal, since they are copied from
// whole-number constants.
int rayPairCorner(const float *pair) {
  if (pair[0] == 0.0f && pair[1] == 0.0f) {
    return 4;
  }
  if (pair[0] == 0.0f && pair[1] == 1.0f) {
    return 6;
  }
  return pair[0] == 1.0f ? 5 : 0;
}

// Solves the least-squares equations for b0*v + b1*u = w, so the part of w perpendicular to the
// face drops out and w need not lie in the plane. With v = (2, 0, 0), u = (0, 1, 0) and w = (1,
// 0.5, 3), the result is (0.5, 0.5), whatever the height 3.
int baryFaceSolve(const float *v, const float *u, const float *w, float *retBarys) {
  float d00 = dotProd(v, v, 3);
  float d01 = dotProd(v, u, 3);
  float d0w = dotProd(v, w, 3);
  float d11 = dotProd(u, u, 3);
  float d1w = dotProd(u, w, 3);
  // The divisor is the squared length of the cross product of v and u. It is zero when they are
  // parallel or one of them is zero, and the division then gives a value that is not finite, which
  // the next test catches.
  float inv = 1.0f / (d00 * d11 - d01 * d01);
  if (!std::isfinite(inv)) {
    // Zero area: no pair exists; callers treat such a face as never met.
    retBarys[0] = 0.0f;
    retBarys[1] = 0.0f;
    return 0;
  }
  retBarys[0] = (d11 * d0w - d01 * d1w) * inv;
  retBarys[1] = (d00 * d1w - d01 * d0w) * inv;
  return 1;
}

// Length of b0*v + b1*u - w: from w (relative to f0) to the point of the face's plane at the pair (b0, b1).
static float rayPlaneGap(const float *v, const float *u, const float *w, float b0, float b1) {
  // When the pair was solved from the same w, the gap is perpendicular to the face, so its length
  // is the distance to the plane. It carries no sign: both sides of the face give the same value.
  float p[3] = {0.0f, 0.0f, 0.0f};
  for (int i = 0; i < 3; i++) {
    p[i] = b0 * v[i] + b1 * u[i] - w[i];
  }
  return vectNorm(p, 3);
}

void baryFacePoint(float *point, const float *f0, const float *f1, const float *f2, const float *barys) {
  // The pair is copied before anything is written, and each coordinate reads only its own index,
  // so point may be the same array as one of the inputs.
  float b0 = barys[0];
  float b1 = barys[1];
  for (int i = 0; i < 3; i++) {
    point[i] = f0[i] + b0 * (f1[i] - f0[i]) + b1 * (f2[i] - f0[i]);
  }
}

// Solves |e + t * rVect| = radius for the smallest t that is not negative, or gives -1. The result
// counts lengths of rVect, so it is a distance only when rVect has unit length.
float newCircRayPointScalar(const float *cPoint, const float *rPoint, const float *rVect, float radius) {
  float e[3] = {0.0f, 0.0f, 0.0f};
  float roots[2] = {0.0f, 0.0f};
  vectSub(rPoint, cPoint, e, 3);
  quadEq(dotProd(rVect, rVect, 3), 2.0f * dotProd(rVect, e, 3), dotProd(e, e, 3) - radius * radius, roots);
  // Inside the sphere already, the positive root is the exit: that one is returned.
  if (roots[0] >= 0.0f && (!(roots[1] >= 0.0f) || !(roots[1] < roots[0]))) {
    return roots[0];
  }
  if (roots[1] >= 0.0f) {
    return roots[1];
  }
  return -1.0f;
}

// Meets the endless cylinder around the segment's line first, then looks at where along the line
// that contact falls. Within the segment the contact stands (type 0); past an end, the sphere
// around that end decides instead (type 1 for s0, 2 for s1). The type is written before that last
// test, so it means nothing when -1 comes back.
float newerCircRaySegScalar(const float *s0, const float *s1, const float *r0, const float *rv, float radius,
                            float *edgeScalar, int *retType) {
  float d[3] = {0.0f, 0.0f, 0.0f};
  vectSub(s1, s0, d, 3);
  float len = vectNorm(d, 3);
  // This must come before the division by len that makes the unit direction.
  if (len == 0.0f) {
    // A zero-length segment is a point: its only contact is with its end s0.
    *retType = 1;
    *edgeScalar = 0.0f;
    return newCircRayPointScalar(s0, r0, rv, radius);
  }
  float sHat[3] = {d[0] / len, d[1] / len, d[2] / len};
  float q[3] = {0.0f, 0.0f, 0.0f};
  vectSub(r0, s0, q, 3);
  float rvAlong = dotProd(rv, sHat, 3);
  float qAlong = dotProd(q, sHat, 3);
  float x[3] = {0.0f, 0.0f, 0.0f};
  float y[3] = {0.0f, 0.0f, 0.0f};
  // x and y are the negated parts of rv and q perpendicular to the segment, so |y + t * x| is the
  // distance from the line at time t. For a segment from (0, 0, 0) to (2, 0, 0), a start at (1, 3,
  // 0), direction (0, -1, 0) and radius 1, the equation is t*t - 6t + 8 = 0, with roots 2 and 4.
  for (int i = 0; i < 3; i++) {
    x[i] = rvAlong * sHat[i] - rv[i];
    y[i] = qAlong * sHat[i] - q[i];
  }
  float roots[2] = {0.0f, 0.0f};
  quadEq(dotProd(x, x, 3), 2.0f * dotProd(x, y, 3), dotProd(y, y, 3) - radius * radius, roots);
  float t = 0.0f;
  if (roots[0] >= 0.0f && (!(roots[1] >= 0.0f) || roots[0] <= roots[1])) {
    t = roots[0];
  } else if (roots[1] >= 0.0f) {
    t = roots[1];
  } else {
    return -1.0f;
  }
  float k[3] = {q[0] + rv[0] * t, q[1] + rv[1] * t, q[2] + rv[2] * t};
  // Dividing by len turns the distance along the line into a fraction of the segment. In the
  // example above, the centre at t = 2 is (1, 1, 0), which gives 0.5.
  float along = dotProd(sHat, k, 3) / len;
  *edgeScalar = along;
  if (along >= 0.0f && along <= 1.0f) {
    *retType = 0;
    return t;
  }
  if (along < 0.0f) {
    *retType = 1;
    *edgeScalar = 0.0f;
    return newCircRayPointScalar(s0, r0, rv, radius);
  }
  *retType = 2;
  *edgeScalar = 1.0f;
  return newCircRayPointScalar(s1, r0, rv, radius);
}

// One tested edge of newerCircRayFaceScalar: which edge (1..3), its parameter, contact kind and position.
struct rayEdgeHit {
  int edge;
  float scalar;
  int segType;
  float edgeScalar;
};

static void rayTestEdge(rayEdgeHit *hit, int edge, const float *f0, const float *f1, const float *f2,
                        const float *rPoint, const float *rVect, float radius) {
  // The ends are ordered so that the edge parameter runs the way rayTypePair reads it: f0 to f1,
  // f0 to f2, f1 to f2. The corner table in rayEdgeResult relies on the same order.
  const float *a = (edge == 3) ? f1 : f0;
  const float *b = (edge == 1) ? f1 : f2;
  hit->edge = edge;
  hit->segType = 0;
  hit->edgeScalar = 0.0f;
  hit->scalar = newerCircRaySegScalar(a, b, rPoint, rVect, radius, &hit->edgeScalar, &hit->segType);
}

// The pair and type of a winning edge contact; edge3AfterEdge2 marks the one case that rewrites the pair.
static int rayEdgeResult(const rayEdgeHit *hit, int edge3AfterEdge2, float *retBarys) {
  // Indexed by edge, then by end: end 2 of edge 3 is f2, code 6. Row 0 is filler, because edges
  // count from 1.
  static const int endCorner[4][2] = {{0, 0}, {4, 5}, {4, 6}, {5, 6}};
  float t = hit->edgeScalar;
  if (hit->segType == 0) {
    rayTypePair(hit->edge, t, retBarys);
    return hit->edge;
  }
  if (edge3AfterEdge2) {
    retBarys[0] = 1.0f - retBarys[1];
  }
  return endCorner[hit->edge][hit->segType - 1];
}

static void rayFaceTrace(const float *rPoint, const float *rVect, const float *f0, const float *f1,
                         const float *f2) {
  printf("newerCircRayFaceScalar()\n");
  sayVect("rPoint", rPoint, 3);
  sayVect("rVect", rVect, 3);
  sayVect("f0", f0, 3);
  sayVect("f1", f1, 3);
  sayVect("f2", f2, 3);
}

// Moves the sphere until it touches the face's plane, and accepts that contact if it falls inside
// the triangle. Otherwise it tests only the one or two edges on whose outer side the contact lies
// and takes the nearer hit. A result of -1 means no contact, and retType is then left unwritten.
float newerCircRayFaceScalar(const float *rPoint, const float *rVect, float radius, const float *f0,
                             const float *f1, const float *f2, float *retBarys, int *retType) {
  float v[3] = {0.0f, 0.0f, 0.0f};
  float u[3] = {0.0f, 0.0f, 0.0f};
  float w[3] = {0.0f, 0.0f, 0.0f};
  float b[2] = {0.0f, 0.0f};
  vectSub(f1, f0, v, 3);
  vectSub(f2, f0, u, 3);
  vectSub(rPoint, f0, w, 3);
  if (rayFaceDebugMode) {
    rayFaceTrace(rPoint, rVect, f0, f1, f2);
  }
  // The pair goes into the local b, so a degenerate face leaves the caller's retBarys untouched.
  if (!baryFaceSolve(v, u, w, b)) {
    return -1.0f;  // a face without area is never met
  }
  float dist = rayPlaneGap(v, u, w, b[0], b[1]) - radius;
  float n[3] = {0.0f, 0.0f, 0.0f};
  faceNorm(f0, f1, f2, n);
  vectNormalize(n, 3);
  // The distance has no sign, so this holds for a centre on the side n points to: moving against n
  // makes the dot product negative and s positive. At height 3 with radius 1 and unit speed
  // straight down, dist is 2 and s is 2.
  float s = -dist / dotProd(rVect, n, 3);
  float c[3] = {rPoint[0] + s * rVect[0], rPoint[1] + s * rVect[1], rPoint[2] + s * rVect[2]};
  // c is the sphere's centre at the moment of contact, one radius off the plane. The solve ignores
  // that offset, so the pair is that of the touching point itself.
  vectSub(c, f0, w, 3);
  baryFaceSolve(v, u, w, retBarys);
  float b0 = retBarys[0];
  float b1 = retBarys[1];
  float rest = 1.0f - b0 - b1;
  if (rayFaceDebugMode) {
    sayVect("norm", n, 3);
    sayVect("contact", c, 3);
    sayVect("barys", retBarys, 2);
    printf("planeScalar: %f\n", s);
  }
  // The three values are the weights of f1, f2 and f0; the point is inside or on the border when
  // none is negative. Here s is returned as computed, so it can be negative, for instance when the
  // sphere moves away from the face.
  if (b0 >= 0.0f && b1 >= 0.0f && rest >= 0.0f) {
    *retType = 0;
    return s;
  }
  // Outside the face: the nearest contact, if any, is with the edges on the outer side of c.
  rayEdgeHit hits[2] = {{0, -1.0f, 0, 0.0f}, {0, -1.0f, 0, 0.0f}};
  int numHits = 0;
  int edge3AfterEdge2 = 0;
  // A negative b0 means beyond edge 2, a negative b1 beyond edge 1, a negative rest beyond edge 3.
  // The pair (1.3, -0.1) has rest -0.2, so edges 1 and 3 are tested; (-0.2, -0.3) leads to edges 2
  // and 1.
  if (!(b0 < 0.0f)) {
    if (!(b1 < 0.0f)) {
      rayTestEdge(&hits[numHits++], 3, f0, f1, f2, rPoint, rVect, radius);
    } else {
      rayTestEdge(&hits[numHits++], 1, f0, f1, f2, rPoint, rVect, radius);
      if (rest < 0.0f) {
        rayTestEdge(&hits[numHits++], 3, f0, f1, f2, rPoint, rVect, radius);
      }
    }
  } else {
    rayTestEdge(&hits[numHits++], 2, f0, f1, f2, rPoint, rVect, radius);
    if (b1 < 0.0f) {
      rayTestEdge(&hits[numHits++], 1, f0, f1, f2, rPoint, rVect, radius);
    } else if (rest < 0.0f) {
      rayTestEdge(&hits[numHits++], 3, f0, f1, f2, rPoint, rVect, radius);
      edge3AfterEdge2 = 1;
    }
  }
  int win = 0;
  // A miss is -1, which is smaller than a real distance, so misses have to be sorted out before
  // the two scalars are compared. On a tie the edge tested first wins.
  if (numHits == 2) {
    bool firstMissed = hits[0].scalar == -1.0f;
    bool secondMet = hits[1].scalar != -1.0f;
    if (secondMet && (firstMissed || hits[1].scalar < hits[0].scalar)) {
      win = 1;
    }
  }
  if (hits[win].scalar == -1.0f) {
    return -1.0f;
  }
  *retType = rayEdgeResult(&hits[win], win == 1 && edge3AfterEdge2, retBarys);
  return hits[win].scalar;
}

// Distance from a point to an edge, given both relative to the edge's start, with bary the
// unclamped fraction of the point's projection. For edgeVec (2, 0, 0) and unitVec (3, 1, 0), bary
// is 1.5, so the end is nearest: type 2, distance about 1.414.
void checkEdgeBary(float bary, const float *unitVec, const float *f0, const float *f1, const float *edgeVec,
                   float *retDist, int *retType) {
  (void)f0;  // the corners are implied by unitVec and edgeVec
  (void)f1;
  float diff[3] = {0.0f, 0.0f, 0.0f};
  if (bary < 0.0f) {
    *retDist = vectNorm(unitVec, 3);
    *retType = 1;
    return;
  }
  if (bary > 1.0f) {
    vectSub(edgeVec, unitVec, diff, 3);
    *retDist = vectNorm(diff, 3);
    *retType = 2;
    return;
  }
  for (int i = 0; i < 3; i++) {
    diff[i] = edgeVec[i] * bary - unitVec[i];
  }
  *retDist = vectNorm(diff, 3);
  *retType = 0;
}

static const char *rayGlitchMsg = "\nnewPointFaceDist() Edge Glitch. *retType == 2\n";

// Step of newPointFaceDist on edge f1-f2 after another edge said "beyond": inside -> 3, else the corner.
static int rayEdge3Decides(float s3, const float *w3, const float *f1, const float *f2, const float *e,
                           int glitchEnd, int corner, float *retDist, float *retBarys) {
  int ct = 0;
  // This overwrites the distance the caller got from its first edge. When the near end of edge 3
  // is the answer, both edges share that corner and the distance is the same.
  checkEdgeBary(s3, w3, f1, f2, e, retDist, &ct);
  if (ct == 0) {
    retBarys[0] = s3;
    return 3;
  }
  if (ct == glitchEnd) {
    printf("%s", rayGlitchMsg);
  }
  return corner;
}

// Sorts the point by the signs of its pair, then lets checkEdgeBary settle between an edge and its
// ends. For an inside result retBarys is the solved pair; for an edge result retBarys[0] is
// replaced by the fraction along that edge, the t that rayTypePair takes.
void newPointFaceDist(const float *unitLoc, const float *f0, const float *f1, const float *f2, float *retDist,
                      int *retType, float *retBarys) {
  float v[3] = {0.0f, 0.0f, 0.0f};
  float u[3] = {0.0f, 0.0f, 0.0f};
  float w[3] = {0.0f, 0.0f, 0.0f};
  float e[3] = {0.0f, 0.0f, 0.0f};
  float w3[3] = {0.0f, 0.0f, 0.0f};
  vectSub(f1, f0, v, 3);
  vectSub(f2, f0, u, 3);
  vectSub(unitLoc, f0, w, 3);
  vectSub(f2, f1, e, 3);
  vectSub(unitLoc, f1, w3, 3);
  if (!baryFaceSolve(v, u, w, retBarys)) {
    *retDist = 3.4028235e38f;  // a face without area is never the nearest
    *retType = 0;
    return;
  }
  float b0 = retBarys[0];
  float b1 = retBarys[1];
  // Fractions along edges 1, 2 and 3, not clamped. A zero-length edge would divide by zero here,
  // but such a face has no area and has already returned.
  float s1 = dotProd(v, w, 3) / dotProd(v, v, 3);
  float s2 = dotProd(u, w, 3) / dotProd(u, u, 3);
  float s3 = dotProd(e, w3, 3) / dotProd(e, e, 3);
  int ct = 0;
  if (b0 >= 0.0f && b1 >= 0.0f && b0 + b1 <= 1.0f) {
    *retDist = rayPlaneGap(v, u, w, b0, b1);
    *retType = 0;
  } else if (b0 >= 0.0f && b1 >= 0.0f) {
    checkEdgeBary(s3, w3, f1, f2, e, retDist, &ct);
    *retType = (ct == 0) ? 3 : (ct == 1 ? 5 : 6);
    if (ct == 0) {
      retBarys[0] = s3;
    }
  } else if (b0 >= 0.0f) {
    // Past f1 the corner is not yet certain: if the point is also beyond edge 3 (b0 + b1 above 1),
    // a wide angle at f1 can make that edge nearer, so rayEdge3Decides looks again.
    checkEdgeBary(s1, w, f0, f1, v, retDist, &ct);
    if (ct == 0) {
      *retType = 1;
      retBarys[0] = s1;
    } else if (ct == 1) {
      *retType = 4;
    } else {
      *retType = (b0 + b1 > 1.0f) ? rayEdge3Decides(s3, w3, f1, f2, e, 2, 5, retDist, retBarys) : 5;
    }
  } else {
    checkEdgeBary(s2, w, f0, f2, u, retDist, &ct);
    if (ct == 0) {
      *retType = 2;
      retBarys[0] = s2;
    } else if (ct == 1) {
      *retType = 4;
      // With a wide angle at f0, a point before the start of edge 2 can still be nearest to edge
      // 1. For f0 = (0, 0, 0), f1 = (1, 0, 0), f2 = (-1, 1, 0) and the point (0.9, -1, 0), s2 is
      // -0.95 but s1 is 0.9, giving type 1 at distance 1.
      if (b1 < 0.0f) {
        int c1 = 0;
        checkEdgeBary(s1, w, f0, f1, v, retDist, &c1);
        if (c1 == 0) {
          *retType = 1;
          retBarys[0] = s1;
        } else if (c1 == 2) {
          printf("%s", rayGlitchMsg);
        }
      }
    } else {
      *retType = (b0 + b1 > 1.0f) ? rayEdge3Decides(s3, w3, f1, f2, e, 1, 6, retDist, retBarys) : 6;
    }
  }
}

float pointSegDist(const float *pPoint, const float *vert0, const float *vert1) {
  float d[3] = {0.0f, 0.0f, 0.0f};
  float rel[3] = {0.0f, 0.0f, 0.0f};
  float diff[3] = {0.0f, 0.0f, 0.0f};
  vectSub(vert1, vert0, d, 3);
  vectSub(pPoint, vert0, rel, 3);
  float len = vectNorm(d, 3);
  if (len == 0.0f) {
    return vectNorm(rel, 3);  // a zero-length segment is its end point
  }
  float sHat[3] = {d[0] / len, d[1] / len, d[2] / len};
  // Unlike the fractions above, k is a length along the segment, so it is compared with len and
  // not with 1.
  float k = dotProd(rel, sHat, 3);
  if (k > len) {
    vectSub(vert1, pPoint, diff, 3);
    return vectNorm(diff, 3);
  }
  if (k >= 0.0f) {
    for (int i = 0; i < 3; i++) {
      diff[i] = sHat[i] * k - rel[i];
    }
    return vectNorm(diff, 3);
  }
  vectSub(vert0, pPoint, diff, 3);
  return vectNorm(diff, 3);
}

float pointFaceDist(const float *point, const float *vert0, const float *vert1, const float *vert2) {
  float v[3] = {0.0f, 0.0f, 0.0f};
  float u[3] = {0.0f, 0.0f, 0.0f};
  float w[3] = {0.0f, 0.0f, 0.0f};
  float b[2] = {0.0f, 0.0f};
  vectSub(vert1, vert0, v, 3);
  vectSub(vert2, vert0, u, 3);
  vectSub(point, vert0, w, 3);
  if (rayFaceDebugMode) {
    printf("pointFaceDist()\n");
    sayVect("point", point, 3);
    sayVect("vert0", vert0, 3);
    sayVect("vert1", vert1, 3);
    sayVect("vert2", vert2, 3);
  }
  if (!baryFaceSolve(v, u, w, b)) {
    // No plane to drop onto: the nearest of the three sides.
    float d0 = pointSegDist(point, vert0, vert1);
    float d1 = pointSegDist(point, vert0, vert2);
    float d2 = pointSegDist(point, vert1, vert2);
    float best = d0 < d1 ? d0 : d1;
    return best < d2 ? best : d2;
  }
  // A point exactly over edge 3 (sum 1) fails this strict test and goes on to the segment
  // distance, which is the same value there.
  if (b[0] >= 0.0f && b[1] >= 0.0f && 1.0f > b[0] + b[1]) {
    return rayPlaneGap(v, u, w, b[0], b[1]);
  }
  if (b[0] < 0.0f) {
    return pointSegDist(point, vert0, vert2);
  }
  if (b[1] < 0.0f) {
    return pointSegDist(point, vert0, vert1);
  }
  return pointSegDist(point, vert1, vert2);
}
