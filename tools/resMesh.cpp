// resMesh: builds the models from primitives (quads, boxes, lofted rings) and writes them as OBJ text.
#include "resMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Builds triangle meshes by appending to the flat arrays of a resMesh, then prints them as text.
// Quads, boxes, lofts and balls all end in resMeshPos, resMeshUv and resMeshTri, which number
// positions and texture coordinates from 0; resMeshObj shifts those numbers to the 1-based ones
// OBJ expects. Bones are stamped on a position when it is made, so resMeshBones has to be called
// before the part it applies to. resMeshCoarse works on a finished mesh and returns a new one,
// leaving its input unchanged.
static const float kPi = 3.14159265358979f;

resRing resRingAt(float x, float y, float z, float rSide, float rBack) {
  resRing r;
  r.c[0] = x;
  r.c[1] = y;
  r.c[2] = z;
  r.rSide = rSide;
  r.rBack = rBack;
  return r;
}

// The setting stays in force until the next call; positions made earlier keep the bones they got.
void resMeshBones(resMesh &m, int b0, int b1) {
  m.bone0 = b0;
  m.bone1 = b1;
}

// Keeps posBones in step with pos, one pair per triple, which direct pushes to pos would break.
// Returns the new index: after the second call pos holds 6 floats, and 6 / 3 - 1 = 1.
int resMeshPos(resMesh &m, float x, float y, float z) {
  m.pos.push_back(x);
  m.pos.push_back(y);
  m.pos.push_back(z);
  m.posBones.push_back(m.bone0);
  m.posBones.push_back(m.bone1);
  return static_cast<int>(m.pos.size() / 3) - 1;
}

int resMeshUv(resMesh &m, float u, float v) {
  m.uv.push_back(u);
  m.uv.push_back(v);
  return static_cast<int>(m.uv.size() / 2) - 1;
}

// Indices are stored unchecked, so they have to come from resMeshPos and resMeshUv on the same
// mesh; -1 marks a corner without a coordinate.
void resMeshTri(resMesh &m, int p0, int t0, int p1, int t1, int p2, int t2) {
  int c[6] = {p0, t0, p1, t1, p2, t2};
  m.corners.insert(m.corners.end(), c, c + 6);
}

// Makes four new positions on each call, so neighbouring quads share none, even along a common
// edge. Both triangles run in the order a, b, c, d and thus face the same way.
void resMeshQuad(resMesh &m, const float *a, const float *b, const float *c, const float *d, resUvRect uv) {
  int pa = resMeshPos(m, a[0], a[1], a[2]), pb = resMeshPos(m, b[0], b[1], b[2]);
  int pc = resMeshPos(m, c[0], c[1], c[2]), pd = resMeshPos(m, d[0], d[1], d[2]);
  int ta = resMeshUv(m, uv.u0, uv.v0), tb = resMeshUv(m, uv.u1, uv.v0);
  int tc = resMeshUv(m, uv.u1, uv.v1), td = resMeshUv(m, uv.u0, uv.v1);
  resMeshTri(m, pa, ta, pb, tb, pc, tc);
  resMeshTri(m, pa, ta, pc, tc, pd, td);
}

// lo has to be the smaller corner on each axis: swapping the ends of one axis turns the faces
// inwards. uv must hold six rectangles. A box adds 24 positions and 12 triangles.
void resMeshBox(resMesh &m, const float *lo, const float *hi, const resUvRect *uv) {
  float x0 = lo[0], y0 = lo[1], z0 = lo[2], x1 = hi[0], y1 = hi[1], z1 = hi[2];
  // Each face seen from outside: bottom-left, bottom-right, top-right, top-left.
  float f[6][4][3] = {
      {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}},  // front (+z)
      {{x1, y0, z0}, {x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}},  // back (-z)
      {{x1, y0, z1}, {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}},  // +x
      {{x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}},  // -x
      {{x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, {x0, y1, z0}},  // top
      {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}},  // bottom
  };
  for (int i = 0; i < 6; i++) resMeshQuad(m, f[i][0], f[i][1], f[i][2], f[i][3], uv[i]);
}

static void sub3(const float *a, const float *b, float *out) {
  for (int i = 0; i < 3; i++) out[i] = a[i] - b[i];
}

static void norm3(float *v) {
  float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // A zero vector is left as it is instead of being divided by zero.
  if (l > 0)
    for (int i = 0; i < 3; i++) v[i] /= l;
}

