// plimbUiLogic: panel state and layout, the click and drag rules and hot-bar stepping; no GL calls.
#include "plimbUi.h"

#include <cstdio>
#include <cstring>

#include "settings.h"

// Keeps the panels' state and turns presses, drags and wheel steps into changes of it. initUI must
// run first, since the rest works on the rectangles and lists it fills. A press goes through
// uiPanelClick, which hands the panel's own hit test a position relative to the panel and its
// answer to uiFormResult or uiInvResult. Those leave the owner of the press in mouseClickEle,
// which uiDrag and uiDrop read until the button is released. The hot bars share one stepping and
// label code, told apart by the bar's id.
userUis myUis = {};
int maxHealth = 200, curHealth = 180, maxMana = 100, curMana = 40;

int mouseClickEle = 0;
int mouseClickSub = 0;
int mouseClickCursor = 0;

const char *helpStrings[numHelpStrings] = {
  "W/S forward + back",      "A/D Rotate",          "Q/E Strafe",
  "Shift+2 Texture Brushes", "Shift+3 TerEdit Brushes", "1-0 Select brush",
  "Z   Help Screen (this)",  "C/V Save + Load",     "R   Reset Character",
  "F   Wireframe Terrain",   "X   Terrain Chunk Gap", "T   Inventory",
  "G   Create Item menue",   "P   Toggle Save Unloaded Chunks", "Home Reset Camera",
};

textureBrush myTextures[numTextures] = {
  {"Grass", {0, 0}}, {"Dirt", {1, 0}}, {"Stone", {2, 0}}, {"Snow", {3, 0}}, {"Iron", {4, 0}},
};

trelCheat myCheats[numCheats] = {
  {"Push", 0}, {"Pull", 1}, {"Smooth", 2}, {"Combine", 3}, {"faceInfo", 4}, {"chunkInfo", 5},
};

ArrayList *myGlobList = nullptr;
ArrayList *myCheatList = nullptr;

static void setRect(int *r, int x, int y, int w, int h) {
  r[0] = x; r[1] = y; r[2] = w; r[3] = h;
}

// Entry k holds the number k, so a bar's entry leads straight to the same row of its table.
static ArrayList *makeIntList(int count) {
  ArrayList *list = initArrayList(10, 4, 10);
  for (int i = 0; i < count; i++) arrayListAddEnd(list, &i);
  return list;
}

// The sword numbers are filled in although the item starts as a structure: the switch to weapon in
// uiFormResult changes only the id.
static void initCreateItem(createItemUi *form) {
  trelItem *item = &form->tempItem;
  memset(item, 0, sizeof(*item));
  item->id = structure;
  snprintf(item->name, sizeof(item->name), "%s", "Furnace");
  item->type.sword.sharpness = 100.0f;
  item->type.sword.width = 0.8f;
  item->type.sword.length = 4.0f;
  item->type.sword.depth = 0.2f;
  item->type.sword.weight = 12.3f;
  item->type.sword.enchantments = 0;
  setRect(form->XYWH, 520, 40, 240, 320);
}

// The bar's top is taken from the window height at this moment: 400 pixels high puts it at 300.
static void initHotScroll(hotScrollUi *bar, int id, int x, ArrayList *data) {
  setRect(bar->XYWH, x, screenDims[1] - 100, 200, 100);
  bar->id = id;
  bar->index = 0;
  bar->data = data;
}

void initUI(void) {
  int H = screenDims[1];
  // Must come before the item bar is set up below, which takes the address of the bag's list.
  if (myInv == nullptr) initInv();  // the inventory panel and the item bar show the bag
  for (int i = 0; i < numMinimized; i++) myUis.minimized[i] = 0;
  myUis.minimized[minCreate] = -1;
  myUis.minimized[minInv] = -1;
  // Pointers, not values, so a later change of the globals is seen through the panel without
  // another call.
  myUis.health.maxHealth = &maxHealth;
  myUis.health.curHealth = &curHealth;
  myUis.health.maxMana = &maxMana;
  myUis.health.curMana = &curMana;
  setRect(myUis.health.XYWH, 36, H - 100, 256, 64);
  initCreateItem(&myUis.createItem);
  setRect(myUis.inventory.XYWH, 280, 40, 240, 320);
  myUis.inventory.bag = myInv;
  myGlobList = makeIntList(numTextures);
  myCheatList = makeIntList(numCheats);
  initHotScroll(&myUis.itemScroll, 0, 320, &myInv->items);
  initHotScroll(&myUis.globScroll, 1, 560, myGlobList);
  initHotScroll(&myUis.cheatScroll, 2, 800, myCheatList);
  setRect(myUis.help.XYWH, 40, 40, 240, 320);
}

// Rows are 40 pixels high from 2 pixels below the panel's top, and the first 10 of each are the
// gap. A press 57 below the top gives yr 55, row 1, remainder 15: pressed. At 50 below, yr is 48,
// remainder 8: row 1, not pressed.
pauseHit pauseMenuHit(int x, int y, int W, int H) {
  pauseHit hit = {0, 0, 0, 0};
  float fx = (float)x, fy = (float)y, fw = (float)W, fh = (float)H;
  float left = pausePercent[0] * fw, top = pausePercent[1] * fh;
  float right = (pausePercent[0] + pausePercent[2]) * fw, bottom = (pausePercent[1] + pausePercent[3]) * fh;
  if (!(fx > left && fy > top && fx < right && fy < bottom)) return hit;
  int xr = (int)(fx - left);
  // Just under the top edge this can be -1; the division still gives row 0 and the negative
  // remainder counts as gap.
  int yr = (int)((fy - top) - 2.0f);
  hit.inside = 1;
  hit.buttonIndex = yr / 40;
  hit.pressed = yr - 40 * hit.buttonIndex > 9;
  float panelW = pausePercent[2] * fw, panelH = pausePercent[3] * fh;
  // Tested apart from the rows, so quit can be set whatever buttonIndex and pressed say.
  hit.quit = (float)xr > 10.0f && (float)xr < panelW - 10.0f && (float)yr > panelH - 30.0f - 10.0f &&
             (float)yr < panelH - 10.0f;
  return hit;
}

