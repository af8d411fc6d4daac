// playing_input_test: the key command table, name-field editing, hot-bar keys and wheel, zoom and orbit, V/C/R.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "frameView.h"
#include "playing_util.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// ---- single-line editing ----

struct EditCase {
  const char *name;
  const char *start;
  int cursor;
  std::vector<int> keys;  // negative: the key with Shift held
  const char *text;
  int after;
};

TEST(PlayingOneLineKey, EditingTable) {
  const int L = SDLK_LEFT, R = SDLK_RIGHT, BS = SDLK_BACKSPACE, DEL = SDLK_DELETE, HOME = SDLK_HOME, END = SDLK_END;
  const EditCase cases[] = {
      {"type a b Left x", "", 0, {'a', 'b', L, 'x'}, "axb", 2},
      {"then Backspace", "axb", 2, {BS}, "ab", 1},
      {"then Delete", "ab", 1, {DEL}, "a", 1},
      {"Right at the end", "abc", 3, {R}, "abc", 3},
      {"Left at 0", "abc", 0, {L}, "abc", 0},
      {"Backspace at 0", "abc", 0, {BS}, "abc", 0},
      {"Delete at the end", "abc", 3, {DEL}, "abc", 3},
      {"Shift makes letters upper case", "", 0, {-'w', 'w'}, "Ww", 2},
      {"shifted digits stay digits", "", 0, {-'1', -' '}, "1 ", 2},
      {"Enter, Tab, braces and F1 are ignored", "ab", 1, {13, 9, '{', SDLK_F1}, "ab", 1},
      {"insert in the middle", "Furnace", 3, {'x', R, BS}, "Furxace", 4},
      {"a cursor past the text is taken as the end", "ab", 40, {'c'}, "abc", 3},
      {"Home goes to the start", "Furnace", 4, {HOME, 'x'}, "xFurnace", 1},
      {"End goes to the end", "Furnace", 2, {END, 's'}, "Furnaces", 8},
      {"Home at the start, End at the end", "ab", 0, {HOME, END, END, BS}, "a", 1},
  };
  for (const EditCase &c : cases) {
    char field[oneLineFieldSize];
    memset(field, 0x55, sizeof field);
    snprintf(field, sizeof field, "%s", c.start);
    int cur = c.cursor;
    for (int k : c.keys) oneLineKey(k < 0 ? -k : k, field, &cur, k < 0);
    EXPECT_STREQ(field, c.text) << c.name;
    EXPECT_EQ(cur, c.after) << c.name;
  }
}

TEST(PlayingOneLineKey, FullFieldIgnoresPrintableKeysAndNeverOutgrowsItsBytes) {
  char buf[oneLineFieldSize + 8];
  memset(buf, '#', sizeof buf);
  char *field = buf;
  memset(field, 'a', 63);
  field[63] = '\0';
  for (int cur : {0, 30, 63}) {
    int c = cur;
    oneLineKey('z', field, &c, 0);
    EXPECT_EQ(strlen(field), 63u);
    EXPECT_EQ(strchr(field, 'z'), nullptr);
    EXPECT_EQ(c, cur);
  }
  for (int i = oneLineFieldSize; i < (int)sizeof buf; i++) EXPECT_EQ(buf[i], '#');
  // One character out makes room for exactly one.
  int c = 10;
  oneLineKey(SDLK_BACKSPACE, field, &c, 0);
  oneLineKey('y', field, &c, 0);
  oneLineKey('y', field, &c, 0);
  EXPECT_EQ(strlen(field), 63u);
  EXPECT_EQ(field[9], 'y');
  EXPECT_EQ(c, 10);
}

TEST(PlayingDataShift, MovesTheRangeAndItsTerminatorEitherWay) {
  char s[8] = "abcd";
  dataShift(s, 1, 5, 1);  // gap at 1, the terminator moves along
  EXPECT_EQ(std::string(s, 6), std::string("abbcd\0", 6));
  dataShift(s, 2, 6, -1);
  EXPECT_STREQ(s, "abcd");
}

// ---- the commands ----

class PlayingCommands : public PlayingWorld {};

