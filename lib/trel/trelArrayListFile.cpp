// trelArrayListFile: list files in two layouts, int list streams, and list comparison (developer tools).
#include <cstdio>
#include <cstring>

#include "trel/trelArrayList.h"
#include "trel/trelFile.h"

// A list file may ask for more block storage than it holds (free capacity is normal),
// but never more than this beyond its own size: a bad header must not make us allocate gigabytes.
static const long kListFileSlack = 16L << 20;

// ---- little-endian ints on a stream ----

static bool writeInt(FILE *file, int value) {
  unsigned int u = (unsigned int)value;
  unsigned char b[4] = {(unsigned char)u, (unsigned char)(u >> 8), (unsigned char)(u >> 16),
                        (unsigned char)(u >> 24)};
  return fwrite(b, 1, 4, file) == 4;
}

// Returns the number of bytes read (4 on success); *value is set only on success.
static size_t readInt(FILE *file, int *value) {
  unsigned char b[4] = {0, 0, 0, 0};
  size_t got = fread(b, 1, 4, file);
  if (got == 4) {
    *value = (int)((unsigned int)b[0] | (unsigned int)b[1] << 8 | (unsigned int)b[2] << 16 |
                   (unsigned int)b[3] << 24);
  }
  return got;
}

// ---- writing ----

// Opens the file and writes the header; null (file closed) on failure.
static FILE *startListFile(ArrayList *list, const char *path, const char *who) {
  if (!list) {
    printf("%s: no list to write to %s\n", who, path);
    return nullptr;
  }
  FILE *file = fopen(path, "wb");
  if (!file) {
    printf("%s: error opening file\n", who);
    return nullptr;
  }
  int written = 0;
  written += writeInt(file, list->maxEles) ? 1 : 0;
  written += writeInt(file, list->eleSize) ? 1 : 0;
  written += writeInt(file, list->overflow) ? 1 : 0;
  if (written < 3) {
    printf("%s: error writing first 3.\n", who);
    fclose(file);
    return nullptr;
  }
  return file;
}

// Closes the file and says so when anything was lost on the way.
static void finishListFile(FILE *file, bool ok, const char *path, const char *who) {
  if (fclose(file) != 0) {
    ok = false;
  }
  if (!ok) {
    printf("%s: error writing %s\n", who, path);
  }
}

void arrayListToFile(ArrayList *list, const char *path) {
  FILE *file = startListFile(list, path, "arrayListToFile()");
  if (!file) {
    return;
  }
  printf("overflow: %d\n", list->overflow);
  bool ok = true;
  for (ArrayList *b = list; b; b = b->next) {
    size_t numWrite = fwrite(arrayListData(b), (size_t)b->eleSize, (size_t)b->curEles, file);
    printf("numWrite: %d\n", (int)numWrite);
    ok = ok && numWrite == (size_t)b->curEles;
  }
  finishListFile(file, ok, path, "arrayListToFile()");
}

void arrayListToFilePart(ArrayList *list, const char *path) {
  printf("arrayListToFilePart() %s\n", path);
  FILE *file = startListFile(list, path, "arrayListToFilePart()");
  if (!file) {
    return;
  }
  bool ok = true;
  for (ArrayList *b = list; b; b = b->next) {
    ok = ok && writeInt(file, b->curEles);
    ok = ok && fwrite(arrayListData(b), (size_t)b->eleSize, (size_t)b->curEles, file) == (size_t)b->curEles;
  }
  finishListFile(file, ok, path, "arrayListToFilePart()");
}

// ---- reading ----

// What the header and the file's size allow; filled by openListFile.
struct ListFileHead {
  int maxEles;
  int eleSize;
  int overflow;
  long dataBytes;   // bytes after the header
  long blockBytes;  // storage of one block
};

static FILE *rejectListFile(FILE *file, const char *who, const char *path, const char *why) {
  printf("%s: %s is malformed: %s\n", who, path, why);
  fclose(file);
  return nullptr;
}

