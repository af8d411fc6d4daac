// resAtlas: paints the 3 x 3 terrain tile atlas and describes which tile index sits in which cell.
#include "resAtlas.h"

#include <cmath>
#include <cstdio>


// Maps a tile index and cell-local coordinates to a colour and composes the nine tiles into one
// image. The painters layer seeded noise over base colours, and several cut cracks, joints or
// pebbles out of a cell pattern. resAtlasMake finds the cell of each pixel and calls its painter
// through kTiles, while resAtlasReadme describes the same layout using kTileNames. The two tables
// are parallel, so a tile has to hold the same position in both.
static const char *kTileNames[resAtlasTiles] = {"grass",       "dirt",   "stone",      "snow", "iron ore",
                                                "sand",        "gravel", "cobblestone", "cracked clay"};

const char *resAtlasTileName(int tile) {
  return tile >= 0 && tile < resAtlasTiles ? kTileNames[tile] : "";
}

static float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Linear ramp from 0 at lo to 1 at hi, clamped outside; lo and hi must differ. band(0.5, 0.25,
// 0.75) gives 0.5.
static float band(float v, float lo, float hi) { return clamp01((v - lo) / (hi - lo)); }

// Every tile is a function of its cell-local coordinates s, t in [0, 1) with period 1, so it tiles seamlessly.
static resColor grass(float s, float t) {
  // The third argument repeats the factor on s and t. Change them together, or the pattern no
  // longer closes at the cell's edge.
  float base = resFbm(s * 6, t * 6, 6, 4, 11);
  float fine = resNoise(s * 96, t * 96, 96, 12);
  float clump = resFbm(s * 3, t * 3, 3, 2, 13);
  resColor c = resMix(resRgb(0.16f, 0.36f, 0.09f), resRgb(0.38f, 0.63f, 0.19f), base);
  c = resScale(c, 0.78f + 0.4f * fine);
  // Starts at zero weight at the threshold, so patches have no hard rim: clump 0.71 gives 0.5 *
  // 0.6 = 0.3 of the yellower green.
  if (clump > 0.62f) c = resMix(c, resRgb(0.42f, 0.55f, 0.16f), band(clump, 0.62f, 0.8f) * 0.6f);
  return c;
}

static resColor dirt(float s, float t) {
  float base = resFbm(s * 5, t * 5, 5, 5, 21);
  resColor c = resMix(resRgb(0.33f, 0.22f, 0.13f), resRgb(0.54f, 0.37f, 0.22f), base);
  c = resScale(c, 0.85f + 0.3f * resNoise(s * 80, t * 80, 80, 22));
  resCells p = resCellular(s * 12, t * 12, 12, 23);
  float size = 0.1f + 0.12f * resNoise(s * 24, t * 24, 24, 24);
  // Only cells whose id divides by 4 carry a pebble; its rim fades into the soil over the last
  // 0.03 of the radius.
  if (p.id % 4 == 0 && p.f1 < size) {
    float shade = 0.85f - 1.5f * p.ny;
    c = resMix(c, resScale(resRgb(0.40f, 0.29f, 0.19f), shade), band(size - p.f1, 0.0f, 0.03f));
  }
  float dark = resFbm(s * 10, t * 10, 10, 3, 25);
  return resScale(c, 0.8f + 0.35f * dark);
}

// Shared by stone and ironOre. It uses the seeds from seed to seed + 5, so a new caller should
// pick a base with that range in mind.
static resColor rock(float s, float t, int seed) {
  // warped coordinates make the cracks wander instead of running straight between cells
  float wx = s + 0.08f * (resFbm(s * 4, t * 4, 4, 3, seed + 3) - 0.5f);
  float wy = t + 0.08f * (resFbm(s * 4, t * 4, 4, 3, seed + 4) - 0.5f);
  float base = resFbm(s * 3, t * 3, 3, 6, seed);
  resColor c = resMix(resRgb(0.33f, 0.33f, 0.35f), resRgb(0.66f, 0.65f, 0.63f), band(base, 0.25f, 0.75f));
  // Folds the noise about its middle: 0.5 gives a ridge of 1, while 0 and 1 both give 0.
  float ridge = 1.0f - std::fabs(2.0f * resFbm(s * 5, t * 5, 5, 4, seed + 5) - 1.0f);
  c = resScale(c, 0.85f + 0.25f * ridge);
  c = resScale(c, 0.9f + 0.2f * resNoise(s * 96, t * 96, 96, seed + 1));
  resCells k = resCellular(wx * 3, wy * 3, 3, seed + 2);
  // f2 - f1 is 0 on the border between two cells, so the ramp darkens the border to half
  // brightness and ends 0.035 away from it.
  float crack = band(k.f2 - k.f1, 0.0f, 0.035f);
  return resScale(c, 0.5f + 0.5f * crack);
}

static resColor stone(float s, float t) { return rock(s, t, 31); }

static resColor snow(float s, float t) {
  float base = resFbm(s * 4, t * 4, 4, 4, 41);
  resColor c = resMix(resRgb(0.80f, 0.85f, 0.95f), resRgb(0.98f, 0.98f, 1.0f), band(base, 0.25f, 0.75f));
  float fine = resNoise(s * 128, t * 128, 128, 42);
  c = resScale(c, 0.96f + 0.05f * fine);
    // sparkles on a 170-step lattice, wrapped so the tile stays periodic
  int gx = static_cast<int>(std::floor(s * 170)) % 170, gy = static_cast<int>(std::floor(t * 170)) % 170;
  // The added 170 handles negative coordinates: s = -0.01 gives gx = -2, which becomes step 168.
  if (resHashUnit((gx + 170) % 170, (gy + 170) % 170, 43) > 0.985f) c = resRgb(1, 1, 1);
  return c;
}

static resColor ironOre(float s, float t) {
  resColor c = rock(s, t, 51);
  float wx = s + 0.05f * (resFbm(s * 8, t * 8, 8, 3, 56) - 0.5f);
  float wy = t + 0.05f * (resFbm(s * 8, t * 8, 8, 3, 57) - 0.5f);
  resCells k = resCellular(wx * 7, wy * 7, 7, 54);
  // Taken from the id rather than from s and t, so the whole nugget agrees on one radius.
  float size = 0.16f + 0.1f * resHashUnit(k.id, 1, 58);
  if (k.id % 3 != 0 && k.f1 < size) {
    float inner = band(size - k.f1, 0.0f, 0.03f);
    float shade = 1.05f - 1.4f * k.ny - 0.6f * k.nx;
    resColor ore = resMix(resRgb(0.82f, 0.58f, 0.40f), resRgb(0.62f, 0.34f, 0.20f), resHashUnit(k.id, 2, 59));
    ore = resScale(ore, shade * (0.8f + 0.4f * resNoise(s * 90, t * 90, 90, 55)));
    // The rock under a nugget is first darkened to 0.55, which leaves a shadowed rim where inner
    // is still near 0.
    c = resMix(resScale(c, 0.55f), ore, inner);
  }
  return c;
}

static resColor sand(float s, float t) {
  float warp = resFbm(s * 3, t * 3, 3, 3, 61);
  // Whole-number factors on t and s (7 and 1) make the sine complete full turns across the cell; a
  // fractional factor would show a seam.
  float ripple = 0.5f + 0.5f * std::sin(6.2831853f * (t * 7 + s * 1 + warp * 1.5f));
  resColor c = resMix(resRgb(0.80f, 0.71f, 0.48f), resRgb(0.93f, 0.86f, 0.64f), 0.35f + 0.4f * ripple);
  return resScale(c, 0.9f + 0.18f * resNoise(s * 128, t * 128, 128, 62));
}

static resColor gravel(float s, float t) {
  resCells k = resCellular(s * 14, t * 14, 14, 71);
  static const resColor pal[4] = {resRgb(0.58f, 0.49f, 0.38f), resRgb(0.46f, 0.38f, 0.29f),
                                  resRgb(0.66f, 0.58f, 0.47f), resRgb(0.52f, 0.47f, 0.42f)};
  resColor c = pal[k.id % 4];
  float shade = 1.0f - 1.1f * k.ny - 0.4f * k.nx;
  c = resScale(c, shade);
  float gap = band(k.f2 - k.f1, 0.0f, 0.12f);
  return resMix(resRgb(0.16f, 0.14f, 0.12f), c, gap);
}

static resColor cobble(float s, float t) {
  resCells k = resCellular(s * 5, t * 5, 5, 81);
  float tone = 0.8f + 0.35f * resHashUnit(k.id, 0, 82);
  resColor c = resScale(resRgb(0.52f, 0.50f, 0.47f), tone);
  c = resScale(c, 0.85f + 0.3f * resFbm(s * 16, t * 16, 16, 3, 83));
  c = resScale(c, 1.0f - 0.7f * k.ny);
  // Below 0.02 the joint is pure mortar, above 0.16 pure stone; a difference of 0.09 mixes them
  // evenly.
  float mortar = band(k.f2 - k.f1, 0.02f, 0.16f);
  return resMix(resRgb(0.22f, 0.20f, 0.17f), c, mortar);
}

static resColor clay(float s, float t) {
  float base = resFbm(s * 5, t * 5, 5, 4, 91);
  resColor c = resMix(resRgb(0.55f, 0.32f, 0.19f), resRgb(0.72f, 0.47f, 0.29f), base);
  resCells k = resCellular(s * 5, t * 5, 5, 92);
  float wobble = 0.02f * resNoise(s * 40, t * 40, 40, 93);
  float crack = band(k.f2 - k.f1 + wobble, 0.015f, 0.04f);
  // A soft shadow beside the crack: the factor is 0.75 on the border, 0.875 at a difference of 0.1
  // and 1 from 0.2 on.
  c = resScale(c, 1.0f - 0.25f * band(0.2f - (k.f2 - k.f1), 0.0f, 0.2f));
  return resMix(resRgb(0.20f, 0.11f, 0.07f), c, crack);
}

typedef resColor (*tileFn)(float, float);
static const tileFn kTiles[resAtlasTiles] = {grass, dirt, stone, snow, ironOre, sand, gravel, cobble, clay};

// The index is not checked here, unlike in resAtlasTileName; callers must pass 0 to 8.
resColor resAtlasTile(int tile, float s, float t) { return kTiles[tile](s, t); }

resImage resAtlasMake(void) {
  resImage img = resImageMake(resAtlasSize, resAtlasSize, 3);
  for (int y = 0; y < resAtlasSize; y++)
    for (int x = 0; x < resAtlasSize; x++) {
      // Samples pixel centres scaled to 0..3. Since 512 does not divide by 3, x = 170 gives 0.999
      // (column 0) and x = 171 gives 1.005 (column 1), so the columns are 171, 170 and 171 pixels
      // wide.
      float cx = (x + 0.5f) * 3.0f / resAtlasSize, cy = (y + 0.5f) * 3.0f / resAtlasSize;
      int col = static_cast<int>(cx), row = static_cast<int>(cy);
      resSetPx(img, x, y, kTiles[row * 3 + col](cx - col, cy - row));
    }
  return img;
}

std::string resAtlasReadme(void) {
  std::string out;
  char line[512] = "";
  snprintf(line, sizeof line,
           "Terrain atlas res/Terrain/atlas4.png: %d x %d pixels, 3 x 3 cells of a third each.\n"
           "A vertex's tile index texi k sits in column k mod 3 and row k div 3 counted from the image's top;\n"
           "in texture coordinates (v = 0 is the image's bottom row after the vertical flip at load) cell k\n"
           "spans u from (k mod 3)/3 to (k mod 3 + 1)/3 and v from (2 - k div 3)/3 to (3 - k div 3)/3.\n\n",
           resAtlasSize, resAtlasSize);
  out += line;
  out += "| texi | tile | u | v | where in the image |\n|---|---|---|---|---|\n";
  static const char *kWhere[3] = {"top", "middle", "bottom"};
  static const char *kCol[3] = {"left", "centre", "right"};
  static const char *kThirds[4] = {"0", "1/3", "2/3", "1"};
  for (int k = 0; k < resAtlasTiles; k++) {
    int col = k % 3, row = k / 3;
    // v counts upwards but rows count downwards, hence 2 - row. For k = 7, col is 1 and row is 2,
    // giving u 1/3-2/3 and v 0-1/3.
    snprintf(line, sizeof line, "| %d | %s | %s-%s | %s-%s | %s %s |\n", k, kTileNames[k], kThirds[col],
             kThirds[col + 1], kThirds[2 - row], kThirds[3 - row], kWhere[row], kCol[col]);
    out += line;
  }
  // This text is fixed rather than built from kTileNames, so reordering the tiles means editing it
  // by hand.
  out += "\nThe texture brushes paint texi 0 Grass, 1 Dirt, 2 Stone, 3 Snow, 4 Iron. The hot square shows the\n"
         "middle cell of the bottom row (u 0.33-0.66, v 0-0.33), texi 7, cobblestone.\n";
  return out;
}
