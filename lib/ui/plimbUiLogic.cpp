// plimbUiLogic: panel state and layout, the click and drag rules and hot-bar stepping; no GL calls.
#include "plimbUi.h"

#include <cstdio>
#include <cstring>

#include "logNotice.h"
#include "trel.h"

// Keeps the state of the panels, pause menu and hot bars, and decides how presses, drags, wheel
// steps and keys change it. A press goes through uiPanelAt, which finds the topmost thing under
// the pointer, to uiPanelClick, which raises that panel and passes panel-relative coordinates to
// the form or inventory rules. Those rules leave what is held in mouseClickEle and mouseClickSub;
// uiDrag and uiDrop read it to move, snap and remember a panel. initUI must run before any of
// this, because it makes the bag and lists the panels and bars point at. uiReset frees them and
// clears the pointers, after which initUI is needed again.
uiShellCalls uiShell = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// Start values, written here once: the initial values and uiReset both take them.
static const int startGameState = 1, startActionBar = 2;
// The value 2 means paused: only then does uiPanelAt test the pause menu and pauseRelease report a
// button.
int gameState = startGameState;
int actionBarSelected = startActionBar;
// Window fractions in the order x, y, width, height. pauseLayout uses them only to find the middle
// of the menu; its size comes from the labels and the glyph width.
float pausePercent[4] = {0.4f, 0.2f, 0.2f, 0.4f};

userUis myUis = {};
int maxHealth = 200, curHealth = 180, maxMana = 100, curMana = 40;

// What the last press holds: 0 nothing, 1 the create form, 2 the inventory. uiDrag moves the panel
// named here.
int mouseClickEle = 0;
// Nonzero while the form's name field has the focus; uiDrag then leaves the form where it is.
int mouseClickSub = 0;
int mouseClickCursor = 0;
// Where each panel returns to when the window changes, as x, y, width, height. uiDrop rewrites
// only x and y.
int uiFormHome[4] = {520, 40, 240, 320};
int uiInvHome[4] = {280, 40, 240, 320};

const char *helpStrings[numHelpStrings] = {
  "W/S forward + back",      "A/D Rotate",          "Q/E Strafe",
  "Shift+2 Texture Brushes", "Shift+3 TerEdit Brushes", "1-0 Select brush",
  "Z   Help Screen (this)",  "C/V Save + Load",     "R   Reset Character",
  "F   Wireframe Terrain",   "X   Terrain Chunk Gap", "T   Inventory",
  "G   Create Item menue",   "P   Toggle Save Unloaded Chunks", "Home Reset Camera",
};

const char *helpKeyLines[numHelpKeyLines] = {
  "Space Jump, L-Shift Walk slowly", "Esc Pause menu, Shift+1 Items",
  "Ctrl+Z Undo, Ctrl+Y Redo",        "Right click Brush, Wheel Zoom",
  "[ ] Radius, Shift+[ ] Strength",  "Del Remove, ,/. Turn, M Move",
};

// Joins the two tables into one run of lines: index numHelpStrings reads helpKeyLines[0]. An index
// outside the range gives an empty string, so a page may ask past the end.
const char *helpLine(int i) {
  if (i < 0 || i >= numHelpLines) return "";
  return i < numHelpStrings ? helpStrings[i] : helpKeyLines[i - numHelpStrings];
}

// Counts from 0; helpTitle adds 1 for display.
int uiHelpPage = 0;

// With two pages, page 0 reads "Help Screen 1/2 (Z: more)" and page 1 reads "Help Screen 2/2 (Z:
// close)".
void helpTitle(char *out, int outSize) {
  if (uiHelpPages > 1) {
    snprintf(out, (size_t)outSize, "Help Screen %d/%d (Z: %s)", uiHelpPage + 1, uiHelpPages,
             uiHelpPage + 1 < uiHelpPages ? "more" : "close");
  } else {
    snprintf(out, (size_t)outSize, "%s", "Help Screen");
  }
}

// Each press moves one step through a cycle: hidden, first page, later pages, hidden again. In
// minimized, -1 means hidden. The page goes back to 0 on closing, so the next opening starts at
// the front.
void uiHelpKey(void) {
  if (myUis.minimized[minHelp] == -1) {
    myUis.minimized[minHelp] = 0;
    uiHelpPage = 0;
    uiRaise(minHelp);
  } else if (uiHelpPage + 1 < uiHelpPages) {
    uiHelpPage++;
    uiRaise(minHelp);
  } else {
    myUis.minimized[minHelp] = -1;
    uiHelpPage = 0;
  }
  uiHelpFit();
}