// Opens a list file and checks its header against its size; null (with a message) when unusable.
static FILE *openListFile(const char *path, const char *who, ListFileHead *head) {
  FILE *file = nullptr;
  int opened = trelFileOpenRead(path, &file);
  if (opened == trelFileNotRegular) {
    printf("%s: %s is malformed: not a regular file\n", who, path);
    return nullptr;
  }
  if (opened != trelFileOk) {
    printf("%s: error opening file\n", who);
    return nullptr;
  }
  long size = -1;
  if (fseek(file, 0, SEEK_END) == 0) {
    size = ftell(file);
  }
  if (size < 0 || fseek(file, 0, SEEK_SET) != 0) {
    return rejectListFile(file, who, path, "its size cannot be told");
  }
  int hdr[3] = {0, 0, 0};
  int numHdr = 0;
  while (numHdr < 3 && readInt(file, &hdr[numHdr]) == 4) {
    numHdr++;
  }
  printf("maxSizeOver = {%d, %d, %d}\n", hdr[0], hdr[1], hdr[2]);
  if (numHdr < 3) {
    printf("%s: error opening curEles + maxEles + SizeSize\n", who);
    return rejectListFile(file, who, path, "the header is cut short");
  }
  head->maxEles = hdr[0];
  head->eleSize = hdr[1];
  head->overflow = hdr[2];
  head->dataBytes = size - 12;
  if (head->maxEles <= 0 || head->eleSize <= 0) {
    return rejectListFile(file, who, path, "maxEles and eleSize must be positive");
  }
  long long blockBytes = (long long)head->maxEles * (long long)head->eleSize;
  if (blockBytes > (long long)size + kListFileSlack) {
    return rejectListFile(file, who, path, "its block size is out of all proportion to the file");
  }
  head->blockBytes = (long)blockBytes;
  return file;
}

// Drops a trailing empty block (never the first), as a full last block leaves one behind.
static void dropEmptyTail(ArrayList *list) {
  ArrayList *prev = nullptr;
  ArrayList *last = list;
  while (last->next) {
    prev = last;
    last = last->next;
  }
  if (prev && last->curEles == 0) {
    prev->next = nullptr;
    freeArrayList(last);
  }
}

static ArrayList *rejectList(ArrayList *list, FILE *file, const char *who, const char *path, const char *why) {
  freeArrayList(list);
  rejectListFile(file, who, path, why);
  return nullptr;
}

ArrayList *arrayListFromFile(const char *path) {
  const char *who = "arrayListFromFile()";
  ListFileHead head = {0, 0, 0, 0, 0};
  FILE *file = openListFile(path, who, &head);
  if (!file) {
    return nullptr;
  }
  if (head.dataBytes % head.eleSize != 0) {
    return rejectList(nullptr, file, who, path, "it ends inside an element");
  }
  ArrayList *list = initArrayList(head.maxEles, head.eleSize, head.overflow);
  ArrayList *block = list;
  while (true) {
    size_t numRead = fread(arrayListData(block), (size_t)head.eleSize, (size_t)head.maxEles, file);
    block->curEles = (int)numRead;
    printf("numRead: %d\n", (int)numRead);
    printf("cur, max (%d, %d)\n", block->curEles, block->maxEles);
    if (ferror(file)) {
      return rejectList(list, file, who, path, "it cannot be read");
    }
    if (block->curEles < block->maxEles) {
      break;
    }
    ArrayList *next = initArrayList(head.maxEles, head.eleSize, head.overflow);
    block->next = next;
    block = next;
  }
  dropEmptyTail(list);
  fclose(file);
  return list;
}

// Reads one block of the per-block layout into block; false (with *why set) when the file is malformed.
// *more is cleared at the clean end of the file.
static bool readPartBlock(FILE *file, ArrayList *block, long *left, bool *more, const char **why) {
  int count = 0;
  size_t got = readInt(file, &count);
  if (got == 0 && !ferror(file)) {
    *more = false;
    return true;
  }
  if (got != 4) {
    *why = "it ends inside a block count";
    return false;
  }
  *left -= 4;
  if (count < 0 || count > block->maxEles) {
    *why = "a block count is outside 0 to maxEles";
    return false;
  }
  long bytes = (long)count * (long)block->eleSize;
  if (bytes > *left) {
    *why = "a block holds fewer elements than its count";
    return false;
  }
  if (fread(arrayListData(block), (size_t)block->eleSize, (size_t)count, file) != (size_t)count) {
    *why = "it cannot be read";
    return false;
  }
  *left -= bytes;
  block->curEles = count;
  return true;
}

