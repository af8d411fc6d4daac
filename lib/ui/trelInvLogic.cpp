// trelInvLogic: the bag and its items, the panels' click tables and the drop snapping; no GL calls.
#include "trelInv.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The item slots are addressed as the storage right behind the embedded block, so nothing may follow it.
static_assert(offsetof(trelBag, items) + sizeof(ArrayList) == sizeof(trelBag), "items must end trelBag");

enum { bagFirstSlots = 10, snapDistance = 20 };

trelBag *myInv = nullptr;

trelBag *initTrelBag(void) {
  trelBag *bag = (trelBag *)calloc(1, sizeof(trelBag) + bagFirstSlots * sizeof(void *));
  snprintf(bag->name, sizeof(bag->name), "%s", "Leather Backpack");
  bag->items.curEles = 0;
  bag->items.maxEles = bagFirstSlots;
  bag->items.eleSize = (int)sizeof(void *);
  bag->items.overflow = bagFirstSlots;
  bag->items.next = nullptr;
  return bag;
}

void freeTrelBag(trelBag *bag) {
  if (!bag) return;
  for (int i = 0; i < arrayListGetLength(&bag->items); i++) free(arrayListGetPointer(&bag->items, i));
  freeArrayList(bag->items.next);
  free(bag);
}

void initInv(void) { myInv = initTrelBag(); }

void addItemInv(trelBag *bag, trelItem *item) {
  arrayListAddEndPointer(&bag->items, item);
  printf("addItemInv: '%s' (id %d) into '%s'\n", item->name, item->id, bag->name);
  printf("addItemInv: %d items\n", arrayListGetLength(&bag->items));
}

trelItem *copyTrelItem(const trelItem *src) {
  trelItem *item = (trelItem *)malloc(sizeof(trelItem));
  memcpy(item, src, sizeof(trelItem));
  item->name[sizeof(item->name) - 1] = '\0';
  return item;
}

// The furnace first: what a structure item placed before items had models.
const itemStructModel itemStructModels[numItemStructModels] = {
    {5, "Furnace", 1.0f}, {3, "Wall", 1.0f}, {1, "Tree", 4.0f}, {4, "Sphere", 1.0f},
};

int itemStructModelSlot(int model) {
  for (int i = 0; i < numItemStructModels; i++)
    if (itemStructModels[i].model == model) return i;
  return 0;
}

// Field height and row step of the form; the model row sits where a weapon's "Stats" label does.
enum { formFieldH = 18, formRowStep = 22, formPreviewMin = 24 };

static void setRect(int *r, int x, int y, int w, int h) {
  r[0] = x;
  r[1] = y;
  r[2] = w;
  r[3] = h;
}

void createItemLayoutOf(const createItemUi *form, createItemLayout *out) {
  memset(out, 0, sizeof(*out));
  int W = form->XYWH[2], H = form->XYWH[3];
  setRect(out->close, W - 9, 1, 8, 8);
  setRect(out->kind, 2, 10, W - 4, formFieldH);
  setRect(out->name, 0, 32, W, formFieldH);
  setRect(out->confirm, 0, H - formRowStep, W, formRowStep);
  if (form->tempItem.id == structure) {
    out->hasModelRow = 1;
    setRect(out->model, 2, 54, W - 4, formFieldH);
    out->numSeparators = 1;
    setRect(out->separators[0], 0, 76, W, 2);
    // The picture fills the room between the model row and the Confirm bar, as a square.
    int top = 82, room = H - formRowStep - 4 - top, side = room < W - 8 ? room : W - 8;
    if (side >= formPreviewMin) setRect(out->preview, (W - side) / 2, top, side, side);
    return;
  }
  out->numSeparators = 6;
  for (int i = 0; i < 6; i++) setRect(out->separators[i], 0, 79 + formRowStep * i, W, 2);
  if (form->tempItem.id != weapon) return;
  out->hasStats = 1;
  out->statsLabel[0] = 4;
  out->statsLabel[1] = 64;
  for (int i = 0; i < 5; i++) {
    out->statRows[i][0] = 4;
    out->statRows[i][1] = 86 + formRowStep * i;
  }
}

void createItemStepModel(createItemUi *form, int step) {
  trelItem *item = &form->tempItem;
  int at = itemStructModelSlot(item->model);
  int next = (at + (step < 0 ? numItemStructModels - 1 : 1)) % numItemStructModels;
  if (strcmp(item->name, itemStructModels[at].label) == 0)
    snprintf(item->name, sizeof(item->name), "%s", itemStructModels[next].label);
  item->model = itemStructModels[next].model;
  form->nameScroll = 0;
}

// Row names of the form's click table, indexed by result + 1.
static const char *createItemRowNames[] = {"NONE", "STATS", "DRAG", "CLOSE", "CONFIRM", "NAME", "KIND", "MODEL"};

static int rectBottom(const int *r) { return r[1] + r[3]; }

