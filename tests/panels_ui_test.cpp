// panels_ui_test: panel layout at every window size, the pause menu, click routing, the name field, the
// inventory list, dragging and snapping, the bag and hot bars.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "logNotice.h"
#include "plimbUi.h"
#include "trel.h"
#include "trel/trelFT2Atlas.h"
#include "trelInv.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

static const std::string fontPath = std::string(VIZ_SOURCE_DIR) + "/res/UbuntuMono-R.ttf";

// A fresh start-up state (600 x 400 window, empty bag) for every test, measured with the real font.
class PanelsUi : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    trelAtlasInitFT2(fontPath.c_str());
    int info[7];
    for (int f = 0; f < 2; f++) {
      free(trelAtlasMakeRowAtlas(f == 0 ? 16 : 32, ' ', '~', info));
      int *cell = f == 0 ? uiGlyph16 : uiGlyph32;
      cell[0] = info[0];
      cell[1] = info[1];
    }
    FT_Done_Face(trelFT2AtlasData->ftFace);
    FT_Done_FreeType(trelFT2AtlasData->ftLib);
    free(trelFT2AtlasData);
    trelFT2AtlasData = nullptr;
  }
  void SetUp() override {
    uiReset();
    screenDims[0] = 600;
    screenDims[1] = 400;
    initInv();
    initUI();
  }
  void TearDown() override { uiReset(); }
  static void resize(int w, int h) {
    screenDims[0] = w;
    screenDims[1] = h;
    uiLayout();
  }
  // A left press at window pixel (x, y) outside the pause menu, as the dispatch makes it.
  static int press(int x, int y) { return uiPanelClick(x, y, uiGlyph16[0]); }
  // The same, at (dx, dy) from the top-left corner of rectangle r.
  static int pressIn(const int *r, int dx, int dy) { return press(r[0] + dx, r[1] + dy); }
  static int items() { return arrayListGetLength(&myInv->items); }
  static void addItems(int n) {
    trelItem proto = myUis.createItem.tempItem;
    for (int i = 0; i < n; i++) {
      snprintf(proto.name, sizeof(proto.name), "item%d", i);
      addItemInv(myInv, copyTrelItem(&proto));
    }
  }
};

static void expectRect(const int *r, int x, int y, int w, int h) {
  EXPECT_EQ(r[0], x);
  EXPECT_EQ(r[1], y);
  EXPECT_EQ(r[2], w);
  EXPECT_EQ(r[3], h);
}

static bool inside(const int *r, int W, int H) {
  return r[0] >= 0 && r[1] >= 0 && r[0] + r[2] <= W && r[1] + r[3] <= H;
}

static bool overlap(const int *a, const int *b) {
  return a[0] < b[0] + b[2] && b[0] < a[0] + a[2] && a[1] < b[1] + b[3] && b[1] < a[1] + a[3];
}

TEST(PanelsFitRect, KeptMovedOrCut) {
  const int area[4] = {0, 0, 600, 400};
  struct Case { int in[4], out[4]; } cases[] = {
    {{40, 40, 240, 320}, {40, 40, 240, 320}},    // fits: kept
    {{520, 40, 240, 320}, {360, 40, 240, 320}},  // past the right edge: moved left the least
    {{-30, -5, 100, 50}, {0, 0, 100, 50}},       // past the top-left corner
    {{300, 390, 50, 50}, {300, 350, 50, 50}},    // past the bottom
    {{100, 100, 700, 500}, {0, 0, 600, 400}},    // larger than the area: cut and aligned
    {{0, 0, 600, 400}, {0, 0, 600, 400}},        // exactly the area
  };
  for (const Case &c : cases) {
    int out[4];
    plimbFitRect(c.in, area, out);
    SCOPED_TRACE(::testing::Message() << c.in[0] << "," << c.in[1] << " " << c.in[2] << "x" << c.in[3]);
    expectRect(out, c.out[0], c.out[1], c.out[2], c.out[3]);
  }
  const int inner[4] = {10, 20, 100, 100};
  int r[4] = {0, 0, 50, 50};
  plimbFitRect(r, inner, r);  // in place
  expectRect(r, 10, 20, 50, 50);
}

TEST_F(PanelsUi, StartUpState) {
  int shown[numMinimized] = {0, -1, -1, 0, 0, 0, 0};
  for (int i = 0; i < numMinimized; i++) EXPECT_EQ(myUis.minimized[i], shown[i]) << i;
  EXPECT_EQ(*myUis.health.curHealth, 180);
  EXPECT_EQ(*myUis.health.maxMana, 100);
  const trelItem &t = myUis.createItem.tempItem;
  EXPECT_EQ(t.id, structure);
  EXPECT_STREQ(t.name, "Furnace");
  EXPECT_FLOAT_EQ(t.type.sword.weight, 12.3f);
  EXPECT_FLOAT_EQ(t.type.sword.sharpness, 100.0f);
  EXPECT_EQ(myUis.inventory.bag, myInv);
  EXPECT_EQ(myUis.itemScroll.data, &myInv->items);
  EXPECT_EQ(arrayListGetLength(myGlobList), 5);
  EXPECT_EQ(arrayListGetLength(myCheatList), 9);  // the original six, then Raise, Lower, Flatten
  EXPECT_STREQ(helpStrings[0], "W/S forward + back");
  EXPECT_STREQ(helpStrings[13], "P   Toggle Save Unloaded Chunks");
}

// The help panel names every key a player needs (the README's controls), each line within the panel's width.
TEST(PanelsHelp, ListsTheKeysAPlayerNeeds) {
  const char *keys[] = {"W/S", "A/D", "Q/E", "Space", "L-Shift", "Esc", "Shift+1", "Shift+2", "Shift+3", "1-0",
                        "Right click", "Wheel", "Ctrl+Z", "Ctrl+Y", "C/V", "R ", "F ", "X ", "T ", "G ", "Z ", "P ", "Home",
                        "[ ]", "Shift+[ ]", "Del", ",/.", "M "};
  for (const char *k : keys) {
    bool found = false;
    for (int i = 0; i < numHelpLines; i++) found = found || std::string(helpLine(i)).find(k) != std::string::npos;
    EXPECT_TRUE(found) << k;
  }
  for (int i = 0; i < numHelpLines; i++) EXPECT_LE((int)strlen(helpLine(i)) * 8 + 2, 250) << helpLine(i);
  EXPECT_STREQ(helpLine(numHelpLines), "");
}

