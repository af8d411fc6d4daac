// Tests of list files (both layouts, malformed files), int streams, printing and list comparison.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "trel/trelArrayList.h"

namespace {

// Builds lists of known ints, sends them through files or a printer and checks what comes back. A
// list is a chain of blocks, and this walk along next shows how its elements are spread, an
// emptied block giving 0. The whole layout stores a 12-byte header and then bare elements, the
// per-block layout adds a count before each block's elements, and the int stream has one count and
// no header. Temporary files live in the ListFiles fixture's folder, while the tests free their
// own lists. Messages go to standard output, where they are captured.
std::vector<int> blockCounts(ArrayList *list) {
  std::vector<int> counts;
  for (ArrayList *b = list; b; b = b->next) counts.push_back(b->curEles);
  return counts;
}

// Values run from 1000 upwards, so an element tells its original position. Element size 4 matches
// int, and the overflow of 7 is a recognizable value to look for after a round trip. The caller
// frees the list.
ArrayList *intList(int n, int maxEles = 10) {
  ArrayList *list = initArrayList(maxEles, 4, 7);
  for (int i = 0; i < n; i++) {
    int v = 1000 + i;
    arrayListAddEnd(list, &v);
  }
  return list;
}

class ListFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/foundation_listfile_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    // rmdir removes only an empty folder, so the files recorded in made have to go first.
    for (const std::string &f : made) unlink(f.c_str());
    rmdir(dir.c_str());
  }
  // Records the name for removal before any file exists; a file created by another route is not
  // cleaned up.
  std::string path(const char *name) {
    made.push_back(dir + "/" + name);
    return made.back();
  }
  // Writes the ints in the machine's own byte order. One to three extra bytes leave a partial int
  // at the end, which is how the cut files are made.
  std::string writeBytes(const char *name, const std::vector<int> &ints, int extraBytes = 0) {
    std::string p = path(name);
    FILE *f = fopen(p.c_str(), "wb");
    fwrite(ints.data(), 4, ints.size(), f);
    for (int i = 0; i < extraBytes; i++) fputc(0x55, f);
    fclose(f);
    return p;
  }
  // A missing file gives -1, which can't equal an expected size, so the size checks also prove
  // that the file was written.
  long fileSize(const std::string &p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 ? (long)st.st_size : -1;
  }
  std::string dir;
  std::vector<std::string> made;
};

TEST_F(ListFiles, WholeLayoutRegroupsIntoFullBlocks) {
  struct Case {
    int n;
    std::vector<int> blocks;
  };
  const Case cases[] = {{25, {10, 10, 5}}, {20, {10, 10}}, {10, {10}}, {3, {3}}, {0, {0}}};
  for (const Case &c : cases) {
    ArrayList *list = intList(c.n);
    // Removing and then adding keeps the length at n but leaves the first block one short. With 25
    // elements the file is 12 + 100 = 112 bytes and is read back as 10, 10 and 5. For n = 0 the
    // removal meets an empty list, nothing is added, and the file is the header alone.
    arrayListRemove(list, 0);  // a gap in the first block must not survive the regrouping
    int first = 1001;
    if (c.n > 0) arrayListAddEnd(list, &first);
    std::string p = path(("whole" + std::to_string(c.n)).c_str());
    arrayListToFile(list, p.c_str());
    EXPECT_EQ(fileSize(p), 12 + 4L * c.n);
    ArrayList *back = arrayListFromFile(p.c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(blockCounts(back), c.blocks) << c.n;
    EXPECT_EQ(back->maxEles, 10);
    EXPECT_EQ(back->eleSize, 4);
    EXPECT_EQ(back->overflow, 7);
    ASSERT_EQ(arrayListGetLength(back), arrayListGetLength(list));
    for (int i = 0; i < c.n; i++) EXPECT_EQ(arrayListGetInt(back, i), arrayListGetInt(list, i));
    freeArrayList(list);
    freeArrayList(back);
  }
}

TEST_F(ListFiles, PerBlockLayoutKeepsTheBlocks) {
  ArrayList *list = intList(25);
  // The second removal hits the element that moved into index 2. The blocks become 8, 10 and 5, so
  // the file has 12 header bytes, three 4-byte counts and 23 elements: 116 bytes.
  arrayListRemove(list, 2);
  arrayListRemove(list, 2);
  std::string p = path("part");
  arrayListToFilePart(list, p.c_str());
  EXPECT_EQ(fileSize(p), 12 + 3 * 4 + 23 * 4L);
  ArrayList *back = arrayListFromFilePart(p.c_str());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(blockCounts(back), (std::vector<int>{8, 10, 5}));
  EXPECT_EQ(arrayListCompare(list, back), -1);
  freeArrayList(back);

  // An emptied last block is part of the structure too.
  for (int i = 0; i < 5; i++) arrayListRemove(list, 18);
  arrayListToFilePart(list, p.c_str());
  back = arrayListFromFilePart(p.c_str());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(blockCounts(back), (std::vector<int>{8, 10, 0}));
  EXPECT_EQ(arrayListCompare(list, back), -1);
  freeArrayList(back);
  freeArrayList(list);
}

// Both writers and both readers must name themselves in the message, and the readers must also
// return null. The parent folder doesn't exist, so opening fails for writing as well as for
// reading.
TEST_F(ListFiles, UnopenableFilesAreReported) {
  ArrayList *list = intList(3);
  std::string nowhere = dir + "/no/such/dir/file";
  testing::internal::CaptureStdout();
  arrayListToFile(list, nowhere.c_str());
  arrayListToFilePart(list, nowhere.c_str());
  EXPECT_EQ(arrayListFromFile(nowhere.c_str()), nullptr);
  EXPECT_EQ(arrayListFromFilePart(nowhere.c_str()), nullptr);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("arrayListToFile(): error opening file"), std::string::npos);
  EXPECT_NE(out.find("arrayListToFilePart(): error opening file"), std::string::npos);
  EXPECT_NE(out.find("arrayListFromFile(): error opening file"), std::string::npos);
  EXPECT_NE(out.find("arrayListFromFilePart(): error opening file"), std::string::npos);
  freeArrayList(list);
}