// The edges do not count: at the start positions x = 520 is in neither the inventory (280 to 520)
// nor the form (520 to 760).
static int insideRect(const int *r, int x, int y) {
  return x > r[0] && y > r[1] && x < r[0] + r[2] && y < r[1] + r[3];
}

void uiFormResult(int result, const int XY[2], int gw) {
  trelItem *item = &myUis.createItem.tempItem;
  if (result == 2) {
    myUis.minimized[minCreate] = -1;
  } else if (result == 1) {
    mouseClickEle = 1;
    mouseClickSub = 0;
  } else if (result == 5) {
    item->id = item->id == weapon ? structure : weapon;
  } else if (result == 4) {
    int len = (int)strlen(item->name);
    mouseClickEle = 1;
    mouseClickSub = 1;
    // Whole cells left of the press, held within the text: with gw 10, x 35 gives 3, while x 200
    // gives 20, cut to 7 for "Furnace".
    mouseClickCursor = gw > 0 ? XY[0] / gw : 0;
    if (mouseClickCursor > len) mouseClickCursor = len;
    if (mouseClickCursor < 0) mouseClickCursor = 0;
  } else if (result == 3) {
    // The bag gets a copy because the form goes on editing its own tempItem.
    addItemInv(myInv, copyTrelItem(item));
    mouseClickSub = 0;
  }
}

void uiInvResult(int result) {
  if (result == 1) mouseClickEle = 2;
}

// The form is asked first, so it wins where the two overlap. A shown panel takes the press even
// when its hit test reports nothing to do, which keeps the press from reaching what lies behind.
int uiPanelClick(int x, int y, int gw) {
  const int *form = myUis.createItem.XYWH, *inv = myUis.inventory.XYWH;
  if (myUis.minimized[minCreate] != -1 && insideRect(form, x, y)) {
    int xy[2] = {x - form[0], y - form[1]};
    uiFormResult(clickCreateItem(&myUis.createItem, xy), xy, gw);
    return 1;
  }
  if (myUis.minimized[minInv] != -1 && insideRect(inv, x, y)) {
    int xy[2] = {x - inv[0], y - inv[1]};
    uiInvResult(clickInventory(&myUis.inventory, xy));
    return 1;
  }
  return 0;
}

int uiDrag(int xrel, int yrel) {
  int *moved = nullptr;
  if (mouseClickEle == 1 && mouseClickSub == 0) moved = myUis.createItem.XYWH;
  else if (mouseClickEle == 2) moved = myUis.inventory.XYWH;
  if (moved != nullptr) {
    moved[0] += xrel;
    moved[1] += yrel;
  }
  // A press on the name field holds the mouse for the form: the camera does not turn either.
  return mouseClickEle != 0;
}

// Relies on mouseClickEle still naming the panel of the last press.
void uiDrop(void) { snapPanels(mouseClickEle, myUis.createItem.XYWH, myUis.inventory.XYWH); }

// Wraps to the first entry, but gives -1 when that would be the current one: with n 5, 4 leads to
// 0; with n 1, 0 leads to -1. With two entries both neighbours are the same one.
int hotScrollNext(int i, int n) {
  if (i + 1 < n) return i + 1;
  if (i > 0) return 0;
  return -1;
}

int hotScrollPrev(int i, int n) {
  if (i >= 1) return i - 1;
  if (n >= 2) return n - 1;
  return -1;
}

void hotScrollStep(hotScrollUi *bar, int wheelY) {
  int n = arrayListGetLength(bar->data);
  // Without this an empty list would step back to index -1.
  if (n == 0) {
    bar->index = 0;
    return;
  }
  if (wheelY < 0) bar->index = bar->index + 1 >= n ? 0 : bar->index + 1;
  else bar->index = bar->index - 1 < 0 ? n - 1 : bar->index - 1;
}

// The item bar's list holds item pointers, the other two hold ints, hence the two ways of reading.
// The range checks use numTextures and numCheats, so the arrays passed in need at least that many
// rows. A missing entry gives an empty text, not null.
const char *hotScrollEntryLabel(const hotScrollUi *bar, const textureBrush *brushes, const trelCheat *cheats,
                                int entry) {
  if (bar->id == 0) {
    trelItem *item = (trelItem *)arrayListGetPointer(bar->data, entry);
    return item != nullptr ? item->name : "";
  }
  int *k = (int *)arrayListDataPointer(bar->data, entry);
  if (k == nullptr) return "";
  if (bar->id == 1 && *k >= 0 && *k < numTextures) return brushes[*k].name;
  if (bar->id == 2 && *k >= 0 && *k < numCheats) return cheats[*k].name;
  return "";
}

const char *hotScrollLabel(const hotScrollUi *bar, int entry) {
  return hotScrollEntryLabel(bar, myTextures, myCheats, entry);
}

trelItem *hotScrollStructure(const hotScrollUi *bar) {
  int n = arrayListGetLength(bar->data);
  // Also covers the empty bag, where index 0 is not below n 0.
  if (bar->index < 0 || bar->index >= n) return nullptr;
  trelItem *item = (trelItem *)arrayListGetPointer(bar->data, bar->index);
  return item != nullptr && item->id == structure ? item : nullptr;
}