// Drawn first to last; at start the help panel is drawn over the form and the inventory.
static const int startStack[uiStackSize] = {minCreate, minInv, minHelp};
int uiStack[uiStackSize] = {minCreate, minInv, minHelp};

// Takes the id out by closing the gap and puts it at the end, so the stack keeps each panel
// exactly once. Raising minInv in {minCreate, minInv, minHelp} gives {minCreate, minHelp, minInv}.
// An id that is not stacked changes nothing.
void uiRaise(int id) {
  int at = -1;
  for (int i = 0; i < uiStackSize; i++)
    if (uiStack[i] == id) at = i;
  if (at < 0) return;
  for (int i = at; i + 1 < uiStackSize; i++) uiStack[i] = uiStack[i + 1];
  uiStack[uiStackSize - 1] = id;
}

void uiTogglePanel(int id) {
  myUis.minimized[id] = myUis.minimized[id] == -1 ? 0 : -1;
  // Only showing a panel raises it; hiding leaves its place in the order alone.
  if (myUis.minimized[id] != -1) uiRaise(id);
}

textureBrush myTextures[numTextures] = {
  {"Grass", {0, 0}}, {"Dirt", {1, 0}}, {"Stone", {2, 0}}, {"Snow", {3, 0}}, {"Iron", {4, 0}},
};

trelCheat myCheats[numCheats] = {
  {"Push", 0}, {"Pull", 1}, {"Smooth", 2}, {"Combine", 3}, {"faceInfo", 4}, {"chunkInfo", 5},
  {"Raise", 6}, {"Lower", 7}, {"Flatten", 8},
};

// Holds indexes into myTextures, as myCheatList does into myCheats. initUI makes both lists and
// uiReset frees them.
ArrayList *myGlobList = nullptr;
ArrayList *myCheatList = nullptr;

static void setRect(int *r, int x, int y, int w, int h) {
  r[0] = x; r[1] = y; r[2] = w; r[3] = h;
}

static ArrayList *makeIntList(int count) {
  ArrayList *list = initArrayList(10, 4, 10);
  for (int i = 0; i < count; i++) arrayListAddEnd(list, &i);
  return list;
}

static void initCreateItem(createItemUi *form) {
  trelItem *item = &form->tempItem;
  memset(item, 0, sizeof(*item));
  item->id = structure;
  snprintf(item->name, sizeof(item->name), "%s", "Furnace");
  // uiFormResult switches the kind by changing item->id alone, so the sword numbers are filled
  // here although the form opens on a structure.
  item->type.sword.sharpness = 100.0f;
  item->type.sword.width = 0.8f;
  item->type.sword.length = 4.0f;
  item->type.sword.depth = 0.2f;
  item->type.sword.weight = 12.3f;
  item->type.sword.enchantments = 0;
  item->model = itemStructModels[0].model;
  setRect(form->XYWH, 520, 40, 240, 320);
  form->nameScroll = 0;
  form->nameWarn = 0;
}

// The bar only borrows data: the list must outlive the bar's use of it.
static void initHotScroll(hotScrollUi *bar, int id, int x, ArrayList *data) {
  setRect(bar->XYWH, x, screenDims[1] - 100, 200, 100);
  bar->id = id;
  bar->index = 0;
  bar->data = data;
}


void initUI(void) {
  int H = screenDims[1];
  if (myInv == nullptr) initInv();  // the inventory panel and the item bar show the bag
  for (int i = 0; i < numMinimized; i++) myUis.minimized[i] = 0;
  myUis.minimized[minCreate] = -1;
  myUis.minimized[minInv] = -1;
  // The health panel holds pointers to these globals, so a change to curHealth or curMana needs no
  // copy into myUis.
  myUis.health.maxHealth = &maxHealth;
  myUis.health.curHealth = &curHealth;
  myUis.health.maxMana = &maxMana;
  myUis.health.curMana = &curMana;
  setRect(myUis.health.XYWH, 36, H - 100, 256, 64);
  initCreateItem(&myUis.createItem);
  setRect(myUis.inventory.XYWH, 280, 40, 240, 320);
  myUis.inventory.bag = myInv;
  myUis.inventory.scroll = 0;
  setRect(uiFormHome, 520, 40, 240, 320);
  setRect(uiInvHome, 280, 40, 240, 320);
  myGlobList = makeIntList(numTextures);
  myCheatList = makeIntList(numCheats);
  // This points inside the bag itself, so added items reach the bar without a refresh. It is also
  // why the bag must exist before this line.
  initHotScroll(&myUis.itemScroll, 0, 320, &myInv->items);
  initHotScroll(&myUis.globScroll, 1, 560, myGlobList);
  initHotScroll(&myUis.cheatScroll, 2, 800, myCheatList);
  setRect(myUis.help.XYWH, 40, 40, 240, 320);
  uiStack[0] = minCreate;
  uiStack[1] = minInv;
  uiStack[2] = minHelp;
  uiHelpPage = 0;
  uiLayout();
}

