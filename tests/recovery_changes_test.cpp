// recovery_changes_test: which chunks are marked changed after strokes, saves and reloads (through the brush
// entry and the keys), and the quit prompt's keys, clicks and layout.
#include <gtest/gtest.h>

#include <dirent.h>

#include <functional>
#include <string>
#include <vector>

#include "playing_util.h"
#include "terRecover.h"
#include "terUndo.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// Runs edits, saves, reloads and quit answers through the program's own entry points, then
// compares the chunks in memory with the world folder byte for byte. chunkBytes gives the memory
// side and fileBytes the disk side, so both must have one layout: four header ints, the vertices,
// then the faces. checkMarks joins them to judge the unsaved marks, and Step objects wrap single
// actions so that a case is just a sequence of them.
std::string chunkBytes(trelTerrain *t) {
  std::string out;
  int header[4] = {t->numVerts, t->numFaces, t->chunkCoords[0], t->chunkCoords[1]};
  out.append((const char *)header, sizeof(header));
  for (ArrayList *list : {t->verts, t->faces}) {
    // The lists are chains of blocks; only the curEles elements in use are copied, so spare room
    // in a block never causes a difference.
    for (ArrayList *b = list; b; b = b->next) out.append(arrayListData(b), (size_t)(b->curEles * b->eleSize));
  }
  return out;
}

std::string fileBytes(const std::string &path) {
  FILE *f = fopen(path.c_str(), "rb");
  // A missing file gives the empty string, which reference() takes as the sign to build the flat
  // chunk instead.
  if (!f) return "";
  std::string out;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof(buf), f)) > 0;) out.append(buf, n);
  fclose(f);
  return out;
}

std::string worldPath(trelTerrain *t) {
  char p[256] = {0};
  terrainFileName(p, sizeof(p), "world/", t->chunkCoords[0], t->chunkCoords[1]);
  return p;
}

int worldFiles() {
  int n = 0;
  DIR *d = opendir("world");
  // Skipping names that start with a dot drops the . and .. entries; with no world folder the
  // count stays 0.
  for (dirent *e = d ? readdir(d) : nullptr; e; e = readdir(d)) n += e->d_name[0] != '.';
  if (d) closedir(d);
  return n;
}

class RecoveryChanges : public PlayingWorld {
 public:
  void SetUp() override {
    PlayingWorld::SetUp();
    running = 1;
  }
  void TearDown() override {
    running = 0;
    PlayingWorld::TearDown();
  }
  // What world/ holds for the chunk: its file, or the flat chunk the program makes when there is none.
  std::string reference(trelTerrain *t) {
    std::string f = fileBytes(worldPath(t));
    if (!f.empty()) return f;
    trelTerrain *flat = initTerrain(terrainEdge, t->chunkCoords[0], t->chunkCoords[1], terrainScale / terrainEdge);
    std::string out = chunkBytes(flat);
    freeTerrain(flat);
    return out;
  }
  // Every loaded chunk is marked exactly when it differs from what world/ holds; returns how many differ.
  int checkMarks(const std::string &when) {
    int changed = 0;
    for (ArrayList *b = teras; b; b = b->next) {
      trelTerrain **chunks = (trelTerrain **)arrayListData(b);
      for (int i = 0; i < b->curEles; i++) {
        bool differs = chunkBytes(chunks[i]) != reference(chunks[i]);
        changed += differs;
        // Checked in both directions: a changed chunk without a mark fails, and so does a mark on
        // a chunk that equals its reference, as after push then undo.
        EXPECT_EQ(chunks[i]->unsaved != 0, differs)
            << when << ": chunk (" << chunks[i]->chunkCoords[0] << ", " << chunks[i]->chunkCoords[1] << ")";
      }
    }
    EXPECT_EQ(terCountUnsaved(teras), changed) << when;
    return changed;
  }
  void stroke(int bar, int index, int x = 300, int y = 200) {
    // bar picks the action bar and with it the scroll list whose index counts: 1 uses globScroll,
    // other values cheatScroll. stroke(2, 1) thus selects entry 1 of cheatScroll, which the pull
    // step uses.
    actionBarSelected = bar;
    (bar == 1 ? myUis.globScroll : myUis.cheatScroll).index = index;
    // Google Test allows one stdout capture at a time, so callers must not hold one open when they
    // call this or the key helpers.
    CaptureStdout();
    editTerStart(x, y);
    GetCapturedStdout();
  }
  void key(int k) {
    CaptureStdout();
    keyPress(k);
    keyRelease(k);
    GetCapturedStdout();
  }
  void ctrlKey(int k) {
    CaptureStdout();
    // Ctrl goes down first and up last, so the key's press and release both happen while it is
    // held.
    keyPress(SDLK_LCTRL);
    keyPress(k);
    keyRelease(k);
    keyRelease(SDLK_LCTRL);
    GetCapturedStdout();
  }
};

