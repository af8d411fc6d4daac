// trelInvFile: the items file world/items: the bag's items written with the world, read back, checked; GL-free.
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "logNotice.h"
#include "trel/trelFile.h"
#include "trel/trelMem.h"
#include "trel/trelParse.h"
#include "plimbUi.h"
#include "trelInv.h"

int trelItemsFileRefused = 0;

namespace {

const size_t itemsMaxLine = 512;
const int itemsMaxCount = 1000000;

// The items as world/items holds them (trelItemsMarkSaved), for the unsaved count.
std::vector<trelItem> savedItems;

std::string itemsPath(const char *folder, const char *suffix) {
  return std::string(folder) + TREL_ITEMS_FILE_NAME + suffix;
}

// Kind, name, the stats the form shows and the model; the rest of the union is not kept.
bool sameItem(const trelItem &x, const trelItem &y) {
  const swordItem &a = x.type.sword, &b = y.type.sword;
  return x.id == y.id && x.model == y.model && strncmp(x.name, y.name, sizeof x.name) == 0 &&
         memcmp(&a.sharpness, &b.sharpness, sizeof(float)) == 0 && memcmp(&a.width, &b.width, sizeof(float)) == 0 &&
         memcmp(&a.length, &b.length, sizeof(float)) == 0 && memcmp(&a.depth, &b.depth, sizeof(float)) == 0 &&
         memcmp(&a.weight, &b.weight, sizeof(float)) == 0 && a.enchantments == b.enchantments;
}

int bagCount(void) { return myInv ? arrayListGetLength(&myInv->items) : 0; }

const trelItem *bagItem(int i) { return (const trelItem *)arrayListGetPointer(&myInv->items, i); }

// ---- writing ----

// %.9g gives back the same float when read; the name is the rest of the line, spaces and all.
std::string itemsText(void) {
  std::string text = "vizezuz items " + std::to_string(trelItemsFileVersion) + "\n";
  text += std::to_string(bagCount()) + "\n";
  for (int i = 0; i < bagCount(); i++) {
    const trelItem *it = bagItem(i);
    const swordItem &s = it->type.sword;
    char line[itemsMaxLine];
    snprintf(line, sizeof line, "%d %.9g %.9g %.9g %.9g %.9g %d %d %.63s\n", it->id, (double)s.sharpness,
             (double)s.width, (double)s.length, (double)s.depth, (double)s.weight, s.enchantments, it->model,
             it->name);
    text += line;
  }
  return text;
}

// The durable write (trelFile.h) through path + ".tmp": trelDurableDone, or the failed step with its errno in
// *err (a failed folder flush leaves the new file in place, but it may not survive a power cut).
int writeWhole(const std::string &path, const std::string &text, int *err) {
  errno = 0;
  int step = trelFileWriteDurably(path.c_str(), text.data(), text.size());
  *err = step == trelDurableDone ? 0 : errno;
  return step;
}

// A refused file is kept under a name no later save takes: items.damaged-1, -2, ...
void keepRefused(const char *folder) {
  std::string path = itemsPath(folder, "");
  for (int n = 1; n < 100000; n++) {
    std::string kept = itemsPath(folder, (".damaged-" + std::to_string(n)).c_str());
    struct stat st = {};
    if (lstat(kept.c_str(), &st) == 0) continue;
    if (rename(path.c_str(), kept.c_str()) == 0) {
      printf("trelItemsSave: '%s' could not be read earlier; its bytes are kept as '%s'\n", path.c_str(), kept.c_str());
    }
    return;
  }
}

// ---- reading ----

struct itemsReader {
  const char *path;
  int line;
  int version;  // the file's: version 1 lines have no model
};

// A fault of the file as a whole (it cannot be opened, it is not a regular file) has no line.
int readFail(const itemsReader *r, const char *why) {
  char where[32] = {0};
  if (r->line > 0) snprintf(where, sizeof where, " line %d", r->line);
  printf("trelItemsLoad: '%s'%s: %s; the file is left as it is and the world loads without its items\n", r->path,
         where, why);
  logNoticeFault("%s%s: %s; left as it is, no items loaded", r->path, where, why);
  return 0;
}

int nextLine(const std::string &text, size_t *at, std::string *line) { return trelNextLine(text, at, line); }

// The next field of line from *at, ended by one space or the line's end; 0 when there is none.
int nextField(const std::string &line, size_t *at, std::string *field) {
  if (*at >= line.size() || line[*at] == ' ') return 0;
  size_t end = line.find(' ', *at);
  if (end == std::string::npos) end = line.size();
  *field = line.substr(*at, end - *at);
  *at = end < line.size() ? end + 1 : end;
  return 1;
}

int parseInt(const std::string &s, long lo, long hi, int *out) { return trelParseInt(s.c_str(), lo, hi, out); }

int parseFloat(const std::string &s, float *out) { return trelParseFloat(s.c_str(), out); }

int parseItem(itemsReader *r, const std::string &line, trelItem *it) {
  memset(it, 0, sizeof *it);
  size_t at = 0;
  std::string f;
  if (!nextField(line, &at, &f) || !parseInt(f, 0, numItemTypes - 1, &it->id)) return readFail(r, "no such kind");
  float *stats[5] = {&it->type.sword.sharpness, &it->type.sword.width, &it->type.sword.length,
                     &it->type.sword.depth, &it->type.sword.weight};
  for (float *s : stats)
    if (!nextField(line, &at, &f) || !parseFloat(f, s)) return readFail(r, "malformed stat");
  if (!nextField(line, &at, &f) || !parseInt(f, -2147483647L - 1, 2147483647L, &it->type.sword.enchantments))
    return readFail(r, "malformed enchantments");
  if (r->version < 2) {
    it->model = itemStructModels[0].model;  // before items had models every structure placed a furnace
  } else {
    // Only the form's models: the index goes straight to the scene's model list when the item is placed.
    if (!nextField(line, &at, &f) || !parseInt(f, 0, 2147483647L, &it->model) ||
        itemStructModels[itemStructModelSlot(it->model)].model != it->model)
      return readFail(r, "no such model");
  }
  if (at >= line.size() || line[at - 1] != ' ') return readFail(r, "an item line ends with its name");
  std::string name = line.substr(at);
  if (name.size() >= sizeof it->name) return readFail(r, "the name is longer than 63 characters");
  for (unsigned char c : name)
    if (c < 32 || c == 127) return readFail(r, "the name holds a control character");
  memcpy(it->name, name.data(), name.size());
  return 1;
}

int parseText(itemsReader *r, const std::string &text, std::vector<trelItem> *items) {
  r->line = 1;
  if (text.find('\0') != std::string::npos) return readFail(r, "not a text file");
  size_t at = 0;
  std::string line;
  if (!nextLine(text, &at, &line)) return readFail(r, "the file is empty");
  int version = 0;
  if (line.compare(0, 14, "vizezuz items ") != 0 || !parseInt(line.substr(14), 1, 1000000, &version))
    return readFail(r, "not an items file (the first line is not \"vizezuz items <version>\")");
  if (version > trelItemsFileVersion) return readFail(r, "written by a newer version of the program");
  r->version = version;
  r->line = 2;
  int count = 0;
  if (!nextLine(text, &at, &line) || !parseInt(line, 0, itemsMaxCount, &count))
    return readFail(r, "the second line must hold the count of items");
  for (int i = 0; i < count; i++) {
    r->line = 3 + i;
    if (!nextLine(text, &at, &line)) return readFail(r, "the file ends before its last item");
    if (line.size() > itemsMaxLine) return readFail(r, "line too long");
    trelItem it;
    if (!parseItem(r, line, &it)) return 0;
    items->push_back(it);
  }
  while (nextLine(text, &at, &line)) {
    r->line++;
    if (line.find_first_not_of(" \t") != std::string::npos) return readFail(r, "more lines than the count says");
  }
  return 1;
}

// 1 and the items when the file reads; 0 and *missing when there is no file; 0 with the message otherwise.
int readItems(const std::string &path, std::vector<trelItem> *items, int *missing) {
  itemsReader r = {path.c_str(), 0, 0};
  *missing = 0;
  size_t size = 0;
  int result = trelFileOk;
  errno = 0;
  char *bytes = trelFileReadAll(path.c_str(), &size, &result);  // the file rule: a FIFO cannot stall the game
  if (result == trelFileMissing) {  // no file, or not even the folder: nothing was saved there
    *missing = 1;
    return 0;
  }
  if (result == trelFileFailed) return readFail(&r, strerror(errno != 0 ? errno : EIO));
  if (result == trelFileNotRegular) return readFail(&r, "not a regular file");
  if (result != trelFileOk) return readFail(&r, "read error");
  std::string text(bytes, size);
  free(bytes);
  return parseText(&r, text, items);
}

void clearBag(void) {
  if (!myInv) return;
  for (int i = 0; i < bagCount(); i++) free(arrayListGetPointer(&myInv->items, i));
  freeArrayList(myInv->items.next);
  myInv->items.next = nullptr;
  myInv->items.curEles = 0;
  myUis.itemScroll.index = 0;
  myUis.inventory.scroll = 0;
}

void fillBag(const std::vector<trelItem> &items) {
  clearBag();
  for (const trelItem &it : items) arrayListAddEndPointer(&myInv->items, copyTrelItem(&it));
}

}  // namespace