// The rule at the sizes a player meets: each panel's own rectangle where it fits, else the fallback rule.
TEST_F(PanelsUi, LayoutAtTheUsualSizes) {
  struct Case { int W, H, bar[3][4], form[4], inv[4]; } cases[] = {
    // 600 x 400: the bars in one row right of the help panel; form and inventory below the text band, cut
    // to end above the row kept over the bars.
    {600, 400, {{288, 347, 89, 100}, {393, 347, 89, 100}, {498, 347, 89, 100}}, {360, 40, 240, 281},
     {280, 40, 240, 281}},
    // 800 x 600: the same row, wider bars; form and inventory at their own places.
    {800, 600, {{288, 547, 156, 100}, {460, 547, 156, 100}, {632, 547, 156, 100}}, {520, 40, 240, 320},
     {280, 40, 240, 320}},
    // 1280 x 800 (full screen on such a display): everything at its own place, the bars 100 above the bottom.
    {1280, 800, {{320, 700, 200, 100}, {560, 700, 200, 100}, {800, 700, 200, 100}}, {520, 40, 240, 320},
     {280, 40, 240, 320}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.W << "x" << c.H);
    resize(c.W, c.H);
    const hotScrollUi *bars[3] = {&myUis.itemScroll, &myUis.globScroll, &myUis.cheatScroll};
    for (int i = 0; i < 3; i++) expectRect(bars[i]->XYWH, c.bar[i][0], c.bar[i][1], c.bar[i][2], c.bar[i][3]);
    expectRect(myUis.createItem.XYWH, c.form[0], c.form[1], c.form[2], c.form[3]);
    expectRect(myUis.inventory.XYWH, c.inv[0], c.inv[1], c.inv[2], c.inv[3]);
    expectRect(uiStatusRow, 68, 2, c.W - 72, 19);
    expectRect(uiNoticeRow, 68, 21, c.W - 72, 19);
    EXPECT_EQ(uiBandBottom, 40);
    // The help panel at its own place, as high as the lines of its page need.
    expectRect(myUis.help.XYWH, 30, 40, 250, 36 + uiHelpPageLines() * uiHelpStep);
  }
}

// The help panel's rows: 22 apart where there is room, closer (15 at least) on a low window, then pages that
// share the lines evenly; whatever the number of lines the panel ends inside the window.
TEST(PanelsHelp, RowsCloseUpThenGoOnPages) {
  struct Case { int H, lines, step, rows, pages; } cases[] = {
    {1080, 21, 22, 21, 1}, {600, 21, 22, 21, 1}, {500, 21, 20, 21, 1}, {480, 21, 19, 21, 1},
    {400, 19, 17, 19, 1},  {400, 20, 16, 20, 1},  {400, 21, 15, 21, 1},  // today's 21 on one page at 600 x 400
    {400, 22, 15, 11, 2},  {400, 24, 15, 12, 2}, {400, 42, 15, 21, 2}, {400, 43, 15, 15, 3},
    {600, 30, 17, 30, 1},  {600, 34, 15, 34, 1}, {600, 35, 15, 18, 2}, {3000, 21, 22, 21, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << "H " << c.H << ", " << c.lines << " lines");
    int step = 0, rows = 0, pages = 0;
    helpPagesFor(c.H, c.lines, &step, &rows, &pages);
    EXPECT_EQ(step, c.step);
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(pages, c.pages);
    EXPECT_GE(rows * pages, c.lines);
    EXPECT_LE(40 + 36 + rows * step, c.H) << "the panel ends inside the window";
  }
}

// Z shows the first page, turns the pages and closes after the last; a press on the panel turns a page too.
TEST_F(PanelsUi, HelpPagesTurnWithZAndAPress) {
  resize(600, 400);
  ASSERT_EQ(myUis.minimized[minHelp], 0);
  if (uiHelpPages == 1) {
    uiHelpKey();
    EXPECT_EQ(myUis.minimized[minHelp], -1);
    uiHelpKey();
    EXPECT_EQ(myUis.minimized[minHelp], 0);
  }
  // On a window too low for every line, the pages: 500 x 250 pixels of room hold 8 lines a page.
  resize(600, 250);
  int pages = uiHelpPages;
  ASSERT_GT(pages, 1);
  char title[64] = "";
  for (int p = 0; p < pages; p++) {
    EXPECT_EQ(uiHelpPage, p);
    EXPECT_EQ(myUis.minimized[minHelp], 0);
    helpTitle(title, sizeof(title));
    char want[64] = "";
    snprintf(want, sizeof(want), "Help Screen %d/%d (Z: %s)", p + 1, pages, p + 1 < pages ? "more" : "close");
    EXPECT_STREQ(title, want);
    EXPECT_EQ(myUis.help.XYWH[3], 36 + uiHelpPageLines() * uiHelpStep);
    EXPECT_TRUE(inside(myUis.help.XYWH, 600, 250));
    uiHelpKey();
  }
  EXPECT_EQ(myUis.minimized[minHelp], -1);
  uiHelpKey();
  EXPECT_EQ(uiHelpPage, 0);
  pressIn(myUis.help.XYWH, 100, 60);  // on a line: the next page
  EXPECT_EQ(uiHelpPage, 1);
  pressIn(myUis.help.XYWH, myUis.help.XYWH[2] - 4, 4);  // the red mark still closes
  EXPECT_EQ(myUis.minimized[minHelp], -1);
}

