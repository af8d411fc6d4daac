// plimbUiBrush: the chosen brush as the hot bars name it, and its line on screen ("Raise  r 7  s 1.0"); no GL calls.
#include <cstdio>
#include <cstring>

#include "plimbUi.h"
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