TEST_F(PlayingCommands, TogglesAndHeldKeys) {
  struct Toggle { int key; int *value; int first; } toggles[] = {
      {'p', &savingOn, 1}, {'f', &terWireframe, 1}, {'x', &terGap, 1},
      {'g', &myUis.minimized[minCreate], 0}, {'t', &myUis.minimized[minInv], 0}, {SDLK_ESCAPE, &gameState, 2},
  };
  for (const Toggle &t : toggles) {
    int before = *t.value;
    keyPress(t.key);
    EXPECT_EQ(*t.value, t.first) << t.key;
    keyRelease(t.key);
    keyPress(t.key);  // an auto-repeat is just another press
    EXPECT_EQ(*t.value, before) << t.key;
  }
  // Z turns the help panel's pages and hides it after the last; the next Z shows it again.
  ASSERT_EQ(myUis.minimized[minHelp], 0);
  for (int i = 0; i < uiHelpPages; i++) keyPress('z');
  EXPECT_EQ(myUis.minimized[minHelp], -1);
  keyPress('z');
  EXPECT_EQ(myUis.minimized[minHelp], 0);
  gameState = 3;  // only 1 and 2 switch
  keyPress(SDLK_ESCAPE);
  EXPECT_EQ(gameState, 3);

  struct Held { int key; int *flag; } held[] = {{'w', &wP}, {'s', &sP}, {'q', &qP}, {'e', &eP}, {'a', &aP},
                                                {'d', &dP}, {SDLK_SPACE, &spaceP}, {SDLK_LSHIFT, &shiftP}};
  for (const Held &h : held) {
    keyPress(h.key);
    EXPECT_EQ(*h.flag, 1) << h.key;
    keyRelease(h.key);
    EXPECT_EQ(*h.flag, 0) << h.key;
  }
  keyPress(SDLK_RSHIFT);  // the right Shift is not used
  EXPECT_EQ(shiftP, 0);
  // The walk cycle restarts now on the play clock, which stands while the game is paused.
  framePlayMs = 1234;
  startTime = 0;
  keyPress(SDLK_SPACE);
  EXPECT_EQ(startTime, 1234u);
  keyRelease(SDLK_SPACE);
  startTime = 0;
  gameState = 2;
  keyPress(SDLK_SPACE);
  EXPECT_EQ(startTime, 0u);
  keyRelease(SDLK_SPACE);
  gameState = 1;
}

TEST_F(PlayingCommands, BarAndEntrySelection) {
  keyPress(SDLK_LSHIFT);
  keyPress('2');
  keyRelease(SDLK_LSHIFT);
  EXPECT_EQ(actionBarSelected, 1);
  keyPress('3');
  EXPECT_EQ(myUis.globScroll.index, 2);
  keyPress('9');  // 5 entries: unchanged
  EXPECT_EQ(myUis.globScroll.index, 2);
  keyPress('0');  // selects nothing
  EXPECT_EQ(myUis.globScroll.index, 2);
  keyPress(SDLK_LSHIFT);
  keyPress('5');  // Shift + 4..9 select entries too
  keyPress('3');
  keyRelease(SDLK_LSHIFT);
  EXPECT_EQ(actionBarSelected, 2);
  EXPECT_EQ(myUis.globScroll.index, 4);
  keyPress('6');
  EXPECT_EQ(myUis.cheatScroll.index, 5);

  actionBarSelected = 0;
  CaptureStdout();
  keyPress('1');
  std::string out = GetCapturedStdout();
  EXPECT_NE(out.find("len: 0\n"), std::string::npos);
  EXPECT_NE(out.find("myUis.itemScroll.index: 0\n"), std::string::npos);
  EXPECT_EQ(myUis.itemScroll.index, 0);
}

// The field gets the focus as a player gives it: G, then a press on the field (a fitted form's own place).
static void focusNameField(void) {
  if (myUis.minimized[minCreate] == -1) keyPress('g');
  const int *f = myUis.createItem.XYWH;
  uiPanelClick(f[0] + 230, f[1] + 40, 8);
  ASSERT_TRUE(uiNameFocused());
}