// At any size from 600 x 400 up, nothing a player needs leaves the window or hides under a bar, and the lines of
// text in the band and above the bars touch no panel's title or close mark.
TEST_F(PanelsUi, LayoutKeepsEverythingInsideAndClearOfTheBars) {
  const int sizes[][2] = {{600, 400}, {601, 401}, {640, 480}, {800, 600}, {1011, 400}, {1012, 400}, {1024, 768},
                          {1280, 800}, {1366, 768}, {1920, 1080}, {3840, 2160}, {600, 1200}, {2000, 400}};
  for (const auto &s : sizes) {
    int W = s[0], H = s[1];
    SCOPED_TRACE(::testing::Message() << W << "x" << H);
    resize(W, H);
    EXPECT_TRUE(inside(myUis.help.XYWH, W, H));
    EXPECT_TRUE(inside(myUis.createItem.XYWH, W, H));
    EXPECT_TRUE(inside(myUis.inventory.XYWH, W, H));
    // The form keeps room for its fields, the stats and the Confirm bar; the inventory for ten rows.
    EXPECT_GE(myUis.createItem.XYWH[3], 260);
    EXPECT_GE(invVisibleRows(&myUis.inventory, uiGlyph16[1]), 10);
    // The help panel's lines end inside it: the last separator at 32 + 15 per line at least, 2 high.
    EXPECT_GE(myUis.help.XYWH[3], 32 + 15 * uiHelpPageLines() + 2);
    EXPECT_GE(myUis.help.XYWH[2], 2 + (int)strlen(helpStrings[13]) * uiGlyph16[0]);
    const hotScrollUi *bars[3] = {&myUis.itemScroll, &myUis.globScroll, &myUis.cheatScroll};
    int e[3][4];
    for (int i = 0; i < 3; i++) {
      hotBarExtent(bars[i], uiGlyph16[1], e[i]);
      EXPECT_TRUE(inside(e[i], W, H)) << "bar " << i;
      // "chunkInfo", the longest brush label, is shown whole.
      EXPECT_GE(bars[i]->XYWH[2], 9 * uiGlyph16[0]) << "bar " << i;
      EXPECT_FALSE(overlap(e[i], myUis.help.XYWH)) << "bar " << i;
      EXPECT_FALSE(overlap(e[i], myUis.createItem.XYWH)) << "bar " << i;
      EXPECT_FALSE(overlap(e[i], myUis.inventory.XYWH)) << "bar " << i;
      EXPECT_FALSE(overlap(e[i], uiBarStatus)) << "bar " << i;
      for (int k = 0; k < i; k++) EXPECT_FALSE(overlap(e[i], e[k])) << "bars " << k << ", " << i;
    }
    // Each panel's top strip (title bar and close mark, its first 28 rows) is clear of every line of text.
    const int *panels[3] = {myUis.help.XYWH, myUis.createItem.XYWH, myUis.inventory.XYWH};
    const int *rows[3] = {uiStatusRow, uiNoticeRow, uiBarStatus};
    for (const int *p : panels) {
      const int strip[4] = {p[0], p[1], p[2], 28};
      for (const int *r : rows) {
        EXPECT_TRUE(inside(r, W, H));
        EXPECT_FALSE(overlap(strip, r)) << "a text row over a panel's title at " << p[0] << "," << p[1];
      }
      EXPECT_FALSE(overlap(p, uiBarStatus));
    }
    const int square[4] = {0, 0, 64, 64};
    EXPECT_FALSE(overlap(square, uiStatusRow));
    EXPECT_FALSE(overlap(square, uiNoticeRow));
    pauseLayoutRects m;
    pauseLayout(W, H, uiGlyph32[0], &m);
    EXPECT_TRUE(inside(m.panel, W, H));
    EXPECT_FALSE(overlap(m.panel, uiNoticeRow)) << "a notice of a button would hide behind the menu";
  }
}

// Status lines share the band's first row right to left; when it is full the next goes a row lower, past the
// notice row.
TEST_F(PanelsUi, StatusLinesTakeTheBandFromTheRight) {
  resize(600, 400);
  uiStatusBegin();
  int a[4], b[4], c[4];
  uiStatusTake(216, a);
  uiStatusTake(180, b);
  uiStatusTake(200, c);
  expectRect(a, 596 - 216, 2, 216, 18);
  expectRect(b, 596 - 216 - 4 - 180, 2, 180, 18);
  expectRect(c, 596 - 200, 2 + 2 * 19, 200, 18);
  uiStatusBegin();
  uiStatusTake(5000, a);  // wider than the row: cut to it
  expectRect(a, 68, 2, 528, 18);
}

TEST_F(PanelsUi, AResizeKeepsWhereThePlayerPutAPanel) {
  myUis.minimized[minInv] = 0;
  resize(1280, 800);
  pressIn(myUis.inventory.XYWH, 100, 5);  // its top strip
  ASSERT_EQ(mouseClickEle, 2);
  uiDrag(400, 300);
  uiDrop();
  expectRect(myUis.inventory.XYWH, 680, 340, 240, 320);
  resize(600, 400);  // it does not fit there: moved in, between the band and the bars, cut shorter
  expectRect(myUis.inventory.XYWH, 360, 40, 240, 281);
  resize(1280, 800);  // and back where it was dropped
  expectRect(myUis.inventory.XYWH, 680, 340, 240, 320);
}

// The pause menu as drawn is the menu as clicked, at every size; it is as large as its title and buttons need.
TEST_F(PanelsUi, PauseMenuLabelsFitButtonsHaveGapsClicksHitTheDrawnRectangles) {
  const int sizes[][2] = {{600, 400}, {800, 600}, {1280, 800}, {1920, 1080}, {3840, 2160}, {600, 300}};
  for (const auto &s : sizes) {
    SCOPED_TRACE(::testing::Message() << s[0] << "x" << s[1]);
    pauseLayoutRects m;
    pauseLayout(s[0], s[1], uiGlyph32[0], &m);
    for (int i = 0; i < pauseButtons; i++) {
      const int *b = m.button[i];
      // The label starts 4 into its button and ends at least 4 before its right edge.
      EXPECT_LE(4 + (int)strlen(pauseLabels[i]) * uiGlyph32[0], b[2] - 4) << pauseLabels[i];
      EXPECT_GE(b[0], m.panel[0]);
      EXPECT_GE(b[1], m.panel[1]);
      EXPECT_LE(b[0] + b[2], m.panel[0] + m.panel[2]);
      EXPECT_LE(b[1] + b[3], m.panel[1] + m.panel[3]);
      if (i > 0) {
        EXPECT_GE(b[1] - (m.button[i - 1][1] + m.button[i - 1][3]), 10) << "gap above " << pauseLabels[i];
      }
      struct Probe { int dx, dy, button; } probes[] = {
        {0, 0, i}, {b[2] - 1, b[3] - 1, i}, {b[2] / 2, b[3] / 2, i}, {-1, 0, -1}, {0, -1, -1}, {b[2], 0, -1},
        {0, b[3], -1},
      };
      for (const Probe &p : probes) {
        pauseHit h = pauseMenuHit(b[0] + p.dx, b[1] + p.dy, &m);
        EXPECT_EQ(h.inside, 1) << pauseLabels[i] << " " << p.dx << "," << p.dy;
        EXPECT_EQ(h.button, p.button) << pauseLabels[i] << " " << p.dx << "," << p.dy;
      }
    }
    EXPECT_EQ(pauseMenuHit(m.panel[0] - 1, m.panel[1] + 20, &m).inside, 0);
    EXPECT_TRUE(inside(m.panel, s[0], s[1]));
    // No empty room: the title on top, the last button 10 above the bottom edge, 10 at either side.
    const int *last = m.button[pauseButtons - 1];
    EXPECT_EQ(m.panel[1] + m.panel[3] - (last[1] + last[3]), 10);
    EXPECT_EQ(m.button[0][1] - (m.title[1] + m.title[3]), 10);
    EXPECT_EQ(m.title[1] - m.panel[1], 10);
    EXPECT_EQ(m.panel[0] + m.panel[2] - (last[0] + last[2]), 10);
    EXPECT_LE((int)strlen(pauseTitle) * uiGlyph32[0], m.title[2]);
  }
  EXPECT_STREQ(pauseTitle, "Paused");
  EXPECT_STREQ(pauseLabels[pauseResume], "Resume");
  EXPECT_STREQ(pauseLabels[pauseQuit], "Quit");
  // Centred where the panel's own place (0.4 W, 0.2 H, 0.2 W, 0.4 H) has its middle, the same size at every window.
  pauseLayoutRects small, big;
  pauseLayout(600, 400, uiGlyph32[0], &small);
  pauseLayout(1920, 1080, uiGlyph32[0], &big);
  // (At 600 x 400 it is held below the text band, 40 from the top.)
  int w = small.panel[2], h = small.panel[3], sy = 160 - h / 2 < 40 ? 40 : 160 - h / 2;
  expectRect(small.panel, 300 - w / 2, sy, w, h);
  expectRect(big.panel, 960 - w / 2, 432 - h / 2, w, h);
  expectRect(small.button[pauseResume], 300 - w / 2 + 10, sy + 50, w - 20, 30);
}

