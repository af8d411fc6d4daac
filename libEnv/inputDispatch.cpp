// inputDispatch: hands one pending SDL event to the command, panel, edit, wheel and drag handlers.
#include "input.h"

#include "main.h"
#include "mouseEdit.h"
#include "plimbUi.h"

// Presses use the position read at the start of the tic, not the event's own: a press and the edit or
// click it starts always agree with the picture the player saw.
static void buttonDown(Uint8 button, int x, int y) {
  if (button == SDL_BUTTON_LEFT) {
    clickUi(x, y);
    mouseDownLeft = 1;
  } else if (button == SDL_BUTTON_RIGHT && !uiPromptUp()) {
    editTerStart(x, y);
  }
}

static void buttonUp(Uint8 button) {
  if (button == SDL_BUTTON_LEFT) {
    if (mouseClickEle == 1 || mouseClickEle == 2) uiDrop();
    mouseDownLeft = 0;
  } else if (button == SDL_BUTTON_RIGHT && !uiPromptUp()) {
    mouseRelease(1);
  }
}

void dispatchInputEvent(const SDL_Event *event, int x, int y) {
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
    case SDL_MOUSEBUTTONDOWN:
      buttonDown(event->button.button, x, y);
      break;
    case SDL_MOUSEBUTTONUP:
      buttonUp(event->button.button);
      break;
    case SDL_MOUSEWHEEL:
      hotBarWheel(event->wheel.y);
      break;
    case SDL_MOUSEMOTION:
      if (mouseDownLeft == 1) leftDrag(event->motion.xrel, event->motion.yrel);
      break;
    default:
      break;
  }
}
