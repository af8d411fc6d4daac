// plimbUiQuitLogic: the quit and reload prompts and the start-up recovery panel: state, layout, keys, clicks.
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstring>

#include "plimbUi.h"
#include "trel.h"
#include "terRecover.h"
#include "trelStructKeep.h"
#include "trelTerrain.h"

// Prompt state, owned here for the whole run: which prompt is up, what the recovery panel offers (its
// chunks are held from the start-up scan until Restore, Discard or Later), and whether the reload asked for
// is V's (with its trace lines). The world's commands are the shell's (uiShell.worldCommand).
int uiPrompt = uiPromptNone;
static terRecoverOffer uiOffer = {nullptr, nullptr, 0, 0, 0, 0, 0};
static int uiReloadTraced = 0;

enum { promptPad = 8, promptTitleH = 20, promptGap = 6, promptButtonH = 26, promptMargin = 8, promptMinW = 240 };

static const char *quitLabels[3] = {"Save and quit", "Quit without saving", "Cancel"};
static const char *recoverLabels[3] = {"Restore", "Discard", "Later"};
static const char *reloadLabels[2] = {"Reload", "Cancel"};
static const char *quitHints[3] = {"Enter/S", "N", "Esc"};
static const char *recoverHints[3] = {"Enter", "N", "Esc"};
static const char *reloadHints[2] = {"Enter", "Esc"};

int uiWorldCommand(int action) { return uiShell.worldCommand != nullptr ? uiShell.worldCommand(action) : 0; }

int uiUnsavedTotal(void) { return terCountUnsaved(teras) + trelStructUnsaved() + trelItemsUnsaved(); }

void uiUnsavedText(char *out, int outSize, const char *firstWord) {
  int counts[3] = {terCountUnsaved(teras), trelStructUnsaved(), trelItemsUnsaved()};
  static const char *words[3] = {"chunks", "structures", "items"};
  int at = 0;
  out[0] = '\0';
  for (int i = 0; i < 3; i++) {
    if (counts[i] == 0 || at >= outSize) continue;
    at += snprintf(out + at, (size_t)(outSize - at), "%s%d %s%s", at > 0 ? ", " : "", counts[i],
                   at > 0 ? "" : firstWord, words[i]);
  }
}

int uiPromptButtons(void) { return uiPrompt == uiPromptReload ? 2 : 3; }

const char *uiPromptLabel(int button) {
  if (button < 0 || button >= uiPromptButtons()) return "";
  if (uiPrompt == uiPromptReload) return reloadLabels[button];
  return uiPrompt == uiPromptRecover ? recoverLabels[button] : quitLabels[button];
}

const char *uiPromptKeyHint(int button) {
  if (button < 0 || button >= uiPromptButtons()) return "";
  if (uiPrompt == uiPromptReload) return reloadHints[button];
  return uiPrompt == uiPromptRecover ? recoverHints[button] : quitHints[button];
}

// "3 chunks, structures and items": what the recovery panel offers (short enough for a 600-wide window).
static void uiOfferText(char *out, int outSize) {
  const char *parts[1 + terRecoverMaxFiles] = {nullptr};
  char chunks[32] = {0};
  int n = 0;
  if (uiOffer.count > 0 || uiOffer.files == 0) {
    snprintf(chunks, sizeof(chunks), "%d chunks", uiOffer.count);
    parts[n++] = chunks;
  }
  for (int f = 0; f < terRecoverFileCount(); f++) {
    if (uiOffer.files & (1 << f)) parts[n++] = terRecoverFileAt(f)->label;
  }
  int at = 0;
  out[0] = '\0';
  for (int i = 0; i < n && at < outSize; i++) {
    const char *sep = i == 0 ? "" : (i == n - 1 ? " and " : ", ");
    at += snprintf(out + at, (size_t)(outSize - at), "%s%s", sep, parts[i]);
  }
}