struct Step {
  const char *name;
  std::function<void(RecoveryChanges *)> run;
};

Step push{"push", [](RecoveryChanges *t) { t->stroke(2, 0); }};
Step pull{"pull", [](RecoveryChanges *t) { t->stroke(2, 1); }};
Step smooth{"smooth", [](RecoveryChanges *t) { t->stroke(2, 2); }};
Step combine{"combine", [](RecoveryChanges *t) { t->stroke(2, 3); }};
Step faceInfo{"faceInfo", [](RecoveryChanges *t) { t->stroke(2, 4); }};
Step snow{"paint snow", [](RecoveryChanges *t) { t->stroke(1, 3); }};
// y = 2 is near the window's top edge, where the stroke is expected to miss the ground and change
// nothing.
Step sky{"push at the sky", [](RecoveryChanges *t) { t->stroke(2, 0, 300, 2); }};
Step save{"C", [](RecoveryChanges *t) { t->key('c'); }};
// V asks first when something is unsaved: Reload (Enter) gives it up, Cancel (Escape) keeps it.
Step reload{"V, Reload", [](RecoveryChanges *t) {
              t->key('v');
              if (uiPromptUp()) t->key(SDLK_RETURN);
            }};
Step reloadCancelled{"V, Cancel", [](RecoveryChanges *t) {
                       t->key('v');
                       EXPECT_TRUE(uiPromptUp());
                       t->key(SDLK_ESCAPE);
                     }};
Step undo{"Ctrl+Z", [](RecoveryChanges *t) { t->ctrlKey('z'); }};
Step redo{"Ctrl+Y", [](RecoveryChanges *t) { t->ctrlKey('y'); }};

struct MarkCase {
  const char *name;
  std::vector<Step> steps;
  bool changedAfter;  // some chunk is changed at the end
};

class RecoveryMarks : public RecoveryChanges, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(RecoveryMarks, AChunkIsMarkedExactlyWhenItDiffersFromWorld) {
  std::string when;
  int changed = 0;
  for (const Step &s : GetParam().steps) {
    s.run(this);
    when += std::string(when.empty() ? "" : ", ") + s.name;
    changed = checkMarks(when);
    // Nothing outside the unit's neighbourhood can change.
    for (ArrayList *b = teras; b; b = b->next) {
      for (int i = 0; i < b->curEles; i++) {
        trelTerrain *c = ((trelTerrain **)arrayListData(b))[i];
        bool near = false;
        // The seven terArray entries are the chunks a stroke may touch; a chunk found in none of
        // them must keep unsaved at 0.
        for (int k = 0; k < 7; k++) near = near || gMem->terArray[k] == c;
        if (!near) {
          EXPECT_EQ(c->unsaved, 0) << when;
        }
      }
    }
  }
  EXPECT_EQ(changed > 0, GetParam().changedAfter) << when;
}

