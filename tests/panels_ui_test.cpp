// panels_ui_test: panel layout, the pause and form click tables, dragging and snapping, the bag and hot bars.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "plimbUi.h"
#include "settings.h"
#include "trelInv.h"

// A fresh start-up state (600 x 400 window, empty bag) for every test, released afterwards.
class PanelsUi : public ::testing::Test {
 protected:
  void SetUp() override {
    screenDims[0] = 600;
    screenDims[1] = 400;
    gameState = 1;
    mouseClickEle = mouseClickSub = mouseClickCursor = 0;
    initInv();
    initUI();
  }
  void TearDown() override {
    for (int i = 0; i < arrayListGetLength(&myInv->items); i++) free(arrayListGetPointer(&myInv->items, i));
    freeArrayList(myInv->items.next);
    free(myInv);
    myInv = nullptr;
    freeArrayList(myGlobList);
    freeArrayList(myCheatList);
  }
  // A left press at window pixel (x, y) outside the pause menu, as the dispatch makes it.
  static void press(int x, int y) {
    mouseClickEle = 0;
    uiPanelClick(x, y, 8);
  }
  static int items() { return arrayListGetLength(&myInv->items); }
};

static void expectRect(const int *r, int x, int y, int w, int h) {
  EXPECT_EQ(r[0], x);
  EXPECT_EQ(r[1], y);
  EXPECT_EQ(r[2], w);
  EXPECT_EQ(r[3], h);
}

TEST_F(PanelsUi, StartUpLayout) {
  int shown[numMinimized] = {0, -1, -1, 0, 0, 0, 0};
  for (int i = 0; i < numMinimized; i++) EXPECT_EQ(myUis.minimized[i], shown[i]) << i;
  expectRect(myUis.health.XYWH, 36, 300, 256, 64);
  expectRect(myUis.createItem.XYWH, 520, 40, 240, 320);
  expectRect(myUis.inventory.XYWH, 280, 40, 240, 320);
  expectRect(myUis.itemScroll.XYWH, 320, 300, 200, 100);
  expectRect(myUis.globScroll.XYWH, 560, 300, 200, 100);
  expectRect(myUis.cheatScroll.XYWH, 800, 300, 200, 100);
  expectRect(myUis.help.XYWH, 40, 40, 240, 320);
  EXPECT_EQ(*myUis.health.curHealth, 180);
  EXPECT_EQ(*myUis.health.maxMana, 100);
  const trelItem &t = myUis.createItem.tempItem;
  EXPECT_EQ(t.id, structure);
  EXPECT_STREQ(t.name, "Furnace");
  EXPECT_FLOAT_EQ(t.type.sword.weight, 12.3f);
  EXPECT_FLOAT_EQ(t.type.sword.sharpness, 100.0f);
  EXPECT_EQ(myUis.inventory.bag, myInv);
  EXPECT_EQ(myUis.itemScroll.data, &myInv->items);
  EXPECT_EQ(arrayListGetLength(myGlobList), 5);
  EXPECT_EQ(arrayListGetLength(myCheatList), 6);
  EXPECT_STREQ(helpStrings[0], "W/S forward + back");
  EXPECT_STREQ(helpStrings[13], "P   Toggle Save Unloaded Chunks");
}

TEST_F(PanelsUi, BagIsOneAllocationAndGrowsPastItsFirstBlock) {
  EXPECT_STREQ(myInv->name, "Leather Backpack");
  EXPECT_EQ(arrayListData(&myInv->items), (char *)myInv + sizeof(trelBag));
  EXPECT_EQ(myInv->items.maxEles, 10);
  EXPECT_EQ(myInv->items.eleSize, (int)sizeof(void *));
  trelItem proto = myUis.createItem.tempItem;
  for (int i = 0; i < 25; i++) {
    snprintf(proto.name, sizeof(proto.name), "item%d", i);
    addItemInv(myInv, copyTrelItem(&proto));
  }
  EXPECT_EQ(items(), 25);
  EXPECT_STREQ(((trelItem *)arrayListGetPointer(&myInv->items, 24))->name, "item24");
  EXPECT_STREQ(((trelItem *)arrayListGetPointer(&myInv->items, 9))->name, "item9");
}