TEST_F(ListFiles, AFifoIsRefusedWithoutWaiting) {
  std::string fifo = dir + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO for reading normally waits for a writer, and none comes here. The alarm would
  // then end the test program rather than let it hang; it is cancelled once both readers have
  // returned.
  alarm(20);
  testing::internal::CaptureStdout();
  EXPECT_EQ(arrayListFromFile(fifo.c_str()), nullptr);
  EXPECT_EQ(arrayListFromFilePart(fifo.c_str()), nullptr);
  std::string out = testing::internal::GetCapturedStdout();
  alarm(0);
  EXPECT_NE(out.find("arrayListFromFile(): " + fifo + " is malformed: not a regular file"), std::string::npos) << out;
  EXPECT_NE(out.find("arrayListFromFilePart(): " + fifo + " is malformed: not a regular file"), std::string::npos)
      << out;
}

TEST_F(ListFiles, MalformedFilesAreRejectedByName) {
  struct Case {
    const char *name;
    std::vector<int> ints;
    int extraBytes;
    bool whole, part;  // which readers must reject it
  };
  // The first three ints are maxEles, eleSize and overflow. The flags differ because the whole
  // layout has no counts: in countAboveMax it sees four plain elements, while the per-block reader
  // sees a count of 3 in blocks of 2. Two spare bytes break both layouts, as they are no full
  // element and no full count. In manyEmptyBigBlocks ten zero counts would ask for ten blocks of 4
  // MiB from a 52-byte file.
  const Case cases[] = {
      {"shortHeader", {10, 4}, 0, true, true},
      {"zeroMax", {0, 4, 0}, 0, true, true},
      {"negativeSize", {10, -4, 0}, 0, true, true},
      {"absurdMax", {2000000000, 4, 0, 1, 5}, 0, true, true},
      {"absurdSize", {1, 1 << 30, 0}, 0, true, true},
      {"halfElement", {10, 4, 0, 2, 7}, 2, true, true},
      {"countAboveMax", {2, 4, 0, 3, 1, 2, 3}, 0, false, true},
      {"negativeCount", {2, 4, 0, -1}, 0, false, true},
      {"countFileCannotHold", {10, 4, 0, 5, 1, 2}, 0, false, true},
      {"cutCount", {10, 4, 0, 1, 9}, 2, true, true},
      {"manyEmptyBigBlocks", {1 << 20, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, false, true},
  };
  for (const Case &c : cases) {
    std::string p = writeBytes(c.name, c.ints, c.extraBytes);
    testing::internal::CaptureStdout();
    ArrayList *whole = arrayListFromFile(p.c_str());
    ArrayList *part = arrayListFromFilePart(p.c_str());
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(whole == nullptr, c.whole) << c.name;
    EXPECT_EQ(part == nullptr, c.part) << c.name;
    // The per-block reader rejects all the cases, so a message naming the file is due even where
    // the whole reader accepts it.
    EXPECT_NE(out.find(p + " is malformed"), std::string::npos) << c.name << ": " << out;
    // A rejected file leaves a null pointer here, so this cleanup relies on freeArrayList
    // accepting null.
    freeArrayList(whole);
    freeArrayList(part);
  }
}

TEST_F(ListFiles, IntStreamRoundTripAndTruncation) {
  ArrayList *list = intList(13, 4);
  // Leaves a gap in a block of 4, so the saved stream must follow the counts, not the capacity:
  // one count and 12 ints make 52 bytes.
  arrayListRemove(list, 1);
  std::string p = path("ints");
  FILE *f = fopen(p.c_str(), "wb");
  saveArrayListInt(list, f);
  fclose(f);
  EXPECT_EQ(fileSize(p), 4 + 12 * 4L);

  // The stream carries no block size, so the receiving list sets its own; 5 instead of 4 shows
  // that only the order of the values matters.
  ArrayList *back = initArrayList(5, 4, 0);
  f = fopen(p.c_str(), "rb");
  loadArrayListInt(back, f);
  fclose(f);
  ASSERT_EQ(arrayListGetLength(back), 12);
  for (int i = 0; i < 12; i++) EXPECT_EQ(arrayListGetInt(back, i), arrayListGetInt(list, i));
  // Index 12 is one past the end, and reading there yields 0.
  EXPECT_EQ(arrayListGetInt(back, 12), 0);
  freeArrayList(back);

  // A stream cut after 3 ints keeps those 3 and says the rest is missing.
  ASSERT_EQ(truncate(p.c_str(), 4 + 3 * 4 + 2), 0);
  // The file now has 18 bytes: the count, still 12, three whole ints and half of a fourth, which
  // must be dropped.
  back = initArrayList(5, 4, 0);
  f = fopen(p.c_str(), "rb");
  testing::internal::CaptureStdout();
  loadArrayListInt(back, f);
  std::string out = testing::internal::GetCapturedStdout();
  fclose(f);
  EXPECT_EQ(arrayListGetLength(back), 3);
  EXPECT_NE(out.find("stream ended after 3 of 12 ints"), std::string::npos) << out;
  freeArrayList(back);
  freeArrayList(list);
}

// The result is a running position, or -1 for equal lists. A block of 10 takes 14 positions: four
// header fields, with curEles at 0 and overflow at 3, then its elements. Index 12 is element 2 of
// the second block, so 14 + 4 + 2 = 20; a fourth block is noticed at 3 * 14 = 42. Header fields
// come first, so a removal shows up as curEles before any shifted element.
TEST(ListCompare, ReportsTheFirstDifference) {
  struct Case {
    const char *what;
    void (*change)(ArrayList *);
    int want;
  };
  const Case cases[] = {
      {"equal", [](ArrayList *) {}, -1},
      {"element 3 of block 1", [](ArrayList *l) { *(int *)arrayListDataPointer(l, 3) = -5; }, 7},
      {"curEles of block 1", [](ArrayList *l) { arrayListRemove(l, 9); }, 0},
      {"overflow of block 1", [](ArrayList *l) { l->overflow = 99; }, 3},
      {"element 2 of block 2", [](ArrayList *l) { *(int *)arrayListDataPointer(l, 12) = -5; }, 14 + 4 + 2},
      {"curEles of block 3", [](ArrayList *l) { arrayListRemove(l, 24); }, 28},
      {"an extra block", [](ArrayList *l) { for (int i = 0; i < 5; i++) arrayListAddEnd(l, &i); }, 42},
  };
  for (const Case &c : cases) {
    ArrayList *a = intList(30);  // three full blocks
    ArrayList *b = intList(30);
    c.change(b);
    testing::internal::CaptureStdout();
    int ab = arrayListCompare(a, b);
    // Swapping the lists must not move the position, even when one chain is longer.
    int ba = arrayListCompare(b, a);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ab, c.want) << c.what;
    EXPECT_EQ(ba, c.want) << c.what << " (swapped)";
    freeArrayList(a);
    freeArrayList(b);
  }
}

