// resPaint: procedural patterns (hashed value noise, cellular noise, bricks) and pixel painting for textures.
#ifndef RES_PAINT_H
#define RES_PAINT_H

#include "resPng.h"

// No state: every pattern is a pure function of its arguments, so textures come out identical every run.

struct resColor {
  float r = 0, g = 0, b = 0;
};

// A texture coordinate rectangle with v = 0 at the image's bottom, as the models' texture coordinates read it.
struct resUvRect {
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

// A pixel rectangle of an image, x0..x1 and y0..y1 exclusive at the top end, y counted from the top row.
struct resPxRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

resColor resRgb(float r, float g, float b);
resColor resMix(resColor a, resColor b, float t);
resColor resScale(resColor a, float k);

uint32_t resHash(int x, int y, int seed);
float resHashUnit(int x, int y, int seed);                   // in [0, 1)
// Value noise in [0, 1) with integer lattice period `period` (seamless over that many units).
float resNoise(float x, float y, int period, int seed);
// Sum of octaves, each doubling the frequency and period; result in about [0, 1).
float resFbm(float x, float y, int period, int octaves, int seed);

// Jittered-grid cellular noise over a period of n x n cells, on coordinates in cell units.
struct resCells {
  float f1 = 0, f2 = 0;     // distance to the nearest and second nearest feature point
  int id = 0;               // hash of the nearest point's cell, for per-cell colour
  float nx = 0, ny = 0;     // offset from the nearest point
};
resCells resCellular(float x, float y, int n, int seed);

// Running bond bricks on world coordinates: returns 1 inside a brick, falling to 0 in the mortar;
// `brickId` gets a hash of the brick for per-brick shading.
float resBricks(float x, float y, float bw, float bh, float mortar, int *brickId);

void resSetPx(resImage &img, int x, int y, resColor c, float alpha = 1.0f);
resColor resGetPx(const resImage &img, int x, int y);
void resFill(resImage &img, resColor c);
// Paints `fn(wx, wy)` over a pixel rectangle mapped onto a world-sized face (wx along x, wy up).
template <typename F>
void resPaintRect(resImage &img, resPxRect r, float worldW, float worldH, F fn) {
  for (int y = r.y0; y < r.y1; y++)
    for (int x = r.x0; x < r.x1; x++) {
      float wx = (x + 0.5f - r.x0) / (r.x1 - r.x0) * worldW;
      float wy = (r.y1 - (y + 0.5f)) / (r.y1 - r.y0) * worldH;
      resSetPx(img, x, y, fn(wx, wy));
    }
}
// Texture coordinates of the inside of a pixel rectangle, pulled in half a pixel so mipmaps do not bleed.
resUvRect resUvOf(const resImage &img, resPxRect r);
// Texture coordinates of one pixel's centre, for flat-coloured parts.
resUvRect resUvDot(const resImage &img, int x, int y);

#endif