TEST_F(PanelsUi, PauseMenuClicksAt600x400) {
  struct Case { int x, y, inside, button, pressed, quit; } cases[] = {
    {300, 95, 1, 0, 1, 0},    // y' 13: Save
    {300, 91, 1, 0, 0, 0},    // y' 9: in the gap, nothing
    {300, 135, 1, 1, 1, 0},   // Load
    {300, 175, 1, 2, 1, 0},   // FullScreen
    {300, 215, 1, 3, 1, 1},   // y' 133: no button, but the Quit region
    {250, 215, 1, 3, 1, 0},   // x' 10 is not inside the Quit region (strict)
    {300, 232, 1, 3, 1, 0},   // y' 150 is its lower edge (strict)
    {240, 95, 0, 0, 0, 0},    // the panel's edges are outside (strict)
    {360, 95, 0, 0, 0, 0},
    {300, 80, 0, 0, 0, 0},
    {300, 240, 1, 3, 1, 0},   // (0.2f + 0.4f) * 400 lies just above 240 in float
    {300, 241, 0, 0, 0, 0},
    {300, 81, 1, 0, 0, 0},    // y' -1 rounds toward zero: button 0, remainder -1
  };
  for (const Case &c : cases) {
    pauseHit h = pauseMenuHit(c.x, c.y, 600, 400);
    SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
    EXPECT_EQ(h.inside, c.inside);
    if (!c.inside) continue;
    EXPECT_EQ(h.buttonIndex, c.button);
    EXPECT_EQ(h.pressed, c.pressed);
    EXPECT_EQ(h.quit, c.quit);
  }
}

TEST_F(PanelsUi, ShortWindowLetsFullScreenAndQuitOverlap) {
  // 600 x 300: the third button (y 150..180) overlaps Quit (y 140..170).
  pauseHit h = pauseMenuHit(300, 160, 600, 300);
  EXPECT_EQ(h.buttonIndex, 2);
  EXPECT_EQ(h.pressed, 1);
  EXPECT_EQ(h.quit, 1);
  // Full screen scales the menu: (768, 216, 384, 432).
  pauseHit big = pauseMenuHit(800, 216 + 10 + 2 + 40 + 15, 1920, 1080);
  EXPECT_EQ(big.inside, 1);
  EXPECT_EQ(big.buttonIndex, 1);
  EXPECT_EQ(big.pressed, 1);
}

TEST_F(PanelsUi, FormClickTable) {
  struct Case { int x, y, result; } cases[] = {
    {235, 5, 2}, {231, 11, 2}, {230, 5, 1}, {10, 11, 1}, {10, 12, 5}, {10, 28, 5}, {10, 29, 4}, {10, 50, 4},
    {10, 51, 0}, {10, 122, 0}, {10, 123, -1}, {10, 302, -1}, {10, 303, 3}, {200, 319, 3},
  };
  for (const Case &c : cases) {
    int xy[2] = {c.x, c.y};
    EXPECT_EQ(clickCreateItem(&myUis.createItem, xy), c.result) << c.x << ", " << c.y;
  }
  int top[2] = {235, 11}, below[2] = {10, 12};
  EXPECT_EQ(clickInventory(&myUis.inventory, top), 1);  // the close mark is a drag handle too
  EXPECT_EQ(clickInventory(&myUis.inventory, below), 0);
}