// A mark follows the difference from world/, not the number of edits. In PaintTwiceOnePlace the
// second snow writes values the save already stored, so nothing differs. In PushThenUndo the chunk
// is back at its reference, but in PushSaveThenUndo the file holds the push, so the undo itself
// makes the difference.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecoveryMarks,
    ::testing::Values(MarkCase{"Push", {push}, true}, MarkCase{"PullThenSmooth", {pull, smooth}, true},
                      MarkCase{"Paint", {snow}, true}, MarkCase{"PaintTwiceOnePlace", {snow, save, snow}, false},
                      MarkCase{"InfoBrush", {faceInfo}, false}, MarkCase{"Combine", {combine}, false},
                      MarkCase{"StrokeIntoTheSky", {sky}, false}, MarkCase{"PushThenSave", {push, save}, false},
                      MarkCase{"SaveThenPushAgain", {push, save, push}, true},
                      MarkCase{"PushThenReload", {push, reload}, false},
                      MarkCase{"PushThenReloadCancelled", {push, reloadCancelled}, true},
                      MarkCase{"SavedThenPushThenReload", {save, push, reload}, false},
                      MarkCase{"ReloadThenPush", {push, save, reload, pull}, true},
                      MarkCase{"PushThenUndo", {push, undo}, false},
                      MarkCase{"PushUndoRedo", {push, undo, redo}, true},
                      MarkCase{"PaintThenUndo", {snow, undo}, false},
                      MarkCase{"SavedPushThenUndo", {save, push, undo}, false},
                      MarkCase{"PushSaveThenUndo", {push, save, undo}, true},
                      MarkCase{"PushSaveUndoSaveRedo", {push, save, undo, save, redo}, true}),
    [](const ::testing::TestParamInfo<MarkCase> &i) { return std::string(i.param.name); });

// ---- the quit prompt ----

TEST_F(RecoveryChanges, QuitWithNothingUnsavedStopsAtOnce) {
  uiQuitRequest();
  EXPECT_EQ(running, 0);
  EXPECT_EQ(uiPrompt, uiPromptNone);
}

struct QuitKeyCase {
  const char *name;
  int key;
  int runningAfter;
  bool promptAfter;  // still up (it stays drawn while the program stops)
  int worldFilesAfter;
};

class RecoveryQuitKeys : public RecoveryChanges, public ::testing::WithParamInterface<QuitKeyCase> {};

TEST_P(RecoveryQuitKeys, TheKeysActOnThePromptAlone) {
  const QuitKeyCase &c = GetParam();
  stroke(2, 0);
  // Without an unsaved chunk the request would stop the program at once and no prompt would
  // appear.
  ASSERT_GT(terCountUnsaved(teras), 0);
  trelTerrain *centre = gMem->terArray[0];
  std::string edited = chunkBytes(centre);
  int pausedBefore = gameState;
  CaptureStdout();
  uiQuitRequest();
  std::string out = GetCapturedStdout();
  EXPECT_NE(out.find("quitPrompt: " + std::to_string(terCountUnsaved(teras)) + " chunks"), std::string::npos);
  EXPECT_EQ(running, 1);
  ASSERT_EQ(uiPrompt, uiPromptQuit);
  CaptureStdout();
  keyPress(c.key);
  // The prompt stays up after a quitting answer, so it can get the key again; running, the prompt
  // and the file count must come out as after one press.
  if (c.runningAfter == 0) keyPress(c.key);  // a second press of the same pass changes nothing more
  keyRelease(c.key);
  GetCapturedStdout();
  EXPECT_EQ(running, c.runningAfter);
  EXPECT_EQ(uiPrompt == uiPromptQuit, c.promptAfter);
  EXPECT_EQ(worldFiles(), c.worldFilesAfter);
  EXPECT_EQ(wP + sP + aP + dP + qP + eP + shiftP + spaceP, 0) << "no key reaches the walker";
  EXPECT_EQ(gameState, pausedBefore) << "Escape answers the prompt, it does not pause";
  if (c.worldFilesAfter > 0) {
    EXPECT_EQ(fileBytes(worldPath(centre)), edited) << "the saved file holds the edit";
    EXPECT_EQ(terCountUnsaved(teras), 0);
  }
}

// Enter and S save and quit, N quits and writes nothing, Escape only closes the prompt. W, C and Z
// leave it up, so C does not save here. A saving answer leaves 91 files although a stroke marks at
// most seven chunks, so the save is not limited to marked ones.
INSTANTIATE_TEST_SUITE_P(Cases, RecoveryQuitKeys,
                         ::testing::Values(QuitKeyCase{"Enter", SDLK_RETURN, 0, true, 91},
                                           QuitKeyCase{"S", 's', 0, true, 91},
                                           QuitKeyCase{"N", 'n', 0, true, 0},
                                           QuitKeyCase{"Escape", SDLK_ESCAPE, 1, false, 0},
                                           QuitKeyCase{"W", 'w', 1, true, 0}, QuitKeyCase{"C", 'c', 1, true, 0},
                                           QuitKeyCase{"Z", 'z', 1, true, 0}),
                         [](const ::testing::TestParamInfo<QuitKeyCase> &i) { return std::string(i.param.name); });

