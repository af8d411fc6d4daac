// trelInv: drawing of the item-creation form and the inventory panel.
#include "trelInv.h"

#include <cstdio>
#include <cstring>

#include "plimbUi.h"
#include "trelColor.h"
#include "trelDraw.h"
#include "trelDrawText.h"

// Paints the item-creation form and the inventory panel from filled rectangles and clipped text,
// background first so that later parts land on top. Each entry point packs its GL handles, screen
// size and font data into one invPen, which the static helpers take. The form's positions come
// from createItemLayoutOf, which the click code reads too, while the inventory's are written out
// here. Drawing also changes state: it brings the form's nameScroll and the list's scroll into
// range before using them.
enum { fieldH = 18, rowStep = 22, labelChars = 64, valueChars = 16 };  // the inventory's; the form's are in its layout

// Everything a panel's texts are drawn with, gathered once per panel.
struct invPen {
  // Borrowed pointers: a pen lives on the stack of one draw call and must not outlast its
  // arguments.
  const int *screen;
  GLuint vertexBuffer, uvBuffer, atlasTex;
  const float *div;
  const int *info;
};

static void penRect(const invPen *p, int x, int y, int w, int h, int color) {
  int r[4] = {x, y, w, h};
  fillRect(r, getColor(color), p->screen, p->vertexBuffer);
}

static void penText(const invPen *p, const char *s, int x, int y, int maxChars, int maxWidth) {
  int xy[2] = {x, y};
  drawTextLineHorCut(p->info, p->atlasTex, p->div, p->vertexBuffer, p->uvBuffer, s, getColor(colorBlack), maxChars,
                     maxWidth, xy, p->screen);
}

// One stat row of a weapon: its label on the left, its value right-aligned to the form's right edge.
static void drawStatRow(const invPen *p, const int *r, const int *at, const char *label, float value) {
  char text[32] = {0};
  snprintf(text, sizeof(text), "%.1f", value);
  penText(p, label, r[0] + at[0], r[1] + at[1], labelChars, r[2] - 4);
  // Right-aligned by cell count: with a form 200 wide and cells 8 wide, "12.5" starts at 200 - 4 -
  // 32 = 164.
  int x = r[0] + r[2] - 4 - p->info[0] * (int)strlen(text);
  penText(p, text, x, r[1] + at[1], valueChars, r[2] - 4);
}

// The model row ("<", the model's name, ">") and the picture of the model below it.
static void drawModelRow(const invPen *p, const int *r, const createItemLayout *lay, const trelItem *item) {
  const int *m = lay->model;
  int X = r[0] + m[0], Y = r[1] + m[1], W = m[2], gw = p->info[0];
  penRect(p, X, Y, W, m[3], colorMDGray);
  // A model outside the table gets slot 0, so the index is in range and the form shows the
  // furnace.
  const itemStructModel *choice = &itemStructModels[itemStructModelSlot(item->model)];
  char label[80] = "";
  snprintf(label, sizeof(label), "Model: %s", choice->label);
  penText(p, "<", X + 4, Y + 2, 1, gw);
  // Two cells are kept free for each arrow: with W 196 and gw 8 the label runs from 20 to at most
  // 176, and ">" stands at 184.
  penText(p, label, X + 4 + 2 * gw, Y + 2, labelChars, W - 8 - 4 * gw);
  penText(p, ">", X + W - 4 - gw, Y + 2, 1, gw);
  const int *v = lay->preview;
  // The layout leaves the preview at zero size when the form is too short for it.
  if (v[2] <= 0 || v[3] <= 0) return;
  int pic[4] = {r[0] + v[0], r[1] + v[1], v[2], v[3]};
  penRect(p, pic[0], pic[1], pic[2], pic[3], colorLGray);
  // The hook may be unset; then just the grey square shows.
  if (uiShell.drawItemModel) uiShell.drawItemModel(choice->model, pic);
}