void uiPromptTitle(char *out, int outSize) {
  char what[160] = {0};
  if (uiPrompt == uiPromptRecover) {
    char when[32] = {0};
    terRecoverTimeText(when, sizeof(when), uiOffer.newest, time(nullptr));
    uiOfferText(what, sizeof(what));
    snprintf(out, (size_t)outSize, "Recovered edits from %s, %s", when, what);
  } else if (uiPrompt == uiPromptReload) {
    uiUnsavedText(what, sizeof(what), "unsaved ");
    snprintf(out, (size_t)outSize, "Reload and lose %s?", what);
  } else {
    uiUnsavedText(what, sizeof(what), "");
    snprintf(out, (size_t)outSize, "Unsaved changes in %s", what);
  }
}

// Widest line of the prompt in pixels: the title, or a label with its key hint and a gap between.
int uiPromptContentWidth(int gw) {
  char title[128] = {0};
  uiPromptTitle(title, sizeof(title));
  int cells = (int)strlen(title);
  for (int i = 0; i < uiPromptButtons(); i++) {
    int n = (int)(strlen(uiPromptLabel(i)) + strlen(uiPromptKeyHint(i))) + 3;
    if (n > cells) cells = n;
  }
  return cells * gw;
}

// Centred at its natural size when the window has room, else cut to the window (less a margin) by the panels'
// rule, with every row shrunk in proportion.
void uiPromptLayoutFor(int W, int H, int contentW, uiPromptLayout *out) {
  int naturalW = contentW + 2 * promptPad > promptMinW ? contentW + 2 * promptPad : promptMinW;
  int rows = uiPromptButtons();
  int naturalH = 2 * promptPad + promptTitleH + rows * promptGap + rows * promptButtonH;
  int mx = W / 10 < promptMargin ? W / 10 : promptMargin;
  int my = H / 10 < promptMargin ? H / 10 : promptMargin;
  int want[4] = {(W - naturalW) / 2, (H - naturalH) / 2, naturalW, naturalH};
  int area[4] = {mx, my, W - 2 * mx > 0 ? W - 2 * mx : 0, H - 2 * my > 0 ? H - 2 * my : 0};
  int fit[4] = {0, 0, 0, 0};
  plimbFitRect(want, area, fit);  // the panels' rule: kept when it fits, else cut to the window
  int w = fit[2], h = fit[3];
  // Rows scale down together, rounded down, so their sum never outgrows the panel.
  int pad = promptPad * h / naturalH, titleH = promptTitleH * h / naturalH;
  int gap = promptGap * h / naturalH, buttonH = promptButtonH * h / naturalH;
  int padX = promptPad < w / 10 ? promptPad : w / 10;
  int x = fit[0], y = fit[1];
  out->panel[0] = x;
  out->panel[1] = y;
  out->panel[2] = w;
  out->panel[3] = h;
  out->title[0] = x + padX;
  out->title[1] = y + pad;
  memset(out->buttons, 0, sizeof(out->buttons));
  for (int i = 0; i < rows; i++) {
    out->buttons[i][0] = x + padX;
    out->buttons[i][1] = y + pad + titleH + gap + i * (buttonH + gap);
    out->buttons[i][2] = w - 2 * padX;
    out->buttons[i][3] = buttonH;
  }
}

int uiPromptUp(void) { return uiPrompt != uiPromptNone; }

static void uiStop(void) {
  if (uiShell.stop != nullptr) uiShell.stop();
}

static int uiStopping(void) { return uiShell.stopping != nullptr && uiShell.stopping(); }

void uiQuitRequest(void) {
  int n = uiUnsavedTotal();
  if (n == 0) {
    uiStop();
    return;
  }
  if (uiPrompt == uiPromptQuit) return;
  if (uiPrompt == uiPromptRecover) terRecoverLater(&uiOffer);  // a quit leaves them for the next start
  uiPrompt = uiPromptQuit;
  char what[160] = {0};
  uiUnsavedText(what, sizeof(what), "");
  printf("quitPrompt: %s\n", what);
}

