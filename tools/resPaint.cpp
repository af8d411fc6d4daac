// resPaint: procedural patterns (hashed value noise, cellular noise, bricks) and pixel painting for textures.
#include "resPaint.h"

#include <cmath>

resColor resRgb(float r, float g, float b) {
  resColor c;
  c.r = r;
  c.g = g;
  c.b = b;
  return c;
}

// The weight is not clamped, so values outside 0 to 1 extrapolate; colours are clamped only when
// written as bytes.
resColor resMix(resColor a, resColor b, float t) {
  return resRgb(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t);
}

resColor resScale(resColor a, float k) { return resRgb(a.r * k, a.g * k, a.b * k); }

uint32_t resHash(int x, int y, int seed) {
  // Unsigned arithmetic lets negative coordinates and large products wrap around in a defined way.
  uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^
               static_cast<uint32_t>(seed) * 0xcb1ab31fu;
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  return h;
}

// Keeps the top 24 bits, which a float holds exactly. Dividing all 32 could round up to 1.0 and
// break the open upper bound.
float resHashUnit(int x, int y, int seed) { return (resHash(x, y, seed) >> 8) / 16777216.0f; }

// The remainder of a negative number is negative in C++, hence the second step: wrap(-1, 8) gives
// 7.
static int wrap(int i, int n) { return ((i % n) + n) % n; }

// The slope is zero at both ends, so neighbouring noise cells join without a visible crease.
static float smooth(float t) { return t * t * (3.0f - 2.0f * t); }

float resNoise(float x, float y, int period, int seed) {
  float fx = std::floor(x), fy = std::floor(y);
  int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  float tx = smooth(x - fx), ty = smooth(y - fy);
  float a = resHashUnit(wrap(ix, period), wrap(iy, period), seed);
  float b = resHashUnit(wrap(ix + 1, period), wrap(iy, period), seed);
  float c = resHashUnit(wrap(ix, period), wrap(iy + 1, period), seed);
  float d = resHashUnit(wrap(ix + 1, period), wrap(iy + 1, period), seed);
  return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}

// Dividing by the summed weights, 0.875 for three octaves, keeps the range independent of the
// octave count. There must be at least one octave, and the period must have room to double once
// per octave without overflowing.
float resFbm(float x, float y, int period, int octaves, int seed) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; o++) {
    sum += amp * resNoise(x, y, period, seed + 131 * o);
    norm += amp;
    x *= 2;
    y *= 2;
    period *= 2;
    amp *= 0.5f;
  }
  return sum / norm;
}

resCells resCellular(float x, float y, int n, int seed) {
  resCells out;
  out.f1 = 1e9f;
  out.f2 = 1e9f;
  int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
  for (int dy = -1; dy <= 1; dy++)
    for (int dx = -1; dx <= 1; dx++) {
      int gx = cx + dx, gy = cy + dy;
      // The wrapped cell feeds only the hashes, while the point's position uses the unwrapped one,
      // so distances stay right across the seam.
      int wx = wrap(gx, n), wy = wrap(gy, n);
      float px = gx + 0.15f + 0.7f * resHashUnit(wx, wy, seed);
      float py = gy + 0.15f + 0.7f * resHashUnit(wx, wy, seed + 7);
      float ox = x - px, oy = y - py;
      float d = std::sqrt(ox * ox + oy * oy);
      if (d < out.f1) {
        // The old nearest distance becomes the second nearest, so it must be saved before being
        // overwritten.
        out.f2 = out.f1;
        out.f1 = d;
        out.id = static_cast<int>(resHash(wx, wy, seed + 13) & 0x7fffffff);
        out.nx = ox;
        out.ny = oy;
      } else if (d < out.f2) {
        out.f2 = d;
      }
    }
  return out;
}

float resBricks(float x, float y, float bw, float bh, float mortar, int *brickId) {
  int row = static_cast<int>(std::floor(y / bh));
  float shift = (row & 1) ? bw * 0.5f : 0.0f;
  int col = static_cast<int>(std::floor((x + shift) / bw));
  float lx = x + shift - col * bw, ly = y - row * bh;
  if (brickId) *brickId = static_cast<int>(resHash(col, row, 977) & 0x7fffffff);
  float edge = std::fmin(std::fmin(lx, bw - lx), std::fmin(ly, bh - ly));
  // The outer half mortar width of each brick is pure mortar, and the next half ramps up to 1.
  // With mortar 0.04, an edge distance of 0.02 gives 0, 0.03 gives 0.5 and 0.04 gives 1.
  float t = (edge - mortar * 0.5f) / (mortar * 0.5f);
  return t < 0 ? 0.0f : (t > 1 ? 1.0f : t);
}

static uint8_t toByte(float v) {
  float s = v * 255.0f + 0.5f;
  // Clamped before the cast, since converting an out-of-range float to a byte is undefined.
  if (s < 0) s = 0;
  if (s > 255) s = 255;
  return static_cast<uint8_t>(s);
}

void resSetPx(resImage &img, int x, int y, resColor c, float alpha) {
  if (x < 0 || y < 0 || x >= img.w || y >= img.h) return;
  uint8_t *p = img.px.data() + (static_cast<size_t>(y) * img.w + x) * img.channels;
  p[0] = toByte(c.r);
  p[1] = toByte(c.g);
  p[2] = toByte(c.b);
  if (img.channels == 4) p[3] = toByte(alpha);
}

// Unlike resSetPx, this does no bounds check: x and y must lie inside the image.
resColor resGetPx(const resImage &img, int x, int y) {
  const uint8_t *p = img.px.data() + (static_cast<size_t>(y) * img.w + x) * img.channels;
  return resRgb(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f);
}

void resFill(resImage &img, resColor c) {
  for (int y = 0; y < img.h; y++)
    for (int x = 0; x < img.w; x++) resSetPx(img, x, y, c);
}

resUvRect resUvOf(const resImage &img, resPxRect r) {
  resUvRect uv;
  uv.u0 = (r.x0 + 0.5f) / img.w;
  uv.u1 = (r.x1 - 0.5f) / img.w;
  // Pixel rows count down while v counts up, so the bottom row supplies v0. For rows 0 to 256 of a
  // 256-pixel image, v0 is 0.5/256 and v1 is 255.5/256.
  uv.v0 = 1.0f - (r.y1 - 0.5f) / img.h;
  uv.v1 = 1.0f - (r.y0 + 0.5f) / img.h;
  return uv;
}

resUvRect resUvDot(const resImage &img, int x, int y) {
  resUvRect uv;
  uv.u0 = uv.u1 = (x + 0.5f) / img.w;
  uv.v0 = uv.v1 = 1.0f - (y + 0.5f) / img.h;
  return uv;
}
