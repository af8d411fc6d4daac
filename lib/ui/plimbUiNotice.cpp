// plimbUiNotice: draws the player's notice lines (logNotice) over the scene, above the hot bars.
#include <cstdio>
#include <cstring>

#include "logNotice.h"
#include "plimbUi.h"
#include "trel.h"
#include "trelColor.h"
#include "trelDraw.h"
#include "trelDrawText.h"

enum { noticePad = 3, noticeGap = 2 };

// The top of the hot bars' row (the lowest point the lines may reach), or the window's foot without them.
static int noticeFloor(int gh) {
  int floorY = screenDims[1] - 4;
  const hotScrollUi *bars[3] = {&myUis.itemScroll, &myUis.globScroll, &myUis.cheatScroll};
  for (int i = 0; i < 3; i++) {
    int e[4] = {0, 0, 0, 0};
    hotBarExtent(bars[i], gh, e);
    if (e[1] - 4 < floorY) floorY = e[1] - 4;
  }
  return floorY;
}

void renderNotices(void) {
  const logNoticeLine *shown[logNoticeMax] = {};
  int n = logNoticeShown(logNoticeClock(), shown, logNoticeMax);
  if (n == 0) return;
  const trelFont *font = &myFonts[ubu16];
  int gw = font->atlasInfo[0], gh = font->atlasInfo[1];
  int rowH = gh + 2 * noticePad + noticeGap;
  int y = noticeFloor(gh) - rowH;
  unsigned now = logNoticeClock();
  for (int i = n - 1; i >= 0 && y >= 0; i--, y -= rowH) {  // the newest right above the bars
    const logNoticeLine *l = shown[i];
    char text[logNoticeChars + 16] = "";
    if (l->repeats > 1) {
      snprintf(text, sizeof(text), "%s (x%d)", l->text, l->repeats);
    } else {
      snprintf(text, sizeof(text), "%s", l->text);
    }
    // Centred in the room right of the help panel while it is shown.
    int left = 4;
    if (myUis.minimized[minHelp] != -1) left = myUis.help.XYWH[0] + myUis.help.XYWH[2] + 4;
    int maxW = screenDims[0] - 4 - left;
    if (maxW < 8 * gw) {
      left = 4;
      maxW = screenDims[0] - 8;
    }
    int w = (int)strlen(text) * gw;
    if (w > maxW - 2 * noticePad) w = maxW - 2 * noticePad;
    int x = left + (maxW - w) / 2;
    float a = logNoticeAlpha(l, now);
    int fault = l->kind == logNoticeFaultKind;
    float back[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    getColorAlpha(fault ? colorDRed : colorUbuDir, 0.85f * a, back);
    int r[4] = {x - noticePad, y, w + 2 * noticePad, gh + 2 * noticePad};
    fillRect(r, back, screenDims, uiVertexBuffer);
    float ink[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    getColorAlpha(fault ? colorWhite : colorBlack, a, ink);
    int xy[2] = {x, y + noticePad};
    drawTextLineHorCut(font->atlasInfo, font->alphabetTex, font->gDivAtlas, uiVertexBuffer, uiUvBuffer, text, ink,
                       logNoticeChars + 16, w, xy, screenDims);
  }
}