static void cross3(const float *a, const float *b, float *out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// The ring's frame: back is -z (or -y for a loft that runs along z) made square to the running direction.
static void ringFrame(const std::vector<resRing> &rings, size_t k, float *back, float *side) {
  // The direction comes from the two neighbours, so rings tilt halfway through a bend. The first
  // and last ring use themselves in place of the missing neighbour.
  const resRing &prev = rings[k > 0 ? k - 1 : k];
  const resRing &next = rings[k + 1 < rings.size() ? k + 1 : k];
  float axis[3] = {};
  sub3(next.c, prev.c, axis);
  // Happens with a single ring or when both neighbours share a centre; the loft is then treated as
  // upright.
  if (axis[0] == 0 && axis[1] == 0 && axis[2] == 0) axis[1] = 1;
  norm3(axis);
  float ref[3] = {0, 0, -1};
  // Near the z axis the -z reference would be almost parallel to the run, and little would be left
  // of it after the projection below.
  if (std::fabs(axis[2]) > 0.9f) {
    ref[1] = -1;
    ref[2] = 0;
  }
  // Removes the part of ref that lies along the axis, leaving a vector square to it.
  float d = ref[0] * axis[0] + ref[1] * axis[1] + ref[2] * axis[2];
  for (int i = 0; i < 3; i++) back[i] = ref[i] - d * axis[i];
  norm3(back);
  // For an upright loft, axis (0, 1, 0) and back (0, 0, -1) give side (-1, 0, 0). As side follows
  // the axis, rings listed downwards still get walls that face outwards.
  cross3(axis, back, side);
}

void resMeshLoft(resMesh &m, const std::vector<resRing> &rings, int segs, resUvRect uv, bool capStart,
                 bool capEnd) {
  size_t n = rings.size();
  // Each ring has segs positions but segs + 1 coordinates: the seam is one point in space that
  // needs both u0 and u1.
  std::vector<int> posIdx(n * segs, 0), uvIdx(n * (segs + 1), 0);
  for (size_t k = 0; k < n; k++) {
    float back[3] = {};
    float side[3] = {};
    ringFrame(rings, k, back, side);
    const resRing &r = rings[k];
    for (int s = 0; s < segs; s++) {
      float a = 2 * kPi * s / segs;
      // With lobes at 0 the cosine is 1, so a non-zero wobble simply scales the whole ring.
      float w = 1 + r.wobble * std::cos(r.lobes * a);
      float cb = std::cos(a) * r.rBack * w, sd = std::sin(a) * r.rSide * w;
      posIdx[k * segs + s] = resMeshPos(m, r.c[0] + cb * back[0] + sd * side[0],
                                        r.c[1] + cb * back[1] + sd * side[1], r.c[2] + cb * back[2] + sd * side[2]);
    }
    // v advances evenly per ring, not by distance, so closely spaced rings stretch the texture.
    // With five rings, the second sits at a quarter. A single ring takes v0, which avoids dividing
    // by zero.
    float v = n > 1 ? uv.v0 + (uv.v1 - uv.v0) * k / (n - 1) : uv.v0;
    for (int s = 0; s <= segs; s++) uvIdx[k * (segs + 1) + s] = resMeshUv(m, uv.u0 + (uv.u1 - uv.u0) * s / segs, v);
  }
  for (size_t k = 0; k + 1 < n; k++)
    for (int s = 0; s < segs; s++) {
      // Only the position index wraps. With 12 segments, the last strip joins position 11 to
      // position 0 but uses coordinates 11 and 12; wrapping those too would squeeze the whole
      // texture into that strip.
      int s1 = (s + 1) % segs;
      int p00 = posIdx[k * segs + s], p01 = posIdx[k * segs + s1];
      int p10 = posIdx[(k + 1) * segs + s], p11 = posIdx[(k + 1) * segs + s1];
      int t00 = uvIdx[k * (segs + 1) + s], t01 = uvIdx[k * (segs + 1) + s + 1];
      int t10 = uvIdx[(k + 1) * (segs + 1) + s], t11 = uvIdx[(k + 1) * (segs + 1) + s + 1];
      resMeshTri(m, p00, t00, p01, t01, p11, t11);
      resMeshTri(m, p00, t00, p11, t11, p10, t10);
    }
  for (int end = 0; end < 2; end++) {
    if ((end == 0 && !capStart) || (end == 1 && !capEnd)) continue;
    // Needs at least one ring when a cap is asked for, as n - 1 would wrap around on an empty
    // list.
    size_t k = end == 0 ? 0 : n - 1;
    const resRing &r = rings[k];
    int centre = resMeshPos(m, r.c[0], r.c[1], r.c[2]);
    // The fan's centre takes the coordinate halfway round its own ring, so a cap shows only
    // texture from that ring's v.
    int tc = uvIdx[k * (segs + 1) + segs / 2];
    for (int s = 0; s < segs; s++) {
      int s1 = (s + 1) % segs;
      resMeshTri(m, centre, tc, posIdx[k * segs + s], uvIdx[k * (segs + 1) + s], posIdx[k * segs + s1],
                 uvIdx[k * (segs + 1) + s + 1]);
    }
  }
}

void resMeshBall(resMesh &m, float cx, float cy, float cz, float rx, float ry, float rz, int rings, int segs,
                 resUvRect uv) {
  std::vector<resRing> loft;
  // Runs to rings inclusive, so 12 makes 13 rings, with number 6 at the equator carrying the full
  // radii. The caps asked for below close the small openings left at the poles.
  for (int k = 0; k <= rings; k++) {
    float a = kPi * k / rings;  // from the bottom pole to the top pole
    float s = std::sin(a);
    if (s < 0.02f) s = 0.02f;   // a tiny ring at each pole keeps the frame defined
    loft.push_back(resRingAt(cx, cy - ry * std::cos(a), cz, rx * s, rz * s));
  }
  resMeshLoft(m, loft, segs, uv, true, true);
}

// Bones are not written. The comment becomes a single # line, so it must contain no line break.
std::string resMeshObj(const resMesh &m, const char *comment) {
  std::string out = "# ";
  out += comment;
  out += "\n";
  char line[160] = "";
  for (size_t i = 0; i < m.pos.size(); i += 3) {
    snprintf(line, sizeof line, "v %.5f %.5f %.5f\n", m.pos[i], m.pos[i + 1], m.pos[i + 2]);
    out += line;
  }
  for (size_t i = 0; i < m.uv.size(); i += 2) {
    snprintf(line, sizeof line, "vt %.5f %.5f\n", m.uv[i], m.uv[i + 1]);
    out += line;
  }
  // Decided once for the whole mesh: one stored coordinate switches every face to the a/b form, so
  // a mesh should be textured throughout or not at all.
  bool textured = !m.uv.empty();
  for (size_t i = 0; i < m.corners.size(); i += 6) {
    if (textured)
      snprintf(line, sizeof line, "f %d/%d %d/%d %d/%d\n", m.corners[i] + 1, m.corners[i + 1] + 1,
               m.corners[i + 2] + 1, m.corners[i + 3] + 1, m.corners[i + 4] + 1, m.corners[i + 5] + 1);
    else
      snprintf(line, sizeof line, "f %d %d %d\n", m.corners[i] + 1, m.corners[i + 2] + 1, m.corners[i + 4] + 1);
    out += line;
  }
  return out;
}

bool resWriteText(const char *path, const std::string &text) {
  return resWriteBytes("resWriteText", path, text.data(), text.size());
}

// Positions merged on the grid: a cell's position is the mean of the positions in it, except on the mesh's
// box, where the outermost value is kept on that side, so the coarse mesh fills the same box.
resMesh resMeshCoarse(const resMesh &m, const int n[3]) {
  resMesh out;
  size_t np = m.pos.size() / 3;
  std::vector<char> used(np, 0);
  // Steps by 2 to read only the position half of each pair.
  for (size_t i = 0; i < m.corners.size(); i += 2) used[(size_t)m.corners[i]] = 1;
  // The box spans used positions only, so a stray point cannot stretch the grid.
  float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
  for (size_t p = 0; p < np; p++) {
    if (!used[p]) continue;
    for (int k = 0; k < 3; k++) {
      lo[k] = std::fmin(lo[k], m.pos[3 * p + k]);
      hi[k] = std::fmax(hi[k], m.pos[3 * p + k]);
    }
  }
  // The cell of every used position, numbered in order of first use.
  std::vector<int> cellOf(np, -1);
  std::vector<long> cellKey;
  std::vector<int> cellIdx[3];
  std::vector<double> sum;
  std::vector<int> count;
  for (size_t i = 0; i < m.corners.size(); i += 2) {
    size_t p = (size_t)m.corners[i];
    if (cellOf[p] >= 0) continue;
    int c[3];
    for (int k = 0; k < 3; k++) {
      float ext = hi[k] - lo[k];
      // With an extent from 0 to 2 and four cells, 1.3 gives 2.6 and so cell 2. The maximum itself
      // gives 4, which the next line pulls back to 3. A flat axis puts everything in cell 0.
      int v = ext > 0 ? (int)std::floor((m.pos[3 * p + k] - lo[k]) / ext * n[k]) : 0;
      c[k] = v < 0 ? 0 : (v >= n[k] ? n[k] - 1 : v);
    }
    // Packs the three cell numbers in base 1024, so n may be at most 1024 per axis for keys to
    // stay distinct. Cell (1, 2, 3) becomes 1050627.
    long key = ((long)c[0] * 1024 + c[1]) * 1024 + c[2];
    size_t found = 0;
    while (found < cellKey.size() && cellKey[found] != key) found++;
    if (found == cellKey.size()) {
      cellKey.push_back(key);
      for (int k = 0; k < 3; k++) cellIdx[k].push_back(c[k]);
      sum.insert(sum.end(), {0.0, 0.0, 0.0});
      count.push_back(0);
    }
    // The index into cellKey also serves as the position number in out, because positions are
    // later emitted in this order.
    cellOf[p] = (int)found;
    for (int k = 0; k < 3; k++) sum[3 * found + k] += m.pos[3 * p + k];
    count[found]++;
  }
  // Outermost values on the box's sides.
  std::vector<float> outer(3 * cellKey.size() * 2, 0.0f);
  for (size_t c = 0; c < cellKey.size(); c++)
    for (int k = 0; k < 3; k++) {
      // Six values per cell: minimum and maximum for x, then y, then z.
      outer[6 * c + 2 * k] = 1e30f;
      outer[6 * c + 2 * k + 1] = -1e30f;
    }
  for (size_t p = 0; p < np; p++) {
    if (cellOf[p] < 0) continue;
    size_t c = (size_t)cellOf[p];
    for (int k = 0; k < 3; k++) {
      outer[6 * c + 2 * k] = std::fmin(outer[6 * c + 2 * k], m.pos[3 * p + k]);
      outer[6 * c + 2 * k + 1] = std::fmax(outer[6 * c + 2 * k + 1], m.pos[3 * p + k]);
    }
  }
  for (size_t c = 0; c < cellKey.size(); c++) {
    float q[3];
    for (int k = 0; k < 3; k++) {
      q[k] = (float)(sum[3 * c + k] / count[c]);
      // With one cell on an axis, both side tests would match and the mean would be lost to the
      // maximum, hence n > 1.
      if (n[k] > 1 && cellIdx[k][c] == 0) q[k] = outer[6 * c + 2 * k];
      if (n[k] > 1 && cellIdx[k][c] == n[k] - 1) q[k] = outer[6 * c + 2 * k + 1];
    }
    // Nothing sets bones on out, so the coarse mesh's positions all carry -1.
    resMeshPos(out, q[0], q[1], q[2]);
  }
  // Triangles that keep three cells; of those over the same three cells, facing the same way, the largest one
  // stands for all (its coordinates show what covers most of that part), in the place of the first.
  struct kept {
    long long key;
    size_t corner;
    // Holds the cross product's length, twice the true area, which is enough for comparing.
    float area;
  };
  std::vector<kept> tris;
  for (size_t i = 0; i + 5 < m.corners.size(); i += 6) {
    int c[3] = {cellOf[(size_t)m.corners[i]], cellOf[(size_t)m.corners[i + 2]], cellOf[(size_t)m.corners[i + 4]]};
    if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2]) continue;
    // The same three cells in the same turning sense: the smallest first, the order kept. Two faces that
    // fall onto one another back to back both stay, so a closed surface stays closed.
    int r = c[0] < c[1] ? (c[0] < c[2] ? 0 : 2) : (c[1] < c[2] ? 1 : 2);
    // Cells 5, 2, 9 are turned to 2, 9, 5 and give 20000900005; the opposite facing 9, 2, 5 gives
    // 20000500009. The packing needs fewer than 100000 cells to keep keys distinct.
    long long key = ((long long)c[r] * 100000 + c[(r + 1) % 3]) * 100000 + c[(r + 2) % 3];
    const float *p0 = &m.pos[3 * (size_t)m.corners[i]], *p1 = &m.pos[3 * (size_t)m.corners[i + 2]];
    const float *p2 = &m.pos[3 * (size_t)m.corners[i + 4]];
    float e1[3], e2[3], x[3];
    sub3(p1, p0, e1);
    sub3(p2, p0, e2);
    cross3(e1, e2, x);
    float area = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    size_t at = 0;
    while (at < tris.size() && tris[at].key != key) at++;
    if (at == tris.size()) tris.push_back({key, i, area});
    else if (area > tris[at].area) tris[at] = {key, i, area};
  }
  // Old coordinate number to new one, filled on first use, so shared coordinates stay shared and
  // those no kept triangle uses are dropped.
  std::vector<int> uvOf(m.uv.size() / 2, -1);
  for (const kept &k : tris) {
    size_t i = k.corner;
    int t[3] = {-1, -1, -1};
    for (int j = 0; j < 3; j++) {
      int uv = m.corners[i + 2 * j + 1];
      if (uv < 0) continue;
      if (uvOf[(size_t)uv] < 0) uvOf[(size_t)uv] = resMeshUv(out, m.uv[2 * (size_t)uv], m.uv[2 * (size_t)uv + 1]);
      t[j] = uvOf[(size_t)uv];
    }
    resMeshTri(out, cellOf[(size_t)m.corners[i]], t[0], cellOf[(size_t)m.corners[i + 2]], t[1],
               cellOf[(size_t)m.corners[i + 4]], t[2]);
  }
  return out;
}
