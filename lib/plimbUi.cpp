// plimbUi: the panel pass, the help panel, the pause menu, the left-click dispatch and the full-screen switch.
#include "plimbUi.h"

#include <SDL2/SDL.h>

#include <cstdio>

#include "initGL.h"
#include "main.h"
#include "mouseEdit.h"
#include "settings.h"
#include "trelColor.h"
#include "trelDraw.h"
#include "trelDrawText.h"
#include "terRecover.h"
#include "trelGravity.h"
#include "trelTerrain.h"

enum { helpRowStep = 22, helpChars = 64, pauseGap = 10, pauseButtonH = 30, pauseChars = 128, pauseLabelW = 200 };

static void uiRect(int x, int y, int w, int h, int color) {
  int r[4] = {x, y, w, h};
  fillRect(r, getColor(color), screenDims, vertexBuffer);
}

static void uiText(const trelFont *font, const char *s, int x, int y, int maxChars, int maxWidth, int color) {
  int xy[2] = {x, y};
  drawTextLineHorCut(font->atlasInfo, font->alphabetTex, font->gDivAtlas, vertexBuffer, uvBuffer, s, getColor(color),
                     maxChars, maxWidth, xy, screenDims);
}

// Takes the screen size and buffers as parameters, unlike uiRect and uiText, which use the
// globals. The panel's height in XYWH[3] is not read: the drawn height follows from the number of
// help strings.
void drawHelp(helpUi *help, const int SCREEN_DIMS[2], GLuint vertexBuffer, GLuint uvBuffer, GLuint atlasTex,
              const float glyphDivAtlas[2], const int *atlasInfo) {
  int X = help->XYWH[0], Y = help->XYWH[1], W = help->XYWH[2];
  const float *black = getColor(colorBlack);
  int r[4] = {X + W - 9, Y + 1, 8, 8};
  fillRect(r, getColor(colorRed), SCREEN_DIMS, vertexBuffer);
  int bar[4] = {X + 2, Y + 10, W - 4, 18};
  fillRect(bar, getColor(colorMDGray), SCREEN_DIMS, vertexBuffer);
  // Runs one past the last string so that the bottom row also gets a closing rule. Rules sit at Y
  // + 32 + 22 * i and text at Y + 40 + 22 * i, so each text starts 8 pixels under its rule.
  for (int i = 0; i <= numHelpStrings; i++) {
    int line[4] = {X, Y + 32 + helpRowStep * i, W, 2};
    fillRect(line, getColor(colorDGray), SCREEN_DIMS, vertexBuffer);
  }
  int xy[2] = {X + 2, Y + 14};
  drawTextLineHorCut(atlasInfo, atlasTex, glyphDivAtlas, vertexBuffer, uvBuffer, "Help Screen", black, helpChars, W,
                     xy, SCREEN_DIMS);
  for (int i = 0; i < numHelpStrings; i++) {
    int at[2] = {X + 2, Y + 40 + helpRowStep * i};
    drawTextLineHorCut(atlasInfo, atlasTex, glyphDivAtlas, vertexBuffer, uvBuffer, helpStrings[i], black, helpChars,
                       W, at, SCREEN_DIMS);
  }
}

// Only draws. Presses are resolved by pauseMenuHit, which clickUi gives the screen size, so a
// change to the layout here has to be matched there.
void renderPause(void) {
  float W = (float)screenDims[0], H = (float)screenDims[1];
  int px = (int)(pausePercent[0] * W), py = (int)(pausePercent[1] * H);
  int pw = (int)(pausePercent[2] * W), ph = (int)(pausePercent[3] * H);
  // The last button hangs from the panel's bottom edge, computed from the two fractions.
  int quitY = (int)((pausePercent[1] + pausePercent[3]) * H - (float)pauseGap - (float)pauseButtonH);
  // The order matches the button indexes that clickUi acts on: 0 saves, 1 loads, 2 switches full
  // screen.
  static const char *labels[3] = {"Save", "Load", "FullScreen"};
  const trelFont *big = &myFonts[ubu32];
  uiRect(px, py, pw, ph, colorTan);
  // A step of 40 is one button of 30 plus a gap of 10, so the tops lie 10, 50 and 90 below the
  // panel's top. The width loses 20 for a gap on both sides.
  for (int i = 0; i < 3; i++) uiRect(px + pauseGap, py + pauseGap + 40 * i, pw - 20, pauseButtonH, colorUbuDir);
  uiRect(px + pauseGap, quitY, pw - 20, pauseButtonH, colorUbuDir);
  for (int i = 0; i < 3; i++) uiText(big, labels[i], px + 14, py + 14 + 40 * i, pauseChars, pauseLabelW, colorBlack);
  uiText(big, "Quit", px + 14, quitY + 4, pauseChars, pauseLabelW, colorBlack);
}

