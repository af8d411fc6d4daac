// keeping_util: the program without its window, started and stopped in one working folder as a player starts
// and quits it: the shell's start-up (minus GL), the tic's world steps on a simulated clock, the keys, strokes,
// placements and items through the shell's own entry points.
#ifndef KEEPING_UTIL_H
#define KEEPING_UTIL_H

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>
#include <utility>

#include "input.h"
#include "keeping_ground.h"
#include "logNotice.h"
#include "main.h"
#include "mouseEdit.h"
#include "plimbUi.h"
#include "sceneCam.h"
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

typedef std::pair<int, int> KeepCo;

// The simulated ms clock of the tics (and of the notices), 50 ms a tic; it never goes back over restarts.
inline unsigned &keepClock() {
  static unsigned now = 100000;
  return now;
}
inline unsigned keepNoticeClock(void) { return keepClock(); }

// The bytes a chunk file holds for this chunk.
inline std::string keepChunkBytes(const trelTerrain *t) {
  std::string out;
  int header[4] = {t->numVerts, t->numFaces, t->chunkCoords[0], t->chunkCoords[1]};
  out.append((const char *)header, sizeof(header));
  for (ArrayList *list : {t->verts, t->faces}) {
    for (ArrayList *b = list; b; b = b->next) out.append(arrayListData(b), (size_t)(b->curEles * b->eleSize));
  }
  return out;
}

inline std::string keepFileBytes(const std::string &path) {
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) return "";
  std::string out;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof(buf), f)) > 0;) out.append(buf, n);
  fclose(f);
  return out;
}

inline bool keepExists(const std::string &path) {
  struct stat st = {};
  return stat(path.c_str(), &st) == 0;
}

inline std::string keepWorldFile(int a, int b) {
  char p[256] = {0};
  terrainFileName(p, sizeof(p), terWorldDir(), a, b);
  return p;
}

inline trelTerrain *keepLoaded(int a, int b) { return terListFind(teras, a, b); }

// The held chunk (a, b), or null.
inline trelTerrain *keepHeld(int a, int b) {
  ArrayList *held = terHeldList();
  for (int i = 0; held && i < arrayListGetLength(held); i++) {
    trelTerrain *t = (trelTerrain *)arrayListGetPointer(held, i);
    if (t->chunkCoords[0] == a && t->chunkCoords[1] == b) return t;
  }
  return nullptr;
}

