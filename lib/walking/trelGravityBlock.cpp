// trelGravityBlock: the footprints that block the walking unit: a circle's sweep into one, and the way out of it.
#include <cmath>

#include "trelGravity.h"

gravFootprintSource trelGravFootprints = nullptr;
int gravFootprintsIgnored = 0;

namespace {

// The point and the motion in the footprint's own axes.
void intoBox(const gravFootprint *f, const float *p, float *out) {
  float dx = p[0] - f->centre[0], dz = p[1] - f->centre[1];
  out[0] = dx * f->axisX[0] + dz * f->axisX[1];
  out[1] = -dx * f->axisX[1] + dz * f->axisX[0];
}

void dirIntoBox(const gravFootprint *f, const float *d, float *out) {
  out[0] = d[0] * f->axisX[0] + d[1] * f->axisX[1];
  out[1] = -d[0] * f->axisX[1] + d[1] * f->axisX[0];
}

void outOfBox(const gravFootprint *f, const float *n, float *out) {
  out[0] = n[0] * f->axisX[0] - n[1] * f->axisX[1];
  out[1] = n[0] * f->axisX[1] + n[1] * f->axisX[0];
}

// Entry and exit of p + t d in |x| <= hx, |z| <= hz; axis gets the side entered by (0 x, 1 z).
int slabs(const float *p, const float *d, float hx, float hz, float *t0, float *t1, int *axis) {
  float lo = -INFINITY, hi = INFINITY;
  const float h[2] = {hx, hz};
  *axis = 0;
  for (int k = 0; k < 2; k++) {
    if (fabsf(d[k]) < 1e-12f) {
      if (fabsf(p[k]) > h[k]) return 0;
      continue;
    }
    float a = (-h[k] - p[k]) / d[k], b = (h[k] - p[k]) / d[k];
    if (a > b) {
      float s = a;
      a = b;
      b = s;
    }
    if (a > lo) {
      lo = a;
      *axis = k;
    }
    hi = fminf(hi, b);
  }
  *t0 = lo;
  *t1 = hi;
  return lo <= hi;
}

}  // namespace

int gravFootprintSweep(const gravFootprint *f, const float p[2], const float d[2], float r, float maxT, float *t,
                       float n[2]) {
  float q[2], m[2];
  intoBox(f, p, q);
  dirIntoBox(f, d, m);
  float hx = f->half[0], hz = f->half[1];
  float t0 = 0.0f, t1 = 0.0f;
  int axis = 0;
  if (!slabs(q, m, hx + r, hz + r, &t0, &t1, &axis) || t1 < 0.0f || t0 > maxT) return 0;
  // Where the move enters the box grown by r (or the start, when it starts inside that box: in a corner's
  // quarter it may still be clear of the rounded corner).
  float enter = t0 > 0.0f ? t0 : 0.0f;
  float at[2] = {q[0] + enter * m[0], q[1] + enter * m[1]};
  float local[2] = {0.0f, 0.0f};
  if (fabsf(at[0]) <= hx || fabsf(at[1]) <= hz) {
    if (t0 < 0.0f) return 0;  // already touching it: the way out is gravFootprintPush's
    local[axis] = at[axis] < 0.0f ? -1.0f : 1.0f;  // a side
    *t = t0;
  } else {
    // Into a corner's quarter: the rounded corner is met later, or not at all.
    float k[2] = {at[0] < 0.0f ? -hx : hx, at[1] < 0.0f ? -hz : hz};
    float w[2] = {q[0] - k[0], q[1] - k[1]};
    float a = m[0] * m[0] + m[1] * m[1];
    float b = 2.0f * (w[0] * m[0] + w[1] * m[1]);
    float c = w[0] * w[0] + w[1] * w[1] - r * r;
    float disc = b * b - 4.0f * a * c;
    if (c <= 0.0f || !(a > 0.0f) || disc < 0.0f) return 0;  // touching that corner already, or passing it
    float tc = (-b - sqrtf(disc)) / (2.0f * a);
    if (tc < 0.0f || tc > maxT) return 0;
    local[0] = (w[0] + tc * m[0]) / r;
    local[1] = (w[1] + tc * m[1]) / r;
    *t = tc;
  }
  outOfBox(f, local, n);
  return 1;
}