TEST_F(RecoveryChanges, ClicksOnTheButtonsActOnceAndOtherClicksAreTakenByThePrompt) {
  const int gw = 8;
  // Cancel has to go first: it closes the prompt and keeps the program running, so the second turn
  // can stroke and ask again.
  for (int button : {2, 1}) {  // Cancel, then Quit without saving
    stroke(2, 0);
    uiQuitRequest();
    ASSERT_EQ(uiPrompt, uiPromptQuit);
    uiPromptLayout l = {};
    // The same gw goes into the content width here and into uiPromptClick, so the rectangles
    // computed here match the ones the clicks are tested against.
    uiPromptLayoutFor(screenDims[0], screenDims[1], uiPromptContentWidth(gw), &l);
    EXPECT_EQ(uiPromptClick(l.panel[0] + 1, l.panel[1] + 1, gw), 1) << "the panel's edge: taken, no answer";
    EXPECT_EQ(uiPromptClick(2, 2, gw), 1) << "outside the panel: taken, no answer";
    EXPECT_EQ(uiPrompt, uiPromptQuit);
    const int *r = l.buttons[button];
    CaptureStdout();
    // Rectangles are x, y, width, height, so this is the button's middle: with x = 100 and width =
    // 80 the click lands at 140.
    EXPECT_EQ(uiPromptClick(r[0] + r[2] / 2, r[1] + r[3] / 2, gw), 1);
    std::string out = GetCapturedStdout();
    EXPECT_NE(out.find(button == 2 ? "quitPrompt: cancel" : "quitPrompt: quit without saving"), std::string::npos);
  }
  EXPECT_EQ(running, 0);
  EXPECT_EQ(worldFiles(), 0);
  EXPECT_EQ(uiPromptClick(300, 200, gw), 1) << "once stopped, a second press changes nothing";
}

// ---- the layout at every window size ----

TEST(RecoveryPromptLayout, ThePanelAndItsButtonsLieInsideEveryWindow) {
  const int sizes[][2] = {{600, 400}, {1920, 1080}, {1280, 720}, {800, 200}, {320, 200}, {260, 140},
                          {200, 120}, {120, 80},    {60, 40},    {17, 9},    {1, 1}};
  for (const auto &s : sizes) {
    // 1000 is wider than most of the windows, so the panel has to be held to the window rather
    // than to its content.
    for (int contentW : {0, 200, 384, 1000}) {
      uiPromptLayout l = {};
      uiPromptLayoutFor(s[0], s[1], contentW, &l);
      std::string at = std::to_string(s[0]) + "x" + std::to_string(s[1]) + " content " + std::to_string(contentW);
      const int *p = l.panel;
      EXPECT_GE(p[0], 0) << at;
      EXPECT_GE(p[1], 0) << at;
      EXPECT_LE(p[0] + p[2], s[0]) << at;
      EXPECT_LE(p[1] + p[3], s[1]) << at;
      for (int i = 0; i < 3; i++) {
        const int *b = l.buttons[i];
        EXPECT_GE(b[0], p[0]) << at;
        EXPECT_LE(b[0] + b[2], p[0] + p[2]) << at;
        EXPECT_GE(b[1], l.title[1]) << at << " button " << i << " below the title";
        EXPECT_LE(b[1] + b[3], p[1] + p[3]) << at;
        if (i > 0) {
          EXPECT_GE(b[1], l.buttons[i - 1][1] + l.buttons[i - 1][3]) << at << " buttons apart";
        }
      }
      // In smaller windows the buttons may become too low for a label; only staying inside and
      // apart is required there.
      if (s[0] >= 200 && s[1] >= 120) {
        EXPECT_GE(l.buttons[0][3], 16) << at << ": a 16-pixel label still fits";
      }
    }
  }
  // At 600 x 400 the prompt has its full size, every line of a 384-pixel title inside it.
  uiPromptLayout l = {};
  uiPromptLayoutFor(600, 400, 384, &l);
  EXPECT_EQ(l.buttons[0][3], 26);
  // 400 of the 600 pixels: the content's 384 plus at least 16 around it.
  EXPECT_GE(l.panel[2], 384 + 16);
}

}  // namespace
