// plimbUi: the panel pass, the help panel, the pause menu, the left-click dispatch and resizing.
#include "plimbUi.h"

#include <cstdio>
#include <cstring>

#include "logNotice.h"
#include "terExport.h"
#include "trel.h"
#include "trel/trelRes.h"
#include "trelColor.h"
#include "trelDraw.h"
#include "trelDrawText.h"
#include "trelTerrain.h"

enum { helpChars = 64, pauseChars = 128, statusChars = 64, statusPad = 2 };

GLuint uiVertexBuffer = 0, uiUvBuffer = 0, uiAtlasTex = 0;

void uiUseGL(GLuint vertexBuffer, GLuint uvBuffer, GLuint atlasTex) {
  uiVertexBuffer = vertexBuffer;
  uiUvBuffer = uvBuffer;
  uiAtlasTex = atlasTex;
}

// Backings behind text drawn over the scene: light enough for black text on the black sky and the ground.
static const float backingAlpha = 0.75f;

static void uiRect(int x, int y, int w, int h, int color) {
  int r[4] = {x, y, w, h};
  fillRect(r, getColor(color), screenDims, uiVertexBuffer);
}

static void uiBacking(int x, int y, int w, int h) {
  int r[4] = {x, y, w, h};
  float c[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  getColorAlpha(colorUbuDir, backingAlpha, c);
  fillRect(r, c, screenDims, uiVertexBuffer);
}

static void uiText(const trelFont *font, const char *s, int x, int y, int maxChars, int maxWidth, int color) {
  int xy[2] = {x, y};
  drawTextLineHorCut(font->atlasInfo, font->alphabetTex, font->gDivAtlas, uiVertexBuffer, uiUvBuffer, s,
                     getColor(color), maxChars, maxWidth, xy, screenDims);
}

void drawHelp(helpUi *help, const int SCREEN_DIMS[2], GLuint vertexBuffer, GLuint uvBuffer, GLuint atlasTex,
              const float glyphDivAtlas[2], const int *atlasInfo) {
  int X = help->XYWH[0], Y = help->XYWH[1], W = help->XYWH[2], H = help->XYWH[3];
  const float *black = getColor(colorBlack);
  // The lines would vanish on the black sky without a backing.
  float back[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  getColorAlpha(colorUbuDir, backingAlpha, back);
  int all[4] = {X, Y, W, H};
  fillRect(all, back, SCREEN_DIMS, vertexBuffer);
  int r[4] = {X + W - 9, Y + 1, 8, 8};
  fillRect(r, getColor(colorRed), SCREEN_DIMS, vertexBuffer);
  int bar[4] = {X + 2, Y + 10, W - 4, 18};
  fillRect(bar, getColor(colorMDGray), SCREEN_DIMS, vertexBuffer);
  int step = uiHelpStep, first = uiHelpPage * uiHelpRows, rows = uiHelpPageLines();
  for (int i = 0; i <= rows; i++) {
    int line[4] = {X, Y + 32 + step * i, W, 2};
    if (line[1] + 2 <= Y + H) fillRect(line, getColor(colorDGray), SCREEN_DIMS, vertexBuffer);
  }
  char title[64] = "";
  helpTitle(title, sizeof(title));
  int xy[2] = {X + 2, Y + 14};
  drawTextLineHorCut(atlasInfo, atlasTex, glyphDivAtlas, vertexBuffer, uvBuffer, title, black, helpChars, W - 12, xy,
                     SCREEN_DIMS);
  for (int i = 0; i < rows; i++) {
    int at[2] = {X + 2, Y + 32 + step * (i + 1) - 14};  // each line right above its separator, as at 22
    drawTextLineHorCut(atlasInfo, atlasTex, glyphDivAtlas, vertexBuffer, uvBuffer, helpLine(first + i), black,
                       helpChars, W - 2, at, SCREEN_DIMS);
  }
}

// The button under the pointer, -1 when it is over none (or outside the window).
static int pauseButtonUnderPointer(const pauseLayoutRects *menu) {
  int x = 0, y = 0;
  if (uiShell.pointerAt == nullptr || !uiShell.pointerAt(&x, &y)) return -1;
  return pauseMenuHit(x, y, menu).button;
}

void renderPause(void) {
  const trelFont *big = &myFonts[ubu32];
  pauseLayoutRects menu;
  pauseLayout(screenDims[0], screenDims[1], big->atlasInfo[0], &menu);
  const int *p = menu.panel;
  uiRect(p[0], p[1], p[2], p[3], colorTan);
  const int *t = menu.title;
  int titleW = (int)strlen(pauseTitle) * big->atlasInfo[0];
  uiText(big, pauseTitle, t[0] + (t[2] - titleW) / 2, t[1] + 1, pauseChars, t[2], colorBlack);
  // Under the pointer a button lights up; pressed (and the pointer still on it) it is pushed in, and it acts on
  // the release.
  int under = pauseButtonUnderPointer(&menu);
  for (int i = 0; i < pauseButtons; i++) {
    const int *b = menu.button[i];
    int lit = i == under && (pausePressed < 0 || pausePressed == i);
    int pushed = lit && pausePressed == i;
    if (lit) uiRect(b[0] - 2, b[1] - 2, b[2] + 4, b[3] + 4, colorGold);
    uiRect(b[0], b[1], b[2], b[3], pushed ? colorLGray : (lit ? colorWhite : colorUbuDir));
  }
  // Capitals sit 2 rows into the cell: a label 2 below the button's top is inside it, descender and all.
  for (int i = 0; i < pauseButtons; i++) {
    const int *b = menu.button[i];
    uiText(big, pauseLabels[i], b[0] + 4, b[1] + 2, pauseChars, b[2] - 8, colorBlack);
  }
}

// Item bar, texture-brush bar, terrain-brush bar; the structure preview goes under the item bar.
static void renderHotBars(const trelFont *font) {
  const int *info = font->atlasInfo;
  if (myUis.minimized[minItemS] != -1) {
    if (actionBarSelected == 0 && hotScrollStructure(&myUis.itemScroll) != nullptr &&
        uiShell.drawStructurePreview != nullptr) {
      uiShell.drawStructurePreview();
    }
    drawHotScroll(&myUis.itemScroll, screenDims, uiVertexBuffer, uiUvBuffer, font->alphabetTex, font->gDivAtlas, info,
                  actionBarSelected == 0);
  }
  if (myUis.minimized[minGlobS] != -1) {
    drawHotScroll1(&myUis.globScroll, myTextures, screenDims, uiVertexBuffer, uiUvBuffer, font->alphabetTex,
                   font->gDivAtlas, info, actionBarSelected == 1);
  }
  if (myUis.minimized[minCheatS] != -1) {
    drawHotScroll2(&myUis.cheatScroll, myCheats, screenDims, uiVertexBuffer, uiUvBuffer, font->alphabetTex,
                   font->gDivAtlas, info, actionBarSelected == 2);
  }
}

static void renderSavingText(const trelFont *font) {
  static const char *text = "Saving Unloaded Chunks";
  int gw = font->atlasInfo[0], gh = font->atlasInfo[1];
  int r[4] = {0, 0, 0, 0};
  uiStatusTake((int)strlen(text) * gw + 2 * statusPad, r);
  uiBacking(r[0], r[1], r[2], r[3]);
  uiText(font, text, r[0] + statusPad, r[1] + (r[3] - gh) / 2, statusChars, r[2] - 2 * statusPad, colorBlack);
}

void uiDrawBarStatus(const char *text) {
  const trelFont *font = &myFonts[ubu16];
  int gw = font->atlasInfo[0], gh = font->atlasInfo[1];
  const int *row = uiBarStatus;
  int w = (int)strlen(text) * gw + 2 * statusPad;
  if (w > row[2]) w = row[2];
  int x = row[0] + row[2] - w;
  uiBacking(x, row[1], w, row[3] - 1);
  uiText(font, text, x + statusPad, row[1] + (row[3] - 1 - gh) / 2, statusChars, w - 2 * statusPad, colorBlack);
}

// The panels the player opens and moves, bottom first: the one opened or pressed last on top.
static void renderStacked(const trelFont *font) {
  for (int i = 0; i < uiStackSize; i++) {
    int id = uiStack[i];
    if (myUis.minimized[id] == -1) continue;
    if (id == minCreate) {
      int editing = mouseClickEle == 1;
      drawCreateItem(&myUis.createItem, screenDims, uiVertexBuffer, uiUvBuffer, font->alphabetTex, font->gDivAtlas,
                     font->atlasInfo, editing ? mouseClickSub : -1, editing ? mouseClickCursor : 0);
    } else if (id == minInv) {
      drawInv(&myUis.inventory, screenDims, uiVertexBuffer, uiUvBuffer, font->alphabetTex, font->gDivAtlas,
              font->atlasInfo);
    } else if (id == minHelp) {
      drawHelp(&myUis.help, screenDims, uiVertexBuffer, uiUvBuffer, font->alphabetTex, font->gDivAtlas,
               font->atlasInfo);
    }
  }
}

// Lines of text (status lines, notices) go first, so a panel moved over them covers them and they never cover
// a panel's title or close mark; the pause menu and a prompt go over everything.
void renderUI2(void) {
  const trelFont *font = &myFonts[ubu16];
  renderHotSquare();
  uiStatusBegin();
  renderUnsavedStatus();
  if (savingOn) renderSavingText(font);
  renderNotices();
  renderHotBars(font);
  renderBrushLine();
  renderStacked(font);
  if (gameState == 2) renderPause();
  renderRecoverUi();
}

void uiUseFonts(void) {
  for (int k = 0; k < 2; k++) {
    uiGlyph16[k] = myFonts[ubu16].atlasInfo[k];
    uiGlyph32[k] = myFonts[ubu32].atlasInfo[k];
  }
}

void uiWindowSized(int w, int h) {
  if (w < 1) w = 1;
  if (h < 1) h = 1;
  screenDims[0] = w;
  screenDims[1] = h;
  glViewport(0, 0, w, h);
  uiLayout();
}

// The pause menu's Export: the loaded chunks as they stand (unsaved edits too) beside the world folder.
static void pauseExportTerrain(void) {
  char atlas[4096];
  trelResPath(atlas, sizeof(atlas), terAtlasResName);
  char objPath[4096];
  char why[4400];
  terExportStats stats = {0, 0, 0, 0};
  if (terExportList(teras, terWorldDir(), atlas, terrainScale, objPath, sizeof(objPath), &stats, why, sizeof(why))) {
    printf("Export: %d chunks, %lld triangles written to %s\n", stats.chunks, stats.faces, objPath);
    logNoticeInfo("Exported %d chunks to %s", stats.chunks, objPath);
  } else {
    printf("Export failed: %s\n", why);
    logNoticeFault("Cannot export the terrain: %s", why);
  }
}

void clickUi(int x, int y) {
  if (uiPromptClick(x, y, myFonts[ubu16].atlasInfo[0])) {  // a prompt up takes every press
    mouseClickEle = 0;
    return;
  }
  if (uiPanelClick(x, y, myFonts[ubu16].atlasInfo[0]) != uiHitPause) return;
  pauseLayoutRects menu;
  pauseLayout(screenDims[0], screenDims[1], myFonts[ubu32].atlasInfo[0], &menu);
  pauseHit hit = pauseMenuHit(x, y, &menu);
  printf("buttonIndex: %d\n", hit.button);
  pausePressed = hit.button;
}

void clickUiRelease(int x, int y) {
  int button = pauseRelease(x, y);
  if (button < 0) return;
  printf("pauseButton: %s\n", pauseLabels[button]);
  switch (button) {
    case pauseResume: gameState = 1; break;
    case pauseSave: uiWorldCommand(uiWorldSave); break;
    case pauseLoad: uiReloadRequest(0); break;  // asks first when something is unsaved
    case pauseFullScreen:
      if (uiShell.toggleFullScreen != nullptr) uiShell.toggleFullScreen();
      break;
    case pauseExport: pauseExportTerrain(); break;
    case pauseQuit: uiQuitRequest(); break;
    default: break;
  }
}
