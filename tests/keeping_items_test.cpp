// keeping_items_test: the items file world/items on real files: the exact round trip, the written text, damaged
// files reported by name and line (on screen too) and left as they are, special files, the recovery copy.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "keeping_util.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

void writeText(const std::string &path, const std::string &text) {
  FILE *f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
}

trelItem makeItem(int id, const char *name, float sharp, float w, float l, float d, float weight, int ench,
                  int model = 5) {
  trelItem it;
  memset(&it, 0, sizeof it);
  it.id = id;
  it.model = model;
  snprintf(it.name, sizeof it.name, "%s", name);
  it.type.sword = {sharp, w, l, d, weight, ench};
  return it;
}

const trelItem &bagAt(int i) { return *(const trelItem *)arrayListGetPointer(&myInv->items, i); }

class KeepItems : public KeepProgram {
 protected:
  void fill(const std::vector<trelItem> &items) {
    for (const trelItem &it : items) addItemInvQuiet(it);
  }
  void addItemInvQuiet(const trelItem &it) {
    CaptureStdout();
    addItemInv(myInv, copyTrelItem(&it));
    GetCapturedStdout();
  }
  int load(std::string *out = nullptr) {
    CaptureStdout();
    int ok = trelItemsLoad(terWorldDir());
    std::string o = GetCapturedStdout();
    if (out) *out = o;
    return ok;
  }
  int save(std::string *out = nullptr) {
    CaptureStdout();
    int ok = trelItemsSave(terWorldDir());
    std::string o = GetCapturedStdout();
    if (out) *out = o;
    return ok;
  }
  std::string lastNotice() {
    const logNoticeLine *shown[logNoticeMax] = {nullptr};
    int n = logNoticeShown(logNoticeClock(), shown, logNoticeMax);
    return n > 0 ? shown[n - 1]->text : "";
  }
};

// Every field comes back bit for bit, names with their spaces, every structure model; the file reads as
// documented.
TEST_F(KeepItems, RoundTripIsExact) {
  std::string longName(63, 'x');
  longName[0] = ' ';
  std::vector<trelItem> items = {
      makeItem(structure, "Furnace", 100.0f, 0.8f, 4.0f, 0.2f, 12.3f, 0),
      makeItem(weapon, "  two leading, two trailing  ", 0.1f, 1e-30f, -0.0f, 3.4e38f, -7.25f, -3, 3),
      makeItem(misc, "punctuation !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", 1.0f / 3.0f, 2.0f, 3.0f, 4.0f, 5.0f, 2147483647),
      makeItem(cheats, longName.c_str(), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -2147483647 - 1),
  };
  for (int k = 0; k < numItemStructModels; k++) {
    std::string name = std::string(itemStructModels[k].label) + " 2";
    items.push_back(makeItem(structure, name.c_str(), 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, k, itemStructModels[k].model));
  }
  fill(items);
  ASSERT_EQ(save(), 1);
  std::string text = keepFileBytes("world/items");
  EXPECT_EQ(text.substr(0, 18), "vizezuz items 2\n8\n");
  EXPECT_NE(text.find("\n6 100 0.800000012 4 0.200000003 12.3000002 0 5 Furnace\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n6 1 2 3 4 5 2 1 Tree 2\n"), std::string::npos) << text;
  EXPECT_EQ(trelItemsUnsaved(), 8) << "nothing marked saved yet";
  trelItemsMarkSaved();
  EXPECT_EQ(trelItemsUnsaved(), 0);
  ASSERT_EQ(load(), 1);
  ASSERT_EQ(arrayListGetLength(&myInv->items), (int)items.size());
  for (int i = 0; i < (int)items.size(); i++) {
    const trelItem &got = bagAt(i);
    EXPECT_EQ(got.id, items[i].id);
    EXPECT_EQ(got.model, items[i].model) << "item " << i;
    EXPECT_STREQ(got.name, items[i].name);
    EXPECT_EQ(memcmp(&got.type.sword, &items[i].type.sword, sizeof(swordItem)), 0) << "item " << i;
  }
  EXPECT_EQ(trelItemsUnsaved(), 0);
  // Saved again: the same bytes.
  ASSERT_EQ(save(), 1);
  EXPECT_EQ(keepFileBytes("world/items"), text);
  // Windows line ends read the same.
  std::string crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  writeText("world/items", crlf);
  ASSERT_EQ(load(), 1);
  EXPECT_STREQ(bagAt(1).name, items[1].name);
}