// A pause button acts on the release over the button it was pressed on; sliding off lets it go.
TEST_F(PanelsUi, APauseButtonActsOnTheReleaseOverIt) {
  gameState = 2;
  pauseLayoutRects m;
  pauseLayout(600, 400, uiGlyph32[0], &m);
  const int *save = m.button[pauseSave], *load = m.button[pauseLoad];
  struct Case { const char *what; int downButton; int upX, upY, acts; } cases[] = {
    {"released on it", pauseSave, save[0] + 5, save[1] + 5, pauseSave},
    {"released on another button", pauseSave, load[0] + 5, load[1] + 5, -1},
    {"released beside the menu", pauseSave, 20, 300, -1},
    {"pressed in a gap", -1, save[0] + 5, save[1] + 5, -1},
  };
  for (const Case &c : cases) {
    pausePressed = c.downButton;
    EXPECT_EQ(pauseRelease(c.upX, c.upY), c.acts) << c.what;
    EXPECT_EQ(pausePressed, -1) << c.what;
  }
  pausePressed = pauseSave;
  gameState = 1;  // Escape closed the menu with the button held
  EXPECT_EQ(pauseRelease(save[0] + 5, save[1] + 5), -1);
}

TEST_F(PanelsUi, ClickTables) {
  myUis.createItem.XYWH[3] = 320;  // the form's own size
  // A weapon's form at its own size; a structure's has its model row right under the name.
  struct Case { int x, y, weapon, structure; } cases[] = {
    {235, 5, 2, 2}, {231, 11, 2, 2}, {230, 5, 1, 1}, {10, 11, 1, 1}, {10, 12, 5, 5}, {10, 28, 5, 5},
    {10, 29, 4, 4}, {10, 50, 4, 4}, {10, 51, 0, 6}, {230, 72, 0, 6}, {10, 73, 0, 0}, {10, 122, 0, 0},
    {10, 123, -1, -1}, {10, 302, -1, -1}, {10, 303, 3, 3}, {200, 319, 3, 3},
  };
  for (int kind : {weapon, structure}) {
    myUis.createItem.tempItem.id = kind;
    for (const Case &c : cases) {
      int xy[2] = {c.x, c.y};
      EXPECT_EQ(clickCreateItem(&myUis.createItem, xy), kind == weapon ? c.weapon : c.structure)
          << c.x << ", " << c.y << (kind == weapon ? " weapon" : " structure");
    }
  }
  // The inventory's red mark closes it; the rest of the top strip drags it.
  struct Inv { int x, y, result; } inv[] = {{235, 11, 2}, {231, 1, 2}, {230, 5, 1}, {10, 11, 1}, {10, 12, 0}};
  for (const Inv &c : inv) {
    int xy[2] = {c.x, c.y};
    EXPECT_EQ(clickInventory(&myUis.inventory, xy), c.result) << c.x << ", " << c.y;
  }
}

// The model row steps through the structure models both ways, round the ends; a name that still reads as the
// old model's follows it, one the player typed stays; a confirmed item places the model it showed.
TEST_F(PanelsUi, ModelRowChoosesWhatAStructureItemPlaces) {
  myUis.minimized[minCreate] = 0;
  const int *f = myUis.createItem.XYWH;
  trelItem *t = &myUis.createItem.tempItem;
  EXPECT_EQ(t->model, 5);  // the furnace, as before items had models
  const char *forward[] = {"Wall", "Tree", "Sphere", "Furnace", "Wall"};
  for (const char *want : forward) {
    pressIn(f, 200, 62);
    EXPECT_STREQ(t->name, want);
    EXPECT_STREQ(itemStructModels[itemStructModelSlot(t->model)].label, want);
  }
  pressIn(f, 20, 62);  // the left half: back
  EXPECT_STREQ(t->name, "Furnace");
  pressIn(f, 20, 62);
  EXPECT_STREQ(t->name, "Sphere");
  EXPECT_EQ(t->model, 4);
  strcpy(t->name, "Gate house");
  pressIn(f, 200, 62);
  EXPECT_STREQ(t->name, "Gate house");
  EXPECT_EQ(t->model, 5);
  pressIn(f, 200, 62);
  pressIn(f, 80, f[3] - 10);  // Confirm: the item keeps the model the row showed
  ASSERT_EQ(items(), 1);
  const trelItem *made = (const trelItem *)arrayListGetPointer(&myInv->items, 0);
  EXPECT_EQ(made->model, 3);
  EXPECT_STREQ(made->name, "Gate house");
  pressIn(f, 200, 62);
  EXPECT_EQ(made->model, 3) << "the bag's copy is its own";
  // A weapon's form has no model row: the press there is on the stats.
  pressIn(f, 80, 20);
  ASSERT_EQ(t->id, weapon);
  pressIn(f, 200, 62);
  EXPECT_EQ(t->model, 1);
}