TEST_F(PlayingCommands, NameFieldTakesEveryKeyWhileFocused) {
  snprintf(myUis.createItem.tempItem.name, 64, "%s", "");
  focusNameField();
  // Characters come as text input (Shift + 1 gives "!"); the key presses run no command meanwhile.
  keyPress('w');
  uiNameText("w");
  keyPress(SDLK_LSHIFT);
  keyPress('w');
  uiNameText("W");
  keyPress('1');
  uiNameText("!");
  keyRelease(SDLK_LSHIFT);
  keyPress('p');
  uiNameText("p");
  EXPECT_EQ(wP, 0);
  EXPECT_EQ(savingOn, 0);
  EXPECT_EQ(actionBarSelected, 2);
  EXPECT_STREQ(myUis.createItem.tempItem.name, "wW!p");
  EXPECT_EQ(mouseClickCursor, 4);
  keyPress(SDLK_LEFT);
  keyPress(SDLK_BACKSPACE);
  EXPECT_STREQ(myUis.createItem.tempItem.name, "wWp");
  EXPECT_EQ(mouseClickCursor, 2);
  // Home and End move the cursor in the field; the camera keeps its orbit.
  trelCamOrbit(myCam, 40, 30);
  float yaw = myCam->rots[1], pitch = myCam->rots[0];
  keyPress(SDLK_HOME);
  EXPECT_EQ(mouseClickCursor, 0);
  keyPress(SDLK_END);
  EXPECT_EQ(mouseClickCursor, 3);
  EXPECT_EQ(myCam->rots[1], yaw);
  EXPECT_EQ(myCam->rots[0], pitch);
  // Escape, Enter and Tab leave the field; the key after them is a command again.
  const int leave[] = {SDLK_ESCAPE, SDLK_RETURN, SDLK_KP_ENTER, SDLK_TAB};
  for (int key : leave) {
    focusNameField();
    keyPress(key);
    EXPECT_FALSE(uiNameFocused()) << key;
    EXPECT_EQ(gameState, 1) << key;  // Escape leaves the field without pausing
    int saving = savingOn;
    keyPress('p');
    EXPECT_EQ(savingOn, 1 - saving) << key;
  }
  EXPECT_STREQ(myUis.createItem.tempItem.name, "wWp");
}

// The click sequence that used to leave the keyboard dead: the name field, then the inventory's top strip.
TEST_F(PlayingCommands, KeysWorkAfterAPressAwayFromTheNameField) {
  keyPress('t');
  focusNameField();
  const int *inv = myUis.inventory.XYWH;
  uiPanelClick(inv[0] + 20, inv[1] + 5, 8);
  EXPECT_EQ(mouseClickEle, 2);
  EXPECT_EQ(mouseClickSub, 0);
  CaptureStdout();
  keyPress('l');
  EXPECT_NE(GetCapturedStdout().find("gMem->yAngle"), std::string::npos);
  keyPress(SDLK_ESCAPE);
  EXPECT_EQ(gameState, 2);
  keyPress(SDLK_ESCAPE);
  for (int i = 0; i < uiHelpPages; i++) keyPress('z');  // through its pages: hidden
  EXPECT_EQ(myUis.minimized[minHelp], -1);
  keyPress('w');
  EXPECT_EQ(wP, 1);
  keyRelease('w');
}

TEST_F(PlayingCommands, ShiftedWheelStepsOncePerTicAndPlainWheelZooms) {
  hotBarChange = 1;
  shiftP = 1;
  hotBarWheel(-1);
  hotBarWheel(-1);
  EXPECT_EQ(myUis.cheatScroll.index, 1);
  hotBarChange = 1;  // the next tic
  hotBarWheel(1);
  EXPECT_EQ(myUis.cheatScroll.index, 0);
  hotBarChange = 1;
  hotBarWheel(1);  // back from 0 wraps to the last entry
  EXPECT_EQ(myUis.cheatScroll.index, numCheats - 1);
  actionBarSelected = 0;  // the empty item bar keeps index 0
  hotBarChange = 1;
  hotBarWheel(-1);
  EXPECT_EQ(myUis.itemScroll.index, 0);

  shiftP = 0;
  struct Zoom { int y; float distance; } zooms[] = {{1, 9.0f}, {1, 8.0f}, {10, 8.0f}, {7, 1.0f}, {-5, 6.0f}};
  for (const Zoom &z : zooms) {
    hotBarWheel(z.y);
    EXPECT_FLOAT_EQ(myCam->distance, z.distance) << z.y;
  }
}

// Held Space through the key handlers and whole tics (control, then move) on the start-up ground: the unit
// jumps, lands and jumps again on every landing while the key is held; released, it lands and stays.
TEST_F(PlayingCommands, HeldSpaceJumpsAgainOnEachLandingUntilReleased) {
  auto tic = [] {
    constructMoveVect(gMem);
    gravMoveStart(gMem, teras);
  };
  ASSERT_NE(gMem->typeIndex, 7);
  float ground = gMem->position[1];
  keyPress(SDLK_SPACE);
  int jumps = 0;
  int landings = 0;
  int wasInAir = 0;
  float highest = ground;
  for (int t = 0; t < 60; t++) {
    tic();
    int inAir = gMem->typeIndex == 7;
    jumps += inAir && !wasInAir;
    landings += !inAir && wasInAir;
    if (gMem->position[1] > highest) highest = gMem->position[1];
    wasInAir = inAir;
  }
  EXPECT_GE(jumps, 4) << "60 tics of held Space: a jump takes a few tics, then the next one starts";
  EXPECT_GE(landings, jumps - 1);
  EXPECT_GT(highest, ground + 1.0f);
  keyRelease(SDLK_SPACE);
  for (int t = 0; t < 40 && gMem->typeIndex == 7; t++) tic();
  ASSERT_NE(gMem->typeIndex, 7) << "released, the unit lands";
  for (int t = 0; t < 20; t++) {
    tic();
    EXPECT_NE(gMem->typeIndex, 7) << "and stays on the ground (tic " << t << ")";
  }
  EXPECT_NEAR(gMem->position[1], ground, 0.01f);
}

