// keeping_world_test: nothing a player makes is lost in a session, through the keys, the strokes and the tics:
// edits that stream out unsaved, the walker on the ground after every replaced ground, V and Load asking first,
// placed structures and items as unsaved changes, Later and newer edits, saves that keep failing.
#include <sys/resource.h>

#include <csignal>
#include <set>

#include "keeping_util.h"

namespace {

int countOf(const std::string &s, const std::string &what) {
  int n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) n++;
  return n;
}

// Changed chunks with their bytes now.
std::map<KeepCo, std::string> changedChunks() {
  std::map<KeepCo, std::string> out;
  for (ArrayList *b = teras; b; b = b->next) {
    trelTerrain **c = (trelTerrain **)arrayListData(b);
    for (int i = 0; i < b->curEles; i++) {
      if (c[i]->unsaved) out[{c[i]->chunkCoords[0], c[i]->chunkCoords[1]}] = keepChunkBytes(c[i]);
    }
  }
  return out;
}

class KeepWorld : public KeepProgram {};

// ---- edits that stream out unsaved ----

// Saving off: sculpt near the spawn, walk far away (the edited chunks stream out), come back. The count never
// drops, C writes the edits although the chunks are not loaded, and walking back shows them.
TEST_F(KeepWorld, EditsThatStreamOutUnsavedStayInTheWorld) {
  strokesAtUnit(2, 1, 3);  // Pull at the walker's feet
  std::map<KeepCo, std::string> made = changedChunks();
  ASSERT_FALSE(made.empty());
  const int n = (int)made.size();
  hold('w', 240);  // 12 s of walking
  ASSERT_GE(terHexDistance(gMem->chunkCoords[0], gMem->chunkCoords[1], 0, 0), 6) << "the walk reached far enough";
  for (const auto &m : made) EXPECT_EQ(keepLoaded(m.first.first, m.first.second), nullptr) << "streamed out";
  EXPECT_EQ(terCountUnsaved(teras), n) << "the count does not drop when the edits walk away";
  EXPECT_EQ(unsavedText(), std::to_string(n) + " chunks");
  for (const auto &m : made) EXPECT_FALSE(keepExists(keepWorldFile(m.first.first, m.first.second)));
  // The quit prompt counts them.
  uiQuitRequest();
  EXPECT_EQ(promptTitle(), "Unsaved changes in " + std::to_string(n) + " chunks");
  key(SDLK_ESCAPE);
  // R (the spawn) brings them back into the hexagon as they were made.
  key('r');
  for (const auto &m : made) {
    trelTerrain *t = keepLoaded(m.first.first, m.first.second);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(keepChunkBytes(t), m.second);
  }
  hold('w', 240);
  key('c');  // C while they are held again: written all the same
  EXPECT_EQ(terCountUnsaved(teras), 0);
  EXPECT_EQ(terHeldCount(), 0);
  for (const auto &m : made) EXPECT_EQ(keepFileBytes(keepWorldFile(m.first.first, m.first.second)), m.second);
}

// ---- the walker on the ground after every replacement ----