void trelItemsReset(void) {
  savedItems.clear();
  trelItemsFileRefused = 0;
}

void trelItemsMarkSaved(void) {
  savedItems.clear();
  for (int i = 0; i < bagCount(); i++) savedItems.push_back(*bagItem(i));
}

// Items are only ever added, so what differs is the tail after the longest common beginning.
int trelItemsUnsaved(void) {
  int n = bagCount(), m = (int)savedItems.size();
  int same = 0;
  while (same < n && same < m && sameItem(*bagItem(same), savedItems[same])) same++;
  return (n > m ? n : m) - same;
}

int trelItemsSave(const char *folder) {
  if (!myInv) return 0;
  std::string path = itemsPath(folder, "");
  struct stat st = {};
  if (bagCount() == 0 && !trelItemsFileRefused && lstat(path.c_str(), &st) != 0) return 1;  // nothing to keep
  trelFileEnsureFolder(folder);  // there already in a saved world
  if (trelItemsFileRefused) keepRefused(folder);
  int err = 0;
  int step = writeWhole(path, itemsText(), &err);
  if (step == trelDurableFolder) trelItemsFileRefused = 0;  // the file there is ours, only not yet surely durable
  if (step != trelDurableDone) {
    char reason[128] = {0};
    snprintf(reason, sizeof reason, "%s", strerror(err != 0 ? err : EIO));
    if (reason[0] >= 'A' && reason[0] <= 'Z' && !(reason[1] >= 'A' && reason[1] <= 'Z')) reason[0] += 'a' - 'A';
    if (step == trelDurableFolder) {
      printf("trelItemsSave: '%s' is written, but its folder could not be flushed to the disk (%s); it may not "
             "survive a power cut\n",
             path.c_str(), reason);
    } else {
      printf("trelItemsSave: cannot write '%s' (%s); the old file is left as it was\n", path.c_str(), reason);
    }
    logNoticeFault("Cannot save %s: %s", path.c_str(), reason);
    return 0;
  }
  trelItemsFileRefused = 0;
  return 1;
}

int trelItemsLoad(const char *folder) {
  std::string path = itemsPath(folder, "");
  std::vector<trelItem> items;
  int missing = 0;
  int ok = readItems(path, &items, &missing);
  if (!myInv) return ok || missing;
  if (ok || missing) {
    fillBag(items);
    trelItemsFileRefused = 0;
    return 1;
  }
  clearBag();
  trelItemsFileRefused = 1;
  return 0;
}

char *trelItemsRecoverText(int *size) {
  *size = 0;
  if (trelItemsUnsaved() == 0) return nullptr;
  std::string text = itemsText();
  char *out = (char *)trelAlloc(text.size() + 1, "trelItemsRecoverText()");
  memcpy(out, text.data(), text.size() + 1);
  *size = (int)text.size();
  return out;
}

int trelItemsRecoverCheck(const char *path) {
  std::vector<trelItem> items;
  int missing = 0;
  return readItems(path, &items, &missing);
}

int trelItemsRecoverApply(const char *folder) {
  std::vector<trelItem> items;
  int missing = 0;
  if (!readItems(itemsPath(folder, ""), &items, &missing) || !myInv) return 0;
  fillBag(items);
  return 1;
}
