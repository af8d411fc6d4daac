// program_reset_test: every module's reset (modulesReset) gives back the state a fresh start has, after a session
// that touched every module: strokes and their undo steps, a staged autosave, a held chunk, structures and items
// marked saved and refused files, the reload and quit prompts, the shell's wiring, panels, held keys, toggles,
// notices and debug markers. What a reset forgets would leak into the next test, or into a reload.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "input.h"
#include "logNotice.h"
#include "main.h"
#include "modules.h"
#include "mouseEdit.h"
#include "plimbUi.h"
#include "settings.h"
#include "terEdit.h"
#include "terRecover.h"
#include "terUndo.h"
#include "trel.h"
#include "trelGravity.h"
#include "trelInv.h"
#include "trelStructFile.h"
#include "trelStructKeep.h"
#include "trelTerrain.h"
#include "unitControl.h"
#include "worldKeep.h"

namespace {

// What every module holds, as numbers: two states are alike when these are.
std::string moduleState() {
  const logNoticeLine *lines[8] = {};
  std::string s;
  auto put = [&s](const char *name, long long v) { s += std::string(name) + "=" + std::to_string(v) + " "; };
  put("teras", teras != nullptr);
  put("savingOn", savingOn);
  put("gMem", gMem != nullptr);
  put("models", models != nullptr);
  put("entities", entities != nullptr);
  put("sceneEntityCount", sceneEntityCount);
  put("myCam", myCam != nullptr);
  put("myCharacter", myCharacter != nullptr);
  put("projMatrix", projMatrix != nullptr);
  put("startTime", startTime);
  put("undoSteps", terUndoCount());
  put("autosaveBusy", terRecoverBusy());
  put("prompt", uiPrompt);
  put("myInv", myInv != nullptr);
  put("barLists", (myGlobList != nullptr) + (myCheatList != nullptr));
  put("shown", myUis.minimized[minCreate] + myUis.minimized[minInv] + myUis.minimized[minHelp]);
  put("uiShell", uiShell.worldCommand != nullptr || uiShell.stop != nullptr);
  put("held", terHeldCount());
  put("heldPause", terHeldRetryPauseMs());
  put("recoverFiles", terRecoverFileCount());
  put("structUnsaved", trelStructUnsaved());
  put("structRefused", trelStructFileRefused);
  put("itemsUnsaved", trelItemsUnsaved());
  put("itemsRefused", trelItemsFileRefused);
  put("gameState", gameState);
  put("actionBarSelected", actionBarSelected);
  put("mouseClick", mouseClickEle + mouseClickSub + mouseClickCursor);
  put("keys", wP + sP + aP + dP + qP + eP + shiftP + ctrlP + spaceP + mouseDownLeft + hotBarChange);
  put("toggles", terWireframe + terGap);
  put("shrinkEdge", (long long)(shrinkEdge * 1000));
  put("splitEdge", (long long)(splitEdge * 1000));
  put("editDebug", terEditDebugMode + lengthDebug);
  put("notices", logNoticeShown(logNoticeClock(), lines, 8));
  put("floatingList", floatingList != nullptr);
  put("oldCoords", oldCoords[0] * 1000 + oldCoords[1]);
  put("helpPage", uiHelpPage);
  put("stackTop", uiStack[uiStackSize - 1]);
  put("pausePressed", pausePressed);
  put("passGuard", loopBreaker * 10000 + loopBreakerOn * 1000 + loopLimit);
  put("walkTraces", gravDebug + gravDebug1 + gravDebug2 + logWrite);
  return s;
}

TEST(ProgramReset, EveryModuleComesBackToItsStartState) {
  char tmpl[] = "/tmp/program_reset_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  char *old = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(tmpl), 0);
  ASSERT_EQ(mkdir("world", 0755), 0);
  const std::string fresh = moduleState();

  // A session that leaves something in every module.
  testing::internal::CaptureStdout();
  worldKeepInstall();
  enableFloatingList = 1;
  initFloatingList();
  initSceneLists();
  for (int i = 0; i < 6; i++) arrayListAddEndPointer(models, trelInitModel());
  initTers();
  gMem = (trelGravity *)calloc(1, sizeof(trelGravity));
  trelGravUnitReset(gMem, 0.0f, 1.0f, 0.0f);
  settrelGravity(gMem, teras);
  myCharacter = initCharacter((trelModel *)arrayListGetPointer(models, 0));
  sceneEntityCount = 1;
  initSceneCamera(gMem);
  initInv();
  inputConnectPanels();
  initUI();
  for (int k = 0; k < 4; k++) {
    float loc[3] = {1.0f + k, 20.0f, 0.5f}, vec[3] = {0.0f, -1.0f, 0.0f};
    grandBrush(loc, vec, gMem, 1, 0, 0.05f);  // edits: undo steps, unsaved chunks
  }
  // A changed chunk held as streaming holds one, after a failed save's pause began.
  trelTerrain *far = (trelTerrain *)arrayListGetPointer(teras, arrayListGetLength(teras) - 1);
  arrayListRemove(teras, arrayListGetLength(teras) - 1);
  terHeldAdd(far);
  terHeldRetryLater();
  savingOn = 1;
  terHeldRetry(2, 1);  // into the pause: it doubles
  savingOn = 0;
  // A placed structure and an item, as the world folder holds them; both files then refused.
  float at[3] = {1.0f, 0.5f, 1.0f}, rots[3] = {0.0f, 0.0f, 0.0f};
  int chunk[2] = {0, 0};
  arrayListAddEndPointer(entities, trelInitEntity((trelModel *)arrayListGetPointer(models, 1), 1.0f, at, rots, chunk));
  trelStructMarkSaved();
  trelStructFileRefused = 1;
  trelItem item = myUis.createItem.tempItem;
  addItemInv(myInv, copyTrelItem(&item));
  trelItemsMarkSaved();
  trelItemsFileRefused = 1;
  terRecoverTic(teras, 1);
  terRecoverTic(teras, 1 + terRecoverIntervalMs);  // a snapshot being staged
  keyPress('w');
  keyPress(SDLK_LSHIFT);
  keyPress('1');  // the item bar
  keyPress('p');
  keyPress('f');
  keyPress('g');
  keyPress(SDLK_ESCAPE);
  selectHotEntry(1);
  mouseClickEle = mouseClickSub = 1;  // the name field being edited
  startTime = 5;
  shrinkEdge = 3.5f;
  lengthDebug = 1;
  loopLimit = 3;
  uiHelpPage = 1;
  pausePressed = 2;
  uiStack[uiStackSize - 1] = minInv;
  loopBreaker = 2;
  gravDebug2 = 1;
  logNoticeInfo("a notice");
  uiReloadRequest(1);  // V with unsaved edits: the reload prompt
  uiQuitRequest();
  oldCoords[0] = 3;
  modulesReset();
  testing::internal::GetCapturedStdout();
  enableFloatingList = 0;

  EXPECT_EQ(moduleState(), fresh);
  EXPECT_EQ(chdir(old), 0);
  free(old);
  std::string cmd = std::string("rm -rf '") + tmpl + "' '" + tmpl + "-recovery'";
  EXPECT_EQ(system(cmd.c_str()), 0);
}

}  // namespace