void uiReloadRequest(int traced) {
  if (uiPrompt != uiPromptNone) return;  // a prompt up takes the keys: V never reaches here then
  if (uiUnsavedTotal() == 0) {
    uiWorldCommand(traced ? uiWorldReloadTraced : uiWorldReload);
    return;
  }
  uiReloadTraced = traced;
  uiPrompt = uiPromptReload;
  char what[160] = {0};
  uiUnsavedText(what, sizeof(what), "unsaved ");
  printf("reloadPrompt: %s\n", what);
}

static void uiQuitAct(int button) {
  if (button == 0) {
    printf("quitPrompt: save and quit\n");
    // Anything that could not be written (chunks, structures, items) keeps the program running: the prompt
    // stays, with the new count.
    if (uiWorldCommand(uiWorldSave)) uiStop();
  } else if (button == 1) {
    printf("quitPrompt: quit without saving\n");
    terRecoverDropSession();
    uiStop();
  } else {
    printf("quitPrompt: cancel\n");
    uiPrompt = uiPromptNone;
  }
}

static void uiReloadAct(int button) {
  uiPrompt = uiPromptNone;
  if (button == 0) {
    printf("reloadPrompt: reload\n");
    uiWorldCommand(uiReloadTraced ? uiWorldReloadTraced : uiWorldReload);
  } else {
    printf("reloadPrompt: cancel\n");
  }
}

static void uiRecoverAct(int button) {
  uiPrompt = uiPromptNone;
  if (button == 0) {
    printf("recoveryPanel: restore %d chunks\n", uiOffer.count);
    terRecoverRestore(&uiOffer, teras);
    uiWorldCommand(uiWorldPlaceUnit);  // the ground under the unit may be another now
  } else if (button == 1) {
    printf("recoveryPanel: discard %d chunks\n", uiOffer.count);
    terRecoverDiscard(&uiOffer);
  } else {
    printf("recoveryPanel: later\n");
    terRecoverLater(&uiOffer);
  }
}

// Once an answer has stopped the program, later keys and presses of the same pass do nothing more.
void uiPromptAct(int button) {
  if (uiStopping()) return;
  if (uiPrompt == uiPromptQuit) uiQuitAct(button);
  else if (uiPrompt == uiPromptRecover) uiRecoverAct(button);
  else if (uiPrompt == uiPromptReload) uiReloadAct(button);
}

// Every key goes to the prompt while it is up; only its own keys do anything.
int uiPromptKey(int key) {
  if (uiPrompt == uiPromptNone) return 0;
  int last = uiPromptButtons() - 1;  // Escape: the last button (Cancel, Later)
  if (key == SDLK_RETURN || key == SDLK_KP_ENTER || (key == 's' && uiPrompt == uiPromptQuit)) uiPromptAct(0);
  else if (key == 'n' && last == 2) uiPromptAct(1);
  else if (key == SDLK_ESCAPE) uiPromptAct(last);
  return 1;
}

// A left press while a prompt is up belongs to it, on a button or not.
int uiPromptClick(int x, int y, int gw) {
  if (uiPrompt == uiPromptNone) return 0;
  uiPromptLayout l = {};
  uiPromptLayoutFor(screenDims[0], screenDims[1], uiPromptContentWidth(gw), &l);
  for (int i = 0; i < uiPromptButtons(); i++) {
    const int *r = l.buttons[i];
    if (plimbRectHas(r, x, y)) {
      uiPromptAct(i);
      break;
    }
  }
  return 1;
}

void uiRecoverStartUp(void) {
  terRecoverScan(&uiOffer);
  if (!terRecoverOffered(&uiOffer)) {
    terRecoverLater(&uiOffer);  // nothing offered: only the empty list is released
    return;
  }
  uiPrompt = uiPromptRecover;
  char title[128] = {0};
  uiPromptTitle(title, sizeof(title));
  printf("recoveryPanel: %s\n", title);
}

void uiPromptReset(void) {
  if (uiOffer.chunks != nullptr) terRecoverLater(&uiOffer);
  uiPrompt = uiPromptNone;
  uiReloadTraced = 0;
}
