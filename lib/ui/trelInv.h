// trelInv: items, the bag, and the item-creation form and inventory panels with their clicks and snapping.
#ifndef TREL_INV_H
#define TREL_INV_H

#include <GL/glew.h>

#include "trel/trelArrayList.h"

enum itemTypes { misc, armor, weapon, crafting, food, potions, structure, cheats, numItemTypes };

struct swordItem {
  float sharpness;
  float width;
  float length;
  float depth;
  float weight;
  int enchantments;
};
struct hammerItem {};
struct axeItem {};
struct spearItem {};
struct pickItem {};
struct armorItem {};

union itemAmbig {
  swordItem sword;
  hammerItem hammer;
  axeItem axe;
  spearItem spear;
  pickItem pick;
  armorItem armor;
};

struct trelItem {
  int id;         // an itemTypes value
  char name[64];  // NUL-terminated
  itemAmbig type;
  int model;      // structure items: what they place, an index of the scene's model list (one of itemStructModels)
};

// The models a structure item can place, in the form's order: the model's index in the scene's model list, its
// name in the form, and the scale it stands at.
struct itemStructModel {
  int model;
  const char *label;
  float scale;
};
enum { numItemStructModels = 4 };
extern const itemStructModel itemStructModels[numItemStructModels];
// Position of model in itemStructModels; 0 (the furnace) for a model that is not in it.
int itemStructModelSlot(int model);

// The bag; its items list is an embedded first block whose 10 pointer slots follow the record directly.
struct trelBag {
  char name[64];
  float maxWeight;  // not maintained
  float curWeight;  // not maintained
  int totalItems;   // not maintained
  ArrayList items;  // pointers to trelItem, in the order added; must stay the last field
};

struct createItemUi {
  trelItem tempItem;  // the item being edited; kept between uses
  int XYWH[4];
  int nameScroll;  // first character of the name that the field shows (the rest scrolls out)
  int nameWarn;    // 1 after Confirm with an empty name, until the name changes: the form says why
};

// The form's parts, relative to its top-left corner, for its size and its item's kind: the drawing and the
// clicks both read them.
struct createItemLayout {
  int close[4], kind[4], name[4], confirm[4];
  int hasModelRow;       // structure items: the model row and the picture of the chosen model
  int model[4];          // a press left of its middle picks the previous model, right of it the next
  int preview[4];        // zero size when the form is too short for a picture
  int numSeparators;
  int separators[6][4];
  int hasStats;          // weapons: the "Stats" label and the five stat rows
  int statsLabel[2];     // text origin
  int statRows[5][2];    // label origin of each row; its value is right-aligned on the same line
};
void createItemLayoutOf(const createItemUi *form, createItemLayout *out);
// The model row's step: the previous (step < 0) or next model of itemStructModels, round the ends. A name
// that still reads as the old model's takes the new model's.
void createItemStepModel(createItemUi *form, int step);

struct inventoryUi {
  int XYWH[4];
  trelBag *bag;
  int scroll;  // first item the list shows
};

// The player's bag: made once by initInv at start-up; it and its items live until uiReset frees them.
extern trelBag *myInv;

trelBag *initTrelBag(void);
// The bag, its storage and its items (null is nothing).
void freeTrelBag(trelBag *bag);
void initInv(void);
void addItemInv(trelBag *bag, trelItem *item);
// A new item, a full copy of src (kind, name, stats); the bag it joins frees it.
trelItem *copyTrelItem(const trelItem *src);

// The items file (trelInvFile.cpp): plain text in the world folder (see the README): a header line
// "vizezuz items <version>", a line with the count, then one line per item, in the bag's order: kind,
// sharpness, width, length, depth, weight, enchantments, the model (one of itemStructModels), and the name as
// the rest of the line. Version 1 had no model: its items read as the furnace's.
const int trelItemsFileVersion = 2;
#define TREL_ITEMS_FILE_NAME "items"
// Owned by trelInvFile.cpp for the whole run: set when the last read refused the file (left as it was; the
// bag was left empty), cleared by a read or a save that worked. A save while it is set first keeps the
// refused file as "items.damaged-N" (a new N each time). The items as the file holds them are kept by
// trelItemsMarkSaved (after every read or save that worked, and after a refused read) for the unsaved count.
extern int trelItemsFileRefused;
// 1 when written, or when there is nothing to write (no item and no file); a failure is told on screen.
int trelItemsSave(const char *folder);
// Replaces the bag's items by those of folder + "items": 1 when read, or when there is no file (then the bag is
// empty); a damaged file is reported by name and line (on screen too), left as it is, and the bag is empty: 0.
int trelItemsLoad(const char *folder);
void trelItemsMarkSaved(void);
int trelItemsUnsaved(void);  // items the file lacks (or holds and the bag does not)
void trelItemsReset(void);   // as before the first read: no file refused, no items saved (uiReset)
// For the autosave (the recovery folder's "items"), as for the structures (trelStructKeep.h).
char *trelItemsRecoverText(int *size);
int trelItemsRecoverCheck(const char *path);
int trelItemsRecoverApply(const char *folder);

// Click results; XY relative to the panel's top-left corner. GL-free. The form gives 6 for its model row.
// The inventory gives 2 for its close mark, 1 for the rest of its top strip (a drag), 0 elsewhere.
int clickCreateItem(createItemUi *createEle, const int XY[2]);
int clickInventory(inventoryUi *invUi, const int XY[2]);

// Name field: the characters a field W pixels wide shows with cells gw wide; the shown part that keeps the
// cursor inside the field (nameScroll); the cursor for a press xRel pixels from the form's left edge (the
// gap nearest to the pointer); the text typed in at the cursor (printable ASCII, never past 63 characters).
int nameFieldChars(int fieldW, int gw);
void nameFieldFollow(createItemUi *form, int cursor, int gw);
int nameFieldCursorAt(const createItemUi *form, int xRel, int gw);
void nameFieldInsert(char *name, int *cursor, const char *text);
// 1 when the name has no character but spaces: such an item is not added.
int nameIsBlank(const char *name);
extern const char *nameBlankMessage;  // what the Confirm bar says then

// Inventory list: how many rows fit the panel (font cell height gh), and the scroll kept in range.
int invVisibleRows(const inventoryUi *invUi, int gh);
void invScrollTo(inventoryUi *invUi, int first, int gh);

// Snapping on release of a dragged panel: the offsets that bring the form's left edge onto the inventory's
// right edge (k = 0) or its right edge onto the inventory's left edge (k = 1), tops level.
void dropDelta(const int formXYWH[4], const int invXYWH[4], int k, int d[2]);
// 1 when the offset is strictly shorter than the snapping distance of 20 pixels.
int dropNear(const int d[2]);
// Moves the dragged panel (ele 1 the form, 2 the inventory) flush to the other one when dropped near it.
void snapPanels(int ele, int formXYWH[4], int invXYWH[4]);

void drawCreateItem(createItemUi *itemUi, const int SCREEN_DIMS[2], GLuint vertexBuffer, GLuint uvBuffer,
                    GLuint atlasTex, const float glyphDivAtlas[2], const int *atlasInfo, int sub, int cur);
void drawInv(inventoryUi *invUi, const int SCREEN_DIMS[2], GLuint vertexBuffer, GLuint uvBuffer, GLuint atlasTex,
             const float glyphDivAtlas[2], const int *atlasInfo);

#endif