const char *pauseLabels[pauseButtons] = {"Resume", "Save", "Load", "FullScreen", "Export", "Quit"};
const char *pauseTitle = "Paused";
// The pause button held down, or -1 for none.
int pausePressed = -1;

// pauseRow is the button height plus the gap, 30 + 10, so the two must change together.
enum { pauseGap = 10, pauseButtonH = 30, pauseRow = 40, pauseLabelPad = 4, pauseTitleH = 30 };

// The longest text sets the width: "FullScreen" has 10 characters, so a glyph width of 16 gives
// 160 + 8 + 20 = 188. The height is 20 + 30 + 6 * 40 = 290, and the last button ends at 280,
// leaving one gap below it.
void pauseLayout(int W, int H, int gw, pauseLayoutRects *out) {
  int longest = (int)strlen(pauseTitle);
  for (int i = 0; i < pauseButtons; i++) {
    int n = (int)strlen(pauseLabels[i]);
    if (n > longest) longest = n;
  }
  int pw = longest * gw + 2 * pauseLabelPad + 2 * pauseGap;
  int ph = 2 * pauseGap + pauseTitleH + pauseButtons * pauseRow;
  // The middle of the panel's own place: (0.5 W, 0.4 H) with the built-in fractions.
  float cx = (pausePercent[0] + 0.5f * pausePercent[2]) * (float)W;
  float cy = (pausePercent[1] + 0.5f * pausePercent[3]) * (float)H;
  // Below the text band, so a notice of what a button did is not hidden behind the menu; on a window too low
  // for that, anywhere in it.
  int bandBottom = 2 + 2 * (uiGlyph16[1] + 5);
  if (ph > H - bandBottom) bandBottom = 0;
  const int want[4] = {(int)cx - pw / 2, (int)cy - ph / 2, pw, ph};
  const int area[4] = {0, bandBottom, W, H - bandBottom};
  plimbFitRect(want, area, out->panel);
  int px = out->panel[0], py = out->panel[1];
  setRect(out->title, px + pauseGap, py + pauseGap, pw - 2 * pauseGap, pauseTitleH);
  for (int i = 0; i < pauseButtons; i++) {
    setRect(out->button[i], px + pauseGap, py + 2 * pauseGap + pauseTitleH + pauseRow * i, pw - 2 * pauseGap,
            pauseButtonH);
  }
}

// The left and top edges count as inside, the right and bottom ones do not, so touching rectangles
// never share a pixel. With the start places, x = 520 belongs to the form and not to the
// inventory, which ends at 280 + 240. A rectangle of zero width or height holds nothing.
int plimbRectHas(const int r[4], int x, int y) {
  return x >= r[0] && y >= r[1] && x < r[0] + r[2] && y < r[1] + r[3];
}

// A point on the title or between buttons gives inside = 1 with button = -1, so a caller can tell
// it from a point off the menu.
pauseHit pauseMenuHit(int x, int y, const pauseLayoutRects *menu) {
  pauseHit hit = {0, -1};
  if (!plimbRectHas(menu->panel, x, y)) return hit;
  hit.inside = 1;
  for (int i = 0; i < pauseButtons; i++) {
    if (plimbRectHas(menu->button[i], x, y)) hit.button = i;
  }
  return hit;
}

// A button counts only when press and release land on the same one, so sliding off it cancels.
// pausePressed is cleared before any test, so a press cannot carry over to a later release.
int pauseRelease(int x, int y) {
  int pressed = pausePressed;
  pausePressed = -1;
  if (pressed < 0 || gameState != 2) return -1;
  pauseLayoutRects menu;
  pauseLayout(screenDims[0], screenDims[1], uiGlyph32[0], &menu);
  return pauseMenuHit(x, y, &menu).button == pressed ? pressed : -1;
}

