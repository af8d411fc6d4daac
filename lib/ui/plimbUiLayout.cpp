// plimbUiLayout: the rule that keeps panels inside the window; no GL calls.
#include "plimbUi.h"

#include "trel.h"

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
int uiStatusRow[4] = {68, 2, 528, 19};
int uiNoticeRow[4] = {68, 21, 528, 19};
int uiBarStatus[4] = {288, 324, 312, 19};
int uiBandBottom = 40;
int uiHelpStep = 17;
int uiHelpRows = numHelpLines;
int uiHelpPages = 1;

// The text band: right of the hot square (64 wide), two rows of the 16-pixel font's height plus 5 (2 above,
// 2 below, 1 between), from 2 below the top edge: 40 with Ubuntu Mono, where the help panel starts.
enum { bandLeft = 68, bandTop = 2, bandRight = 4 };
static int bandRowH(void) { return uiGlyph16[1] + 5; }

// The own places of the help panel and the bars (where each goes when the window has room). The help panel is
// as wide as its longest line needs (31 characters), its right edge where the original panel's was; its rows
// are 22 apart, closer (15 at least: a line's 14-pixel cell, whose top row no glyph reaches, over its
// separator) where the window is too low for all of them, then on pages. The 21 lines of today fit one page at
// 600 x 400.
enum { helpX = 30, helpY = 40, helpW = 250, helpFrame = 36, helpRowMax = 22, helpRowMin = 15 };

// Pages share the lines evenly: 22 lines on two pages are 11 and 11, not 19 and 3.
void helpPagesFor(int H, int lines, int *step, int *rows, int *pages) {
  int room = H - helpY - helpFrame;
  int fit = room / helpRowMin;
  if (fit < 1) fit = 1;
  if (lines < 1) lines = 1;
  if (fit >= lines) {
    int s = room / lines;
    *step = s > helpRowMax ? helpRowMax : s;
    *rows = lines;
    *pages = 1;
  } else {
    *step = helpRowMin;
    *pages = (lines + fit - 1) / fit;
    *rows = (lines + *pages - 1) / *pages;
  }
}

static void helpPlace(int H) {
  helpPagesFor(H, numHelpLines, &uiHelpStep, &uiHelpRows, &uiHelpPages);
  if (uiHelpPage >= uiHelpPages) uiHelpPage = uiHelpPages - 1;
  if (uiHelpPage < 0) uiHelpPage = 0;
}

int uiHelpPageLines(void) {
  int left = numHelpLines - uiHelpPage * uiHelpRows;
  return left < uiHelpRows ? left : uiHelpRows;
}

void uiHelpFit(void) {
  const int help[4] = {helpX, helpY, helpW, helpFrame + uiHelpPageLines() * uiHelpStep};
  plimbFitScreen(help, myUis.help.XYWH);
}

enum { barY0 = 100, barW = 200, barH = 100, barRowGap = 4, barMinW = 32, stripGap = 2 };
static const int barOwnX[3] = {320, 560, 800};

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
    rects[i][0] = barOwnX[i];
    rects[i][1] = H - barY0;
    rects[i][2] = barW;
    rects[i][3] = barH;
  }
  // Kept when all three fit and the form and the inventory still fit between the band and the row above them.
  int room = H - barY0 - 3 - 2 * stripGap - (gh + 5) - (bandTop + 2 * (gh + 5));
  if (barsInside(rects, W, H, gh) && room >= uiFormHome[3]) return;
  // One row along the bottom edge, right of the help panel: three equal slots, each bar as wide as its
  // slot allows (its next row sits 8 to the right, its frames 3 outside), never wider than their own width (200).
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

static void setRect(int *r, int x, int y, int w, int h) {
  r[0] = x;
  r[1] = y;
  r[2] = w;
  r[3] = h;
}

void uiLayout(void) {
  int W = screenDims[0], H = screenDims[1], gh = uiGlyph16[1], rowH = bandRowH();
  int bandW = W - bandLeft - bandRight > 0 ? W - bandLeft - bandRight : 0;
  setRect(uiStatusRow, bandLeft, bandTop, bandW, rowH);
  setRect(uiNoticeRow, bandLeft, bandTop + rowH, bandW, rowH);
  uiBandBottom = bandTop + 2 * rowH;
  helpPlace(H);
  uiHelpFit();
  int bars[3][4];
  hotBarsPlace(W, H, helpX + helpW, gh, bars);
  hotScrollUi *scroll[3] = {&myUis.itemScroll, &myUis.globScroll, &myUis.cheatScroll};
  int top = H, left = W, right = 0;
  for (int i = 0; i < 3; i++) {
    setRect4(scroll[i]->XYWH, bars[i]);
    int e[4] = {0, 0, 0, 0};
    hotBarExtent(scroll[i], gh, e);
    if (e[1] < top) top = e[1];
    if (e[0] < left) left = e[0];
    if (e[0] + e[2] > right) right = e[0] + e[2];
  }
  setRect(uiBarStatus, left, top - stripGap - rowH, right - left, rowH);
  // The form and the inventory stay between the band and the bars' status row, which are drawn under them.
  int bottom = uiBarStatus[1] - stripGap;
  const int between[4] = {0, uiBandBottom, W, bottom - uiBandBottom};
  plimbFitRect(uiFormHome, between, myUis.createItem.XYWH);
  plimbFitRect(uiInvHome, between, myUis.inventory.XYWH);
  const int health[4] = {36, H - 100, 256, 64};
  plimbFitScreen(health, myUis.health.XYWH);
}

// The status row's free right end, moved left by every line taken.
static int statusRight = 0;
static int statusRowsDown = 0;

void uiStatusBegin(void) {
  statusRight = uiStatusRow[0] + uiStatusRow[2];
  statusRowsDown = 0;
}

int uiStatusFreeRight(void) { return statusRowsDown > 0 ? uiStatusRow[0] : statusRight; }

void uiStatusTake(int w, int out[4]) {
  if (w > uiStatusRow[2]) w = uiStatusRow[2];
  if (statusRight - w < uiStatusRow[0]) {
    // The row is full: the next one down, from the right edge again.
    statusRowsDown++;
    statusRight = uiStatusRow[0] + uiStatusRow[2];
  }
  int y = uiStatusRow[1] + (statusRowsDown > 0 ? statusRowsDown + 1 : 0) * uiStatusRow[3];
  setRect(out, statusRight - w, y, w, uiStatusRow[3] - 1);
  statusRight -= w + 4;
}
