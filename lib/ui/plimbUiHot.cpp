// plimbUiHot: drawing of the three hot bars and of the hot square.
#include "plimbUi.h"

#include <cstring>

#include "trel.h"
#include "trelColor.h"
#include "trelDraw.h"
#include "trelDrawText.h"

enum { hotChars = 64 };

struct hotPen {
  const int *screen;
  GLuint vertexBuffer, uvBuffer, atlasTex;
  const float *div;
  const int *info;
};

static void hotRect(const hotPen *p, int x, int y, int w, int h, int color) {
  int r[4] = {x, y, w, h};
  fillRect(r, getColor(color), p->screen, p->vertexBuffer);
}

static void hotText(const hotPen *p, const char *s, int x, int y, int maxWidth, int color) {
  int xy[2] = {x, y};
  drawTextLineHorCut(p->info, p->atlasTex, p->div, p->vertexBuffer, p->uvBuffer, s, getColor(color), hotChars,
                     maxWidth, xy, p->screen);
}

// The empty item bar: its three rows tell how to fill it, so a bar chosen with Shift+1 is one the player sees.
static void drawHintBar(const hotPen *p, const hotScrollUi *bar, int t, int selected) {
  int X = bar->XYWH[0], Y = bar->XYWH[1], W = bar->XYWH[2], gh = p->info[1], h = gh + 2;
  char lines[3][64] = {};
  int n = hotBarHintLines(p->info[0] > 0 ? (W - 4) / p->info[0] : 1, lines);
  int top = Y + t - 2;  // where the previous row starts
  if (selected) hotRect(p, X - 3, top - 3, W + 6, 3 * h + 6, colorGold);
  hotRect(p, X, top, W, 3 * h, colorTan);
  // One line in the middle row; two or three from the top row down.
  int first = n == 1 ? 1 : 0;
  for (int k = 0; k < n; k++) hotText(p, lines[k], X + 2, top + (first + k) * h + 2, W - 4, colorDGray);
}

// One bar: the current row, then the next row below it and the previous row above it, each covering
// what it overlaps; a gold frame around each row when the bar is the selected one. t is the first row's offset.
static void drawHotBar(const hotPen *p, hotScrollUi *bar, const textureBrush *brushes, const trelCheat *cheats,
                       int t, int selected) {
  int n = arrayListGetLength(bar->data), i = bar->index;
  if (n == 0 && bar->id == 0) {
    drawHintBar(p, bar, t, selected);
    return;
  }
  if (i < 0 || i >= n) return;
  int X = bar->XYWH[0], Y = bar->XYWH[1], W = bar->XYWH[2], gh = p->info[1], h = gh + 2;
  int cy = Y + t + gh;
  if (selected) hotRect(p, X - 3, cy - 3, W + 6, h + 6, colorGold);
  hotRect(p, X, cy, W, h, colorLGray);
  hotText(p, hotScrollEntryLabel(bar, brushes, cheats, i), X, cy + 2, W, colorBlack);
  int nx = X + 8, ny = cy + h;
  if (selected) hotRect(p, nx - 3, ny, W + 6, h + 3, colorGold);
  hotRect(p, nx, ny, W, h, colorTan);
  int next = hotScrollNext(i, n);
  if (next >= 0) hotText(p, hotScrollEntryLabel(bar, brushes, cheats, next), nx, ny + 2, W, colorDGray);
  int py = cy - h;
  if (selected) hotRect(p, nx - 3, py - 3, W + 6, h + 3, colorGold);
  hotRect(p, nx, py, W, h, colorTan);
  int prev = hotScrollPrev(i, n);
  if (prev >= 0) hotText(p, hotScrollEntryLabel(bar, brushes, cheats, prev), nx, py + 2, W, colorDGray);
}

void drawHotScroll(hotScrollUi *scrollEle, const int SCREEN_DIMS[2], GLuint vertexBuffer, GLuint uvBuffer,
                   GLuint atlasTex, const float glyphDivAtlas[2], const int *atlasInfo, int selected) {
  if (scrollEle->id != 0) return;
  hotPen pen = {SCREEN_DIMS, vertexBuffer, uvBuffer, atlasTex, glyphDivAtlas, atlasInfo};
  drawHotBar(&pen, scrollEle, myTextures, myCheats, 3, selected);
}

void drawHotScroll1(hotScrollUi *scrollEle, const textureBrush *brushArray, const int SCREEN_DIMS[2],
                    GLuint vertexBuffer, GLuint uvBuffer, GLuint atlasTex, const float glyphDivAtlas[2],
                    const int *atlasInfo, int selected) {
  if (scrollEle->id != 1) return;
  hotPen pen = {SCREEN_DIMS, vertexBuffer, uvBuffer, atlasTex, glyphDivAtlas, atlasInfo};
  drawHotBar(&pen, scrollEle, brushArray, myCheats, 2, selected);
}

void drawHotScroll2(hotScrollUi *scrollEle, const trelCheat *cheatArray, const int SCREEN_DIMS[2],
                    GLuint vertexBuffer, GLuint uvBuffer, GLuint atlasTex, const float glyphDivAtlas[2],
                    const int *atlasInfo, int selected) {
  if (scrollEle->id != 2) return;
  hotPen pen = {SCREEN_DIMS, vertexBuffer, uvBuffer, atlasTex, glyphDivAtlas, atlasInfo};
  drawHotBar(&pen, scrollEle, myTextures, cheatArray, 2, selected);
}

void renderHotSquare(void) {
  static const int square[4] = {0, 0, 64, 64};
  // The middle cell of the atlas's bottom row, upright (v = 0 is the image's bottom row).
  static const float cell[8] = {0.33f, 0.33f, 0.66f, 0.33f, 0.66f, 0.0f, 0.33f, 0.0f};
  render2dAtlasCut(uiAtlasTex, square, cell, screenDims[0], screenDims[1], uiVertexBuffer, uiUvBuffer);
}

enum { brushLineChars = 48 };

void renderBrushLine(void) {
  char text[brushLineChars] = "";
  if (uiBrushLineText(text, brushLineChars)) uiDrawBarStatus(text);
}
