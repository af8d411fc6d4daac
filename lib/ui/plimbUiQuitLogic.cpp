// plimbUiQuitLogic: the unsaved-changes prompt at quit and the start-up recovery panel: state, layout, keys, clicks.
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstring>

#include "main.h"
#include "plimbUi.h"
#include "settings.h"
#include "terRecover.h"
#include "trelGravity.h"
#include "trelStructFile.h"
#include "trelTerrain.h"

// Prompt state, owned here for the whole run: which prompt is up, and what the recovery panel offers (its
// chunks are held from the start-up scan until Restore, Discard or Later).
int uiPrompt = uiPromptNone;
static terRecoverOffer uiOffer = {nullptr, 0, 0, 0};

enum { promptPad = 8, promptTitleH = 20, promptGap = 6, promptButtonH = 26, promptMargin = 8, promptMinW = 240 };

static const char *quitLabels[3] = {"Save and quit", "Quit without saving", "Cancel"};
static const char *recoverLabels[3] = {"Restore", "Discard", "Later"};
static const char *quitHints[3] = {"Enter/S", "N", "Esc"};
static const char *recoverHints[3] = {"Enter", "N", "Esc"};

const char *uiPromptLabel(int button) {
  if (button < 0 || button > 2) return "";
  return uiPrompt == uiPromptRecover ? recoverLabels[button] : quitLabels[button];
}

const char *uiPromptKeyHint(int button) {
  if (button < 0 || button > 2) return "";
  return uiPrompt == uiPromptRecover ? recoverHints[button] : quitHints[button];
}

void uiPromptTitle(char *out, int outSize) {
  if (uiPrompt == uiPromptRecover) {
    char when[32] = {0};
    terRecoverTimeText(when, sizeof(when), uiOffer.newest, time(nullptr));
    snprintf(out, (size_t)outSize, "Recovered edits from %s, %d chunks", when, uiOffer.count);
  } else {
    snprintf(out, (size_t)outSize, "Unsaved changes in %d chunks", terCountUnsaved(teras));
  }
}

// Widest line of the prompt in pixels: the title, or a label with its key hint and a gap between.
int uiPromptContentWidth(int gw) {
  char title[128] = {0};
  uiPromptTitle(title, sizeof(title));
  int cells = (int)strlen(title);
  for (int i = 0; i < 3; i++) {
    int n = (int)(strlen(uiPromptLabel(i)) + strlen(uiPromptKeyHint(i))) + 3;
    if (n > cells) cells = n;
  }
  return cells * gw;
}

// Centred at its natural size when the window has room, else cut to the window (less a margin) by the panels'
// rule, with every row shrunk in proportion.
void uiPromptLayoutFor(int W, int H, int contentW, uiPromptLayout *out) {
  int naturalW = contentW + 2 * promptPad > promptMinW ? contentW + 2 * promptPad : promptMinW;
  int naturalH = 2 * promptPad + promptTitleH + 3 * promptGap + 3 * promptButtonH;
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
  for (int i = 0; i < 3; i++) {
    out->buttons[i][0] = x + padX;
    out->buttons[i][1] = y + pad + titleH + gap + i * (buttonH + gap);
    out->buttons[i][2] = w - 2 * padX;
    out->buttons[i][3] = buttonH;
  }
}

int uiPromptUp(void) { return uiPrompt != uiPromptNone; }

void uiQuitRequest(void) {
  int n = terCountUnsaved(teras);
  if (n == 0) {
    running = 0;
    return;
  }
  if (uiPrompt == uiPromptQuit) return;
  if (uiPrompt == uiPromptRecover) terRecoverLater(&uiOffer);  // a quit leaves them for the next start
  uiPrompt = uiPromptQuit;
  printf("quitPrompt: %d chunks\n", n);
}

// The unit's slots name the replaced chunks until it is placed again.
static void uiReplaceUnit(void) {
  if (gMem == nullptr) return;
  for (int i = 0; i < 7; i++) gMem->terArray[i] = nullptr;
  settrelGravity(gMem, teras);
}

static void uiQuitAct(int button) {
  if (button == 0) {
    printf("quitPrompt: save and quit\n");
    // A chunk that could not be written keeps the program running: the prompt stays, with the new count.
    // The placed structures are saved with them; a failure there keeps it running too.
    int chunksFailed = terRecoverSaveWorld(teras);
    int structuresSaved = trelStructSave(terWorldDir());
    printf("Save: finished\n");  // every file of this save is in place (or reported)
    if (chunksFailed == 0 && structuresSaved) running = 0;
  } else if (button == 1) {
    printf("quitPrompt: quit without saving\n");
    terRecoverDropSession();
    running = 0;
  } else {
    printf("quitPrompt: cancel\n");
    uiPrompt = uiPromptNone;
  }
}

static void uiRecoverAct(int button) {
  uiPrompt = uiPromptNone;
  if (button == 0) {
    printf("recoveryPanel: restore %d chunks\n", uiOffer.count);
    terRecoverRestore(&uiOffer, teras);
    uiReplaceUnit();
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
  if (running == 0) return;
  if (uiPrompt == uiPromptQuit) uiQuitAct(button);
  else if (uiPrompt == uiPromptRecover) uiRecoverAct(button);
}

// Every key goes to the prompt while it is up; only its own keys do anything.
int uiPromptKey(int key) {
  if (uiPrompt == uiPromptNone) return 0;
  if (key == SDLK_RETURN || key == SDLK_KP_ENTER || (key == 's' && uiPrompt == uiPromptQuit)) uiPromptAct(0);
  else if (key == 'n') uiPromptAct(1);
  else if (key == SDLK_ESCAPE) uiPromptAct(2);
  return 1;
}

// A left press while a prompt is up belongs to it, on a button or not.
int uiPromptClick(int x, int y, int gw) {
  if (uiPrompt == uiPromptNone) return 0;
  uiPromptLayout l = {};
  uiPromptLayoutFor(screenDims[0], screenDims[1], uiPromptContentWidth(gw), &l);
  for (int i = 0; i < 3; i++) {
    const int *r = l.buttons[i];
    if (x > r[0] && y > r[1] && x < r[0] + r[2] && y < r[1] + r[3]) {
      uiPromptAct(i);
      break;
    }
  }
  return 1;
}

void uiRecoverStartUp(void) {
  terRecoverScan(&uiOffer);
  if (uiOffer.count == 0) {
    terRecoverLater(&uiOffer);  // nothing offered: only the empty list is released
    return;
  }
  uiPrompt = uiPromptRecover;
  char title[128] = {0};
  uiPromptTitle(title, sizeof(title));
  printf("recoveryPanel: %s\n", title);
}

void uiPromptShutdown(void) {
  if (uiOffer.chunks != nullptr) terRecoverLater(&uiOffer);
  uiPrompt = uiPromptNone;
  terRecoverShutdown();
}