// The layout the drawing and the clicks share: at the stated size and cut shorter by a small window, the
// picture is a square inside the form between the model row and the Confirm bar; too short, there is none.
TEST_F(PanelsUi, FormLayoutKeepsThePictureBetweenTheModelRowAndConfirm) {
  createItemUi form = myUis.createItem;
  for (int h : {320, 250, 160, 110, 100}) {
    SCOPED_TRACE(h);
    form.XYWH[3] = h;
    createItemLayout lay;
    createItemLayoutOf(&form, &lay);
    ASSERT_EQ(lay.hasModelRow, 1);
    EXPECT_EQ(lay.hasStats, 0);
    expectRect(lay.confirm, 0, h - 22, 240, 22);
    const int *p = lay.preview;
    if (h <= 110) {  // no room for a picture a player could make out
      EXPECT_EQ(p[2], 0);
      continue;
    }
    EXPECT_EQ(p[2], p[3]);
    EXPECT_GE(p[1], lay.model[1] + lay.model[3] + 2);
    EXPECT_LE(p[1] + p[3], lay.confirm[1] - 2);
    EXPECT_GE(p[0], 0);
    EXPECT_LE(p[0] + p[2], 240);
  }
  form.tempItem.id = weapon;
  createItemLayout lay;
  createItemLayoutOf(&form, &lay);
  EXPECT_EQ(lay.hasModelRow, 0);
  EXPECT_EQ(lay.hasStats, 1);
  EXPECT_EQ(lay.statRows[4][1], 86 + 4 * 22);  // the stated rows
  EXPECT_EQ(lay.numSeparators, 6);
}

TEST_F(PanelsUi, FormDispatch) {
  myUis.minimized[minCreate] = 0;
  const int *f = myUis.createItem.XYWH;
  pressIn(f, -1, 20);  // just left of the form: not one of its pixels
  EXPECT_EQ(myUis.createItem.tempItem.id, structure);
  pressIn(f, 0, 20);  // its left column is drawn, so it is the form's like every panel's: the kind field
  EXPECT_EQ(myUis.createItem.tempItem.id, weapon);
  EXPECT_EQ(mouseClickEle, 0);
  pressIn(f, 80, 20);
  EXPECT_EQ(myUis.createItem.tempItem.id, structure);
  pressIn(f, 4 + 4 * 8 - 3, 40);  // the name field, in the right half of the fourth cell: the gap after it
  EXPECT_EQ(mouseClickEle, 1);
  EXPECT_EQ(mouseClickSub, 1);
  EXPECT_EQ(mouseClickCursor, 4);
  pressIn(f, 4 + 4 * 8 - 5, 40);  // its left half: the gap before it
  EXPECT_EQ(mouseClickCursor, 3);
  pressIn(f, 230, 40);  // far right of "Furnace": the cursor goes to its end
  EXPECT_EQ(mouseClickCursor, 7);
  pressIn(f, 80, 100);  // the picture ends the editing
  EXPECT_EQ(mouseClickEle, 0);
  EXPECT_EQ(mouseClickSub, 0);
  for (int i = 0; i < 3; i++) pressIn(f, 80, f[3] - 10);
  ASSERT_EQ(items(), 3);
  strcpy(myUis.createItem.tempItem.name, "Anvil");  // the copies are independent of the form
  for (int i = 0; i < 3; i++) EXPECT_STREQ(((trelItem *)arrayListGetPointer(&myInv->items, i))->name, "Furnace");
  EXPECT_EQ(arrayListGetLength(myUis.itemScroll.data), 3);
  pressIn(f, 235, 5);  // the close mark
  EXPECT_EQ(myUis.minimized[minCreate], -1);
  pressIn(f, 80, f[3] - 10);  // a hidden form takes nothing
  EXPECT_EQ(items(), 3);
}

TEST_F(PanelsUi, AnEmptyNameIsNotAddedAndConfirmSaysWhy) {
  myUis.minimized[minCreate] = 0;
  const int *f = myUis.createItem.XYWH;
  for (const char *blank : {"", "   "}) {
    strcpy(myUis.createItem.tempItem.name, blank);
    CaptureStdout();
    pressIn(f, 80, f[3] - 10);
    std::string out = GetCapturedStdout();
    EXPECT_EQ(items(), 0) << "'" << blank << "'";
    EXPECT_EQ(myUis.createItem.nameWarn, 1);
    EXPECT_NE(out.find(nameBlankMessage), std::string::npos);
  }
  pressIn(f, 230, 40);  // into the name field, after the spaces, and a letter typed
  uiNameText("a");
  EXPECT_EQ(myUis.createItem.nameWarn, 0);
  pressIn(f, 80, f[3] - 10);
  ASSERT_EQ(items(), 1);
  EXPECT_STREQ(((trelItem *)arrayListGetPointer(&myInv->items, 0))->name, "   a");
}

// The topmost panel under the pointer takes the press, in the drawing order turned around.
TEST_F(PanelsUi, TheTopmostPanelTakesTheClick) {
  myUis.minimized[minCreate] = 0;
  myUis.minimized[minInv] = 0;
  // Both at one place: the inventory is drawn over the form.
  for (int k = 0; k < 4; k++) myUis.inventory.XYWH[k] = myUis.createItem.XYWH[k];
  const int *r = myUis.inventory.XYWH;
  EXPECT_EQ(pressIn(r, 80, 20), minInv);  // the form's kind field lies under the inventory
  EXPECT_EQ(myUis.createItem.tempItem.id, structure);
  EXPECT_EQ(pressIn(r, 80, r[3] - 10), minInv);  // and its Confirm bar
  EXPECT_EQ(items(), 0);
  EXPECT_EQ(pressIn(r, 80, 5), minInv);  // the inventory's strip drags the inventory
  EXPECT_EQ(mouseClickEle, 2);
  uiDrag(0, 0);
  myUis.minimized[minInv] = -1;
  EXPECT_EQ(pressIn(r, 80, 20), minCreate);  // hidden, it takes nothing
  EXPECT_EQ(myUis.createItem.tempItem.id, weapon);

  // What lies under each panel's middle, and the scene around them.
  myUis.minimized[minInv] = 0;
  resize(1280, 800);
  myUis.minimized[minCreate] = 0;
  struct Probe { const int *r; int want; } probes[] = {
    {myUis.help.XYWH, minHelp}, {myUis.inventory.XYWH, minInv}, {myUis.createItem.XYWH, minCreate},
    {myUis.globScroll.XYWH, minGlobS}, {myUis.cheatScroll.XYWH, minCheatS},
  };
  for (const Probe &p : probes) EXPECT_EQ(uiPanelAt(p.r[0] + p.r[2] / 2, p.r[1] + 20), p.want) << p.want;
  EXPECT_EQ(uiPanelAt(10, 10), uiHitHotSquare);
  EXPECT_EQ(uiPanelAt(640, 500), uiHitNone);
  EXPECT_EQ(uiPanelAt(400, 720), minItemS);  // the empty item bar shows its hint
  gameState = 2;
  EXPECT_EQ(uiPanelAt(640, 300), uiHitPause);
  EXPECT_EQ(uiPanelAt(600, 250), uiHitPause);  // over the form too
}

