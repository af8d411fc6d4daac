// panels_atlas_test: the glyph atlas builder on the program's own font, and the power-of-two search.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "trel/trelFT2Atlas.h"
#include "trelDrawText.h"

static const std::string fontPath = std::string(VIZ_SOURCE_DIR) + "/res/UbuntuMono-R.ttf";

TEST(PanelsAtlas, PowerOfTwoSearch) {
  struct Case { int gw, gh, n, side; } cases[] = {
    {8, 16, 95, 128},     // 64 gives 8 * 4 = 32 cells, 128 gives 16 * 8
    {8, 16, 32, 64},      // exactly enough cells at 64
    {8, 16, 33, 128},
    {1, 1, 1, 2},         // the search starts at 2
    {3, 3, 1, 4},         // 2 holds no 3-pixel cell at all
    {100, 100, 95, 1024},
    {0, 16, 95, 0},       // degenerate cells give no size instead of dividing by zero
    {8, -1, 95, 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(trelAtlasPowerOfTwo(c.gw, c.gh, c.n), c.side) << c.gw << "x" << c.gh << " n " << c.n;
  }
}

// Both atlases are built once from one face, as at start-up.
class PanelsRealFont : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    trelAtlasInitFT2(fontPath.c_str());
    for (int i = 0; i < 2; i++) atlas[i] = trelAtlasMakeRowAtlas(i == 0 ? 16 : 32, ' ', '~', info[i]);
  }
  static void TearDownTestSuite() {
    for (int i = 0; i < 2; i++) free(atlas[i]);
    FT_Done_Face(trelFT2AtlasData->ftFace);
    FT_Done_FreeType(trelFT2AtlasData->ftLib);
    free(trelFT2AtlasData);
    trelFT2AtlasData = nullptr;
  }
  // Coverage of pixel (x, y) of character c's cell.
  static int cellPixel(int f, char c, int x, int y) {
    const int *in = info[f];
    int k = c - in[5], cols = in[4] / in[0];
    return atlas[f][((k / cols) * in[1] + y) * in[4] + (k % cols) * in[0] + x];
  }
  // Lowest and highest inked rows, leftmost and rightmost inked columns of a cell; -1 when blank.
  static void inkBox(int f, char c, int box[4]) {
    box[0] = box[1] = box[2] = box[3] = -1;
    for (int y = 0; y < info[f][1]; y++) {
      for (int x = 0; x < info[f][0]; x++) {
        if (cellPixel(f, c, x, y) == 0) continue;
        if (box[0] < 0 || y < box[0]) box[0] = y;
        if (y > box[1]) box[1] = y;
        if (box[2] < 0 || x < box[2]) box[2] = x;
        if (x > box[3]) box[3] = x;
      }
    }
  }
  static unsigned char *atlas[2];
  static int info[2][7];
};
unsigned char *PanelsRealFont::atlas[2] = {nullptr, nullptr};
int PanelsRealFont::info[2][7] = {};

TEST_F(PanelsRealFont, CellAndAtlasSizes) {
  for (int f = 0; f < 2; f++) {
    const int *in = info[f];
    SCOPED_TRACE(f == 0 ? "16 px" : "32 px");
    EXPECT_EQ(in[5], 32);
    EXPECT_EQ(in[6], 95);
    // A monospace face: cells a little wider than half the height, about as tall as the requested size.
    EXPECT_GE(in[0], (f == 0 ? 16 : 32) * 4 / 10);
    EXPECT_LE(in[0], (f == 0 ? 16 : 32) * 8 / 10);
    EXPECT_GE(in[1], (f == 0 ? 16 : 32) * 9 / 10);
    EXPECT_LE(in[1], (f == 0 ? 16 : 32) * 14 / 10);
    // The smallest power of two that holds all 95 cells.
    int side = in[4];
    EXPECT_EQ(side & (side - 1), 0);
    EXPECT_GE((side / in[0]) * (side / in[1]), 95);
    EXPECT_LT((side / 2 / in[0]) * (side / 2 / in[1]), 95);
  }
  printf("16 px: cell %dx%d orient %d,%d atlas %d; 32 px: cell %dx%d orient %d,%d atlas %d\n", info[0][0],
         info[0][1], info[0][2], info[0][3], info[0][4], info[1][0], info[1][1], info[1][2], info[1][3], info[1][4]);
}

