// plimbUiBrush: the chosen brush as the hot bars name it, and its line on screen ("Raise  r 7  s 1.0"); no GL calls.
#include <cstdio>
#include <cstring>

#include "plimbUi.h"
#include "settings.h"
#include "terEdit.h"

// The int entry at the bar's current index, or -1 when the index is outside the bar.
static int barEntry(const hotScrollUi *bar) {
  if (!bar->data || bar->index < 0 || bar->index >= arrayListGetLength(bar->data)) return -1;
  return *(int *)arrayListDataPointer(bar->data, bar->index);
}

int uiChosenBrush(int *id, const char **name) {
  int k = -1;
  int kind = uiBrushNone;
  const char *label = "";
  if (actionBarSelected == 1) {
    k = barEntry(&myUis.globScroll);
    if (k >= 0 && k < numTextures) {
      kind = uiBrushTexture;
      label = myTextures[k].name;
      k = myTextures[k].texCoords[0];
    }
  } else if (actionBarSelected == 2) {
    int e = barEntry(&myUis.cheatScroll);
    if (e >= 0 && e < numCheats) {
      k = myCheats[e].id;
      label = myCheats[e].name;
      kind = (k == 4 || k == 5) ? uiBrushInfo : (k == 3 ? uiBrushSelect : uiBrushSculpt);
      if (k < 0 || k > 8) kind = uiBrushNone;
    }
  }
  if (id) *id = kind == uiBrushNone ? -1 : k;
  if (name) *name = kind == uiBrushNone ? "" : label;
  return kind;
}

int uiBrushLineText(char *out, int size) {
  const char *name = "";
  int kind = uiChosenBrush(nullptr, &name);
  int r = (int)(editBrushSize + 0.5f);
  if (kind == uiBrushSculpt) {
    snprintf(out, (size_t)size, "%s  r %d  s %.1f", name, r, (double)editBrushStrength);
  } else if (kind == uiBrushTexture || kind == uiBrushSelect) {
    snprintf(out, (size_t)size, "%s  r %d", name, r);  // the strength does not apply
  } else {
    if (size > 0) out[0] = '\0';
    return 0;
  }
  return 1;
}

static int crosses(const int *a, const int *b) {
  return a[0] < b[0] + b[2] && b[0] < a[0] + a[2] && a[1] < b[1] + b[3] && b[1] < a[1] + a[3];
}

// 1 when the rectangle lies inside the window and over no shown panel that it would hide.
static int clearSpot(const int *r, int W) {
  if (r[0] < 0 || r[1] < 0 || r[0] + r[2] > W) return 0;
  if (myUis.minimized[minHelp] != -1 && crosses(r, myUis.help.XYWH)) return 0;
  if (myUis.minimized[minCreate] != -1 && crosses(r, myUis.createItem.XYWH)) return 0;
  if (myUis.minimized[minInv] != -1 && crosses(r, myUis.inventory.XYWH)) return 0;
  return 1;
}

int uiBrushLinePlace(int W, int chars, int gw, int gh, int out[4]) {
  const hotScrollUi *bar = actionBarSelected == 1 ? &myUis.globScroll : &myUis.cheatScroll;
  int e[4] = {0, 0, 0, 0};
  hotBarExtent(bar, gh, e);
  int top = e[1];  // the row of the bars: the line sits right above it
  const hotScrollUi *all[3] = {&myUis.itemScroll, &myUis.globScroll, &myUis.cheatScroll};
  for (int i = 0; i < 3; i++) {
    hotBarExtent(all[i], gh, e);
    if (e[1] < top) top = e[1];
  }
  int w = chars * gw + 6, h = gh + 4;
  hotBarExtent(bar, gh, e);
  // Over its own bar where that is clear, else at the right edge, else right of the help panel.
  int xs[3] = {e[0], W - w - 2, myUis.help.XYWH[0] + myUis.help.XYWH[2] + 4};
  for (int i = 0; i < 3; i++) {
    int r[4] = {xs[i] + w > W - 2 ? W - 2 - w : xs[i], top - 2 - h, w, h};
    if (clearSpot(r, W)) {
      memcpy(out, r, sizeof(r));
      return 1;
    }
  }
  return 0;
}
