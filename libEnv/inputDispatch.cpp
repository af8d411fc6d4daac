// inputDispatch: hands one pending SDL event to the command, panel, edit, wheel, drag and window handlers.
#include "input.h"

#include "main.h"
#include "mouseEdit.h"
#include "plimbUi.h"
#include "settings.h"
#include "structEdit.h"

// Presses and releases act where their own event happened: a press right after a move lands where the
// pointer arrived, not where the cached state of an earlier tic had it.
static void buttonDown(Uint8 button, int x, int y) {
  if (button == SDL_BUTTON_LEFT) {
    clickUi(x, y);
    mouseDownLeft = 1;
  } else if (button == SDL_BUTTON_RIGHT) {
    // A right press on a panel (or while a prompt is up, or paused) does not edit the terrain behind it; one
    // that puts a carried structure down does nothing else.
    if (!uiPromptUp() && gameState != 2 && uiPanelAt(x, y) == uiHitNone && !structEditRightPress(x, y))
      editTerStart(x, y);
  }
}

static void buttonUp(Uint8 button, int x, int y) {
  if (button == SDL_BUTTON_LEFT) {
    if (mouseClickEle == 1 || mouseClickEle == 2) uiDrop();
    clickUiRelease(x, y);
    mouseDownLeft = 0;
  } else if (button == SDL_BUTTON_RIGHT) {
    mouseEditDragEnd();  // the drag is one undo step from its press to here
    if (!uiPromptUp() && gameState != 2) mouseReleaseAt(1, x, y);
  }
}

static void windowEvent(const SDL_WindowEvent *e) {
  if (e->event == SDL_WINDOWEVENT_SIZE_CHANGED) uiWindowSized(e->data1, e->data2);
  if (e->event == SDL_WINDOWEVENT_FOCUS_LOST) mouseEditDragEnd();  // its release may never reach us
}

void dispatchInputEvent(const SDL_Event *event) {
  switch (event->type) {
    case SDL_QUIT:
      uiQuitRequest();
      break;
    case SDL_KEYDOWN:
      keyPress((int)event->key.keysym.sym);
      break;
    case SDL_KEYUP:
      keyRelease((int)event->key.keysym.sym);
      break;
    case SDL_TEXTINPUT:
      uiNameText(event->text.text);
      break;
    case SDL_MOUSEBUTTONDOWN:
      buttonDown(event->button.button, event->button.x, event->button.y);
      break;
    case SDL_MOUSEBUTTONUP:
      buttonUp(event->button.button, event->button.x, event->button.y);
      break;
    case SDL_MOUSEWHEEL:
      // Shift + wheel steps the hot bar wherever the pointer is; the plain wheel scrolls the list under it.
      if (shiftP || !uiWheel(event->wheel.mouseX, event->wheel.mouseY, event->wheel.y)) hotBarWheel(event->wheel.y);
      break;
    case SDL_MOUSEMOTION:
      mouseEditPointer(event->motion.x, event->motion.y);
      if (mouseDownLeft == 1) leftDrag(event->motion.xrel, event->motion.yrel);
      break;
    case SDL_WINDOWEVENT:
      windowEvent(&event->window);
      break;
    default:
      break;
  }
}
