// input: the key commands, name-field editing, the hot-bar keys and wheel, camera zoom and orbit; no GL calls.
#include "input.h"

#include <cstdio>
#include <cstring>

#include "frameView.h"
#include "logNotice.h"
#include "main.h"
#include "mouseEdit.h"
#include "plimbUi.h"
#include "settings.h"
#include "structEdit.h"
#include "trel.h"
#include "trel/kolt.h"
#include "trel/trelSay.h"
#include "trelGravity.h"
#include "terUndo.h"
#include "trelTerrain.h"
#include "worldKeep.h"

int wP = 0, sP = 0, aP = 0, dP = 0, qP = 0, eP = 0;
int shiftP = 0;
int ctrlP = 0;
int spaceP = 0;
int mouseDownLeft = 0;
int hotBarChange = 0;

void inputReset(void) {
  wP = sP = aP = dP = qP = eP = 0;
  shiftP = ctrlP = spaceP = 0;
  mouseDownLeft = 0;
  hotBarChange = 0;
  terWireframe = terGap = 0;
}

void dataShift(char *data, int start, int end, int shift) {
  if (shift < 1) {
    for (int i = start; i < end; i++) data[i + shift] = data[i];
  } else {
    for (int i = end - 1; i >= start; i--) data[i + shift] = data[i];
  }
}

void oneLineKey(int key, char *str, int *cursor, int shift) {
  // A field that lost its terminator is cut at its last byte rather than read past.
  int len = (int)strnlen(str, oneLineFieldSize - 1);
  str[len] = '\0';
  int c = *cursor < 0 ? 0 : (*cursor > len ? len : *cursor);
  if (key == SDLK_RIGHT) {
    if (c < len) c++;
  } else if (key == SDLK_LEFT) {
    if (c > 0) c--;
  } else if (key == SDLK_HOME) {
    c = 0;
  } else if (key == SDLK_END) {
    c = len;
  } else if (key == SDLK_BACKSPACE) {
    if (c > 0) {
      dataShift(str, c, len + 1, -1);
      c--;
    }
  } else if (key == SDLK_DELETE) {
    if (c < len) dataShift(str, c + 1, len + 1, -1);
  } else if (key >= 32 && key <= 122) {
    if (len < oneLineFieldSize - 1) {  // a full field ignores further characters
      dataShift(str, c, len + 1, 1);
      char ch = (char)key;
      if (shift && key >= 97) ch = (char)(key - 32);
      str[c] = ch;
      c++;
    }
  }
  *cursor = c;
}

// The hot bar the digit keys and the shifted wheel act on, or null for an unknown selection.
static hotScrollUi *selectedHotBar(void) {
  if (actionBarSelected == 0) return &myUis.itemScroll;
  if (actionBarSelected == 1) return &myUis.globScroll;
  if (actionBarSelected == 2) return &myUis.cheatScroll;
  return nullptr;
}

void selectHotEntry(int k) {
  hotScrollUi *bar = selectedHotBar();
  if (bar == nullptr) return;
  int n = arrayListGetLength(bar->data);
  if (actionBarSelected == 0) printf("len: %d\n", n);
  if (n == 0) {
    bar->index = 0;
  } else if (k < n) {
    bar->index = k;
  }
  if (actionBarSelected == 0) printf("myUis.itemScroll.index: %d\n", bar->index);
}

void hotBarWheel(int wheelY) {
  if (!shiftP) {
    if (myCam != nullptr && gameState != 2) trelCamZoom(myCam, wheelY);  // paused, the view holds still
    return;
  }
  if (hotBarChange != 1) return;
  hotScrollUi *bar = selectedHotBar();
  if (bar != nullptr) hotScrollStep(bar, wheelY);
  hotBarChange = 0;
}

void leftDrag(int xrel, int yrel) {
  if (!uiDrag(xrel, yrel) && myCam != nullptr && gameState != 2) trelCamOrbit(myCam, xrel, yrel);
}

static void stopLoop(void) { running = 0; }

static int loopStopping(void) { return running == 0; }

static int windowPointer(int *x, int *y) {
  if (gWindow == nullptr || SDL_GetMouseFocus() != gWindow) return 0;
  SDL_GetMouseState(x, y);
  return 1;
}

void inputConnectPanels(void) {
  uiShell.stop = stopLoop;
  uiShell.stopping = loopStopping;
  uiShell.pointerAt = windowPointer;
}

static void sayUnit(void) {
  printf("\n\n\n");
  sayVect("gMem->Position", gMem->position, 3);
  sayIntArray("gMem->chunkCoords", gMem->chunkCoords, 2);
  printf("gMem->yAngle: %f\n", gMem->yAngle);
  logNoticeInfo("Walker at (%.1f, %.1f, %.1f) in chunk (%d, %d)", (double)gMem->position[0],
                (double)gMem->position[1], (double)gMem->position[2], gMem->chunkCoords[0], gMem->chunkCoords[1]);
}