// The panel opened or pressed last is drawn on top and takes the presses where the panels overlap; hiding one
// and showing it again brings it back on top.
TEST_F(PanelsUi, ThePanelOpenedOrPressedLastIsOnTop) {
  auto top = [] { return uiStack[uiStackSize - 1]; };
  EXPECT_EQ(top(), minHelp);  // at start, the help panel over the form and the inventory
  uiTogglePanel(minCreate);
  EXPECT_EQ(top(), minCreate);
  uiTogglePanel(minInv);
  EXPECT_EQ(top(), minInv);
  // At 600 x 400 the inventory (280..520) lies over the form (360..600); both are under the pointer at 400.
  const int *f = myUis.createItem.XYWH, *inv = myUis.inventory.XYWH;
  ASSERT_TRUE(overlap(f, inv));
  EXPECT_EQ(uiPanelAt(400, 200), minInv);
  pressIn(f, 200, 20);  // the form's kind field where the inventory does not cover it: the form comes up
  EXPECT_EQ(top(), minCreate);
  EXPECT_EQ(myUis.createItem.tempItem.id, weapon);
  EXPECT_EQ(uiPanelAt(400, 200), minCreate);
  pressIn(f, 80, 20);  // now the overlap is the form's: its kind field switches back
  EXPECT_EQ(myUis.createItem.tempItem.id, structure);
  // A dragged inventory pressed by its strip comes over the help panel, which it would slide under.
  pressIn(inv, 20, 5);
  EXPECT_EQ(top(), minInv);
  uiDrag(-250, 0);
  uiDrop();
  ASSERT_TRUE(overlap(inv, myUis.help.XYWH));
  EXPECT_EQ(uiPanelAt(inv[0] + 20, inv[1] + 60), minInv);
  for (int i = 0; i < uiHelpPages; i++) uiHelpKey();  // Z through its pages hides the help panel
  uiHelpKey();  // and shows it again, on top
  EXPECT_EQ(top(), minHelp);
  EXPECT_EQ(uiPanelAt(inv[0] + 20, inv[1] + 60), minHelp);
  uiTogglePanel(minInv);  // hidden: it takes nothing, and stays in the order
  uiTogglePanel(minInv);
  EXPECT_EQ(top(), minInv);
}

// The band shows two notices: a fault before any info line (a command's line never hides one), newest first.
TEST(PanelsNotices, FaultsComeFirstThenTheNewest) {
  const int F = logNoticeFaultKind, I = logNoticeInfoKind;
  struct Case { std::vector<int> kinds; std::vector<int> rows; } cases[] = {
    {{}, {}},
    {{I}, {0}},
    {{I, I, I}, {2, 1}},
    {{F, I, I}, {0, 2}},
    {{I, F, I, F}, {3, 1}},
    {{F, F, F, I}, {2, 1}},
  };
  for (const Case &c : cases) {
    int rows[2] = {-1, -1};
    int n = uiNoticeRows(c.kinds.data(), (int)c.kinds.size(), rows);
    ASSERT_EQ(n, (int)c.rows.size());
    for (int i = 0; i < n; i++) EXPECT_EQ(rows[i], c.rows[i]) << i;
  }
}

// The empty item bar says how to fill it, in as many lines as its width needs.
TEST(PanelsHotBar, TheEmptyItemBarHint) {
  EXPECT_STREQ(itemBarHint, "No items: G to create one");
  struct Case { int chars; std::vector<std::string> lines; } cases[] = {
    {40, {"No items: G to create one"}},
    {25, {"No items: G to create one"}},
    {24, {"No items: G to create", "one"}},
    {14, {"No items: G to", "create one"}},
    {11, {"No items: G", "to create", "one"}},
    {10, {"No items:", "G to", "create one"}},  // the 600 x 400 bar
    {9, {"No items:", "G to", "create on"}},    // the last line takes the rest, cut to the width
    {4, {"No", "item", "s: G"}},
  };
  for (const Case &c : cases) {
    char lines[3][64] = {};
    int n = hotBarHintLines(c.chars, lines);
    ASSERT_EQ(n, (int)c.lines.size()) << c.chars;
    for (int i = 0; i < n; i++) {
      EXPECT_EQ(std::string(lines[i]), c.lines[i]) << c.chars << " line " << i;
      EXPECT_LE((int)strlen(lines[i]), c.chars);
    }
  }
}

TEST_F(PanelsUi, RedMarksClose) {
  myUis.minimized[minInv] = 0;
  const int *h = myUis.help.XYWH, *inv = myUis.inventory.XYWH;
  pressIn(h, 100, 5);  // the help panel's strip does nothing
  EXPECT_EQ(myUis.minimized[minHelp], 0);
  pressIn(h, h[2] - 5, 5);
  EXPECT_EQ(myUis.minimized[minHelp], -1);
  pressIn(inv, inv[2] - 5, 5);
  EXPECT_EQ(myUis.minimized[minInv], -1);
  EXPECT_EQ(mouseClickEle, 0);
}

// The focus leaves the name field with every press that is not on it, wherever it lands.
TEST_F(PanelsUi, APressOffTheNameFieldTakesItsFocus) {
  myUis.minimized[minCreate] = 0;
  myUis.minimized[minInv] = 0;
  const int *f = myUis.createItem.XYWH, *inv = myUis.inventory.XYWH;
  struct Away { const char *what; int x, y; } aways[] = {
    {"the inventory's strip", inv[0] + 20, inv[1] + 5}, {"the scene", 300, 300}, {"the help panel", 100, 200},
    {"the form's stats", f[0] + 200, f[1] + 100}, {"a hot bar", myUis.cheatScroll.XYWH[0] + 20,
                                                    myUis.cheatScroll.XYWH[1] + 20},
  };
  for (const Away &a : aways) {
    pressIn(f, 200, 40);
    ASSERT_TRUE(uiNameFocused());
    press(a.x, a.y);
    EXPECT_FALSE(uiNameFocused()) << a.what;
    EXPECT_EQ(mouseClickSub, 0) << a.what;
  }
  pressIn(f, 200, 40);
  uiNameLeave();  // Escape, Enter, Tab
  EXPECT_FALSE(uiNameFocused());
  EXPECT_EQ(mouseClickEle, 0);
}