// A file of the first version, which had no model: its items read, each structure item as the furnace it
// placed then; the next save writes the current version.
TEST_F(KeepItems, AFirstVersionFileReadsItsStructuresAsFurnaces) {
  writeText("world/items", "vizezuz items 1\n2\n6 1 2 3 4 5 0 Tower\n2 1 2 3 4 5 6 Sword of 2\n");
  ASSERT_EQ(load(), 1);
  ASSERT_EQ(arrayListGetLength(&myInv->items), 2);
  EXPECT_STREQ(bagAt(0).name, "Tower");
  EXPECT_EQ(bagAt(0).model, itemStructModels[0].model);
  EXPECT_STREQ(bagAt(1).name, "Sword of 2");
  EXPECT_EQ(bagAt(1).type.sword.enchantments, 6);
  trelItemsMarkSaved();
  ASSERT_EQ(save(), 1);
  EXPECT_EQ(keepFileBytes("world/items"), "vizezuz items 2\n2\n6 1 2 3 4 5 0 5 Tower\n2 1 2 3 4 5 6 5 Sword of 2\n");
}

TEST_F(KeepItems, NoFileNoItemsNothingWritten) {
  ASSERT_EQ(load(), 1);
  EXPECT_EQ(arrayListGetLength(&myInv->items), 0);
  ASSERT_EQ(save(), 1);
  EXPECT_FALSE(keepExists("world/items")) << "nothing was ever made: no file";
}

struct Damaged {
  const char *name;
  std::string text;
  int line;
  const char *why;
};

// A damaged file: reported by name and line, on screen too; the file stays as it was and the bag is empty; the
// next save keeps it as items.damaged-1 (then -2) before it writes the items made since.
TEST_F(KeepItems, ADamagedFileIsReportedByLineAndLeftAsItIs) {
  const std::string head = "vizezuz items 1\n";
  const std::string good = "2 1 2 3 4 5 6 Sword\n";
  const Damaged cases[] = {
      {"empty", "", 1, "the file is empty"},
      {"not ours", "vizezuz structures 1\n0\n", 1, "not an items file"},
      {"newer", "vizezuz items 3\n0\n", 1, "written by a newer version"},
      {"binary", std::string("vizezuz items 1\n1\n\0\0", 21), 1, "not a text file"},
      {"no count", head + "two\n" + good, 2, "the second line must hold the count"},
      {"short", head + "3\n" + good + good, 5, "the file ends before its last item"},
      {"no such kind", head + "1\n9 1 2 3 4 5 6 Sword\n", 3, "no such kind"},
      {"bad stat", head + "2\n" + good + "2 1 2 x 4 5 6 Sword\n", 4, "malformed stat"},
      {"infinite stat", head + "1\n2 inf 2 3 4 5 6 Sword\n", 3, "malformed stat"},
      {"no name", head + "1\n2 1 2 3 4 5 6\n", 3, "an item line ends with its name"},
      {"long name", head + "1\n2 1 2 3 4 5 6 " + std::string(64, 'n') + "\n", 3,
       "the name is longer than 63 characters"},
      {"control character", head + "1\n2 1 2 3 4 5 6 a\tb\n", 3, "the name holds a control character"},
      {"extra lines", head + "1\n" + good + good, 4, "more lines than the count says"},
      {"no model", "vizezuz items 2\n1\n" + good, 3, "no such model"},
      {"not a structure model", "vizezuz items 2\n1\n6 1 2 3 4 5 6 0 Girl\n", 3, "no such model"},
      {"model out of range", "vizezuz items 2\n1\n6 1 2 3 4 5 6 99 Tower\n", 3, "no such model"},
  };
  int kept = 0;
  for (const Damaged &c : cases) {
    SCOPED_TRACE(c.name);
    writeText("world/items", c.text);
    fill({makeItem(weapon, "held before", 1, 1, 1, 1, 1, 1)});
    std::string out;
    EXPECT_EQ(load(&out), 0);
    std::string where = "'world/items' line " + std::to_string(c.line) + ": ";
    EXPECT_NE(out.find("trelItemsLoad: " + where + c.why), std::string::npos) << out;
    EXPECT_NE(lastNotice().find("world/items line " + std::to_string(c.line) + ": " + c.why), std::string::npos)
        << lastNotice();
    EXPECT_EQ(keepFileBytes("world/items"), c.text) << "left as it is";
    EXPECT_EQ(arrayListGetLength(&myInv->items), 0);
    EXPECT_EQ(trelItemsFileRefused, 1);
    // Made since, then saved: the damaged bytes are kept under a name no later save takes.
    fill({makeItem(weapon, "made since", 1, 1, 1, 1, 1, 1)});
    ASSERT_EQ(save(), 1);
    kept++;
    EXPECT_EQ(keepFileBytes("world/items.damaged-" + std::to_string(kept)), c.text);
    ASSERT_EQ(load(), 1);
    EXPECT_STREQ(bagAt(0).name, "made since");
  }
}