TEST_F(PanelsUi, FormDispatch) {
  myUis.minimized[minCreate] = 0;
  press(520, 60);  // exactly on the left edge: not inside
  EXPECT_EQ(myUis.createItem.tempItem.id, structure);
  press(600, 60);  // the kind field
  EXPECT_EQ(myUis.createItem.tempItem.id, weapon);
  EXPECT_EQ(mouseClickEle, 0);
  press(600, 60);
  EXPECT_EQ(myUis.createItem.tempItem.id, structure);
  press(520 + 4 * 8 + 3, 80);  // the name field, in the fifth cell
  EXPECT_EQ(mouseClickEle, 1);
  EXPECT_EQ(mouseClickSub, 1);
  EXPECT_EQ(mouseClickCursor, 4);
  press(750, 80);  // far right of "Furnace": the cursor goes to its end
  EXPECT_EQ(mouseClickCursor, 7);
  press(600, 100);  // the stats rows end the editing
  EXPECT_EQ(mouseClickEle, 0);
  for (int i = 0; i < 3; i++) press(600, 350);
  ASSERT_EQ(items(), 3);
  strcpy(myUis.createItem.tempItem.name, "Anvil");  // the copies are independent of the form
  for (int i = 0; i < 3; i++) EXPECT_STREQ(((trelItem *)arrayListGetPointer(&myInv->items, i))->name, "Furnace");
  EXPECT_EQ(arrayListGetLength(myUis.itemScroll.data), 3);
  press(755, 45);  // the close mark
  EXPECT_EQ(myUis.minimized[minCreate], -1);
  press(600, 350);  // a hidden form takes nothing
  EXPECT_EQ(items(), 3);
}

TEST_F(PanelsUi, InventoryTakesOnlyTheTopStripAndOnlyWhenShown) {
  press(300, 45);
  EXPECT_EQ(mouseClickEle, 0);
  myUis.minimized[minInv] = 0;
  press(300, 45);
  EXPECT_EQ(mouseClickEle, 2);
  press(300, 60);
  EXPECT_EQ(mouseClickEle, 0);
  // Where the two overlap the form comes first.
  myUis.minimized[minCreate] = 0;
  myUis.createItem.XYWH[0] = 290;
  press(300, 45);
  EXPECT_EQ(mouseClickEle, 1);
}

TEST_F(PanelsUi, DraggingMovesTheOwningPanelOnly) {
  myUis.minimized[minCreate] = 0;
  myUis.minimized[minInv] = 0;
  press(600, 45);  // the form's top strip
  EXPECT_EQ(uiDrag(-30, 7), 1);
  expectRect(myUis.createItem.XYWH, 490, 47, 240, 320);
  press(600, 80);  // the name field holds the mouse but does not move the form
  EXPECT_EQ(uiDrag(-30, 7), 1);
  expectRect(myUis.createItem.XYWH, 490, 47, 240, 320);
  press(285, 41);  // the inventory's top strip
  uiDrag(5, 5);
  expectRect(myUis.inventory.XYWH, 285, 45, 240, 320);
  press(100, 200);  // no panel: the camera turns
  EXPECT_EQ(uiDrag(5, 5), 0);
  expectRect(myUis.inventory.XYWH, 285, 45, 240, 320);
}

TEST_F(PanelsUi, SnappingDistances) {
  struct Case { int ele, fx, fy, ix, iy, wantFx, wantFy, wantIx, wantIy; } cases[] = {
    {1, 532, 45, 280, 40, 520, 40, 280, 40},    // left edge 12 right, tops 5 apart: 13 < 20, flush
    {1, 536, 52, 280, 40, 536, 52, 280, 40},    // 16 and 12 apart: exactly 20, stays
    {1, 33, 43, 280, 40, 40, 40, 280, 40},      // right edge 7 left of the inventory's left edge
    {2, 532, 45, 280, 40, 532, 45, 292, 45},    // the inventory moves instead
    {2, 33, 43, 280, 40, 33, 43, 273, 43},
    {1, 600, 100, 280, 40, 600, 100, 280, 40},  // far apart
    {0, 532, 45, 280, 40, 532, 45, 280, 40},    // nothing was dragged
  };
  for (const Case &c : cases) {
    int form[4] = {c.fx, c.fy, 240, 320}, inv[4] = {c.ix, c.iy, 240, 320};
    snapPanels(c.ele, form, inv);
    SCOPED_TRACE(::testing::Message() << "ele " << c.ele << " form " << c.fx << "," << c.fy);
    EXPECT_EQ(form[0], c.wantFx);
    EXPECT_EQ(form[1], c.wantFy);
    EXPECT_EQ(inv[0], c.wantIx);
    EXPECT_EQ(inv[1], c.wantIy);
  }
  // Through the dispatch: the inventory dragged near the form's left side ends flush against it.
  myUis.minimized[minInv] = 0;
  press(300, 45);
  uiDrag(-18, 3);  // inventory at 262, 43: its right edge 18 left of the form
  uiDrop();
  expectRect(myUis.inventory.XYWH, 280, 40, 240, 320);
}

