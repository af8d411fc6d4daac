// Resources: each terrain tile is periodic over its cell, so painted ground tiles without seams.
#include <gtest/gtest.h>

#include <cmath>

#include "resAtlas.h"

namespace {

float colourGap(resColor a, resColor b) { return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b); }

// One period further along s or t must give the same colour; a pattern that is not periodic shows a seam at
// every cell border when the tile repeats.
TEST(ResourcesAtlasTiles, RepeatAfterOneCell) {
  for (int k = 0; k < resAtlasTiles; k++)
    for (int i = 0; i < 40; i++)
      for (int j = 0; j < 40; j++) {
        float s = (i + 0.37f) / 40, t = (j + 0.61f) / 40;
        resColor c = resAtlasTile(k, s, t);
        ASSERT_LT(colourGap(c, resAtlasTile(k, s + 1, t)), 0.02f) << resAtlasTileName(k) << " at " << s << "," << t;
        ASSERT_LT(colourGap(c, resAtlasTile(k, s, t + 1)), 0.02f) << resAtlasTileName(k) << " at " << s << "," << t;
      }
}

}  // namespace
