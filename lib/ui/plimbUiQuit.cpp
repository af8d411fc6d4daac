// plimbUiQuit: draws the unsaved-changes count and the quit, reload or recovery prompt over every other panel.
#include <cstdio>
#include <cstring>

#include "plimbUi.h"
#include "trel.h"
#include "terRecover.h"
#include "trelColor.h"
#include "trelDraw.h"
#include "trelDrawText.h"
#include "trelTerrain.h"

enum { countPad = 4, promptChars = 128 };

static void promptRect(const int r[4], int color) { fillRect(r, getColor(color), screenDims, uiVertexBuffer); }

static void promptText(const trelFont *font, const char *s, int x, int y, int maxWidth, int color) {
  int xy[2] = {x, y};
  drawTextLineHorCut(font->atlasInfo, font->alphabetTex, font->gDivAtlas, uiVertexBuffer, uiUvBuffer, s,
                     getColor(color), promptChars, maxWidth < 0 ? 0 : maxWidth, xy, screenDims);
}

// "Unsaved changes: N chunks, M structures" on a box of its own in the status row, so it reads over sky and
// ground alike.
static void renderUnsavedCount(const trelFont *font) {
  char what[160] = {0};
  char text[192] = {0};
  uiUnsavedText(what, sizeof(what), "");
  snprintf(text, sizeof(text), "Unsaved changes: %s", what);
  int gw = font->atlasInfo[0];
  int r[4] = {0, 0, 0, 0};
  uiStatusTake((int)strlen(text) * gw + 2 * countPad, r);
  promptRect(r, colorTan);
  promptText(font, text, r[0] + countPad, r[1] + (r[3] - font->atlasInfo[1]) / 2, r[2] - 2 * countPad, colorBlack);
}

static void renderPrompt(const trelFont *font) {
  int gw = font->atlasInfo[0];
  int gh = font->atlasInfo[1];
  uiPromptLayout l = {};
  uiPromptLayoutFor(screenDims[0], screenDims[1], uiPromptContentWidth(gw), &l);
  char title[128] = {0};
  uiPromptTitle(title, sizeof(title));
  int inner = l.panel[2] - 2 * (l.title[0] - l.panel[0]);
  promptRect(l.panel, colorTan);
  promptText(font, title, l.title[0], l.title[1], inner, colorBlack);
  for (int i = 0; i < uiPromptButtons(); i++) {
    const int *b = l.buttons[i];
    promptRect(b, colorUbuDir);
    int ty = b[1] + (b[3] - gh) / 2;
    const char *hint = uiPromptKeyHint(i);
    int hintW = (int)strlen(hint) * gw;
    int labelW = (int)strlen(uiPromptLabel(i)) * gw;
    // The key hint sits at the right end when the button has room for both; the label always comes first.
    int roomForHint = labelW + hintW + 3 * gw <= b[2] - 8;
    promptText(font, uiPromptLabel(i), b[0] + 4, ty, b[2] - 8, colorBlack);
    if (roomForHint) promptText(font, hint, b[0] + b[2] - 4 - hintW, ty, hintW, colorDGray);
  }
}

void renderUnsavedStatus(void) {
  if (uiUnsavedTotal() > 0) renderUnsavedCount(&myFonts[ubu16]);
}

void renderRecoverUi(void) {
  if (uiPrompt != uiPromptNone) renderPrompt(&myFonts[ubu16]);
}