TEST_F(PlayingCommands, LeftDragTurnsTheCameraOrMovesTheTakenPanel) {
  float yaw = myCam->rots[1], pitch = myCam->rots[0];
  mouseClickEle = 0;
  leftDrag(100, -50);
  EXPECT_FLOAT_EQ(myCam->rots[1], (float)((double)yaw + 1.0));
  EXPECT_FLOAT_EQ(myCam->rots[0], (float)((double)pitch - 0.5));
  int fx = myUis.createItem.XYWH[0], ix = myUis.inventory.XYWH[0];
  mouseClickEle = 1;
  leftDrag(-7, 3);  // at 600 x 400 the form lies against the right edge: moved left
  EXPECT_EQ(myUis.createItem.XYWH[0], fx - 7);
  mouseClickSub = 1;  // a press on the name field holds the form still
  leftDrag(-7, 3);
  EXPECT_EQ(myUis.createItem.XYWH[0], fx - 7);
  mouseClickEle = 2;
  mouseClickSub = 0;
  leftDrag(-4, 0);
  EXPECT_EQ(myUis.inventory.XYWH[0], ix - 4);
  EXPECT_FLOAT_EQ(myCam->rots[1], (float)((double)yaw + 1.0));
}

TEST_F(PlayingCommands, LPrintsTheUnit) {
  CaptureStdout();
  keyPress('l');
  std::string out = GetCapturedStdout();
  EXPECT_EQ(out.rfind("\n\n\n", 0), 0u);
  EXPECT_NE(out.find("gMem->Position ("), std::string::npos);
  EXPECT_NE(out.find("gMem->chunkCoords { 0, 0}\n"), std::string::npos);
  EXPECT_NE(out.find("gMem->yAngle: 0.000000\n"), std::string::npos);
}

static int chunkFiles(void) {
  int n = 0;
  DIR *d = opendir("world");
  if (!d) return -1;
  while (dirent *e = readdir(d)) n += e->d_name[0] != '.';
  closedir(d);
  return n;
}

TEST_F(PlayingCommands, SaveThenReloadBringsTheSameChunksBackWithTheirEdits) {
  trelTerrain *c = playingChunk(1, -1);
  ASSERT_NE(c, nullptr);
  getTerVert(c, 5)->loc[1] = 2.5f;
  getTerVert(c, 6)->texi = 3;
  keyPress('c');
  EXPECT_EQ(chunkFiles(), 91);
  getTerVert(c, 5)->loc[1] = 0.0f;  // an edit after the save is lost by the reload
  CaptureStdout();
  keyPress('v');
  std::string out = GetCapturedStdout();
  size_t a = out.find("World Freed\n"), b = out.find("reinit\n"), e = out.find("worldLoaded\n");
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(b, std::string::npos);
  ASSERT_NE(e, std::string::npos);
  EXPECT_LT(a, b);
  EXPECT_LT(b, e);
  EXPECT_EQ(arrayListGetLength(teras), 91);
  c = playingChunk(1, -1);
  ASSERT_NE(c, nullptr);
  EXPECT_FLOAT_EQ(getTerVert(c, 5)->loc[1], 2.5f);
  EXPECT_EQ(getTerVert(c, 6)->texi, 3);
  EXPECT_EQ(gMem->terArray[0], playingChunk(0, 0));
  EXPECT_NE(gMem->typeIndex, 7);  // settled on the reloaded ground
}

// Empty files in the places of the hexagon's chunks (but skip): every one is rejected, so its chunk stays missing.
static void rejectStoredChunks(int skipA, int skipB) {
  for (int b = -5; b <= 5; b++) {
    for (int a = -5; a <= 5; a++) {
      if (abs(a + b) > 5 || (a == skipA && b == skipB)) continue;
      char path[64] = {0};
      terrainFileName(path, sizeof(path), "world/", a, b);
      FILE *f = fopen(path, "wb");
      ASSERT_NE(f, nullptr);
      fclose(f);
    }
  }
}