TEST(ListCompare, NullAndSelf) {
  ArrayList *a = intList(3);
  testing::internal::CaptureStdout();
  int withNull = arrayListCompare(a, nullptr);
  int nullWith = arrayListCompare(nullptr, a);
  int self = arrayListCompare(a, a);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(withNull, 0);
  EXPECT_EQ(nullWith, 0);
  EXPECT_EQ(self, -1);
  // Searching backwards from position 0 can match only at the start, so this checks that the
  // output begins with the prefix.
  EXPECT_EQ(out.rfind("arrayListCompare() (", 0), 0u);
  freeArrayList(a);

  const unsigned char x[4] = {1, 2, 3, 4};
  const unsigned char y[4] = {1, 2, 9, 4};
  EXPECT_EQ(bitCompare(x, y, 4), 2);
  // The length limits the comparison: the differing byte at index 2 lies just outside the first
  // two.
  EXPECT_EQ(bitCompare(x, y, 2), -1);
}

TEST(ListPrint, StringBuilderPrintsBlockByBlock) {
  ArrayList *chars = initArrayList(4, 1, 0);
  // The loop stops before the terminating zero, so the list holds ten bare characters and the
  // printer has to go by the block counts. Blocks of four split the text into "hell", "o, y" and
  // "ou".
  for (const char *s = "hello, you"; *s; s++) arrayListAddEnd(chars, s);
  testing::internal::CaptureStdout();
  printStringBuilder("greeting", chars);
  std::string out = testing::internal::GetCapturedStdout();
  char head[64] = "";
  // The heading contains the list's address, which changes from run to run, so the expected text
  // is built here.
  snprintf(head, sizeof head, "printStringBuilder(%p) greeting\n", (void *)chars);
  EXPECT_EQ(out, std::string(head) + "[04]: hell\n[04]: o, y\n[02]: ou\n");
  freeArrayList(chars);
}

}  // namespace