// Start-up in a stored world whose start point lies under a mound; V over a pit; Load; Restore with a mound;
// undo and redo of the walker's chunk; its chunk streaming in under it: each time the walker stands on the
// ground, and still stands 40 tics later.
TEST_F(KeepWorld, TheWalkerStandsOnTheGroundAfterEveryReplacedGround) {
  // (a) A mound at the start point, saved; the next start places the walker on top of it.
  raiseBump(keepLoaded(0, 0), -1.0f, -2.0f, 9.0f, 14.0f);
  key('c');
  restart();
  expectOnGround("start-up under a mound");
  EXPECT_GT(gMem->position[1], 10.0f);
  tics(40);
  expectOnGround("40 tics after start-up");

  // (b) A pit dug at its feet (strokes), then V: Reload brings the mound back and the walker stands on it.
  strokesAtUnit(2, 0, 12);  // Push
  tics(40);
  expectOnGround("in the pit");
  key('v');
  ASSERT_EQ(uiPrompt, uiPromptReload);
  key(SDLK_RETURN);
  expectOnGround("V over the pit");
  tics(40);
  expectOnGround("40 tics after V");

  // Load (the pause menu's) after the same pit.
  strokesAtUnit(2, 0, 12);
  tics(20);
  uiReloadRequest(0);
  key(SDLK_RETURN);
  expectOnGround("Load over the pit");
  tics(40);
  expectOnGround("40 tics after Load");

  // (c) Restore: an autosaved state with a higher mound at the walker's x and z.
  raiseBump(keepLoaded(0, 0), -1.0f, -2.0f, 6.0f, 25.0f);  // where the next start puts the walker
  playUntilAutosave();
  stop();  // as a crash: nothing saved
  ASSERT_TRUE(keepExists(std::string(terRecoverDir())));
  start();
  ASSERT_EQ(uiPrompt, uiPromptRecover);
  key(SDLK_RETURN);
  expectOnGround("Restore");
  EXPECT_GT(gMem->position[1], 30.0f) << "on the restored mound";
  tics(40);
  expectOnGround("40 tics after Restore");

  // (d) Undo and redo of a pull at its feet.
  strokesAtUnit(2, 1, 6);
  tics(20);
  for (int i = 0; i < 6; i++) {
    ctrlKey('z');
    expectOnGround("undo");
  }
  tics(20);
  for (int i = 0; i < 6; i++) {
    ctrlKey('y');
    expectOnGround("redo");
  }
  tics(40);
  expectOnGround("40 tics after redo");

  // (e) Its chunk streams in under it: the chunk is gone from the list (as a refused file leaves it), then a
  // step brings it back from its file, where a mound now stands.
  key('c');
  int a = gMem->chunkCoords[0], b = gMem->chunkCoords[1];
  trelTerrain *mine = keepLoaded(a, b);
  trelTerrain *stored = initTerrain(terrainEdge, a, b, terrainScale / terrainEdge);
  raiseBump(stored, gMem->position[0], gMem->position[2], 6.0f, 9.0f);
  ASSERT_EQ(saveTerrainFiles(stored, terWorldDir()), 1);
  freeTerrain(stored);
  for (ArrayList *blk = teras; blk; blk = blk->next) {
    trelTerrain **c = (trelTerrain **)arrayListData(blk);
    for (int i = 0; i < blk->curEles; i++) {
      if (c[i] == mine) {
        arrayListRemove(blk, i);
        break;
      }
    }
  }
  freeTerrain(mine);
  fillTerArray(gMem, teras);
  oldCoords[0] = a + 100;  // the next tic streams
  tics(1);
  EXPECT_NE(out_.find("streamed in under the unit"), std::string::npos);
  // It had lost its ground for a tic, so it may be falling: never below the new ground, on it soon.
  EXPECT_GE(gMem->position[1] - groundTopUnder(teras, gMem), 0.45f);
  tics(40);
  expectOnGround("40 tics later");
}

// ---- V and Load ask first ----