// A hot bar is drawn while its index names an entry; the item bar also while the bag is empty (its hint).
static int hotBarDrawn(const hotScrollUi *bar, int shownId) {
  int n = arrayListGetLength(bar->data);
  if (myUis.minimized[shownId] == -1) return 0;
  return (bar->index >= 0 && bar->index < n) || (bar->id == 0 && n == 0);
}

// Whether stacked panel id is shown and holds (x, y). The form and the inventory take presses strictly
// inside their rectangles, as they always did.
static int stackedAt(int id, int x, int y) {
  if (myUis.minimized[id] == -1) return 0;
  if (id == minHelp) return plimbRectHas(myUis.help.XYWH, x, y);
  if (id == minInv) return plimbRectHas(myUis.inventory.XYWH, x, y);
  if (id == minCreate) return plimbRectHas(myUis.createItem.XYWH, x, y);
  return 0;
}

// Tests from the front to the back: the pause menu, the stacked panels, the hot bars, then the
// corner square. The first match wins, so a covered panel gets no press.
int uiPanelAt(int x, int y) {
  if (gameState == 2) {
    pauseLayoutRects menu;
    pauseLayout(screenDims[0], screenDims[1], uiGlyph32[0], &menu);
    if (plimbRectHas(menu.panel, x, y)) return uiHitPause;
  }
  // Runs backwards because the stack is drawn first to last, which leaves the last entry on top.
  for (int i = uiStackSize - 1; i >= 0; i--)
    if (stackedAt(uiStack[i], x, y)) return uiStack[i];
  const hotScrollUi *bars[3] = {&myUis.cheatScroll, &myUis.globScroll, &myUis.itemScroll};
  const int ids[3] = {minCheatS, minGlobS, minItemS};
  for (int i = 0; i < 3; i++) {
    int e[4] = {0, 0, 0, 0};
    hotBarExtent(bars[i], uiGlyph16[1], e);
    if (hotBarDrawn(bars[i], ids[i]) && plimbRectHas(e, x, y)) return ids[i];
  }
  const int square[4] = {0, 0, 64, 64};
  if (plimbRectHas(square, x, y)) return uiHitHotSquare;
  return uiHitNone;
}

// The minimized test is needed because uiTogglePanel can hide the form without touching the mouse
// state.
int uiNameFocused(void) {
  return mouseClickEle == 1 && mouseClickSub == 1 && myUis.minimized[minCreate] != -1;
}

void uiNameLeave(void) {
  // Without a focused field this leaves mouseClickEle alone, so a panel being dragged is not let
  // go.
  if (mouseClickSub == 0) return;
  mouseClickSub = 0;
  mouseClickEle = 0;
}

void uiNameFollow(void) { nameFieldFollow(&myUis.createItem, mouseClickCursor, uiGlyph16[0]); }

void uiNameText(const char *text) {
  if (!uiNameFocused()) return;
  // The cursor goes in by address so that the insert can move it; uiNameFollow then works from the
  // new position.
  nameFieldInsert(myUis.createItem.tempItem.name, &mouseClickCursor, text);
  myUis.createItem.nameWarn = 0;
  uiNameFollow();
}

static void confirmItem(void) {
  trelItem *item = &myUis.createItem.tempItem;
  mouseClickSub = 0;
  if (nameIsBlank(item->name)) {
    // An item without a name could not be told apart in the bag or on the item bar.
    myUis.createItem.nameWarn = 1;
    printf("%s\n", nameBlankMessage);
    return;
  }
  myUis.createItem.nameWarn = 0;
  // The bag gets a copy, so tempItem stays with the form and can be edited for the next item.
  addItemInv(myInv, copyTrelItem(item));
  int n = arrayListGetLength(&myInv->items);
  logNoticeInfo("%s added to the %s (%d item%s)", item->name, myInv->name, n, n == 1 ? "" : "s");
  // The new item shows at the end of the list.
  invScrollTo(&myUis.inventory, arrayListGetLength(&myInv->items), uiGlyph16[1]);
}