TEST_F(PanelsUi, TypedTextGoesInAtTheCursorAsTyped) {
  myUis.minimized[minCreate] = 0;
  pressIn(myUis.createItem.XYWH, 4 + 3 * 8, 40);  // after "Fur"
  uiNameText("!A");  // what Shift + 1 and Shift + a give
  uiNameText("\xc3\xa9~");  // a letter outside the font, then '~'
  EXPECT_STREQ(myUis.createItem.tempItem.name, "Fur!A~nace");
  EXPECT_EQ(mouseClickCursor, 6);
  uiNameLeave();
  uiNameText("x");  // no focus: nothing typed
  EXPECT_STREQ(myUis.createItem.tempItem.name, "Fur!A~nace");
}

// A name longer than the field: the shown part follows the cursor, clicks land on the character shown.
TEST_F(PanelsUi, LongNameScrollsWithTheCursor) {
  myUis.minimized[minCreate] = 0;
  const int *f = myUis.createItem.XYWH;
  createItemUi *form = &myUis.createItem;
  const int gw = uiGlyph16[0], shown = nameFieldChars(f[2], gw);
  EXPECT_EQ(shown, (240 - 8) / gw);
  form->tempItem.name[0] = '\0';
  pressIn(f, 10, 40);
  std::string typed;
  for (int i = 0; i < 70; i++) {
    char c[2] = {(char)('a' + i % 26), 0};
    uiNameText(c);
    if (i < 63) typed += c;
    // The cursor is drawn at 4 + gw (cursor - scroll): inside the field, never past its right edge.
    int cx = 4 + gw * (mouseClickCursor - form->nameScroll);
    ASSERT_GE(cx, 4) << i;
    ASSERT_LE(cx, f[2] - 4) << i;
  }
  EXPECT_EQ(typed, form->tempItem.name);
  EXPECT_EQ(mouseClickCursor, 63);
  EXPECT_EQ(form->nameScroll, 63 - shown);
  // A click on the fifth character shown puts the cursor before it: text position scroll + 4.
  pressIn(f, 4 + 4 * gw + 1, 40);
  EXPECT_EQ(mouseClickCursor, form->nameScroll + 4);
  EXPECT_EQ(form->nameScroll, 63 - shown);  // the view does not jump under the pointer
  // Moving the cursor left past the shown part scrolls the text along.
  for (int c = mouseClickCursor; c >= 0; c--) {
    mouseClickCursor = c;
    uiNameFollow();
    ASSERT_LE(form->nameScroll, c);
    ASSERT_GE(form->nameScroll, c - shown);
  }
  EXPECT_EQ(form->nameScroll, 0);
  pressIn(f, f[2] - 5, 40);  // the right end now shows character shown - 1 and the gap after it
  EXPECT_EQ(mouseClickCursor, shown);
  // Deleting from the end brings the text back in rather than leaving a blank tail.
  form->nameScroll = 63 - shown;
  form->tempItem.name[40] = '\0';
  mouseClickCursor = 40;
  uiNameFollow();
  EXPECT_EQ(form->nameScroll, 40 - shown);
}

TEST_F(PanelsUi, FortyItemsScrollInsideTheInventory) {
  myUis.minimized[minInv] = 0;
  inventoryUi *inv = &myUis.inventory;
  const int gh = uiGlyph16[1], rows = invVisibleRows(inv, gh);
  // Every shown row, text cell included, lies inside the panel; one more would not.
  EXPECT_LE(40 + 22 * (rows - 1) + gh, inv->XYWH[3]);
  EXPECT_GT(40 + 22 * rows + gh, inv->XYWH[3] - 2);
  addItems(40);
  const int cx = inv->XYWH[0] + 100, cy = inv->XYWH[1] + 150;
  EXPECT_EQ(uiWheel(cx, cy, -1), 1);  // towards the user: down the list
  EXPECT_EQ(inv->scroll, 1);
  for (int i = 0; i < 60; i++) uiWheel(cx, cy, -1);
  EXPECT_EQ(inv->scroll, 40 - rows);  // the last item shows in the last row
  uiWheel(cx, cy, 3);
  EXPECT_EQ(inv->scroll, 37 - rows);
  for (int i = 0; i < 60; i++) uiWheel(cx, cy, 1);
  EXPECT_EQ(inv->scroll, 0);
  EXPECT_EQ(uiWheel(560, 200, -1), 0);  // elsewhere the wheel zooms
  myUis.minimized[minInv] = -1;
  EXPECT_EQ(uiWheel(cx, cy, -1), 0);
  // A confirmed item shows at once: the list scrolls to its end.
  myUis.minimized[minInv] = 0;
  myUis.minimized[minCreate] = 0;
  resize(1280, 800);
  pressIn(myUis.createItem.XYWH, 80, myUis.createItem.XYWH[3] - 10);
  EXPECT_EQ(items(), 41);
  EXPECT_EQ(inv->scroll, 41 - invVisibleRows(inv, gh));
}

TEST_F(PanelsUi, DraggedPanelsStayInsideTheWindow) {
  myUis.minimized[minCreate] = 0;
  const int *f = myUis.createItem.XYWH;
  pressIn(f, 100, 5);  // the form's top strip
  EXPECT_EQ(uiDrag(-30, 7), 1);
  int h = f[3];  // cut to the room between the text band and the bars
  expectRect(f, 330, 47, 240, h);
  pressIn(f, 100, 40);  // the name field holds the mouse but does not move the form
  EXPECT_EQ(uiDrag(-30, 7), 1);
  expectRect(f, 330, 47, 240, h);
  // Far past the top-left corner: it stops at the edges, its strip still under the window.
  pressIn(f, 100, 5);
  uiDrag(-900, -700);
  uiDrop();
  expectRect(f, 0, 0, 240, h);
  EXPECT_EQ(pressIn(f, 100, 5), minCreate);
  EXPECT_EQ(mouseClickEle, 1);
  uiDrag(900, 900);
  expectRect(f, 360, 400 - h, 240, h);
  // Dropped, its place is its home; its size stays its own for a larger window.
  uiDrop();
  resize(1280, 800);
  expectRect(f, 360, 400 - h, 240, 320);
  press(100, 200);  // no panel: the camera turns
  EXPECT_EQ(uiDrag(5, 5), 0);
}