// Item bar, texture-brush bar, terrain-brush bar; the structure preview goes under the item bar.
static void renderHotBars(const trelFont *font) {
  const int *info = font->atlasInfo;
  if (myUis.minimized[minItemS] != -1) {
    // The preview needs both the item bar selected and a structure in its current slot; a null
    // structure skips it.
    if (actionBarSelected == 0 && hotScrollStructure(&myUis.itemScroll) != nullptr) renderStruture();
    drawHotScroll(&myUis.itemScroll, screenDims, vertexBuffer, uvBuffer, font->alphabetTex, font->gDivAtlas, info,
                  actionBarSelected == 0);
  }
  if (myUis.minimized[minGlobS] != -1) {
    drawHotScroll1(&myUis.globScroll, myTextures, screenDims, vertexBuffer, uvBuffer, font->alphabetTex,
                   font->gDivAtlas, info, actionBarSelected == 1);
  }
  if (myUis.minimized[minCheatS] != -1) {
    drawHotScroll2(&myUis.cheatScroll, myCheats, screenDims, vertexBuffer, uvBuffer, font->alphabetTex,
                   font->gDivAtlas, info, actionBarSelected == 2);
  }
}

// The order of the calls is the order of drawing: the pause menu and the recovery prompts come
// last, after the panels and bars. An entry of -1 in minimized leaves that panel out.
void renderUI2(void) {
  const trelFont *font = &myFonts[ubu16];
  renderHotSquare();
  if (myUis.minimized[minCreate] != -1) {
    // Only a mouseClickEle of 1 means a field of this panel has the text cursor; otherwise -1 is
    // passed as the field, so a cursor left from another element is not used.
    int editing = mouseClickEle == 1;
    drawCreateItem(&myUis.createItem, screenDims, vertexBuffer, uvBuffer, font->alphabetTex, font->gDivAtlas,
                   font->atlasInfo, editing ? mouseClickSub : -1, editing ? mouseClickCursor : 0);
  }
  if (myUis.minimized[minInv] != -1) {
    drawInv(&myUis.inventory, screenDims, vertexBuffer, uvBuffer, font->alphabetTex, font->gDivAtlas,
            font->atlasInfo);
  }
  renderHotBars(font);
  if (myUis.minimized[minHelp] != -1) {
    drawHelp(&myUis.help, screenDims, vertexBuffer, uvBuffer, font->alphabetTex, font->gDivAtlas, font->atlasInfo);
  }
  if (savingOn) uiText(font, "Saving Unloaded Chunks", screenDims[0] - 200, 10, 64, 200, colorBlack);
  if (gameState == 2) renderPause();
  renderRecoverUi();
}

// Updates screenDims in place, so the drawing code and the hit test in clickUi work with the new
// size from then on.
void switchFullScreen(void) {
  // The flag still holds the mode being left, so 0 selects the full-screen size. It is flipped
  // only at the end because the branch below tests it too.
  const int *dims = fullScreen == 0 ? fullDims : regDims;
  screenDims[0] = dims[0];
  screenDims[1] = dims[1];
  // Leaving full screen first lets the window take the windowed size; entering, it takes the new size with it.
  if (fullScreen == 0) {
    SDL_SetWindowSize(gWindow, screenDims[0], screenDims[1]);
    SDL_SetWindowFullscreen(gWindow, SDL_WINDOW_FULLSCREEN);
  } else {
    SDL_SetWindowFullscreen(gWindow, 0);
    SDL_SetWindowSize(gWindow, screenDims[0], screenDims[1]);
  }
  // The viewport has to follow screenDims, otherwise the scene would keep filling the old area of
  // the window.
  glViewport(0, 0, screenDims[0], screenDims[1]);
  fullScreen = fullScreen == 0 ? 1 : 0;
}

// The pause menu's Load: the world around the unit comes back from "world/" as the reload command does it.
static void pauseLoadWorld(void) {
  // The returned list must be stored before the unit is placed, as settrelGravity below is given
  // teras. The reload is centred on the unit's own chunk coordinates.
  teras = terReloadWorld(teras, gMem->chunkCoords, terrainViewRadius - 1, 0);
  // The unit's slots name the released chunks until it is placed again.
  for (int i = 0; i < 7; i++) gMem->terArray[i] = nullptr;
  settrelGravity(gMem, teras);
}

// Offers a press to one layer after another: first the prompt, then the pause menu, then the
// panels. A layer that takes the press returns, so nothing beneath it reacts.
void clickUi(int x, int y) {
  // Cleared before any early return, so a press anywhere ends the text editing that renderUI2
  // shows for the create panel, unless a handler called later sets it again.
  mouseClickEle = 0;
  if (uiPromptClick(x, y, myFonts[ubu16].atlasInfo[0])) return;  // a prompt up takes every press
  if (gameState == 2) {
    pauseHit hit = pauseMenuHit(x, y, screenDims[0], screenDims[1]);
    // A press on the menu's background is swallowed as well, even when no button was hit. One
    // outside the menu falls through to the panels although the game is paused.
    if (hit.inside) {
      printf("buttonIndex: %d\n", hit.buttonIndex);
      if (hit.pressed && hit.buttonIndex == 0) terRecoverSaveWorld(teras);
      if (hit.pressed && hit.buttonIndex == 1) pauseLoadWorld();
      if (hit.pressed && hit.buttonIndex == 2) switchFullScreen();
      // Quit has a flag of its own and is not tested through buttonIndex, in line with its
      // separate place at the bottom of the panel.
      if (hit.quit) uiQuitRequest();
      return;
    }
  }
  uiPanelClick(x, y, myFonts[ubu16].atlasInfo[0]);
}