// Acts on the code from clickCreateItem: 1 grabs the form for dragging, 2 hides it, 3 confirms the
// item, 4 focuses the name field, 5 switches the kind and 6 steps the model. XY is relative to the
// form's corner.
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
    mouseClickEle = 1;
    mouseClickSub = 1;
    mouseClickCursor = nameFieldCursorAt(&myUis.createItem, XY[0], gw);
    nameFieldFollow(&myUis.createItem, mouseClickCursor, gw);
  } else if (result == 3) {
    confirmItem();
  } else if (result == 6) {
    // The left half steps back and the right half forward: at width 240, x = 119 gives -1 and x =
    // 120 gives 1.
    createItemStepModel(&myUis.createItem, XY[0] < myUis.createItem.XYWH[2] / 2 ? -1 : 1);
  }
}

void uiInvResult(int result) {
  if (result == 1) mouseClickEle = 2;
  if (result == 2) myUis.minimized[minInv] = -1;
}

// Returns what was hit even when nothing here acts on it, so the caller can handle the pause menu,
// hot bars and square.
int uiPanelClick(int x, int y, int gw) {
  // Every press takes the focus from the name field; a press on the field gives it back.
  mouseClickEle = 0;
  mouseClickSub = 0;
  int hit = uiPanelAt(x, y);
  if (hit == minHelp || hit == minInv || hit == minCreate) uiRaise(hit);
  if (hit == minHelp) {
    const int *r = myUis.help.XYWH;
    // The mark covers the offsets 0 to 11 down and, at width 240, 231 to 239 across.
    if (y - r[1] <= 11 && x - r[0] > r[2] - 10) {
      myUis.minimized[minHelp] = -1;  // its red mark
    } else if (uiHelpPages > 1) {
      // A click wraps from the last page to the first, while the Z key closes the panel there.
      uiHelpPage = (uiHelpPage + 1) % uiHelpPages;
      uiHelpFit();
    }
  } else if (hit == minInv) {
    const int *r = myUis.inventory.XYWH;
    int xy[2] = {x - r[0], y - r[1]};
    uiInvResult(clickInventory(&myUis.inventory, xy));
  } else if (hit == minCreate) {
    const int *r = myUis.createItem.XYWH;
    int xy[2] = {x - r[0], y - r[1]};
    uiFormResult(clickCreateItem(&myUis.createItem, xy), xy, gw);
  }
  return hit;
}

// Set by a drag that moved a panel, cleared by the drop: only a moved panel gets a new home.
static int uiDragMoved = 0;

// Returns nonzero while a panel or the name field holds the mouse, even if nothing moved.
int uiDrag(int xrel, int yrel) {
  int *moved = nullptr;
  if (mouseClickEle == 1 && mouseClickSub == 0) moved = myUis.createItem.XYWH;
  else if (mouseClickEle == 2) moved = myUis.inventory.XYWH;
  if (moved != nullptr) {
    moved[0] += xrel;
    moved[1] += yrel;
    if (xrel != 0 || yrel != 0) uiDragMoved = 1;
    // Never past an edge: the top strip stays where the pointer can grab it again.
    plimbFitScreen(moved, moved);
  }
  // A press on the name field holds the mouse for the form: the camera does not turn either.
  return mouseClickEle != 0;
}

void uiDrop(void) {
  int ele = mouseClickEle == 1 && mouseClickSub != 0 ? 0 : mouseClickEle;  // the name field moves nothing
  int *moved = ele == 1 ? myUis.createItem.XYWH : (ele == 2 ? myUis.inventory.XYWH : nullptr);
  int *home = ele == 1 ? uiFormHome : uiInvHome;
  if (moved == nullptr) return;
  // Taken before the snap, so a panel moved by snapping alone also gets a new home.
  int before[4] = {moved[0], moved[1], moved[2], moved[3]};
  snapPanels(ele, myUis.createItem.XYWH, myUis.inventory.XYWH);
  plimbFitScreen(moved, moved);
  // Where the player put a panel is where it goes back to when the window changes; its size stays its own
  // (a low window cuts it shorter).
  if (uiDragMoved || moved[0] != before[0] || moved[1] != before[1]) {
    home[0] = moved[0];
    home[1] = moved[1];
  }
  uiDragMoved = 0;
}

// Asking uiPanelAt means an inventory covered by another panel does not scroll. A positive wheelY
// lowers the scroll; the return value is 1 when the inventory took the wheel.
int uiWheel(int x, int y, int wheelY) {
  if (uiPanelAt(x, y) != minInv) return 0;
  invScrollTo(&myUis.inventory, myUis.inventory.scroll - wheelY, uiGlyph16[1]);
  return 1;
}

