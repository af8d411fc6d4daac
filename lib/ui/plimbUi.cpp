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

enum { helpChars = 64, pauseChars = 128, statusChars = 64, statusW = 200 };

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
  int step = helpRowStep(H);
  for (int i = 0; i <= numHelpLines; i++) {
    int line[4] = {X, Y + 32 + step * i, W, 2};
    fillRect(line, getColor(colorDGray), SCREEN_DIMS, vertexBuffer);
  }
  int xy[2] = {X + 2, Y + 14};
  drawTextLineHorCut(atlasInfo, atlasTex, glyphDivAtlas, vertexBuffer, uvBuffer, "Help Screen", black, helpChars,
                     W - 2, xy, SCREEN_DIMS);
  for (int i = 0; i < numHelpLines; i++) {
    int at[2] = {X + 2, Y + 32 + step * (i + 1) - 14};  // each line right above its separator, as at 22
    drawTextLineHorCut(atlasInfo, atlasTex, glyphDivAtlas, vertexBuffer, uvBuffer, helpLine(i), black, helpChars,
                       W - 2, at, SCREEN_DIMS);
  }
}

void renderPause(void) {
  const trelFont *big = &myFonts[ubu32];
  pauseLayoutRects menu;
  pauseLayout(screenDims[0], screenDims[1], big->atlasInfo[0], &menu);
  const int *p = menu.panel;
  uiRect(p[0], p[1], p[2], p[3], colorTan);
  for (int i = 0; i < pauseButtons; i++) {
    const int *b = menu.button[i];
    uiRect(b[0], b[1], b[2], b[3], colorUbuDir);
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
  int x = uiStatusXY[0], y = uiStatusXY[1], n = (int)strlen(text);
  int w = n * gw < statusW ? n * gw : statusW;
  uiBacking(x - 2, y - 2, w + 4, gh + 4);
  uiText(font, text, x, y, statusChars, statusW, colorBlack);
}

void renderUI2(void) {
  const trelFont *font = &myFonts[ubu16];
  renderHotSquare();
  if (myUis.minimized[minCreate] != -1) {
    int editing = mouseClickEle == 1;
    drawCreateItem(&myUis.createItem, screenDims, uiVertexBuffer, uiUvBuffer, font->alphabetTex, font->gDivAtlas,
                   font->atlasInfo, editing ? mouseClickSub : -1, editing ? mouseClickCursor : 0);
  }
  if (myUis.minimized[minInv] != -1) {
    drawInv(&myUis.inventory, screenDims, uiVertexBuffer, uiUvBuffer, font->alphabetTex, font->gDivAtlas,
            font->atlasInfo);
  }
  renderHotBars(font);
  if (myUis.minimized[minHelp] != -1) {
    drawHelp(&myUis.help, screenDims, uiVertexBuffer, uiUvBuffer, font->alphabetTex, font->gDivAtlas, font->atlasInfo);
  }
  if (savingOn) renderSavingText(font);
  if (gameState == 2) renderPause();
  renderNotices();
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
  const char *label = hit.button >= 0 ? pauseLabels[hit.button] : "";
  if (strcmp(label, "Save") == 0 && uiShell.saveWorld != nullptr) uiShell.saveWorld();
  if (strcmp(label, "Load") == 0 && uiShell.loadWorld != nullptr) uiShell.loadWorld();
  if (strcmp(label, "FullScreen") == 0 && uiShell.toggleFullScreen != nullptr) uiShell.toggleFullScreen();
  if (strcmp(label, "Export") == 0) pauseExportTerrain();
  if (strcmp(label, "Quit") == 0) uiQuitRequest();
}