// A FIFO or a folder in the file's place: reported, never waited on.
TEST_F(KeepItems, SpecialFilesAreRefusedWithoutBlocking) {
  ASSERT_EQ(mkfifo("world/items", 0644), 0);
  std::string out;
  EXPECT_EQ(load(&out), 0);
  EXPECT_NE(out.find("not a regular file"), std::string::npos) << out;
  ASSERT_EQ(remove("world/items"), 0);
  ASSERT_EQ(mkdir("world/items", 0755), 0);
  EXPECT_EQ(load(&out), 0);
  // No world folder at all (a file in its place): nothing was ever saved there, nothing to report.
  ASSERT_EQ(system("rm -rf world && echo x > world"), 0);
  EXPECT_EQ(load(&out), 1);
  EXPECT_EQ(out.find("trelItemsLoad"), std::string::npos) << out;
  EXPECT_EQ(trelItemsFileRefused, 0);
}

// A save that cannot be written is told on screen with the system's reason; the old file stays.
TEST_F(KeepItems, AFailedSaveIsToldAndKeepsTheOldFile) {
  fill({makeItem(weapon, "first", 1, 1, 1, 1, 1, 1)});
  ASSERT_EQ(save(), 1);
  std::string before = keepFileBytes("world/items");
  ASSERT_EQ(mkdir("world/items.tmp", 0755), 0);  // in the way of the temporary file
  fill({makeItem(weapon, "second", 1, 1, 1, 1, 1, 1)});
  EXPECT_EQ(save(), 0);
  EXPECT_EQ(lastNotice(), "Cannot save world/items: is a directory");
  EXPECT_EQ(keepFileBytes("world/items"), before);
}

// The recovery copy: bytes only while items are unsaved; a copy checked and restored in place of the bag.
TEST_F(KeepItems, TheRecoveryCopy) {
  int size = 0;
  EXPECT_EQ(trelItemsRecoverText(&size), nullptr);
  fill({makeItem(structure, "Tower", 1, 2, 3, 4, 5, 6)});
  char *bytes = trelItemsRecoverText(&size);
  ASSERT_NE(bytes, nullptr);
  ASSERT_EQ(mkdir("copy", 0755), 0);
  writeText("copy/items", std::string(bytes, (size_t)size));
  free(bytes);
  EXPECT_EQ(trelItemsRecoverCheck("copy/items"), 1);
  CaptureStdout();
  trelItemsLoad(terWorldDir());  // no file: the bag empties
  GetCapturedStdout();
  ASSERT_EQ(trelItemsRecoverApply("copy/"), 1);
  ASSERT_EQ(arrayListGetLength(&myInv->items), 1);
  EXPECT_STREQ(bagAt(0).name, "Tower");
  EXPECT_EQ(trelItemsUnsaved(), 1) << "restored, not saved";
  writeText("copy/items", "vizezuz items 1\n5\n");
  CaptureStdout();
  EXPECT_EQ(trelItemsRecoverCheck("copy/items"), 0);
  EXPECT_EQ(trelItemsRecoverApply("copy/"), 0);
  GetCapturedStdout();
  EXPECT_EQ(arrayListGetLength(&myInv->items), 1) << "a damaged copy changes nothing";
}

}  // namespace