float gravFootprintPush(const gravFootprint *f, const float p[2], float r, float out[2]) {
  float q[2];
  intoBox(f, p, q);
  float hx = f->half[0], hz = f->half[1];
  float gx = fabsf(q[0]) - hx, gz = fabsf(q[1]) - hz;
  float local[2] = {0.0f, 0.0f};
  float depth = 0.0f;
  if (gx > 0.0f || gz > 0.0f) {
    float ex = gx > 0.0f ? gx : 0.0f, ez = gz > 0.0f ? gz : 0.0f;
    float dist = sqrtf(ex * ex + ez * ez);
    if (dist >= r) return 0.0f;
    local[0] = (q[0] < 0.0f ? -ex : ex) / dist;
    local[1] = (q[1] < 0.0f ? -ez : ez) / dist;
    depth = r - dist;
  } else if (-gx < -gz) {  // inside: out through the nearer side
    local[0] = q[0] < 0.0f ? -1.0f : 1.0f;
    depth = r - gx;
  } else {
    local[1] = q[1] < 0.0f ? -1.0f : 1.0f;
    depth = r - gz;
  }
  outOfBox(f, local, out);
  return depth;
}

// ---- the footprints of one tic's move ----

namespace {

// The footprints asked for at the start of the tic's move, in the frame of the chunk the unit was in then.
// Owned by this module; refilled by every gravFootprintsAsk.
const int footprintsMax = 256;
gravFootprint footprints[footprintsMax];
int numFootprints = 0;
int footprintsChunk[2] = {0, 0};

// The footprint i in the frame of the unit's chunk now (it may have crossed into another one since).
gravFootprint footprintHere(const trelGravity *unit, int i) {
  gravFootprint f = footprints[i];
  int da = footprintsChunk[0] - unit->chunkCoords[0], db = footprintsChunk[1] - unit->chunkCoords[1];
  if (da != 0 || db != 0) {
    float ox = 0.0f, oz = 0.0f;
    terToWorldNew(da, db, &ox, &oz, terrainScale);
    f.centre[0] += ox;
    f.centre[1] += oz;
  }
  return f;
}

// The sphere reaches from below yLo into the footprint's column.
int besideColumn(const trelGravity *unit, const gravFootprint &f) {
  return unit->position[1] + trelGravRadius > f.yLo;
}

}  // namespace

void gravFootprintsAsk(const trelGravity *unit, float reach) {
  numFootprints = 0;
  if (!trelGravFootprints) return;
  footprintsChunk[0] = unit->chunkCoords[0];
  footprintsChunk[1] = unit->chunkCoords[1];
  numFootprints = trelGravFootprints(footprintsChunk, unit->position, reach, footprints, footprintsMax);
  if (numFootprints < 0) numFootprints = 0;
  if (numFootprints > footprintsMax) numFootprints = footprintsMax;
}

int gravFootprintsAhead(const trelGravity *unit, const float *from, const float d[2], float maxT, float *t,
                        float n[2]) {
  const float p[2] = {from[0], from[2]};
  int met = 0;
  float best = maxT;
  if (gravFootprintsIgnored) return 0;
  for (int i = 0; i < numFootprints; i++) {
    gravFootprint f = footprintHere(unit, i);
    if (from[1] + trelGravRadius <= f.yLo) continue;
    float out[2] = {0.0f, 0.0f}, ti = 0.0f, ni[2] = {0.0f, 0.0f};
    if (gravFootprintPush(&f, p, trelGravRadius, out) > 0.0f) {
      // Already against it: a move into it goes nowhere, a move away from it is free of it.
      if (out[0] * d[0] + out[1] * d[1] < 0.0f) {
        ti = 0.0f;
        ni[0] = out[0];
        ni[1] = out[1];
      } else {
        continue;
      }
    } else if (!gravFootprintSweep(&f, p, d, trelGravRadius, best, &ti, ni)) {
      continue;
    }
    if (!met || ti < best) {
      best = ti;
      n[0] = ni[0];
      n[1] = ni[1];
      met = 1;
    }
  }
  if (met) *t = best;
  return met;
}

float gravFootprintsWayOut(const trelGravity *unit, float gap, float out[2]) {
  const float from[2] = {unit->position[0], unit->position[2]};
  float p[2] = {from[0], from[1]};
  // Out of each footprint the point is in, in turn, until it is in none: between two close ones this settles
  // where both are just clear, as far as such a place is near.
  for (int round = 0; round < 32; round++) {
    int moved = 0;
    for (int i = 0; i < numFootprints; i++) {
      gravFootprint f = footprintHere(unit, i);
      if (!besideColumn(unit, f)) continue;
      float o[2] = {0.0f, 0.0f};
      float depth = gravFootprintPush(&f, p, trelGravRadius, o);
      if (depth > 0.0f) {
        p[0] += o[0] * (depth + gap);
        p[1] += o[1] * (depth + gap);
        moved = 1;
      }
    }
    if (!moved) break;
  }
  float d[2] = {p[0] - from[0], p[1] - from[1]};
  float len = sqrtf(d[0] * d[0] + d[1] * d[1]);
  if (!(len > 0.0f)) return 0.0f;
  out[0] = d[0] / len;
  out[1] = d[1] / len;
  return len;
}
