// trelArrayList: block chain container; blocks are never moved or resized once made.
#include "trel/trelArrayList.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "trel/trelMem.h"

// Element storage sits right behind the record, so the record size sets its alignment.
static_assert(sizeof(ArrayList) % alignof(void *) == 0, "block record must keep pointer alignment");
static_assert(sizeof(ArrayList) % alignof(double) == 0, "block record must keep double alignment");

// Makes one empty block; out of memory or an impossible shape ends the process,
// since no caller can go on with half a list.
static ArrayList *newBlock(int maxEles, int eleSize, int overflow) {
  if (maxEles < 1 || eleSize < 1) {
    printf("BUG initArrayList(): bad block shape (maxEles %d, eleSize %d)\n", maxEles, eleSize);
    fflush(stdout);
    exit(EXIT_FAILURE);
  }
  size_t bytes = (size_t)maxEles * (size_t)eleSize;
  if (bytes > ((size_t)1 << 40)) {  // no list of this program comes near a terabyte
    printf("initArrayList(): block of %d x %d bytes is too large\n", maxEles, eleSize);
    fflush(stdout);
    exit(EXIT_FAILURE);
  }
  ArrayList *block = (ArrayList *)trelAlloc(sizeof(ArrayList) + bytes, "initArrayList()");
  block->curEles = 0;
  block->maxEles = maxEles;
  block->eleSize = eleSize;
  block->overflow = overflow;
  block->next = nullptr;
  return block;
}

ArrayList *initArrayList(int maxEles, int eleSize, int overflow) {
  return newBlock(maxEles, eleSize, overflow);
}

char *arrayListData(ArrayList *block) {
  return (char *)(block + 1);
}

int arrayListGetLength(const ArrayList *list) {
  int len = 0;
  for (const ArrayList *b = list; b; b = b->next) {
    len += b->curEles;
  }
  return len;
}

// New blocks copy the shape of the block they are chained behind.
static ArrayList *chainBlock(ArrayList *last) {
  ArrayList *block = newBlock(last->maxEles, last->eleSize, last->overflow);
  last->next = block;
  return block;
}

// Returns the slot for a new last element, chaining a block when the last one is full.
static char *endSlot(ArrayList *list) {
  ArrayList *last = list;
  while (last->next) {
    last = last->next;
  }
  if (last->curEles >= last->maxEles) {
    last = chainBlock(last);
  }
  char *slot = arrayListData(last) + (size_t)last->curEles * (size_t)last->eleSize;
  last->curEles++;
  return slot;
}

void arrayListAddEnd(ArrayList *list, const void *ele) {
  int eleSize = list->eleSize;
  memcpy(endSlot(list), ele, (size_t)eleSize);
}

void arrayListAddEndPointer(ArrayList *list, void *ptr) {
  memcpy(endSlot(list), &ptr, sizeof ptr);
}

void *arrayListGetNext(ArrayList *list) {
  ArrayList *block = list;
  while (block->curEles >= block->maxEles && block->next) {
    block = block->next;
  }
  if (block->curEles >= block->maxEles) {
    block = chainBlock(block);
  }
  block->curEles++;
  return arrayListData(block) + (size_t)(block->curEles - 1) * (size_t)block->eleSize;
}

// Finds the block and slot of a logical index; false when the index is outside the list.
static bool findSlot(ArrayList *list, int index, ArrayList **blockOut, int *slotOut) {
  if (index < 0) {
    return false;
  }
  for (ArrayList *b = list; b; b = b->next) {
    if (index < b->curEles) {
      *blockOut = b;
      *slotOut = index;
      return true;
    }
    index -= b->curEles;
  }
  return false;
}

void *arrayListDataPointer(ArrayList *list, int index) {
  ArrayList *block = nullptr;
  int slot = 0;
  if (!findSlot(list, index, &block, &slot)) {
    return nullptr;
  }
  return arrayListData(block) + (size_t)slot * (size_t)block->eleSize;
}

void *ArrayListElePtr(ArrayList *list, int index) {
  return arrayListDataPointer(list, index);
}

void *arrayListGetPointer(ArrayList *list, int index) {
  void *at = arrayListDataPointer(list, index);
  void *ptr = nullptr;
  if (at) {
    memcpy(&ptr, at, sizeof ptr);
  }
  return ptr;
}

void arrayListRemove(ArrayList *list, int index) {
  ArrayList *block = nullptr;
  int slot = 0;
  if (!findSlot(list, index, &block, &slot)) {
    return;
  }
  char *data = arrayListData(block);
  size_t eleSize = (size_t)block->eleSize;
  size_t later = (size_t)(block->curEles - slot - 1) * eleSize;
  memmove(data + (size_t)slot * eleSize, data + (size_t)(slot + 1) * eleSize, later);
  block->curEles--;
}

void freeArrayList(ArrayList *list) {
  while (list) {
    ArrayList *next = list->next;
    free(list);
    list = next;
  }
}
