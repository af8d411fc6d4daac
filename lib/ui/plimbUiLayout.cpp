// plimbUiLayout: the rule that keeps panels inside the window; no GL calls.
#include "plimbUi.h"

#include "settings.h"

// One axis: start and length inside [areaStart, areaStart + areaLen).
static void fitSpan(int start, int len, int areaStart, int areaLen, int *outStart, int *outLen) {
  if (areaLen < 0) areaLen = 0;
  if (len > areaLen) len = areaLen;
  if (start + len > areaStart + areaLen) start = areaStart + areaLen - len;
  if (start < areaStart) start = areaStart;
  *outStart = start;
  *outLen = len;
}

void plimbFitRect(const int want[4], const int area[4], int out[4]) {
  int x = 0, y = 0, w = 0, h = 0;
  fitSpan(want[0], want[2], area[0], area[2], &x, &w);
  fitSpan(want[1], want[3], area[1], area[3], &y, &h);
  out[0] = x;
  out[1] = y;
  out[2] = w;
  out[3] = h;
}

void plimbFitScreen(const int want[4], int out[4]) {
  const int area[4] = {0, 0, screenDims[0], screenDims[1]};
  plimbFitRect(want, area, out);
}

int uiGlyph16[2] = {8, 14};
int uiGlyph32[2] = {16, 28};
int uiStatusXY[2] = {400, 10};

// Stated rectangles of the help panel and the bars. The help panel is as wide and high as its lines
// and separators need (the longest line is 31 characters), its right edge where the stated one was; its
// rows are 22 apart, closer (16 at least: the font's cells are 14 high) where the window is too low for all of them, so that on a 400-high
// window it keeps its stated place (y 40) and covers no more of the hot square than stated.
enum { helpX = 30, helpY = 40, helpW = 250, helpFrame = 36, helpRowMax = 22, helpRowMin = 16 };

int helpRowStep(int h) {
  int step = (h - helpFrame) / numHelpLines;
  return step > helpRowMax ? helpRowMax : (step < helpRowMin ? helpRowMin : step);
}

enum { barY0 = 100, barW = 200, barH = 100, barRowGap = 4, barMinW = 32, stripGap = 2 };
static const int barStatedX[3] = {320, 560, 800};

void hotBarExtent(const hotScrollUi *bar, int gh, int out[4]) {
  // Rows of gh + 2 from Y + t: the previous row and its frame above, the next row (8 to the right) below.
  int t = bar->id == 0 ? 3 : 2;
  out[0] = bar->XYWH[0] - 3;
  out[1] = bar->XYWH[1] + t - 5;
  out[2] = bar->XYWH[2] + 14;
  out[3] = 3 * gh + 12;
}

static int barsInside(int rects[3][4], int W, int H, int gh) {
  for (int i = 0; i < 3; i++) {
    hotScrollUi probe = {};
    for (int k = 0; k < 4; k++) probe.XYWH[k] = rects[i][k];
    probe.id = i;
    int e[4] = {0, 0, 0, 0};
    hotBarExtent(&probe, gh, e);
    if (e[0] < 0 || e[1] < 0 || e[0] + e[2] > W || e[1] + e[3] > H) return 0;
  }
  return 1;
}

void hotBarsPlace(int W, int H, int helpRight, int gh, int rects[3][4]) {
  for (int i = 0; i < 3; i++) {
    rects[i][0] = barStatedX[i];
    rects[i][1] = H - barY0;
    rects[i][2] = barW;
    rects[i][3] = barH;
  }
  // Kept when all three fit and the form and the inventory still fit above them.
  if (barsInside(rects, W, H, gh) && H - barY0 - 3 - stripGap >= uiFormHome[3]) return;
  // One row along the bottom edge, right of the help panel: three equal slots, each bar as wide as its
  // slot allows (its next row sits 8 to the right, its frames 3 outside), never wider than stated.
  int left = helpRight + barRowGap;
  int slot = (W - left) / 3;
  int w = slot - 16;
  if (w > barW) w = barW;
  if (w < barMinW) w = barMinW;
  // A brush bar's drawing ends 3 gh + 9 below Y, the item bar's 1 lower: both stay inside.
  int y = H - stripGap - (3 * gh + 9);
  for (int i = 0; i < 3; i++) {
    rects[i][0] = left + slot * i + 4;
    rects[i][1] = y;
    rects[i][2] = w;
    rects[i][3] = barH;
  }
}

static void setRect4(int *r, const int *from) {
  for (int k = 0; k < 4; k++) r[k] = from[k];
}

void uiLayout(void) {
  int W = screenDims[0], H = screenDims[1], gh = uiGlyph16[1];
  const int help[4] = {helpX, helpY, helpW, helpFrame + numHelpLines * helpRowStep(H - helpY)};
  plimbFitScreen(help, myUis.help.XYWH);
  int bars[3][4];
  hotBarsPlace(W, H, helpX + helpW, gh, bars);
  hotScrollUi *scroll[3] = {&myUis.itemScroll, &myUis.globScroll, &myUis.cheatScroll};
  int top = H;
  for (int i = 0; i < 3; i++) {
    setRect4(scroll[i]->XYWH, bars[i]);
    int e[4] = {0, 0, 0, 0};
    hotBarExtent(scroll[i], gh, e);
    if (e[1] < top) top = e[1];
  }
  // The form and the inventory stay clear of the bars, which are drawn over them.
  const int above[4] = {0, 0, W, top - stripGap};
  plimbFitRect(uiFormHome, above, myUis.createItem.XYWH);
  plimbFitRect(uiInvHome, above, myUis.inventory.XYWH);
  // The status line's backing reaches 2 around its text; it stays above the panels' top strips.
  int panelsTop = myUis.createItem.XYWH[1] < myUis.inventory.XYWH[1] ? myUis.createItem.XYWH[1]
                                                                       : myUis.inventory.XYWH[1];
  int statusY = panelsTop - gh - 4;
  uiStatusXY[0] = W - 200;
  uiStatusXY[1] = statusY < 10 ? (statusY < 2 ? 2 : statusY) : 10;
  const int health[4] = {36, H - 100, 256, 64};
  plimbFitScreen(health, myUis.health.XYWH);
}
