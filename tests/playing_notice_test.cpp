// playing_notice_test: what the player is told on screen (logNotice) after each command, and the faults of the
// surroundings: damaged and unreadable chunk files, models, a structures file that cannot be written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "logNotice.h"
#include "playing_util.h"
#include "terUndo.h"
#include "trelStructFile.h"

namespace {

// Every line shown now, oldest first, as "info: text" or "fault: text".
std::vector<std::string> shownLines() {
  const logNoticeLine *l[logNoticeMax] = {};
  int n = logNoticeShown(logNoticeClock(), l, logNoticeMax);
  std::vector<std::string> out;
  for (int i = 0; i < n; i++) out.push_back(std::string(l[i]->kind == logNoticeFaultKind ? "fault: " : "info: ") + l[i]->text);
  return out;
}

std::string joined(const std::vector<std::string> &lines) {
  std::string s;
  for (const std::string &l : lines) s += "\n  " + l;
  return s;
}

class PlayingNotices : public PlayingWorld {
 protected:
  void SetUp() override {
    PlayingWorld::SetUp();
    terUndoClear();
    logNoticeReset();
  }
  void TearDown() override {
    logNoticeReset();
    terUndoClear();
    PlayingWorld::TearDown();
  }

 public:
  // A terrain stroke of the chosen terrain tool (0 Push .. 5 chunkInfo) at the middle of the lower half, where
  // the ground in front of the walker is.
  void stroke(int tool) {
    actionBarSelected = 2;
    myUis.cheatScroll.index = tool;
    editTerStart(300, 300);
  }
  void ctrlKey(int key) {
    keyPress(SDLK_LCTRL);
    keyPress(key);
    keyRelease(key);
    keyRelease(SDLK_LCTRL);
  }
};

struct NoticeCase {
  const char *what;
  std::function<void(PlayingNotices *)> act;
  const char *line;  // the newest line shown, with its kind
};

TEST_F(PlayingNotices, EachCommandTellsWhatItDid) {
  const NoticeCase cases[] = {
      {"C saves", [](PlayingNotices *) { keyPress('c'); }, "info: Saved 91 chunks"},
      {"V with nothing stored", [](PlayingNotices *) { keyPress('v'); }, "info: Nothing saved in world/ around here: new ground"},
      {"V after C",
       [](PlayingNotices *) {
         keyPress('c');
         keyPress('v');
       },
       "info: Loaded 91 chunks from world/"},
      {"L", [](PlayingNotices *) { keyPress('l'); }, "info: Walker at (-1.0, 0.5, -2.0) in chunk (0, 0)"},
      {"an item confirmed",
       [](PlayingNotices *) {
         int xy[2] = {10, 300};
         uiFormResult(3, xy, 8);
       },
       "info: Furnace added to the Leather Backpack (1 item)"},
      {"Ctrl+Z with nothing done", [](PlayingNotices *t) { t->ctrlKey('z'); }, "info: Nothing to undo"},
      {"Ctrl+Y with nothing undone", [](PlayingNotices *t) { t->ctrlKey('y'); }, "info: Nothing to redo"},
      {"a Push stroke undone",
       [](PlayingNotices *t) {
         t->stroke(0);
         t->ctrlKey('z');
       },
       "info: Undone: Push stroke"},
      {"a Smooth stroke redone",
       [](PlayingNotices *t) {
         t->stroke(1);
         t->stroke(2);
         t->ctrlKey('z');
         t->ctrlKey('y');
       },
       "info: Redone: Smooth stroke"},
      {"a texture stroke undone",
       [](PlayingNotices *t) {
         actionBarSelected = 1;
         myUis.globScroll.index = 3;
         editTerStart(300, 300);
         t->ctrlKey('z');
       },
       "info: Undone: Snow paint"},
      {"faceInfo", [](PlayingNotices *t) { t->stroke(4); }, "info: Face "},
      {"chunkInfo", [](PlayingNotices *t) { t->stroke(5); }, "info: Chunk (0, 0): 216 faces, 127 vertices"},
      {"an information brush over the sky",
       [](PlayingNotices *) {
         actionBarSelected = 2;
         myUis.cheatScroll.index = 5;
         editTerStart(300, 5);
       },
       "info: No ground under the pointer"},
  };
  for (const NoticeCase &c : cases) {
    SCOPED_TRACE(c.what);
    logNoticeReset();
    terUndoClear();
    ASSERT_EQ(system("rm -rf world && mkdir world"), 0);
    c.act(this);
    std::vector<std::string> lines = shownLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind(c.line, 0), 0u) << "shown:" << joined(lines);
  }
}

// A placement undone names the item placed; a stroke that changed nothing leaves no name for the next step.
TEST_F(PlayingNotices, UndoNamesWhatWasPlaced) {
  addStructureItem();
  actionBarSelected = 0;
  myUis.itemScroll.index = 0;
  stroke(5);  // chunkInfo changes nothing: no step
  actionBarSelected = 0;
  placeStrutureAt(300, 300);
  ctrlKey('z');
  std::vector<std::string> lines = shownLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "info: Undone: placing Furnace") << joined(lines);
}

// Faults of the surroundings: the file is named with what is wrong, in a fault line that outlasts the infos.
TEST_F(PlayingNotices, FaultsNameTheFileAndWhatIsWrong) {
  keyPress('c');
  // A truncated chunk file and a folder in a chunk's place.
  FILE *f = fopen("world/01", "wb");
  ASSERT_NE(f, nullptr);
  fputs("short", f);
  fclose(f);
  ASSERT_EQ(remove("world/10"), 0);
  ASSERT_EQ(mkdir("world/10", 0755), 0);
  logNoticeReset();
  keyPress('v');
  std::vector<std::string> lines = shownLines();
  auto has = [&](const std::string &l) {
    for (const std::string &s : lines)
      if (s == l) return true;
    return false;
  };
  EXPECT_TRUE(has("fault: world/01 is damaged: left as it is, its chunk is missing")) << joined(lines);
  EXPECT_TRUE(has("fault: world/10 is not a chunk file: left as it is, its chunk is missing")) << joined(lines);
  EXPECT_TRUE(has("info: Loaded 89 chunks from world/, 2 missing")) << joined(lines);
  // A model that cannot be read.
  logNoticeReset();
  trelModel *m = trelMakeModel("res/model/nothere.obj", TREL_NO_TEX);
  trelFreeModel(m);
  lines = shownLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "fault: Cannot read res/model/nothere.obj: No such file or directory; it is not drawn");
  // A structures file that cannot be written (a folder holds the temporary file's name).
  logNoticeReset();
  ASSERT_EQ(mkdir("world/structures.tmp", 0755), 0);
  sceneEntityCount = arrayListGetLength(entities);
  addStructureItem();
  actionBarSelected = 0;
  placeStrutureAt(300, 300);
  ASSERT_EQ(arrayListGetLength(entities), sceneEntityCount + 1);
  keyPress('c');
  lines = shownLines();
  EXPECT_TRUE(has("fault: Cannot save world/structures: Is a directory; the placed structures stay unsaved"))
      << joined(lines);
  sceneEntityCount = 0;
}

}  // namespace
