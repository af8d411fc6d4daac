// playing_util: a fresh working folder with world/, the start-up hexagon, a placed unit and the camera on it.
#ifndef PLAYING_UTIL_H
#define PLAYING_UTIL_H

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "input.h"
#include "main.h"
#include "modules.h"
#include "mouseEdit.h"
#include "plimbUi.h"
#include "settings.h"
#include "structEdit.h"
#include "terEdit.h"
#include "trel.h"
#include "trelGravity.h"
#include "trelInv.h"
#include "trelStruct.h"
#include "trelStructKeep.h"
#include "trelTerrain.h"
#include "unitControl.h"
#include "worldKeep.h"

// The program state myInit builds, minus GL: chunks, six empty models, entities, unit, camera, bag, panels; every
// module reset before and after (modulesReset).
class PlayingWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/playing_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    char *old = getcwd(nullptr, 0);
    oldCwd_ = old;
    free(old);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    ASSERT_EQ(mkdir("world", 0755), 0);
    modulesReset();
    screenDims[0] = 600;
    screenDims[1] = 400;
    hotBarChange = 1;  // as the loop sets it at the start of every tic
    worldKeepInstall();
    models = initArrayList(10, sizeof(void *), 10);
    entities = initArrayList(10, sizeof(void *), 10);
    for (int i = 0; i < 6; i++) arrayListAddEndPointer(models, trelInitModel());
    initTers();
    gMem = (trelGravity *)calloc(1, sizeof(trelGravity));
    trelGravUnitReset(gMem, -1.0f, 1.0f, -2.0f);  // where the shell makes it
    settrelGravity(gMem, teras);
    myCam = initCam();
    myCam->followVect = gMem->position;
    myCam->followChunk = gMem->chunkCoords;
    initInv();
    inputConnectPanels();
    initUI();
    trelStructMarkSaved();
    trelItemsMarkSaved();
    settle();
  }
  // Tics of control and move until the unit stands (it starts 1.0 above the ground and falls).
  void settle() {
    for (int t = 0; t < 40 && gMem->typeIndex == 7; t++) {
      constructMoveVect(gMem);
      gravMoveStart(gMem, teras);
    }
    ASSERT_NE(gMem->typeIndex, 7);
  }
  void TearDown() override {
    modulesReset();
    enableFloatingList = 0;
    EXPECT_EQ(chdir(oldCwd_.c_str()), 0);
    std::string cmd = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(system(cmd.c_str()), 0);
  }
  // A structure item placing models[model] on the bag (as the form's Confirm makes it).
  void addStructureItem(int model = 5) {
    trelItem item = myUis.createItem.tempItem;
    item.id = structure;
    item.model = model;
    addItemInv(myInv, copyTrelItem(&item));
  }
  // The same, chosen on the item bar: a right release places it.
  void chooseStructureItem(int model = 5) {
    addStructureItem(model);
    myUis.itemScroll.index = arrayListGetLength(&myInv->items) - 1;
    actionBarSelected = 0;
  }
  std::string dir_;
  std::string oldCwd_;
};

inline trelTerrain *playingChunk(int a, int b) {
  for (ArrayList *block = teras; block; block = block->next) {
    trelTerrain **chunks = (trelTerrain **)arrayListData(block);
    for (int i = 0; i < block->curEles; i++) {
      if (chunks[i]->chunkCoords[0] == a && chunks[i]->chunkCoords[1] == b) return chunks[i];
    }
  }
  return nullptr;
}

#endif