int clickCreateItem(createItemUi *createEle, const int XY[2]) {
  int x = XY[0], y = XY[1], w = createEle->XYWH[2], h = createEle->XYWH[3];
  createItemLayout lay;
  createItemLayoutOf(createEle, &lay);
  int result = -1;
  if (y <= 11 && x > w - 10) result = 2;
  else if (y <= 11) result = 1;
  else if (y <= rectBottom(lay.kind)) result = 5;
  else if (y <= rectBottom(lay.name)) result = 4;
  else if (lay.hasModelRow && y <= rectBottom(lay.model)) result = 6;
  else if (y <= 122) result = 0;
  else if (y > h - 18) result = 3;
  printf("clickCreateItem: %d, %d %s\n", x, y, createItemRowNames[result + 1]);
  return result;
}

int clickInventory(inventoryUi *invUi, const int XY[2]) {
  int result = 0;
  // The red mark closes the panel, like the form's; the rest of the top strip drags it.
  if (XY[1] <= 11 && XY[0] > invUi->XYWH[2] - 10) result = 2;
  else if (XY[1] < 12) result = 1;
  static const char *names[] = {"NONE", "DRAG", "CLOSE"};
  printf("clickInventory: %d, %d %s\n", XY[0], XY[1], names[result]);
  return result;
}

// The name is drawn from 4 pixels into the field and kept 4 pixels clear of its right edge.
enum { nameInset = 4, nameFieldBytes = 64 };

const char *nameBlankMessage = "Confirm: the name is empty";

int nameFieldChars(int fieldW, int gw) {
  if (gw <= 0) return 0;
  int n = (fieldW - 2 * nameInset) / gw;
  return n > 0 ? n : 0;
}

void nameFieldFollow(createItemUi *form, int cursor, int gw) {
  int len = (int)strnlen(form->tempItem.name, nameFieldBytes - 1);
  int shown = nameFieldChars(form->XYWH[2], gw);
  int first = form->nameScroll;
  if (cursor < 0) cursor = 0;
  if (cursor > len) cursor = len;
  if (cursor < first) first = cursor;
  if (cursor > first + shown) first = cursor - shown;
  // No blank tail while more text lies to the left: after a deletion the text slides back in.
  if (first > len - shown) first = len - shown;
  if (first < 0) first = 0;
  form->nameScroll = first;
}

int nameFieldCursorAt(const createItemUi *form, int xRel, int gw) {
  int len = (int)strnlen(form->tempItem.name, nameFieldBytes - 1);
  if (gw <= 0) return 0;
  int px = xRel - nameInset + gw / 2;
  int c = form->nameScroll + (px > 0 ? px / gw : 0);
  return c > len ? len : c;
}

void nameFieldInsert(char *name, int *cursor, const char *text) {
  int len = (int)strnlen(name, nameFieldBytes - 1);
  name[len] = '\0';
  int c = *cursor < 0 ? 0 : (*cursor > len ? len : *cursor);
  for (const unsigned char *t = (const unsigned char *)text; *t != 0; t++) {
    // The font holds ' ' to '~' only; other bytes (UTF-8 of other letters) are dropped.
    if (*t < 32 || *t > 126 || len >= nameFieldBytes - 1) continue;
    memmove(name + c + 1, name + c, (size_t)(len - c + 1));
    name[c] = (char)*t;
    c++;
    len++;
  }
  *cursor = c;
}

int nameIsBlank(const char *name) {
  for (int i = 0; i < nameFieldBytes && name[i] != '\0'; i++) {
    if (name[i] != ' ') return 0;
  }
  return 1;
}

// Rows start 40 pixels into the panel, 22 apart, and end 2 pixels above its bottom.
enum { invFirstRow = 40, invRowStep = 22, invBottomGap = 2 };

int invVisibleRows(const inventoryUi *invUi, int gh) {
  int room = invUi->XYWH[3] - invFirstRow - gh - invBottomGap;
  return room < 0 ? 0 : room / invRowStep + 1;
}

void invScrollTo(inventoryUi *invUi, int first, int gh) {
  int n = arrayListGetLength(&invUi->bag->items);
  int most = n - invVisibleRows(invUi, gh);
  if (first > most) first = most;
  if (first < 0) first = 0;
  invUi->scroll = first;
}

void dropDelta(const int formXYWH[4], const int invXYWH[4], int k, int d[2]) {
  if (k == 0) d[0] = formXYWH[0] - (invXYWH[0] + invXYWH[2]);
  else d[0] = formXYWH[0] + formXYWH[2] - invXYWH[0];
  d[1] = formXYWH[1] - invXYWH[1];
}

int dropNear(const int d[2]) {
  // Integer squares: the Euclidean length compared with 20 exactly, no rounding at the boundary.
  long long sq = (long long)d[0] * d[0] + (long long)d[1] * d[1];
  return sq < (long long)snapDistance * snapDistance;
}

void snapPanels(int ele, int formXYWH[4], int invXYWH[4]) {
  if (ele != 1 && ele != 2) return;
  for (int k = 0; k < 2; k++) {
    int d[2] = {0, 0};
    dropDelta(formXYWH, invXYWH, k, d);
    printf("drop delta: %d, %d\n", d[0], d[1]);
    if (!dropNear(d)) continue;
    int *moved = ele == 1 ? formXYWH : invXYWH;
    int sign = ele == 1 ? -1 : 1;
    moved[0] += sign * d[0];
    moved[1] += sign * d[1];
    return;
  }
}