// The program's state: start() is the shell's start-up without GL (the world read from world/, the unit placed
// by the world command, the structures and items read, the recovery panel offered), stop() is a shut-down that
// saves nothing, as a quit or a crash leaves the folder. Tests run each in a fresh folder.
class KeepProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/keeping_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    char *old = getcwd(nullptr, 0);
    oldCwd_ = old;
    free(old);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    ASSERT_EQ(mkdir("world", 0755), 0);
    logNoticeReset();
    logNoticeClock = keepNoticeClock;
    if (startAtSetUp_) start();
  }
  void TearDown() override {
    if (started_) stop();
    logNoticeReset();
    EXPECT_EQ(chdir(oldCwd_.c_str()), 0);
    std::string cmd = "chmod -R u+rwx '" + dir_ + "' 2>/dev/null; rm -rf '" + dir_ + "'";
    EXPECT_EQ(system(cmd.c_str()), 0);
  }

  void start() {
    testing::internal::CaptureStdout();
    screenDims[0] = 600;
    screenDims[1] = 400;
    gameState = 1;
    actionBarSelected = 2;
    savingOn = terWireframe = terGap = 0;
    wP = sP = aP = dP = qP = eP = shiftP = ctrlP = spaceP = mouseDownLeft = 0;
    hotBarChange = 1;
    mouseClickEle = mouseClickSub = mouseClickCursor = 0;
    running = 1;
    uiPrompt = uiPromptNone;
    worldKeepInstall();
    models = initArrayList(10, sizeof(void *), 10);
    entities = initArrayList(10, sizeof(void *), 10);
    for (int i = 0; i < 6; i++) arrayListAddEndPointer(models, trelInitModel());
    sceneEntityCount = 0;
    initTers();
    trelStructLoad(terWorldDir());
    trelStructMarkSaved();
    gMem = (trelGravity *)calloc(1, sizeof(trelGravity));
    gMem->position[0] = -1.0f;
    gMem->position[1] = 1.0f;
    gMem->position[2] = -2.0f;
    gMem->typeIndex = 8;
    gMem->addMoveSpeed = 0.6f;
    gMem->maxMoveSpeed = 1.0f;
    gMem->ignoreFace = gMem->ignoreChunk = -1;
    worldCommand(uiWorldPlaceUnit);
    oldCoords[0] = gMem->chunkCoords[0];
    oldCoords[1] = gMem->chunkCoords[1];
    myCam = initCam();
    myCam->followVect = gMem->position;
    myCam->followChunk = gMem->chunkCoords;
    initInv();
    trelItemsLoad(terWorldDir());
    trelItemsMarkSaved();
    inputConnectPanels();  // the prompts end the loop through the shell
    initUI();
    terUndoClear();
    uiRecoverStartUp();
    out_ += testing::internal::GetCapturedStdout();
    started_ = true;
  }

  void stop() {
    testing::internal::CaptureStdout();
    uiPromptReset();
    terRecoverReset();
    terUndoClear();
    freeWorld(teras);
    teras = nullptr;
    terHeldFreeAll();
    free(gMem);
    gMem = nullptr;
    free(myCam->position);
    free(myCam);
    myCam = nullptr;
    for (int i = 0; i < arrayListGetLength(models); i++) trelFreeModel((trelModel *)arrayListGetPointer(models, i));
    for (int i = 0; i < arrayListGetLength(entities); i++) free(arrayListGetPointer(entities, i));
    freeArrayList(models);
    freeArrayList(entities);
    models = entities = nullptr;
    for (int i = 0; i < arrayListGetLength(&myInv->items); i++) free(arrayListGetPointer(&myInv->items, i));
    freeArrayList(myInv->items.next);
    free(myInv);
    myInv = nullptr;
    freeArrayList(myGlobList);
    freeArrayList(myCheatList);
    myGlobList = myCheatList = nullptr;
    out_ += testing::internal::GetCapturedStdout();
    started_ = false;
  }

  void restart() {
    stop();
    start();
  }

  // n tics of the loop's world part: the held keys, the move, then streaming, retries and the autosave.
  void tics(int n) {
    testing::internal::CaptureStdout();
    for (int t = 0; t < n && running; t++) {
      hotBarChange = 1;
      sceneCamKeepAboveGround(myCam, gMem);
      constructMoveVect(gMem);
      gravMoveStart(gMem, teras);
      steps_ += gMem->chunkCoords[0] != oldCoords[0] || gMem->chunkCoords[1] != oldCoords[1];
      worldKeepStep();
      worldKeepTic(keepClock());
      keepClock() += 50;
    }
    out_ += testing::internal::GetCapturedStdout();
  }
  // Tics until no autosave is being staged (and at least n).
  void ticsUntilQuiet(int n) {
    tics(n);
    for (int i = 0; i < 2000 && terRecoverBusy(); i++) tics(1);
  }
  // Simulated play long enough for the autosave (30 s), and its writes.
  void playUntilAutosave() { ticsUntilQuiet((int)(terRecoverIntervalMs / 50) + 2); }

  void key(int k) {
    testing::internal::CaptureStdout();
    keyPress(k);
    keyRelease(k);
    out_ += testing::internal::GetCapturedStdout();
  }
  void ctrlKey(int k) {
    testing::internal::CaptureStdout();
    keyPress(SDLK_LCTRL);
    keyPress(k);
    keyRelease(k);
    keyRelease(SDLK_LCTRL);
    out_ += testing::internal::GetCapturedStdout();
  }
  // W (or another held key) held for n tics.
  void hold(int k, int n) {
    keyPress(k);
    tics(n);
    keyRelease(k);
  }

  // The window pixel whose picked ground point is nearest the unit's feet (the camera follows the unit): a coarse
  // search over the lower middle of the window, then a fine one around the best pixel.
  bool pixelAtUnit(int *px, int *py) {
    float best = 1e9f;
    auto look = [&](int x0, int x1, int y0, int y1, int step) {
      for (int y = y0; y <= y1; y += step) {
        for (int x = x0; x <= x1; x += step) {
          float hit[3] = {0.0f, 0.0f, 0.0f};
          if (x < 0 || y < 0 || x >= screenDims[0] || y >= screenDims[1] || mouseEditPick(x, y, hit) != 0) continue;
          float dx = hit[0] - gMem->position[0], dz = hit[2] - gMem->position[2];
          if (dx * dx + dz * dz < best) {
            best = dx * dx + dz * dz;
            *px = x;
            *py = y;
          }
        }
      }
    };
    look(150, 450, 150, 398, 16);
    if (best > 1e8f) return false;
    int cx = *px, cy = *py;
    look(cx - 16, cx + 16, cy - 16, cy + 16, 2);
    return best < 4.0f;
  }
  // A right press with entry index of hot bar bar (1 texture brushes, 2 terrain brushes) at (x, y).
  void stroke(int bar, int index, int x, int y) {
    actionBarSelected = bar;
    (bar == 1 ? myUis.globScroll : myUis.cheatScroll).index = index;
    testing::internal::CaptureStdout();
    editTerStart(x, y);
    mouseReleaseAt(1, x, y);
    out_ += testing::internal::GetCapturedStdout();
  }
  // Strokes of a brush at the unit's feet.
  void strokesAtUnit(int bar, int index, int count) {
    for (int i = 0; i < count; i++) {
      int x = 300, y = 300;
      ASSERT_TRUE(pixelAtUnit(&x, &y));
      stroke(bar, index, x, y);
    }
  }

  // The item form's Confirm, clicked as a player clicks it (the form shown with G first).
  void confirmItem(const char *name) {
    if (myUis.minimized[minCreate] == -1) key('g');
    snprintf(myUis.createItem.tempItem.name, sizeof myUis.createItem.tempItem.name, "%s", name);
    const int *r = myUis.createItem.XYWH;
    testing::internal::CaptureStdout();
    uiPanelClick(r[0] + r[2] / 2, r[1] + r[3] - 8, 8);
    out_ += testing::internal::GetCapturedStdout();
  }
  // A structure placed with the right button, with a structure item chosen on the item bar.
  void placeStructureAt(int x, int y) {
    if (hotScrollStructure(&myUis.itemScroll) == nullptr) {
      myUis.createItem.tempItem.id = structure;
      confirmItem("Furnace");
      myUis.itemScroll.index = arrayListGetLength(&myInv->items) - 1;
    }
    actionBarSelected = 0;
    testing::internal::CaptureStdout();
    mouseReleaseAt(1, x, y);
    out_ += testing::internal::GetCapturedStdout();
  }

  std::string unsavedText() {
    char t[160] = {0};
    uiUnsavedText(t, sizeof t, "");
    return t;
  }
  std::string promptTitle() {
    char t[256] = {0};
    uiPromptTitle(t, sizeof t);
    return t;
  }
  // The unit rests on the ground under it (checked against the faces, not the walking code).
  void expectOnGround(const char *when) {
    float above = 0.0f;
    EXPECT_TRUE(unitOnGround(teras, gMem, &above))
        << when << ": type " << gMem->typeIndex << ", " << above << " above the ground, at y " << gMem->position[1];
  }
  size_t mark() const { return out_.size(); }
  std::string since(size_t at) const { return out_.substr(at); }

  std::string dir_;
  std::string oldCwd_;
  std::string out_;  // everything the program printed
  int steps_ = 0;     // streaming steps the tics ran
  bool started_ = false;
  bool startAtSetUp_ = true;
};

#endif
