// plimbUiNotice: draws the player's notice lines (logNotice) in the text band along the top of the window.
#include <cstdio>
#include <cstring>

#include "logNotice.h"
#include "plimbUi.h"
#include "trel.h"
#include "trelColor.h"
#include "trelDraw.h"
#include "trelDrawText.h"

enum { noticePad = 2 };

// One line centred in the span x0 .. x1 of row r, on a backing of its own that fades with it.
static void drawNotice(const logNoticeLine *l, const int *r, int x0, int x1, unsigned now) {
  const trelFont *font = &myFonts[ubu16];
  int gw = font->atlasInfo[0], gh = font->atlasInfo[1];
  char text[logNoticeChars + 16] = "";
  if (l->repeats > 1) {
    snprintf(text, sizeof(text), "%s (x%d)", l->text, l->repeats);
  } else {
    snprintf(text, sizeof(text), "%s", l->text);
  }
  int room = x1 - x0 - 2 * noticePad;
  if (room < 4 * gw) return;
  int w = (int)strlen(text) * gw;
  if (w > room) w = room;
  int x = x0 + (x1 - x0 - w) / 2;
  float a = logNoticeAlpha(l, now);
  int fault = l->kind == logNoticeFaultKind;
  float back[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  getColorAlpha(fault ? colorDRed : colorUbuDir, 0.85f * a, back);
  int box[4] = {x - noticePad, r[1], w + 2 * noticePad, r[3] - 1};
  fillRect(box, back, screenDims, uiVertexBuffer);
  float ink[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  getColorAlpha(fault ? colorWhite : colorBlack, a, ink);
  int xy[2] = {x, r[1] + (r[3] - 1 - gh) / 2};
  drawTextLineHorCut(font->atlasInfo, font->alphabetTex, font->gDivAtlas, uiVertexBuffer, uiUvBuffer, text, ink,
                     logNoticeChars + 16, w, xy, screenDims);
}

// The band shows two lines: the first (the newest fault, else the newest line) in the notice row, the second
// in what the status lines leave of the row above. Older lines wait out their time unseen; a fault outranks
// every info line, so a command's line never hides one.
void renderNotices(void) {
  const logNoticeLine *shown[logNoticeMax] = {};
  unsigned now = logNoticeClock();
  int n = logNoticeShown(now, shown, logNoticeMax);
  if (n == 0) return;
  int kinds[logNoticeMax] = {};
  for (int i = 0; i < n; i++) kinds[i] = shown[i]->kind;
  int rows[2] = {0, 0};
  int k = uiNoticeRows(kinds, n, rows);
  if (k > 0) drawNotice(shown[rows[0]], uiNoticeRow, uiNoticeRow[0], uiNoticeRow[0] + uiNoticeRow[2], now);
  if (k > 1) drawNotice(shown[rows[1]], uiStatusRow, uiStatusRow[0], uiStatusFreeRight() - 4, now);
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