TEST_F(PanelsRealFont, CellsAreTightAroundAllGlyphs) {
  // Some glyph reaches each edge of the cell: the cell is exactly the union of the glyphs' extents.
  for (int f = 0; f < 2; f++) {
    int top = 1 << 20, bottom = -1, left = 1 << 20, right = -1;
    for (char c = ' '; c <= '~'; c++) {
      int box[4];
      inkBox(f, c, box);
      if (box[0] < 0) continue;
      top = std::min(top, box[0]);
      bottom = std::max(bottom, box[1]);
      left = std::min(left, box[2]);
      right = std::max(right, box[3]);
    }
    EXPECT_EQ(top, 0);
    EXPECT_EQ(bottom, info[f][1] - 1);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, info[f][0] - 1);
  }
}

TEST_F(PanelsRealFont, GlyphsShareOneBaselineInTheirOwnCells) {
  for (int f = 0; f < 2; f++) {
    int baseline = info[f][3];  // rows from the cell's top
    SCOPED_TRACE(f == 0 ? "16 px" : "32 px");
    // Letters without descenders end on the row above the baseline (anti-aliasing may add one faint row).
    for (char c : std::string("HExnz0")) {
      int box[4];
      inkBox(f, c, box);
      EXPECT_GE(box[1], baseline - 1) << c;
      EXPECT_LE(box[1], baseline) << c;
    }
    // Descenders go below it, so the cells are in code order and not shifted.
    for (char c : std::string("gjpqy")) {
      int box[4];
      inkBox(f, c, box);
      EXPECT_GT(box[1], baseline + 1) << c;
    }
    int dot[4], quote[4], space[4], under[4];
    inkBox(f, '.', dot);
    inkBox(f, '\'', quote);
    inkBox(f, ' ', space);
    inkBox(f, '_', under);
    EXPECT_GT(dot[0], baseline - info[f][1] / 3);        // the full stop sits low
    EXPECT_LT(quote[1], baseline - info[f][1] / 3);      // the apostrophe sits high
    EXPECT_GE(under[0], baseline - 1);                   // the underscore lies on or below the baseline
    EXPECT_EQ(space[0], -1);                             // the space cell is blank
  }
}

TEST_F(PanelsRealFont, TildeIsTheLastEntryAndHasItsCell) {
  for (int f = 0; f < 2; f++) {
    EXPECT_TRUE(trelCharInAtlas('~', info[f]));
    EXPECT_FALSE(trelCharInAtlas(127, info[f]));
    int box[4];
    inkBox(f, '~', box);
    EXPECT_GE(box[0], 0);
  }
}

// The failure messages go to standard output; the death tests look for them there.
static void initToStderr(const char *path) {
  dup2(2, 1);
  trelAtlasInitFT2(path);
}

TEST(PanelsAtlasDeath, MissingOrBadFontEndsWithAMessage) {
  char dir[] = "/tmp/panels_atlas_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string bad = std::string(dir) + "/notAFont.ttf";
  FILE *f = fopen(bad.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fputs("this is not a TrueType file\n", f);
  fclose(f);
  std::string missing = std::string(dir) + "/missing.ttf";
  std::string fifo = std::string(dir) + "/fifo.ttf";  // FreeType would wait on it for a writer for ever
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EXIT(initToStderr(missing.c_str()), ::testing::ExitedWithCode(1), "FontError");
  EXPECT_EXIT(initToStderr(bad.c_str()), ::testing::ExitedWithCode(1), "FontError");
  EXPECT_EXIT((alarm(20), initToStderr(fifo.c_str())), ::testing::ExitedWithCode(1), "not a regular file");
  remove(bad.c_str());
  remove(fifo.c_str());
  rmdir(dir);
}
