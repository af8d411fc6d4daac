// trelArrayList: the one container of the system, a chain of equal-capacity blocks whose storage never moves.
#ifndef TREL_ARRAY_LIST_H
#define TREL_ARRAY_LIST_H

#include <cstdio>

// One block; its element storage follows the record in the same allocation (see arrayListData).
// The list is identified by its first block. No state lives in this module.
struct ArrayList {
  int curEles;        // elements stored in this block
  int maxEles;        // capacity of this block (same for every block of the chain)
  int eleSize;        // bytes per element
  int overflow;       // carried with the list and into its files; not read by live operations
  ArrayList *next;    // next block, or null
};

// Out of memory, or a block shape below 1 x 1, prints why and ends the process: no half-made lists.
ArrayList *initArrayList(int maxEles, int eleSize, int overflow);
char *arrayListData(ArrayList *block);
int arrayListGetLength(const ArrayList *list);
void arrayListAddEnd(ArrayList *list, const void *ele);
void arrayListAddEndPointer(ArrayList *list, void *ptr);
void *arrayListGetNext(ArrayList *list);
void *arrayListGetPointer(ArrayList *list, int index);
void *arrayListDataPointer(ArrayList *list, int index);
void *ArrayListElePtr(ArrayList *list, int index);
void arrayListRemove(ArrayList *list, int index);
void freeArrayList(ArrayList *list);

// List files and comparison (developer facilities). The readers return null, with a message naming
// the file, for a malformed file (bad header, counts the file cannot hold, a cut-off block).
// arrayListCompare: -1 when equal; a chain that ends first differs where it ended.
void arrayListToFile(ArrayList *list, const char *path);
ArrayList *arrayListFromFile(const char *path);
void arrayListToFilePart(ArrayList *list, const char *path);
ArrayList *arrayListFromFilePart(const char *path);
void saveArrayListInt(ArrayList *list, FILE *file);
void loadArrayListInt(ArrayList *list, FILE *file);
int arrayListGetInt(ArrayList *list, int index);
void printStringBuilder(const char *label, ArrayList *list);
int arrayListCompare(ArrayList *a, ArrayList *b);
int bitCompare(const unsigned char *a, const unsigned char *b, int n);

#endif