ArrayList *arrayListFromFilePart(const char *path) {
  const char *who = "arrayListFromFilePart()";
  ListFileHead head = {0, 0, 0, 0, 0};
  FILE *file = openListFile(path, who, &head);
  if (!file) {
    return nullptr;
  }
  ArrayList *list = initArrayList(head.maxEles, head.eleSize, head.overflow);
  ArrayList *block = list;
  long left = head.dataBytes;
  long allocated = head.blockBytes;
  bool more = true;
  const char *why = "";
  while (true) {
    if (!readPartBlock(file, block, &left, &more, &why)) {
      return rejectList(list, file, who, path, why);
    }
    if (!more) {
      break;
    }
    // Every block costs at least its 4-byte count in the file; empty ones cost storage regardless.
    allocated += head.blockBytes;
    if (allocated > head.dataBytes + 12 + kListFileSlack) {
      return rejectList(list, file, who, path, "its blocks need far more room than the file holds");
    }
    ArrayList *next = initArrayList(head.maxEles, head.eleSize, head.overflow);
    block->next = next;
    block = next;
  }
  dropEmptyTail(list);
  fclose(file);
  return list;
}

// ---- int list streams ----

int arrayListGetInt(ArrayList *list, int index) {
  int value = 0;
  void *at = arrayListDataPointer(list, index);
  if (at) {
    memcpy(&value, at, sizeof value);
  }
  return value;
}

void saveArrayListInt(ArrayList *list, FILE *file) {
  int n = arrayListGetLength(list);
  bool ok = writeInt(file, n);
  for (int i = 0; i < n && ok; i++) {
    ok = writeInt(file, arrayListGetInt(list, i));
  }
  if (!ok) {
    printf("saveArrayListInt(): error writing %d ints\n", n);
  }
}

void loadArrayListInt(ArrayList *list, FILE *file) {
  int n = 0;
  if (readInt(file, &n) != 4 || n < 0) {
    printf("loadArrayListInt(): no int count in the stream\n");
    return;
  }
  for (int i = 0; i < n; i++) {
    int value = 0;
    if (readInt(file, &value) != 4) {
      printf("loadArrayListInt(): stream ended after %d of %d ints\n", i, n);
      return;
    }
    arrayListAddEnd(list, &value);
  }
}

// ---- printing and comparison ----

void printStringBuilder(const char *label, ArrayList *list) {
  printf("printStringBuilder(%p) ", (void *)list);
  printf("%s\n", label);
  for (ArrayList *b = list; b; b = b->next) {
    printf("[%02d]: ", b->curEles);
    fwrite(arrayListData(b), 1, (size_t)b->curEles * (size_t)b->eleSize, stdout);
    printf("\n");
  }
}

int bitCompare(const unsigned char *a, const unsigned char *b, int n) {
  for (int i = 0; i < n; i++) {
    if (a[i] != b[i]) {
      return i;
    }
  }
  return -1;
}

// Positions count 4 per block record plus one per element; a chain that ends first
// differs at the position where it ended.
int arrayListCompare(ArrayList *a, ArrayList *b) {
  printf("arrayListCompare() (%p, %p)\n", (void *)a, (void *)b);
  if (!a || !b) {
    return 0;
  }
  if (a == b) {
    return -1;
  }
  int p = 0;
  while (a && b) {
    int k = bitCompare((const unsigned char *)a, (const unsigned char *)b, 4 * (int)sizeof(int));
    if (k >= 0) {
      return p + k / 4;
    }
    k = bitCompare((const unsigned char *)arrayListData(a), (const unsigned char *)arrayListData(b),
                   a->curEles * a->eleSize);
    if (k >= 0) {
      return p + 4 + k / a->eleSize;
    }
    p += 4 + a->curEles;
    a = a->next;
    b = b->next;
  }
  return (a || b) ? p : -1;
}