TEST_F(PanelsUi, SnappingDistances) {
  struct Case { int ele, fx, fy, ix, iy, wantFx, wantFy, wantIx, wantIy; } cases[] = {
    {1, 532, 45, 280, 40, 520, 40, 280, 40},    // left edge 12 right, tops 5 apart: 13 < 20, flush
    {1, 536, 52, 280, 40, 536, 52, 280, 40},    // 16 and 12 apart: exactly 20, stays
    {1, 33, 43, 280, 40, 40, 40, 280, 40},      // right edge 7 left of the inventory's left edge
    {2, 532, 45, 280, 40, 532, 45, 292, 45},    // the inventory moves instead
    {2, 33, 43, 280, 40, 33, 43, 273, 43},
    {1, 600, 100, 280, 40, 600, 100, 280, 40},  // far apart
    {0, 532, 45, 280, 40, 532, 45, 280, 40},    // nothing was dragged
  };
  for (const Case &c : cases) {
    int form[4] = {c.fx, c.fy, 240, 320}, inv[4] = {c.ix, c.iy, 240, 320};
    snapPanels(c.ele, form, inv);
    SCOPED_TRACE(::testing::Message() << "ele " << c.ele << " form " << c.fx << "," << c.fy);
    EXPECT_EQ(form[0], c.wantFx);
    EXPECT_EQ(form[1], c.wantFy);
    EXPECT_EQ(inv[0], c.wantIx);
    EXPECT_EQ(inv[1], c.wantIy);
  }
  // Through the dispatch: the form dragged near the inventory's right side ends flush against it.
  resize(1280, 800);
  myUis.minimized[minCreate] = 0;
  myUis.minimized[minInv] = 0;
  pressIn(myUis.createItem.XYWH, 100, 5);
  uiDrag(12, 5);  // form at 532, 45: its left edge 12 right of the inventory's right edge
  uiDrop();
  expectRect(myUis.createItem.XYWH, 520, 40, 240, 320);
}

TEST_F(PanelsUi, BagIsOneAllocationAndGrowsPastItsFirstBlock) {
  EXPECT_STREQ(myInv->name, "Leather Backpack");
  EXPECT_EQ(arrayListData(&myInv->items), (char *)myInv + sizeof(trelBag));
  EXPECT_EQ(myInv->items.maxEles, 10);
  EXPECT_EQ(myInv->items.eleSize, (int)sizeof(void *));
  addItems(25);
  EXPECT_EQ(items(), 25);
  EXPECT_STREQ(((trelItem *)arrayListGetPointer(&myInv->items, 24))->name, "item24");
  EXPECT_STREQ(((trelItem *)arrayListGetPointer(&myInv->items, 9))->name, "item9");
}

TEST_F(PanelsUi, HotBarNeighboursAndLabels) {
  struct Case { int i, n, next, prev; } cases[] = {
    {0, 1, -1, -1}, {0, 2, 1, 1}, {1, 2, 0, 0}, {0, 6, 1, 5}, {5, 6, 0, 4}, {2, 6, 3, 1}, {0, 9, 1, 8},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(hotScrollNext(c.i, c.n), c.next) << c.i << "/" << c.n;
    EXPECT_EQ(hotScrollPrev(c.i, c.n), c.prev) << c.i << "/" << c.n;
  }
  const hotScrollUi &cheat = myUis.cheatScroll, &glob = myUis.globScroll;
  EXPECT_STREQ(hotScrollLabel(&cheat, 0), "Push");
  EXPECT_STREQ(hotScrollLabel(&cheat, hotScrollNext(0, numCheats)), "Pull");
  EXPECT_STREQ(hotScrollLabel(&cheat, hotScrollPrev(0, numCheats)), "Flatten");  // appended after chunkInfo
  EXPECT_STREQ(hotScrollLabel(&cheat, 5), "chunkInfo");
  EXPECT_STREQ(hotScrollLabel(&glob, 0), "Grass");
  EXPECT_STREQ(hotScrollLabel(&glob, hotScrollNext(0, 5)), "Dirt");
  EXPECT_STREQ(hotScrollLabel(&glob, hotScrollPrev(0, 5)), "Iron");
  EXPECT_EQ(myTextures[3].texCoords[0], 3);
  EXPECT_EQ(myCheats[5].id, 5);
  EXPECT_STREQ(myCheats[6].name, "Raise");
  EXPECT_STREQ(myCheats[7].name, "Lower");
  EXPECT_EQ(myCheats[8].id, 8);
}

TEST_F(PanelsUi, HotBarStepping) {
  hotScrollUi *bar = &myUis.cheatScroll;
  for (int i = 0; i < numCheats; i++) hotScrollStep(bar, -1);
  EXPECT_EQ(bar->index, 0);
  hotScrollStep(bar, 1);
  EXPECT_EQ(bar->index, 8);
  EXPECT_STREQ(hotScrollLabel(bar, bar->index), "Flatten");
  hotScrollStep(bar, 0);  // y >= 0 steps back
  EXPECT_EQ(bar->index, 7);
  hotScrollUi *items = &myUis.itemScroll;
  hotScrollStep(items, -1);  // an empty bar stays at 0
  EXPECT_EQ(items->index, 0);
}

TEST_F(PanelsUi, ItemBarFollowsTheBagAndFindsStructures) {
  hotScrollUi *bar = &myUis.itemScroll;
  EXPECT_EQ(hotScrollStructure(bar), nullptr);  // empty
  myUis.minimized[minCreate] = 0;
  const int *f = myUis.createItem.XYWH;
  pressIn(f, 80, f[3] - 10);  // a Furnace structure
  ASSERT_NE(hotScrollStructure(bar), nullptr);
  EXPECT_STREQ(hotScrollLabel(bar, 0), "Furnace");
  EXPECT_EQ(hotScrollNext(0, 1), -1);  // one item: no neighbours
  pressIn(f, 80, 20);  // weapon
  strcpy(myUis.createItem.tempItem.name, "Sword");
  pressIn(f, 80, f[3] - 10);
  hotScrollStep(bar, -1);
  EXPECT_EQ(bar->index, 1);
  EXPECT_EQ(hotScrollStructure(bar), nullptr);
  EXPECT_STREQ(hotScrollLabel(bar, hotScrollNext(1, 2)), "Furnace");
  EXPECT_STREQ(hotScrollLabel(bar, hotScrollPrev(1, 2)), "Furnace");
  bar->index = 7;
  EXPECT_EQ(hotScrollStructure(bar), nullptr);
}
