// Resources: every image loads through SOIL at the size the generator makes it; the terrain atlas's cells are distinct and
// recognisable.
#include <gtest/gtest.h>

#include <SOIL/SOIL.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

struct loaded {
  int w = 0, h = 0, ch = 0;
  unsigned char *px = nullptr;
  explicit loaded(const std::string &rel) {
    std::string path = std::string(VIZ_SOURCE_DIR) + "/" + rel;
    px = SOIL_load_image(path.c_str(), &w, &h, &ch, SOIL_LOAD_AUTO);
  }
  ~loaded() {
    if (px) SOIL_free_image_data(px);
  }
  const unsigned char *at(int x, int y) const { return px + (static_cast<size_t>(y) * w + x) * ch; }
};

TEST(ResourcesImages, EveryImageLoadsAtItsSize) {
  struct imageCase {
    const char *file;
    int w, h;
  };
  const imageCase cases[] = {{"res/Terrain/atlas4.png", 512, 512}, {"res/model/Tree1UV.png", 256, 256},
                             {"res/model/Girl1.png", 256, 256},    {"res/model/PSS1.png", 256, 256},
                             {"res/model/wall1.png", 512, 512},    {"res/model/furnaceTex0.png", 256, 256}};
  for (const imageCase &c : cases) {
    loaded img(c.file);
    ASSERT_NE(img.px, nullptr) << c.file << ": " << SOIL_last_result();
    EXPECT_EQ(img.w, c.w) << c.file;
    EXPECT_EQ(img.h, c.h) << c.file;
    EXPECT_EQ(img.ch, 3) << c.file;
    EXPECT_EQ(img.w & (img.w - 1), 0) << c.file << " width is not a power of two";
    EXPECT_EQ(img.h & (img.h - 1), 0) << c.file << " height is not a power of two";
  }
}

class ResourcesAtlas : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(img.px, nullptr) << SOIL_last_result();
    ASSERT_GE(img.w, 384);
    ASSERT_EQ(img.w, img.h);
  }
  // Pixel columns (or rows) of cell c: those whose centre lies in its third of the image.
  int first(int c) const {
    int i = 0;
    while ((i + 0.5) * 3 / img.w < c) i++;
    return i;
  }
  int last(int c) const { return first(c + 1) - 1; }
  // Mean colour of tile k, which sits at column k mod 3, row k div 3 from the top.
  void mean(int k, double *rgb) const {
    rgb[0] = rgb[1] = rgb[2] = 0;
    int n = 0;
    for (int y = first(k / 3); y <= last(k / 3); y++)
      for (int x = first(k % 3); x <= last(k % 3); x++, n++)
        for (int i = 0; i < 3; i++) rgb[i] += img.at(x, y)[i] / 255.0;
    for (int i = 0; i < 3; i++) rgb[i] /= n;
  }
  loaded img{"res/Terrain/atlas4.png"};
};

TEST_F(ResourcesAtlas, BrushTilesLookLikeTheirNames) {
  double grass[3] = {};
  double dirt[3] = {};
  double stone[3] = {};
  double snow[3] = {};
  double iron[3] = {};
  mean(0, grass);
  mean(1, dirt);
  mean(2, stone);
  mean(3, snow);
  mean(4, iron);
  EXPECT_GT(grass[1], grass[0] + 0.1);  // green
  EXPECT_GT(grass[1], grass[2] + 0.1);
  EXPECT_GT(dirt[0], dirt[1]);          // brown: red over green over blue, and dark
  EXPECT_GT(dirt[1], dirt[2]);
  EXPECT_LT(dirt[0], 0.6);
  EXPECT_LT(std::fabs(stone[0] - stone[2]), 0.05);  // grey
  EXPECT_GT(snow[0] + snow[1] + snow[2], 2.5);      // near white
  // iron ore: grey rock with rust-coloured nuggets
  int rusty = 0, n = 0;
  for (int y = first(1); y <= last(1); y++)
    for (int x = first(1); x <= last(1); x++, n++) {
      const unsigned char *p = img.at(x, y);
      if (p[0] > p[2] + 50 && p[0] > p[1] + 20) rusty++;
    }
  EXPECT_GT(rusty, n / 50);
  EXPECT_LT(rusty, n / 2);
  // and no two of the nine cells look alike on average
  double all[9][3] = {};
  for (int k = 0; k < 9; k++) mean(k, all[k]);
  for (int a = 0; a < 9; a++)
    for (int b = a + 1; b < 9; b++) {
      double d = std::fabs(all[a][0] - all[b][0]) + std::fabs(all[a][1] - all[b][1]) + std::fabs(all[a][2] - all[b][2]);
      EXPECT_GT(d, 0.03) << "tiles " << a << " and " << b;
    }
}

}  // namespace