TEST_F(PanelsUi, HotBarNeighboursAndLabels) {
  struct Case { int i, n, next, prev; } cases[] = {
    {0, 1, -1, -1}, {0, 2, 1, 1}, {1, 2, 0, 0}, {0, 6, 1, 5}, {5, 6, 0, 4}, {2, 6, 3, 1},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(hotScrollNext(c.i, c.n), c.next) << c.i << "/" << c.n;
    EXPECT_EQ(hotScrollPrev(c.i, c.n), c.prev) << c.i << "/" << c.n;
  }
  const hotScrollUi &cheat = myUis.cheatScroll, &glob = myUis.globScroll;
  EXPECT_STREQ(hotScrollLabel(&cheat, 0), "Push");
  EXPECT_STREQ(hotScrollLabel(&cheat, hotScrollNext(0, 6)), "Pull");
  EXPECT_STREQ(hotScrollLabel(&cheat, hotScrollPrev(0, 6)), "chunkInfo");
  EXPECT_STREQ(hotScrollLabel(&glob, 0), "Grass");
  EXPECT_STREQ(hotScrollLabel(&glob, hotScrollNext(0, 5)), "Dirt");
  EXPECT_STREQ(hotScrollLabel(&glob, hotScrollPrev(0, 5)), "Iron");
  EXPECT_EQ(myTextures[3].texCoords[0], 3);
  EXPECT_EQ(myCheats[5].id, 5);
}

TEST_F(PanelsUi, HotBarStepping) {
  hotScrollUi *bar = &myUis.cheatScroll;
  for (int i = 0; i < 6; i++) hotScrollStep(bar, -1);
  EXPECT_EQ(bar->index, 0);
  hotScrollStep(bar, 1);
  EXPECT_EQ(bar->index, 5);
  EXPECT_STREQ(hotScrollLabel(bar, bar->index), "chunkInfo");
  hotScrollStep(bar, 0);  // y >= 0 steps back
  EXPECT_EQ(bar->index, 4);
  hotScrollUi *items = &myUis.itemScroll;
  hotScrollStep(items, -1);  // an empty bar stays at 0
  EXPECT_EQ(items->index, 0);
}

TEST_F(PanelsUi, ItemBarFollowsTheBagAndFindsStructures) {
  hotScrollUi *bar = &myUis.itemScroll;
  EXPECT_EQ(hotScrollStructure(bar), nullptr);  // empty
  myUis.minimized[minCreate] = 0;
  press(600, 350);  // a Furnace structure
  ASSERT_NE(hotScrollStructure(bar), nullptr);
  EXPECT_STREQ(hotScrollLabel(bar, 0), "Furnace");
  EXPECT_EQ(hotScrollNext(0, 1), -1);  // one item: no neighbours
  press(600, 60);  // weapon
  strcpy(myUis.createItem.tempItem.name, "Sword");
  press(600, 350);
  hotScrollStep(bar, -1);
  EXPECT_EQ(bar->index, 1);
  EXPECT_EQ(hotScrollStructure(bar), nullptr);
  EXPECT_STREQ(hotScrollLabel(bar, hotScrollNext(1, 2)), "Furnace");
  EXPECT_STREQ(hotScrollLabel(bar, hotScrollPrev(1, 2)), "Furnace");
  bar->index = 7;
  EXPECT_EQ(hotScrollStructure(bar), nullptr);
}