void drawCreateItem(createItemUi *itemUi, const int SCREEN_DIMS[2], GLuint vertexBuffer, GLuint uvBuffer,
                    GLuint atlasTex, const float glyphDivAtlas[2], const int *atlasInfo, int sub, int cur) {
  invPen pen = {SCREEN_DIMS, vertexBuffer, uvBuffer, atlasTex, glyphDivAtlas, atlasInfo};
  const int *r = itemUi->XYWH;
  int X = r[0], Y = r[1], W = r[2], H = r[3], gw = atlasInfo[0], gh = atlasInfo[1];
  const trelItem *item = &itemUi->tempItem;
  createItemLayout lay;
  createItemLayoutOf(itemUi, &lay);
  penRect(&pen, X, Y, W, H, colorGray);
  penRect(&pen, X + lay.close[0], Y + lay.close[1], lay.close[2], lay.close[3], colorRed);
  penRect(&pen, X + lay.kind[0], Y + lay.kind[1], lay.kind[2], lay.kind[3], colorMDGray);
  penRect(&pen, X + lay.name[0], Y + lay.name[1], lay.name[2], lay.name[3], colorUbuDir);
  for (int i = 0; i < lay.numSeparators; i++) {
    const int *l = lay.separators[i];
    penRect(&pen, X + l[0], Y + l[1], l[2], l[3], colorDGray);
  }
  penRect(&pen, X + lay.confirm[0], Y + lay.confirm[1], lay.confirm[2], lay.confirm[3], colorMDGray);
  // The field shows the part of a long name around the cursor.
  if (sub == 1) nameFieldFollow(itemUi, cur, gw);
  // Read after nameFieldFollow, which may have just moved it.
  int first = itemUi->nameScroll;
  int shown = nameFieldChars(W, gw);
  if (sub == 1) penRect(&pen, X + 4 + gw * (cur - first), Y + lay.name[1] + 2, 1, gh, colorBlack);
  if (item->id == weapon || item->id == structure) {
    penText(&pen, item->id == weapon ? "Weapon" : "Structure", X + 4, Y + lay.kind[1] + 4, labelChars, W - 4);
    int len = (int)strnlen(item->name, sizeof(item->name));
    // Without the cursor in the field nameFieldFollow does not run, so the scroll may exceed a
    // shorter name; clamped, the pointer stops at the name's end.
    if (first > len) first = len;
    penText(&pen, item->name + first, X + 4, Y + lay.name[1] + 4, labelChars, gw * shown);
  }
  if (lay.hasModelRow) drawModelRow(&pen, r, &lay, item);
  if (lay.hasStats) {
    // The union is read as a sword only here, since the layout sets hasStats for weapons alone.
    const swordItem *s = &item->type.sword;
    penText(&pen, "Stats", X + lay.statsLabel[0], Y + lay.statsLabel[1], labelChars, W - 4);
    drawStatRow(&pen, r, lay.statRows[0], "Weight:", s->weight);
    drawStatRow(&pen, r, lay.statRows[1], "Sharpness:", s->sharpness);
    drawStatRow(&pen, r, lay.statRows[2], "Width:", s->width);
    drawStatRow(&pen, r, lay.statRows[3], "Length:", s->length);
    drawStatRow(&pen, r, lay.statRows[4], "Depth:", s->depth);
  }
  penText(&pen, itemUi->nameWarn ? nameBlankMessage : "Confirm", X + 4, Y + H - 2 - gh, labelChars, W - 4);
}

void drawInv(inventoryUi *invUi, const int SCREEN_DIMS[2], GLuint vertexBuffer, GLuint uvBuffer, GLuint atlasTex,
             const float glyphDivAtlas[2], const int *atlasInfo) {
  invPen pen = {SCREEN_DIMS, vertexBuffer, uvBuffer, atlasTex, glyphDivAtlas, atlasInfo};
  int X = invUi->XYWH[0], Y = invUi->XYWH[1], W = invUi->XYWH[2], H = invUi->XYWH[3];
  penRect(&pen, X, Y, W, H, colorGray);
  penRect(&pen, X + W - 9, Y + 1, 8, 8, colorRed);
  penRect(&pen, X + 2, Y + 10, W - 4, fieldH, colorUbuDir);
  // Fixed lines at 32, 54, 76, 98 and 120, each 8 pixels above one of the first five rows,
  // whatever the list holds.
  for (int i = 0; i < 5; i++) penRect(&pen, X, Y + 32 + rowStep * i, W, 2, colorDGray);
  penText(&pen, invUi->bag->name, X + 2, Y + 14, labelChars, W);
  // The list stays inside the panel: the rows that fit, from the scroll on (the wheel moves it).
  ArrayList *items = &invUi->bag->items;
  int n = arrayListGetLength(items);
  int rows = invVisibleRows(invUi, atlasInfo[1]);
  // Passing the current scroll only clamps it: with 12 items and 5 visible rows, 9 becomes 7. This
  // must precede the read of first.
  invScrollTo(invUi, invUi->scroll, atlasInfo[1]);
  int first = invUi->scroll;
  for (int k = 0; k < rows && first + k < n; k++) {
    trelItem *item = (trelItem *)arrayListGetPointer(items, first + k);
    penText(&pen, item->name, X + 2, Y + 40 + rowStep * k, labelChars, W - 8);
  }
  if (n > rows && rows > 0) {
    // A thumb at the right edge shows which part of a longer list is in view.
    int track = H - 36;
    // For H 200, 20 items, 7 rows and first 10, the track is 164, so the thumb starts at 34 + 82 =
    // 116 and is 57 high. n exceeds rows here, so the division is never by zero.
    penRect(&pen, X + W - 5, Y + 34 + track * first / n, 4, track * rows / n, colorDGray);
  }
}
