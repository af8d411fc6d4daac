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
};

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
};

struct inventoryUi {
  int XYWH[4];
  trelBag *bag;
};

// The player's bag: made once by initInv at start-up; it and its items live until the process ends.
extern trelBag *myInv;

trelBag *initTrelBag(void);
void initInv(void);
void addItemInv(trelBag *bag, trelItem *item);
// A new item, a full copy of src (kind, name, stats); never freed.
trelItem *copyTrelItem(const trelItem *src);

// Click results; XY relative to the panel's top-left corner. GL-free.
int clickCreateItem(createItemUi *createEle, const int XY[2]);
int clickInventory(inventoryUi *invUi, const int XY[2]);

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