static void removeStoredChunks(void) {
  ASSERT_EQ(system("rm -f world/*"), 0);
}

// With no file stored the reload rebuilds the flat hexagon; with every file rejected the world is empty.
TEST_F(PlayingCommands, ReloadOfAnEmptyWorldLeavesNothingDanglingAndResetStreamsTheHexagonBack) {
  keyPress('v');
  EXPECT_EQ(arrayListGetLength(teras), 91);
  EXPECT_EQ(gMem->terArray[0], playingChunk(0, 0));
  rejectStoredChunks(99, 99);
  keyPress('v');
  EXPECT_EQ(arrayListGetLength(teras), 0);
  for (int i = 0; i < 7; i++) EXPECT_EQ(gMem->terArray[i], nullptr);
  // No ground under it, nor at the spawn: the unit waits there, unplaced, and neither falls nor walks (a few
  // tics of control and move; under ASan: no read of a released chunk).
  EXPECT_EQ(gMem->typeIndex, 8);
  EXPECT_EQ(gMem->chunkCoords[0], 0);
  EXPECT_EQ(gMem->chunkCoords[1], 0);
  float pos[3] = {gMem->position[0], gMem->position[1], gMem->position[2]};
  keyPress('w');
  for (int t = 0; t < 10; t++) {
    constructMoveVect(gMem);
    gravMoveStart(gMem, teras);
  }
  keyRelease('w');
  for (int i = 0; i < 3; i++) EXPECT_NEAR(gMem->position[i], pos[i], 1e-5);
  removeStoredChunks();
  keyPress('r');
  EXPECT_EQ(arrayListGetLength(teras), 91);
  EXPECT_NE(gMem->terArray[0], nullptr);
  EXPECT_NE(gMem->typeIndex, 7);
  EXPECT_NEAR(gMem->position[1], 0.5f, 0.002f);
}

TEST_F(PlayingCommands, RightReleasePlacesOnlyForAStructureOnTheItemBar) {
  struct Case { int bar; int structureItem; bool places; } cases[] = {
      {0, 0, false}, {2, 1, false}, {1, 1, false}, {0, 1, true}};
  for (const Case &c : cases) {
    if (c.structureItem && arrayListGetLength(&myInv->items) == 0) addStructureItem();
    actionBarSelected = c.bar;
    CaptureStdout();
    mouseReleaseAt(1, 300, 200);
    std::string out = GetCapturedStdout();
    EXPECT_EQ(out.rfind("mouseRelease: 1\n", 0), 0u);
    EXPECT_EQ(out.find("placeStruture()") != std::string::npos, c.places) << c.bar << c.structureItem;
  }
  // Released over a panel (the help panel, the hot square), nothing is placed behind it.
  int before = arrayListGetLength(entities);
  for (int xy : {100, 10}) {
    CaptureStdout();
    mouseReleaseAt(1, xy, xy);
    EXPECT_EQ(GetCapturedStdout().find("placeStruture()"), std::string::npos) << xy;
  }
  EXPECT_EQ(arrayListGetLength(entities), before);
  // A weapon on the item bar places nothing either.
  ((trelItem *)arrayListGetPointer(&myInv->items, 0))->id = weapon;
  CaptureStdout();
  mouseReleaseAt(1, 300, 200);
  EXPECT_EQ(GetCapturedStdout().find("placeStruture()"), std::string::npos);
}

TEST_F(PlayingCommands, ReloadWithOnlyTheUnitsChunkStoredKeepsTheUnitOnIt) {
  rejectStoredChunks(0, 0);
  saveTerrainFiles(playingChunk(0, 0), "world/");
  keyPress('v');
  ASSERT_EQ(arrayListGetLength(teras), 1);
  for (int i = 1; i < 7; i++) EXPECT_EQ(gMem->terArray[i], nullptr);
  ASSERT_NE(gMem->typeIndex, 7);
  // Walking at the border of the missing neighbours: no read of an empty slot, no fall into the void.
  keyPress('w');
  for (int t = 0; t < 60; t++) {
    constructMoveVect(gMem);
    gravMoveStart(gMem, teras);
    ASSERT_TRUE(std::isfinite(gMem->position[0]) && std::isfinite(gMem->position[2]));
    ASSERT_GT(gMem->position[1], -1.0f) << "tic " << t;
  }
  keyRelease('w');
  EXPECT_EQ(gMem->chunkCoords[0], 0);
  EXPECT_EQ(gMem->chunkCoords[1], 0);
  EXPECT_LT(gMem->position[2], 16.0f);  // held at the border until the neighbour streams in
}