// The entry after i, wrapping to 0, or -1 when there is no other entry to show: with n = 5, 4
// gives 0, and with n = 1, 0 gives -1.
int hotScrollNext(int i, int n) {
  if (i + 1 < n) return i + 1;
  if (i > 0) return 0;
  return -1;
}

// Mirrors hotScrollNext: with n = 5, 0 gives 4, and with n = 1 it gives -1.
int hotScrollPrev(int i, int n) {
  if (i >= 1) return i - 1;
  if (n >= 2) return n - 1;
  return -1;
}

void hotScrollStep(hotScrollUi *bar, int wheelY) {
  int n = arrayListGetLength(bar->data);
  // Without this case, stepping back in an empty list would set the index to n - 1 = -1.
  if (n == 0) {
    bar->index = 0;
    return;
  }
  if (wheelY < 0) bar->index = bar->index + 1 >= n ? 0 : bar->index + 1;
  else bar->index = bar->index - 1 < 0 ? n - 1 : bar->index - 1;
}

const char *hotScrollEntryLabel(const hotScrollUi *bar, const textureBrush *brushes, const trelCheat *cheats,
                                int entry) {
  if (bar->id == 0) {
    // The bag's list holds item pointers, while the other two hold plain ints, hence the two ways
    // of reading an entry.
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

// Fills rows with indexes into kinds, scanning from the newest end, faults in the first pass and
// info lines in the second. For fault, info, info the result is rows 0 and 2; for fault, fault,
// info it is 1 and 0.
int uiNoticeRows(const int *kinds, int n, int rows[2]) {
  int got = 0;
  for (int pass = 0; pass < 2 && got < 2; pass++) {
    int want = pass == 0 ? logNoticeFaultKind : logNoticeInfoKind;
    for (int i = n - 1; i >= 0 && got < 2; i--)
      if (kinds[i] == want) rows[got++] = i;
  }
  return got;
}

const char *itemBarHint = "No items: G to create one";

// Breaks the hint at spaces into at most three lines. With maxChars = 10 they are "No items:", "G
// to" and "create one".
int hotBarHintLines(int maxChars, char lines[3][64]) {
  // Each row has 64 bytes, so 63 characters leave room for the terminator.
  if (maxChars > 63) maxChars = 63;
  if (maxChars < 1) maxChars = 1;
  const char *s = itemBarHint;
  int n = 0;
  while (*s != '\0' && n < 3) {
    while (*s == ' ') s++;
    int len = (int)strlen(s);
    int take = len <= maxChars ? len : maxChars;
    if (take < len) {
      // Starting at s[take], one past the width, keeps a word that fits exactly: at width 6,
      // "items:" stays whole. If no space is found, cut ends at 0 and the word is split at the
      // width.
      int cut = take;
      while (cut > 0 && s[cut] != ' ') cut--;  // the last space that ends a line within the width
      if (cut > 0) take = cut;
    }
    if (n == 2 && take < len) take = len < maxChars ? len : maxChars;  // the last line takes what is left
    snprintf(lines[n], 64, "%.*s", take, s);
    int end = (int)strlen(lines[n]);
    while (end > 0 && lines[n][end - 1] == ' ') lines[n][--end] = '\0';
    s += take;
    n++;
  }
  return n;
}

// Returns null for an index outside the list and for an item of another kind. It reads entries as
// item pointers, so it suits only a bar over such a list.
trelItem *hotScrollStructure(const hotScrollUi *bar) {
  int n = arrayListGetLength(bar->data);
  if (bar->index < 0 || bar->index >= n) return nullptr;
  trelItem *item = (trelItem *)arrayListGetPointer(bar->data, bar->index);
  return item != nullptr && item->id == structure ? item : nullptr;
}

void uiReset(void) {
  uiPromptReset();
  // The inventory panel and the item bar still point into the bag here; clearing myUis below drops
  // those pointers.
  freeTrelBag(myInv);
  myInv = nullptr;
  trelItemsReset();
  freeArrayList(myGlobList);
  freeArrayList(myCheatList);
  myGlobList = myCheatList = nullptr;
  myUis = userUis();
  mouseClickEle = mouseClickSub = mouseClickCursor = 0;
  gameState = startGameState;
  actionBarSelected = startActionBar;
  // Empties the shell's callbacks too, so they must be set again before the next run.
  uiShell = uiShellCalls();
  uiHelpPage = 0;
  for (int i = 0; i < uiStackSize; i++) uiStack[i] = startStack[i];
  pausePressed = -1;
  uiDragMoved = 0;
}
