// modules: every module back to its start state, for start-up, shut-down and the tests.
#include "modules.h"

#include <cstdlib>

#include "frameView.h"
#include "input.h"
#include "logNotice.h"
#include "main.h"
#include "mouseEdit.h"
#include "plimbUi.h"
#include "structEdit.h"
#include "terEdit.h"
#include "terRecover.h"
#include "terUndo.h"
#include "trel.h"
#include "trelTerrain.h"

void modulesReset(void) {
  uiReset();
  terRecoverReset();
  terUndoClear();
  terEditReset();
  trelGravReset();
  trelSceneReset();
  terReset();
  logNoticeReset();
  inputReset();
  mouseEditReset();
  structEditReset();
  frameViewReset(nullptr, nullptr);
  free(gMem);
  gMem = nullptr;
  oldCoords[0] = oldCoords[1] = 0;
}
