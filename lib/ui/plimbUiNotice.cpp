// plimbUiNotice: draws the player's notice lines (logNotice) in the text band along the top of the window.
#include <cstdio>
#include <cstring>

#include "initGL.h"
#include "logNotice.h"
#include "plimbUi.h"
#include "settings.h"
#include "trelColor.h"
#include "trelDraw.h"
#include "trelDrawText.h"

enum { noticePad = 2 };

// The newest line in the notice row of the text band, older ones in rows below it (drawn before the panels,
// so a panel there covers them); each centred in the row, on a backing of its own that fades with it.
void renderNotices(void) {
  const logNoticeLine *shown[logNoticeMax] = {};
  unsigned now = logNoticeClock();
  int n = logNoticeShown(now, shown, logNoticeMax);
  if (n == 0) return;
  const trelFont *font = &myFonts[ubu16];
  int gw = font->atlasInfo[0], gh = font->atlasInfo[1];
  const int *row = uiNoticeRow;
  for (int i = n - 1, k = 0; i >= 0; i--, k++) {
    const logNoticeLine *l = shown[i];
    char text[logNoticeChars + 16] = "";
    if (l->repeats > 1) {
      snprintf(text, sizeof(text), "%s (x%d)", l->text, l->repeats);
    } else {
      snprintf(text, sizeof(text), "%s", l->text);
    }
    int y = row[1] + k * row[3];
    if (y + row[3] > screenDims[1]) break;
    int w = (int)strlen(text) * gw;
    if (w > row[2] - 2 * noticePad) w = row[2] - 2 * noticePad;
    int x = row[0] + (row[2] - w) / 2;
    float a = logNoticeAlpha(l, now);
    int fault = l->kind == logNoticeFaultKind;
    float back[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    getColorAlpha(fault ? colorDRed : colorUbuDir, 0.85f * a, back);
    int r[4] = {x - noticePad, y, w + 2 * noticePad, row[3] - 1};
    fillRect(r, back, screenDims, vertexBuffer);
    float ink[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    getColorAlpha(fault ? colorWhite : colorBlack, a, ink);
    int xy[2] = {x, y + (row[3] - 1 - gh) / 2};
    drawTextLineHorCut(font->atlasInfo, font->alphabetTex, font->gDivAtlas, vertexBuffer, uvBuffer, text, ink,
                       logNoticeChars + 16, w, xy, screenDims);
  }
}

int uiNoticesFading(void) {
  const logNoticeLine *shown[logNoticeMax] = {};
  unsigned now = logNoticeClock();
  int n = logNoticeShown(now, shown, logNoticeMax);
  for (int i = 0; i < n; i++) {
    float a = logNoticeAlpha(shown[i], now);
    if (a > 0.0f && a < 1.0f) return 1;
  }
  return 0;
}
