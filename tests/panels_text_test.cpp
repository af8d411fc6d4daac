// panels_text_test: the text cut rules, atlas coordinates, the pixel-to-device rule and the colour table.
#include <gtest/gtest.h>

#include "trelColor.h"
#include "trelDraw.h"
#include "trelDrawText.h"

TEST(PanelsText, CutRules) {
  struct Case { const char *s; int maxChars, maxWidth, gw, cells; } cases[] = {
    {"abcdefghijklmnopq", 64, 200, 8, 17},    // 17 characters fit in 200 pixels of 8-pixel cells
    {"abcdefghijklmnopq", 64, 200, 13, 15},   // floor(200 / 13) of them at 13 pixels
    {"abcdefghijklmnopq", 64, 7, 8, 0},       // narrower than one cell: nothing
    {"abcdefghijklmnopq", 64, 8, 8, 1},       // exactly one cell fits (remaining >= gw)
    {"Confirm", 4, 240, 8, 4},                // "Conf"
    {"Confirm", 64, 240, 8, 7},               // stops at the NUL
    {"", 64, 240, 8, 0},
    {"a\tb\x80" "c", 64, 240, 8, 5},          // bytes outside the atlas still take their cells
    {"Help", 0, 240, 8, 0},
    {"Help", 64, -5, 8, 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(trelTextCells(c.s, c.maxChars, c.maxWidth, c.gw), c.cells) << c.s << " " << c.maxWidth;
  }
}

TEST(PanelsText, AtlasMembershipIsBySignedByte) {
  int info[7] = {8, 16, 0, 12, 128, 32, 95};
  EXPECT_TRUE(trelCharInAtlas(' ', info));
  EXPECT_TRUE(trelCharInAtlas('~', info));
  EXPECT_FALSE(trelCharInAtlas('\t', info));
  EXPECT_FALSE(trelCharInAtlas(127, info));
  EXPECT_FALSE(trelCharInAtlas((char)0xE9, info));  // negative as a signed byte
  EXPECT_FALSE(trelCharInAtlas((char)0x80, info));
}

TEST(PanelsText, ComputeUVsWalksRowsOfCells) {
  int info[7] = {8, 16, 0, 12, 128, 32, 95};  // 16 columns of 8 rows
  float div[2] = {8.0f / 128.0f, 16.0f / 128.0f};
  float uv[8];
  computeUVs(uv, 0, info, div);
  float first[8] = {0, 0, div[0], 0, div[0], div[1], 0, div[1]};
  for (int i = 0; i < 8; i++) EXPECT_FLOAT_EQ(uv[i], first[i]) << i;
  computeUVs(uv, 17, info, div);  // row 1, column 1
  EXPECT_FLOAT_EQ(uv[0], div[0]);
  EXPECT_FLOAT_EQ(uv[1], div[1]);
  EXPECT_FLOAT_EQ(uv[4], 2 * div[0]);
  EXPECT_FLOAT_EQ(uv[5], 2 * div[1]);
  computeUVs(uv, 94, info, div);  // '~': row 5, column 14
  EXPECT_FLOAT_EQ(uv[0], 14 * div[0]);
  EXPECT_FLOAT_EQ(uv[1], 5 * div[1]);
}

TEST(PanelsDraw, PixelRectToDeviceCorners) {
  float c[8];
  int whole[4] = {0, 0, 600, 400};
  trelRectToDevice(whole, 600, 400, c);
  float wholeWant[8] = {-1, 1, 1, 1, 1, -1, -1, -1};
  for (int i = 0; i < 8; i++) EXPECT_FLOAT_EQ(c[i], wholeWant[i]) << i;
  int pixel[4] = {0, 0, 1, 1};
  trelRectToDevice(pixel, 600, 400, c);
  EXPECT_FLOAT_EQ(c[2], -1.0f + 2.0f / 600.0f);
  EXPECT_FLOAT_EQ(c[5], 1.0f - 2.0f / 400.0f);
  int off[4] = {-30, 390, 700, 20};  // off-screen parts are left to the viewport's clipping
  trelRectToDevice(off, 600, 400, c);
  EXPECT_FLOAT_EQ(c[0], -1.1f);
  EXPECT_FLOAT_EQ(c[5], -1.05f);
  // Two text rows gh apart meet without overlap.
  int row0[4] = {40, 80, 8, 18}, row1[4] = {40, 98, 8, 18};
  float a[8], b[8];
  trelRectToDevice(row0, 600, 400, a);
  trelRectToDevice(row1, 600, 400, b);
  EXPECT_NEAR(a[5], b[1], 1e-6);
}

// Every colour of the table, by name, as the panels are meant to look (their drawn pixels are checked by the
// GUI tests): a wrong or swapped entry shows here, whichever panel uses it.
TEST(PanelsDraw, ColourTable) {
  struct Case { int id; const char *name; float r, g, b; } cases[] = {
    {colorBlack, "Black", 0, 0, 0},
    {colorWhite, "White", 1, 1, 1},
    {colorRed, "Red", 1, 0, 0},
    {colorTan, "Tan", 0.95f, 0.85f, 0.68f},
    {colorUbuDir, "UbuDir", 231.0f / 256.0f, 229.0f / 256.0f, 228.0f / 256.0f},
    {colorDRed, "DRed", 139.0f / 255.0f, 0, 0},
    {colorLBlue, "LBlue", 0.2f, 0.3f, 1},
    {colorDBlue, "DBlue", 0, 0, 180.0f / 255.0f},
    {colorGray, "Gray", 0.5f, 0.5f, 0.5f},
    {colorLGray, "LGray", 0.7f, 0.7f, 0.7f},
    {colorMDGray, "MDGray", 0.4f, 0.4f, 0.4f},
    {colorDGray, "DGray", 0.3f, 0.3f, 0.3f},
    {colorGold, "Gold", 1, 0.9f, 0},
  };
  ASSERT_EQ(sizeof(cases) / sizeof(cases[0]), (size_t)numColors) << "one case per colour";
  for (int i = 0; i < numColors; i++) {
    const Case &c = cases[i];
    ASSERT_EQ(c.id, i) << c.name << ": the cases follow the enumeration";
    const float *v = getColor(c.id);
    EXPECT_EQ(v, trelColors[c.id]) << c.name;
    EXPECT_FLOAT_EQ(v[0], c.r) << c.name;
    EXPECT_FLOAT_EQ(v[1], c.g) << c.name;
    EXPECT_FLOAT_EQ(v[2], c.b) << c.name;
    EXPECT_FLOAT_EQ(v[3], 1.0f) << c.name << " is opaque";
  }
}