// Held-key flags: 1 for a press, 0 for a release; 0 when the key holds nothing.
static int *heldFlag(int key) {
  switch (key) {
    case 'w': return &wP;
    case 's': return &sP;
    case 'q': return &qP;
    case 'e': return &eP;
    case 'a': return &aP;
    case 'd': return &dP;
    default: return nullptr;
  }
}

// The one-shot commands; keys that hold a flag are handled before.
static void keyCommand(int key) {
  switch (key) {
    case SDLK_ESCAPE:
      if (gameState == 1) gameState = 2;
      else if (gameState == 2) gameState = 1;
      break;
    case SDLK_SPACE:
      // The walk cycle runs on the play clock, which stands while the game is paused.
      if (gameState != 2) startTime = framePlayMs;
      spaceP = 1;
      break;
    case 'l': sayUnit(); break;
    case 'p': savingOn = 1 - savingOn; break;
    case 'f': terWireframe = 1 - terWireframe; break;
    case 'x': terGap = 1 - terGap; break;
    case 'c': worldCommand(uiWorldSave); break;
    case 'v': uiReloadRequest(1); break;  // asks first when something is unsaved
    case 'r': worldUnitToSpawn(); break;
    case 'g': uiTogglePanel(minCreate); break;
    case 't': uiTogglePanel(minInv); break;
    case 'z': uiHelpKey(); break;
    case SDLK_HOME: trelCamHome(myCam, gMem ? gMem->yAngle : 0.0f); break;
    case SDLK_LEFTBRACKET:
    case SDLK_RIGHTBRACKET: mouseEditBrushKey(key, shiftP || (SDL_GetModState() & KMOD_SHIFT)); break;
    default: break;
  }
}

void keyPress(int key) {
  if (uiPromptKey(key)) return;  // a prompt up takes every key: S answers it, it does not walk
  if (key == SDLK_LSHIFT) {
    shiftP = 1;
    return;
  }
  // Ctrl is followed by its own events, like Shift: SDL's modifier state may already show a release that is
  // still queued behind the Z.
  if (key == SDLK_LCTRL || key == SDLK_RCTRL) {
    ctrlP = 1;
    return;
  }
  if (uiNameFocused()) {
    // The name field has the focus: no command runs. Escape, Enter and Tab leave the field; characters
    // arrive as text input (so Shift + 1 gives "!"), the keys here only move and delete.
    if (key == SDLK_ESCAPE || key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_TAB) {
      uiNameLeave();
    } else if (key == SDLK_LEFT || key == SDLK_RIGHT || key == SDLK_HOME || key == SDLK_END || key == SDLK_BACKSPACE ||
               key == SDLK_DELETE) {
      oneLineKey(key, myUis.createItem.tempItem.name, &mouseClickCursor, shiftP);
      myUis.createItem.nameWarn = 0;
      uiNameFollow();
    }
    return;
  }
  // Ctrl+Z undoes, Ctrl+Y or Ctrl+Shift+Z redoes; Z toggles the help only without Ctrl.
  if (ctrlP && (key == 'z' || key == 'y')) {
    if (gMem == nullptr) return;
    structEditDrop();  // a structure in the hand goes back first: the step may be its own
    if (key == 'y' || shiftP || (SDL_GetModState() & KMOD_SHIFT)) terUndoRedo(gMem);
    else terUndoUndo(gMem);
    return;
  }
  int mx = 0, my = 0;
  SDL_GetMouseState(&mx, &my);
  if (structEditKey(key, mx, my)) return;  // Delete, ',', '.', M act on the structures
  int *flag = heldFlag(key);
  if (flag != nullptr) {
    *flag = 1;
  } else if (shiftP && key >= '1' && key <= '3') {
    actionBarSelected = key - '1';
  } else if (key >= '1' && key <= '9') {
    selectHotEntry(key - '1');
  } else {
    keyCommand(key);
  }
}

void keyRelease(int key) {
  int *flag = heldFlag(key);
  if (flag != nullptr) *flag = 0;
  else if (key == SDLK_LSHIFT) shiftP = 0;
  else if (key == SDLK_LCTRL || key == SDLK_RCTRL) ctrlP = 0;
  else if (key == SDLK_SPACE) spaceP = 0;
}

void mouseRelease(int right) {
  int x = 0;
  int y = 0;
  SDL_GetMouseState(&x, &y);
  mouseReleaseAt(right, x, y);
}

void mouseReleaseAt(int right, int x, int y) {
  printf("mouseRelease: %d\n", right);
  // The release of a press that put a carried structure down places nothing.
  if (right && structEditTakeRelease()) return;
  // A release over a panel places nothing behind it, nor one over a structure (it would stand inside it).
  structEditPoint(x, y);
  if (right && actionBarSelected == 0 && hotScrollStructure(&myUis.itemScroll) != nullptr &&
      uiPanelAt(x, y) == uiHitNone && !structEditBusy()) {
    printf("placeStruture()\n");
    placeStrutureAt(x, y);
  }
}