// With unsaved changes V and Load ask "Reload and lose N unsaved chunks?": Escape keeps everything (the edits
// and their undo steps), Enter reloads. With nothing unsaved they reload at once.
TEST_F(KeepWorld, VAndLoadAskFirst) {
  struct Case {
    const char *name;
    bool viaV;
  } cases[] = {{"V", true}, {"Load", false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    size_t at = mark();
    c.viaV ? key('v') : uiReloadRequest(0);
    EXPECT_EQ(uiPrompt, uiPromptNone) << "nothing unsaved: no question";
    EXPECT_EQ(c.viaV, since(at).find("worldLoaded") != std::string::npos) << "V's trace lines, Load's none";
    strokesAtUnit(2, 1, 2);
    std::map<KeepCo, std::string> made = changedChunks();
    ASSERT_FALSE(made.empty());
    int steps = terUndoCount();
    c.viaV ? key('v') : uiReloadRequest(0);
    ASSERT_EQ(uiPrompt, uiPromptReload);
    EXPECT_EQ(promptTitle(), "Reload and lose " + std::to_string(made.size()) + " unsaved chunks?");
    EXPECT_STREQ(uiPromptLabel(0), "Reload");
    EXPECT_STREQ(uiPromptLabel(1), "Cancel");
    EXPECT_STREQ(uiPromptKeyHint(0), "Enter");
    EXPECT_STREQ(uiPromptKeyHint(1), "Esc");
    // While it is up, it takes every key: W does not walk, N and V do nothing.
    keyPress('w');
    EXPECT_EQ(wP, 0);
    keyRelease('w');
    key('n');
    key('v');
    EXPECT_EQ(uiPrompt, uiPromptReload);
    key(SDLK_ESCAPE);
    EXPECT_EQ(uiPrompt, uiPromptNone);
    EXPECT_EQ(changedChunks(), made) << "Cancel keeps the edits";
    EXPECT_EQ(terUndoCount(), steps) << "and their undo steps";
    c.viaV ? key('v') : uiReloadRequest(0);
    key(SDLK_RETURN);
    EXPECT_EQ(uiPrompt, uiPromptNone);
    EXPECT_TRUE(changedChunks().empty()) << "Reload gives them up";
    EXPECT_EQ(terUndoCount(), 0);
    expectOnGround("after the reload");
  }
}

// The prompt's two buttons lie inside the window at every size and take the clicks.
TEST_F(KeepWorld, TheReloadPromptsButtonsTakeTheirClicks) {
  const int sizes[][2] = {{600, 400}, {1920, 1080}, {200, 120}};
  for (const auto &sz : sizes) {
    screenDims[0] = 600;
    screenDims[1] = 400;
    strokesAtUnit(2, 1, 1);
    screenDims[0] = sz[0];
    screenDims[1] = sz[1];
    key('v');
    ASSERT_EQ(uiPromptButtons(), 2);
    uiPromptLayout l = {};
    uiPromptLayoutFor(sz[0], sz[1], uiPromptContentWidth(8), &l);
    for (int i = 0; i < 2; i++) {
      const int *r = l.buttons[i];
      EXPECT_TRUE(r[0] >= 0 && r[1] >= 0 && r[0] + r[2] <= sz[0] && r[1] + r[3] <= sz[1]) << sz[0] << "x" << sz[1];
      EXPECT_GT(r[3], 0);
    }
    EXPECT_LT(l.buttons[0][1], l.buttons[1][1]);
    const int *cancel = l.buttons[1];
    uiPromptClick(cancel[0] + cancel[2] / 2, cancel[1] + cancel[3] / 2, 8);
    EXPECT_EQ(uiPrompt, uiPromptNone);
    EXPECT_GT(terCountUnsaved(teras), 0);
    key('v');
    const int *reload = l.buttons[0];
    uiPromptClick(reload[0] + reload[2] / 2, reload[1] + reload[3] / 2, 8);
    EXPECT_EQ(uiPrompt, uiPromptNone);
    EXPECT_EQ(terCountUnsaved(teras), 0);
  }
  screenDims[0] = 600;
  screenDims[1] = 400;
}

// ---- placed structures and items are unsaved changes ----

// A placed structure as the only change: the count reads it, quit asks, Save and quit writes
// world/structures; undo of a placement after a save is a change again; the autosave keeps
// world-recovery/structures and the recovery panel offers it after a crash.
TEST_F(KeepWorld, PlacedStructuresAreUnsavedChanges) {
  placeStructureAt(300, 250);
  trelItemsMarkSaved();  // the item is not the point here
  ASSERT_EQ(arrayListGetLength(entities), 1);
  EXPECT_EQ(unsavedText(), "1 structures");
  uiQuitRequest();
  ASSERT_EQ(uiPrompt, uiPromptQuit) << "a structure alone is worth the question";
  EXPECT_EQ(promptTitle(), "Unsaved changes in 1 structures");
  key(SDLK_RETURN);  // Save and quit
  EXPECT_EQ(running, 0);
  EXPECT_NE(keepFileBytes("world/structures").find("vizezuz structures 1\n1\n"), std::string::npos);
  running = 1;
  uiPrompt = uiPromptNone;
  EXPECT_EQ(unsavedText(), "");
  ctrlKey('z');
  EXPECT_EQ(arrayListGetLength(entities), 0);
  EXPECT_EQ(unsavedText(), "1 structures") << "taking it away is a change too";
  ctrlKey('y');
  EXPECT_EQ(unsavedText(), "") << "back as saved";
  // Two more, with a stroke: the parts read in order; the reload prompt counts them.
  placeStructureAt(280, 250);
  placeStructureAt(320, 250);
  strokesAtUnit(2, 1, 1);
  int n = terCountUnsaved(teras);
  EXPECT_EQ(unsavedText(), std::to_string(n) + " chunks, 2 structures");
  key('v');
  EXPECT_EQ(promptTitle(), "Reload and lose " + std::to_string(n) + " unsaved chunks, 2 structures?");
  key(SDLK_ESCAPE);
  // The autosave keeps them; a crash; the panel offers them with the chunks.
  playUntilAutosave();
  std::string kept = keepFileBytes(std::string(terRecoverDir()) + "structures");
  EXPECT_NE(kept.find("vizezuz structures 1\n3\n"), std::string::npos) << kept;
  stop();
  start();
  EXPECT_EQ(arrayListGetLength(entities), 1) << "world/ holds one";
  ASSERT_EQ(uiPrompt, uiPromptRecover);
  EXPECT_NE(promptTitle().find(", " + std::to_string(n) + " chunks and structures"), std::string::npos)
      << promptTitle();
  key(SDLK_RETURN);
  EXPECT_EQ(arrayListGetLength(entities), 3);
  EXPECT_EQ(unsavedText(), std::to_string(n) + " chunks, 2 structures");
  key('c');
  EXPECT_FALSE(keepExists(std::string(terRecoverDir()))) << "the save made every recovery file stale";
  EXPECT_NE(keepFileBytes("world/structures").find("vizezuz structures 1\n3\n"), std::string::npos);
}

// Items made in the form come back after a restart: written by C, Save and Save and quit, read at start-up,
// V and Load; an item alone is an unsaved change.
TEST_F(KeepWorld, ItemsSurviveARestart) {
  confirmItem("Hammer of  spaces ");
  // The form's model row, clicked on its right half twice: the furnace, the wall, the tree.
  createItemLayout lay;
  createItemLayoutOf(&myUis.createItem, &lay);
  ASSERT_EQ(lay.hasModelRow, 1);
  const int *r = myUis.createItem.XYWH;
  for (int i = 0; i < 2; i++) uiPanelClick(r[0] + lay.model[0] + lay.model[2] * 3 / 4, r[1] + lay.model[1] + 2, 8);
  ASSERT_EQ(myUis.createItem.tempItem.model, itemStructModels[2].model);
  confirmItem("Tower");
  EXPECT_EQ(unsavedText(), "2 items");
  key('c');
  EXPECT_EQ(unsavedText(), "");
  confirmItem("Third");
  uiQuitRequest();
  EXPECT_EQ(promptTitle(), "Unsaved changes in 1 items");
  key('n');  // quit without saving: the third is given up
  restart();
  ASSERT_EQ(arrayListGetLength(&myInv->items), 2);
  EXPECT_STREQ(((trelItem *)arrayListGetPointer(&myInv->items, 0))->name, "Hammer of  spaces ");
  EXPECT_STREQ(((trelItem *)arrayListGetPointer(&myInv->items, 1))->name, "Tower");
  EXPECT_EQ(((trelItem *)arrayListGetPointer(&myInv->items, 0))->model, itemStructModels[0].model);
  EXPECT_EQ(((trelItem *)arrayListGetPointer(&myInv->items, 1))->model, itemStructModels[2].model)
      << "the tower places the tree it was made with";
  // Save and quit writes them; V and Load read them back.
  confirmItem("Fourth");
  uiQuitRequest();
  key('s');
  EXPECT_EQ(running, 0);
  restart();
  ASSERT_EQ(arrayListGetLength(&myInv->items), 3);
  confirmItem("Fifth");
  key('v');
  key(SDLK_RETURN);
  EXPECT_EQ(arrayListGetLength(&myInv->items), 3);
  EXPECT_EQ(myUis.itemScroll.data, &myInv->items) << "the item bar shows the bag read back";
}

// ---- Later and newer edits ----

// Sculpt, autosave, crash, start, Later, sculpt the same chunk again, autosave, crash, start, Restore: the
// newer edit comes back (the older one was kept apart, and is offered again only if nothing newer exists).
TEST_F(KeepWorld, LaterNeverStopsNewerEditsFromBeingProtected) {
  strokesAtUnit(2, 1, 2);
  std::map<KeepCo, std::string> older = changedChunks();
  playUntilAutosave();
  stop();
  start();
  ASSERT_EQ(uiPrompt, uiPromptRecover);
  key(SDLK_ESCAPE);  // Later
  EXPECT_TRUE(changedChunks().empty());
  strokesAtUnit(2, 0, 3);  // Push, the same chunks
  std::map<KeepCo, std::string> newer = changedChunks();
  ASSERT_FALSE(newer.empty());
  playUntilAutosave();
  stop();
  start();
  ASSERT_EQ(uiPrompt, uiPromptRecover);
  key(SDLK_RETURN);
  for (const auto &m : newer) {
    trelTerrain *t = keepLoaded(m.first.first, m.first.second);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(keepChunkBytes(t), m.second) << "chunk (" << m.first.first << ", " << m.first.second << ")";
  }
  // A chunk only the older edit touched comes back from the set kept apart.
  for (const auto &m : older) {
    if (newer.count(m.first)) continue;
    EXPECT_EQ(keepChunkBytes(keepLoaded(m.first.first, m.first.second)), m.second);
  }
}

// ---- saves that keep failing ----

// Saving on, and world/ cannot take a file (a file stands in its place, as a read-only folder for a user who is
// not its owner): three minutes of walking with edits. Only the edited chunks are held and counted, each
// failure is told on screen once with the system's reason, and the trace grows with the walk, not with its
// square: the held chunks are not tried again at every step.
TEST_F(KeepWorld, ASaveThatKeepsFailingIsToldOnceAndBounded) {
  ASSERT_EQ(system("rm -rf world && echo not-a-folder > world"), 0);
  key('p');
  ASSERT_EQ(savingOn, 1);
  std::set<KeepCo> edited;
  testing::internal::CaptureStderr();
  size_t firstMinute = 0;
  for (int round = 0; round < 18; round++) {  // 18 x 10 s
    strokesAtUnit(2, 1, 1);
    for (const auto &m : changedChunks()) edited.insert(m.first);
    key('a');  // a turn now and then, so the walk covers new ground
    hold('w', 190);
    if (round == 5) firstMinute = out_.size();
  }
  std::string said = testing::internal::GetCapturedStderr();
  int held = terHeldCount();
  EXPECT_GT(held, 0);
  EXPECT_LE(held, (int)edited.size()) << "only chunks with edits are held";
  EXPECT_EQ(terCountUnsaved(teras), (int)edited.size()) << "every edited chunk is counted, held or loaded";
  EXPECT_NE(said.find("Cannot save world/"), std::string::npos) << said;
  EXPECT_NE(said.find(": not a directory"), std::string::npos) << said;
  EXPECT_LE(countOf(said, "Cannot save"), (int)edited.size()) << "each chunk told once:\n" << said;
  EXPECT_LT(out_.size(), 4 * firstMinute) << "the trace of three minutes is about three times one minute's";
  // Each step writes its 11 chunks; the held ones are tried again only a few times (a pause of 1 s, 2, 4, ...).
  EXPECT_LE(countOf(out_, "saveTerrainFiles()\n"), 11 * steps_ + 10 * terHeldRetryBatch) << steps_ << " steps";
  // C tells the failure again (the player asked), and nothing is lost: the folder back, the next retry
  // writes the held chunks.
  testing::internal::CaptureStderr();
  key('c');
  said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("Cannot save world/"), std::string::npos);
  ASSERT_EQ(system("rm -f world && mkdir world"), 0);
  tics((int)(terHeldRetryMaxMs / 50) + 100);
  EXPECT_EQ(terHeldCount(), 0);
  key('c');
  EXPECT_EQ(terCountUnsaved(teras), 0);
}

TEST(KeepSaveReason, TheSystemsReasonReadsAsPartOfTheSentence) {
  char r[64] = {0};
  terSaveReason(EACCES, r, sizeof r);
  EXPECT_STREQ(r, "permission denied");
  terSaveReason(ENOSPC, r, sizeof r);
  EXPECT_STREQ(r, "no space left on device");
  terSaveReason(EROFS, r, sizeof r);
  EXPECT_STREQ(r, "read-only file system");
}

}  // namespace
