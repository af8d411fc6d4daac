// terrain_files_test: chunk file names, byte-exact save and load, the folder scan, corrupt files, failed saves.
#include <csignal>
#include <set>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

#include "terrain_util.h"

namespace {

// The prefix is empty, so only the part built from the two numbers comes back. A folder such as
// "world/" would be put in front of it.
std::string chunkName(int a, int b) {
  char buf[64] = {0};
  terrainFileName(buf, sizeof(buf), "", a, b);
  return buf;
}

// Builds the 16 bytes a chunk file starts with: vertex count, face count, then the two chunk
// coordinates, as raw ints in the machine's byte order. Nothing is checked, so the corrupt-file
// cases can ask for counts such as -1 or 2147483647.
std::string header(int nv, int nf, int a, int b) {
  int h[4] = {nv, nf, a, b};
  return std::string((const char *)h, sizeof(h));
}

// A chunk whose lists have several blocks, some partly filled in the middle of the chain.
trelTerrain *makeRaggedChunk() {
  trelTerrain *ter = initTerrain(6, -3, 7, 3.0f);
  for (int i = 0; i < 300; i++) {
    // exists, x and texi vary along the list, so a record saved or loaded out of order shows up in
    // the byte compare.
    vertTex v = {i % 3 == 0 ? 0 : 1, {(float)i * 0.25f, -1.5f, 7.0f}, i % 9};
    arrayListAddEnd(ter->verts, &v);
  }
  ter->numVerts = arrayListGetLength(ter->verts);  // 427: blocks 250, 177
  for (int i = 0; i < 300; i++) {
    // 426 is the last vertex and lies in the second block, so the loader has to accept an index
    // right up to numVerts - 1.
    faceEle f = {{i % 127, (i + 1) % 127, 426}};  // three different live vertices
    arrayListAddEnd(ter->faces, &f);
  }
  for (int i = 0; i < 20; i++) {
    // The list closes up after each removal, so the same index drops twenty neighbouring faces:
    // 216 + 300 - 20 = 496 remain.
    arrayListRemove(ter->faces, 10);  // block 0 of faces is now partly filled
  }
  // The count must be taken again once the list has been edited, because saveTerrainFiles refuses
  // a chunk whose counts disagree with its lists.
  ter->numFaces = arrayListGetLength(ter->faces);
  return ter;
}

// The counts are asserted first because the loops index both chunks with the counts of a. A failed
// ASSERT leaves only this helper; the calling test carries on.
void expectSameChunk(trelTerrain *a, trelTerrain *b) {
  ASSERT_EQ(a->numVerts, b->numVerts);
  ASSERT_EQ(a->numFaces, b->numFaces);
  EXPECT_EQ(a->chunkCoords[0], b->chunkCoords[0]);
  EXPECT_EQ(a->chunkCoords[1], b->chunkCoords[1]);
  for (int i = 0; i < a->numVerts; i++) {
    // Comparing raw bytes is stricter than comparing floats and works because a vertTex has no
    // padding: 4 + 12 + 4 = 20 bytes, the same size as its record in the file.
    ASSERT_EQ(memcmp(getTerVert(a, i), getTerVert(b, i), sizeof(vertTex)), 0) << "vertex " << i;
  }
  for (int i = 0; i < a->numFaces; i++) {
    ASSERT_EQ(memcmp(getTerFaceEle(a, i), getTerFaceEle(b, i), sizeof(faceEle)), 0) << "face " << i;
  }
}

// Ends the capture begun by CaptureStdout, so each call needs its own CaptureStdout before it. The
// flush moves text still held in the stdio buffer into the capture.
std::string captureOut() {
  fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

}  // namespace

// Both numbers are padded to the length of the longer one, counting the minus sign, and the zeros
// go after the sign. For (-3, -12) the lengths are 2 and 3, so -3 becomes -03 and the name is
// -03-12. Equal halves let a name be split in the middle without a separator, which is why an odd
// length cannot be a chunk.
TEST(TerrainFileNames, DigitsAndPadding) {
  struct Case {
    int a, b;
    const char *name;
  } cases[] = {{0, 0, "00"},       {12, 3, "1203"},   {-1, 1, "-101"},          {5, -3, "05-3"},
               {-3, 5, "-305"},    {-3, -12, "-03-12"}, {7, 100, "007100"},       {10, -2, "10-2"},
               {-120, 4, "-1200004"}, {2147483647, -2147483647 - 1, "02147483647-2147483648"}};
  for (const Case &c : cases) {
    EXPECT_EQ(chunkName(c.a, c.b), c.name) << c.a << "," << c.b;
  }
  char path[64] = {0};
  terrainFileName(path, sizeof(path), "world/", -1, 1);
  EXPECT_STREQ(path, "world/-101");
  EXPECT_EQ(intStrSize(0), 1);
  EXPECT_EQ(intStrSize(-3), 2);
  EXPECT_EQ(intStrSize(12), 2);
  EXPECT_EQ(intStrSize(-120), 4);
  // The smallest int has no positive counterpart in an int, so its length cannot be found by
  // simply negating it. Ten digits and the sign make 11.
  EXPECT_EQ(intStrSize(-2147483647 - 1), 11);
}

// Each test starts with an empty list_ of chunk pointers. A test frees the chunks it builds with
// initTerrain, but those a loader appends belong to list_ and are left to freeWorld in TearDown;
// freeing one in the test as well would free it twice.
class TerrainFiles : public TerrainTempDir {
 protected:
  void SetUp() override {
    TerrainTempDir::SetUp();
    list_ = initArrayList(10, sizeof(trelTerrain *), 10);
  }
  void TearDown() override {
    freeWorld(list_);
    TerrainTempDir::TearDown();
  }
  ArrayList *list_ = nullptr;
};

TEST_F(TerrainFiles, FreshChunkIsByteExactAndLoadsBack) {
  trelTerrain *ter = initTerrain(6, 0, 0, 3.0f);
  testing::internal::CaptureStdout();
  EXPECT_EQ(saveTerrainFiles(ter, "world/"), 1);  // also makes the missing folder
  // An exact match: a successful save prints this one line and no error.
  EXPECT_EQ(captureOut(), "saveTerrainFiles()\n");
  std::string bytes = readBytes("world/00");
  // 16 header bytes + 127 vertices * 20 + 216 faces * 12 = 5148.
  EXPECT_EQ(bytes.size(), 5148u);
  EXPECT_EQ(bytes, chunkBytes(ter));
  // A save writes to the .tmp name first and then renames it into place, so nothing may be left
  // under that name.
  EXPECT_FALSE(fileExists("world/00.tmp"));

  int want[2] = {0, 0};
  EXPECT_EQ(loadTerrainOneFilesCoords(list_, "world/", want), 1);
  ASSERT_EQ(arrayListGetLength(list_), 1);
  trelTerrain *back = (trelTerrain *)arrayListGetPointer(list_, 0);
  expectSameChunk(ter, back);
  EXPECT_EQ(back->verts->maxEles, 250);
  EXPECT_EQ(back->verts->overflow, 200);
  EXPECT_EQ(back->faces->overflow, 200);
  // The moved vertices are not part of the file, so a loaded chunk starts with none.
  EXPECT_EQ(arrayListGetLength(back->movedVerts), 0);
  freeTerrain(ter);
}

// Records are written in list order whatever the block layout, and read back packed into full blocks.
TEST_F(TerrainFiles, RaggedBlocksRoundTripByteExact) {
  trelTerrain *ter = makeRaggedChunk();
  ASSERT_LT(ter->faces->curEles, 250);
  ASSERT_EQ(saveTerrainFiles(ter, "world/"), 1);
  // -3 is two characters long, so 7 is padded to 07 and the name is -307.
  std::string bytes = readBytes("world/-307");
  // With 427 vertices and 496 faces this is 16 + 8540 + 5952 = 14508 bytes.
  EXPECT_EQ(bytes.size(), (size_t)(16 + 20 * 427 + 12 * ter->numFaces));
  EXPECT_EQ(bytes, chunkBytes(ter));

  int want[2] = {-3, 7};
  ASSERT_EQ(loadTerrainOneFilesCoords(list_, "world/", want), 1);
  trelTerrain *back = (trelTerrain *)arrayListGetPointer(list_, 0);
  expectSameChunk(ter, back);
  EXPECT_EQ(back->verts->curEles, 250);
  ASSERT_NE(back->verts->next, nullptr);
  EXPECT_EQ(back->verts->next->curEles, 177);
  EXPECT_EQ(back->verts->next->next, nullptr);
  EXPECT_EQ(back->faces->curEles, 250);
  EXPECT_EQ(back->faces->next->curEles, ter->numFaces - 250);

  // Saving what was loaded gives the same bytes again.
  ASSERT_EQ(system("mkdir again"), 0);
  ASSERT_EQ(saveTerrainFiles(back, "again/"), 1);
  EXPECT_EQ(readBytes("again/-307"), bytes);
  freeTerrain(ter);
}

TEST_F(TerrainFiles, BlockBoundaries) {
  struct Case {
    int verts;
    // Expected fill of each block after loading. Exactly 250 vertices must not leave an empty
    // second block, 251 need a second block holding one, and an empty list still has its single
    // empty block.
    std::vector<int> blocks;
  } cases[] = {{0, {0}}, {250, {250}}, {251, {250, 1}}, {300, {250, 50}}, {600, {250, 250, 100}}};
  for (const Case &c : cases) {
    trelTerrain *ter = initTerrain(0, 1, 1, 3.0f);  // one vertex, no faces
    // Even size 0 makes a centre vertex, which has to go so that the list holds exactly c.verts
    // entries.
    arrayListRemove(ter->verts, 0);
    for (int i = 0; i < c.verts; i++) {
      vertTex v = {1, {(float)i, 0, 0}, 0};
      arrayListAddEnd(ter->verts, &v);
    }
    ter->numVerts = c.verts;
    ASSERT_EQ(saveTerrainFiles(ter, "world/"), 1);
    EXPECT_EQ(readBytes("world/11").size(), (size_t)(16 + 20 * c.verts));
    int want[2] = {1, 1};
    ASSERT_EQ(loadTerrainOneFilesCoords(list_, "world/", want), 1) << c.verts;
    // Chunks from the earlier cases stay in list_, and loading appends without replacing the older
    // (1, 1), so the newest one is last.
    trelTerrain *back = (trelTerrain *)arrayListGetPointer(list_, arrayListGetLength(list_) - 1);
    std::vector<int> got;
    for (ArrayList *b = back->verts; b; b = b->next) {
      got.push_back(b->curEles);
    }
    EXPECT_EQ(got, c.blocks) << c.verts;
    expectSameChunk(ter, back);
    freeTerrain(ter);
  }
}

TEST_F(TerrainFiles, SavingTwiceKeepsTheLatest) {
  trelTerrain *ter = initTerrain(6, 10, -2, 3.0f);
  ASSERT_EQ(saveTerrainFiles(ter, "world/"), 1);
  getTerVert(ter, 5)->loc[1] = 2.5f;
  ASSERT_EQ(saveTerrainFiles(ter, "world/"), 1);
  EXPECT_EQ(readBytes("world/10-2"), chunkBytes(ter));
  // A single entry means the second save reused the name and left no temporary file beside it.
  EXPECT_EQ(system("test $(ls world | wc -l) -eq 1"), 0);
  freeTerrain(ter);
}

// The scan takes every well-named file of the hexagon, names an odd-length one and skips the rest quietly.
TEST_F(TerrainFiles, ReloadScansTheFolder) {
  // The distance from (0, 0) is the largest of |a|, |b| and |a + b|. (5, -5) is at 5 and belongs
  // to the hexagon, while (5, 1) and (6, -1) are at 6, just outside, and (-3, -12) is at 15.
  std::vector<std::pair<int, int>> stored = {{0, 0}, {-1, 1}, {5, -5}, {5, 1}, {6, -1}, {-3, -12}};
  for (auto &c : stored) {
    trelTerrain *ter = initTerrain(6, c.first, c.second, 3.0f);
    ASSERT_EQ(saveTerrainFiles(ter, "world/"), 1);
    freeTerrain(ter);
  }
  writeBytes("world/123", readBytes("world/00"));
  writeBytes("world/00.txt", readBytes("world/00"));
  writeBytes("world/0000", readBytes("world/00"));  // not how (0, 0) is spelled: never a second (0, 0)
  // 01 spells chunk (0, 1), which lies inside the hexagon, so the loader really tries it and has
  // to refuse the folder.
  ASSERT_EQ(mkdir("world/01", 0755), 0);

  testing::internal::CaptureStdout();
  int mid[2] = {0, 0};
  loadTerrainFilesCoords(list_, "world/", mid, 5);
  std::string out = captureOut();
  // Only the scan sees names that are not asked for; the folder 01 is refused by name.
  EXPECT_EQ(countOf(out, "\n"), 2) << out;
  EXPECT_NE(out.find("BUG : loadTerrainFiles odd name (world/123)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Bug : loadHeader (world/01): not a regular file\n"), std::string::npos) << out;
  std::set<std::pair<int, int>> got;
  for (int i = 0; i < arrayListGetLength(list_); i++) {
    trelTerrain *t = (trelTerrain *)arrayListGetPointer(list_, i);
    got.insert({t->chunkCoords[0], t->chunkCoords[1]});
  }
  // The length is checked besides the set because a set would hide a chunk that was loaded twice.
  EXPECT_EQ(arrayListGetLength(list_), 3) << out;
  EXPECT_EQ(got, (std::set<std::pair<int, int>>{{0, 0}, {-1, 1}, {5, -5}}));

  int far[2] = {-3, -12};
  // Loading one chunk has no distance limit, so the one the scan left out is found here.
  EXPECT_EQ(loadTerrainOneFilesCoords(list_, "world/", far), 1);
  testing::internal::CaptureStdout();
  int none[2] = {2, 2};
  EXPECT_EQ(loadTerrainOneFilesCoords(list_, "world/", none), 0);  // opened by name: no listing
  out = captureOut();
  EXPECT_EQ(out, "");
  EXPECT_EQ(arrayListGetLength(list_), 4);
}

// A folder that does not exist counts as having no stored chunks: the result is 0, the same as for
// a missing file, and not the -1 of a bad one.
TEST_F(TerrainFiles, MissingFolderLoadsNothing) {
  int mid[2] = {0, 0};
  loadTerrainFilesCoords(list_, "world/", mid, 5);
  EXPECT_EQ(arrayListGetLength(list_), 0);
  EXPECT_EQ(loadTerrainOneFilesCoords(list_, "world/", mid), 0);
  EXPECT_EQ(arrayListGetLength(list_), 0);
}

// Each bad file is refused with a message naming it; nothing is appended and the file stays as it was.
TEST_F(TerrainFiles, CorruptFilesAreRejected) {
  trelTerrain *ter = initTerrain(6, 0, 0, 3.0f);
  const std::string good = chunkBytes(ter);
  freeTerrain(ter);
  std::string badFace = good;
  int bad = 127;
  // Skips the header, all 127 vertices and 100 faces, then 4 bytes more to reach the second index
  // of face 100. Valid indices end at 126, so 127 is the first bad one.
  memcpy(&badFace[16 + 20 * 127 + 12 * 100 + 4], &bad, 4);
  std::string negFace = good;
  bad = -1;
  // The third index of the last face is the last four bytes of the file, so the range check has to
  // reach the very end.
  memcpy(&negFace[16 + 20 * 127 + 12 * 215 + 8], &bad, 4);
  struct Case {
    const char *what;
    std::string bytes;
    // Text that must appear in the output. Where it ends in a newline, the message may carry no
    // detail after the file name.
    const char *message;
  } cases[] = {
      {"empty file", "", "Bug : loadHeader (world/00)"},
      {"half a header", good.substr(0, 10), "Bug : loadHeader (world/00)"},
      {"negative vertex count", header(-1, 0, 0, 0), "Bug : loadHeader (world/00): negative"},
      {"negative face count", header(0, -5, 0, 0) + std::string(100, '\0'), "Bug : loadHeader (world/00): negative"},
      {"huge vertex count", header(2147483647, 0, 0, 0) + good.substr(16), "Bug : loadVerts (world/00)\n"},
      {"huge face count", header(127, 2147483647, 0, 0) + good.substr(16), "Bug : loadFaces (world/00)\n"},
      {"cut in the vertices", good.substr(0, 16 + 20 * 100), "Bug : loadVerts (world/00)\n"},
      {"one byte short", good.substr(0, good.size() - 1), "Bug : loadFaces (world/00)\n"},
      {"face index past the end", badFace, "Bug : loadFaces (world/00): face 100 uses vertex 127"},
      {"negative face index", negFace, "Bug : loadFaces (world/00): face 215 uses vertex -1"},
      {"header of another chunk", header(127, 216, 3, 4) + good.substr(16), "Bug : loadHeader (world/00): header"},
  };
  ASSERT_EQ(mkdir("world", 0755), 0);
  for (const Case &c : cases) {
    writeBytes("world/00", c.bytes);
    int want[2] = {0, 0};
    testing::internal::CaptureStdout();
    // -1 tells a bad file from a missing one, which gives 0.
    EXPECT_EQ(loadTerrainOneFilesCoords(list_, "world/", want), -1) << c.what;
    std::string out = captureOut();
    EXPECT_NE(out.find(c.message), std::string::npos) << c.what << ": " << out;
    testing::internal::CaptureStdout();
    loadTerrainFilesCoords(list_, "world/", want, 5);
    out = captureOut();
    EXPECT_NE(out.find(c.message), std::string::npos) << c.what << ": " << out;
    EXPECT_EQ(arrayListGetLength(list_), 0) << c.what;
    EXPECT_EQ(readBytes("world/00"), c.bytes) << c.what;
  }
}

// A save that cannot finish never touches the previous file and says which file failed.
TEST_F(TerrainFiles, FailedSavesKeepTheOldFile) {
  trelTerrain *ter = initTerrain(6, 0, 0, 3.0f);
  ASSERT_EQ(saveTerrainFiles(ter, "world/"), 1);
  const std::string old = readBytes("world/00");
  // Makes the new bytes differ from the stored ones, so an overwritten old file would be noticed
  // below.
  getTerVert(ter, 63)->loc[1] = 9.0f;

  // Short write: the file size limit cuts the write after 1000 bytes.
  struct rlimit saved = {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Going over the size limit raises SIGXFSZ, which ends the process by default. With the signal
  // ignored the write fails with an error that the save can handle.
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Only the soft limit is lowered. It can be raised again up to the hard limit, whereas a lowered
  // hard limit could not be undone without privileges.
  small.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  testing::internal::CaptureStdout();
  int written = saveTerrainFiles(ter, "world/");
  std::string out = captureOut();
  // Restored before the results are checked, so that a failed check cannot leave later tests under
  // the limit.
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
  EXPECT_EQ(written, 0);
  EXPECT_NE(out.find("Error Writing File. (world/00.tmp)"), std::string::npos) << out;
  EXPECT_EQ(readBytes("world/00"), old);
  EXPECT_FALSE(fileExists("world/00.tmp"));

  // The temporary file cannot be made.
  ASSERT_EQ(mkdir("world/00.tmp", 0755), 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(saveTerrainFiles(ter, "world/"), 0);
  out = captureOut();
  EXPECT_NE(out.find("BUG : saveTerrainFiles() Error Opening File. (world/00.tmp)"), std::string::npos) << out;
  EXPECT_EQ(readBytes("world/00"), old);
  ASSERT_EQ(rmdir("world/00.tmp"), 0);

  // Counts that disagree with the lists would make a file no loader accepts: refuse to write it.
  ter->numVerts = 126;
  testing::internal::CaptureStdout();
  EXPECT_EQ(saveTerrainFiles(ter, "world/"), 0);
  out = captureOut();
  EXPECT_NE(out.find("do not match"), std::string::npos) << out;
  EXPECT_EQ(readBytes("world/00"), old);
  ter->numVerts = 127;

  // The chunk's place is taken by a folder: the rename fails and the folder stays.
  trelTerrain *other = initTerrain(6, 0, 1, 3.0f);
  ASSERT_EQ(mkdir("world/01", 0755), 0);
  writeBytes("world/01/keep", "x");
  testing::internal::CaptureStdout();
  EXPECT_EQ(saveTerrainFiles(other, "world/"), 0);
  out = captureOut();
  EXPECT_NE(out.find("Error Replacing File. (world/01.tmp)"), std::string::npos) << out;
  EXPECT_EQ(readBytes("world/01/keep"), "x");
  EXPECT_FALSE(fileExists("world/01.tmp"));

  // And the good save still works afterwards.
  EXPECT_EQ(saveTerrainFiles(ter, "world/"), 1);
  EXPECT_EQ(readBytes("world/00"), chunkBytes(ter));
  freeTerrain(other);
  freeTerrain(ter);
}

TEST_F(TerrainFiles, SaveIntoAnUnmakeableFolderFails) {
  // With a plain file named world, the folder cannot be made and no path below it can be opened.
  writeBytes("world", "not a folder");
  trelTerrain *ter = initTerrain(6, 0, 0, 3.0f);
  testing::internal::CaptureStdout();
  EXPECT_EQ(saveTerrainFiles(ter, "world/"), 0);
  std::string out = captureOut();
  EXPECT_NE(out.find("BUG : saveTerrainFiles() Error Opening File."), std::string::npos) << out;
  EXPECT_EQ(readBytes("world"), "not a folder");
  freeTerrain(ter);
}

// A chunk file that is listed but cannot be opened is reported; the one-chunk load says -1 so no
// stand-in chunk is made for it, and a reload ends there.
TEST_F(TerrainFiles, UnopenableFileIsNotTakenAsMissing) {
  ASSERT_EQ(mkdir("world", 0755), 0);
  // A link to nowhere shows up in a listing, yet opening it gives the same "no such file" error as
  // an absent chunk. The error alone therefore cannot tell the two apart.
  ASSERT_EQ(symlink("/nonexistent/terrain/chunk", "world/00"), 0);
  int want[2] = {0, 0};
  testing::internal::CaptureStdout();
  EXPECT_EQ(loadTerrainOneFilesCoords(list_, "world/", want), -1);
  std::string out = captureOut();
  EXPECT_EQ(out, "BUG : saveTerrainFiles() Error Opening File. (world/00)\n");
  testing::internal::CaptureStdout();
  loadTerrainFilesCoords(list_, "world/", want, 5);
  out = captureOut();
  EXPECT_EQ(out, "BUG : saveTerrainFiles() Error Opening File. (world/00)\n");
  EXPECT_EQ(arrayListGetLength(list_), 0);
}
