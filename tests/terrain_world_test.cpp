// terrain_world_test: the stored world at start-up and reload, failed saves while streaming, special files,
// chunk file validation, distances near the int limits, the bounded chunk list, and exact grid values.
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstring>
#include <map>
#include <set>
#include <utility>

#include "logNotice.h"
#include "terrain_util.h"
#include "trelGravity.h"

namespace {

typedef std::pair<int, int> Co;

std::string nameOf(int a, int b) {
  char buf[64] = {0};
  terrainFileName(buf, sizeof(buf), "", a, b);
  return buf;
}

std::string captureOut() {
  fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

float bitsToFloat(unsigned bits) {
  float f = 0.0f;
  memcpy(&f, &bits, sizeof(f));
  return f;
}

unsigned floatBits(float f) {
  unsigned bits = 0;
  memcpy(&bits, &f, sizeof(bits));
  return bits;
}

// A stored chunk with one raised vertex, so a load can be told from a generation.
std::string storeEdited(int a, int b, float height) {
  trelTerrain *ter = initTerrain(6, a, b, 3.0f);
  getTerVert(ter, 63)->loc[1] = height;
  EXPECT_EQ(saveTerrainFiles(ter, "world/"), 1);
  std::string bytes = chunkBytes(ter);
  freeTerrain(ter);
  return bytes;
}

int blocksOf(ArrayList *list) {
  int n = 0;
  for (ArrayList *b = list; b; b = b->next) {
    n++;
  }
  return n;
}

// A special file must never stall a test run: a hang ends the test program with the reason.
void onAlarm(int) {
  const char msg[] = "terrain_world_test: a file operation blocked for 60 s (a FIFO was opened)\n";
  ssize_t ignored = write(2, msg, sizeof(msg) - 1);
  (void)ignored;
  _exit(1);
}

class TerrainWorld : public TerrainTempDir {
 protected:
  void TearDown() override {
    alarm(0);
    TerrainTempDir::TearDown();
  }
  std::string startUp() {
    testing::internal::CaptureStdout();
    initTers();
    return captureOut();
  }
  std::string step(int a, int b, int saving) {
    int c[2] = {a, b};
    testing::internal::CaptureStdout();
    walkOverEdge(c, 6, teras, saving);
    return captureOut();
  }
};

}  // namespace

// ---- exact grid arithmetic ----

// Bit patterns computed apart from this code, in double precision with one rounding to float per step:
// float arithmetic in their place changes at least one entry of each table.
TEST(TerrainExact, GridPositionsToTheBit) {
  struct Add {
    int tx, ty;
    float z0, x0, scale;
    unsigned z, x;
  } adds[] = {
      {5, -2, 1.25f, -0.5f, 3.0f, 0x4163d89a, 0x3f800000},
      {-6, 3, 0.1f, 0.2f, 18.0f / 7.0f, 0xc1542f3f, 0x3e4cccd0},
      {2, 2, -3.0f, 7.0f, 2.7f, 0x3fd698c6, 0x4171999a},
      {5, -2, 0.0f, 0.0f, 3.0f, 0x414fd89a, 0x3fc00000},
      {-6, 3, 0.0f, 0.0f, 18.0f / 7.0f, 0xc155c8d9, 0x34800000},
  };
  for (const Add &c : adds) {
    float z = c.z0;
    float x = c.x0;
    terToWorld(c.tx, c.ty, &z, &x, c.scale);
    EXPECT_EQ(floatBits(z), c.z) << c.tx << "," << c.ty << ": " << z;
    EXPECT_EQ(floatBits(x), c.x) << c.tx << "," << c.ty << ": " << x;
  }

  struct Offset {
    int a, b;
    unsigned x, z;
  } offsets[] = {
      {1, 0, 0x41d80000, 0x41796a52},    {0, 1, 0x00000000, 0x41f96a52},       {-1, 1, 0xc1d80000, 0x41796a52},
      {5, -3, 0x43070000, 0xc1796a55},   {-7, 12, 0xc33d0000, 0x4384807c},     {1000, -333, 0x46d2f000, 0x45a2b45b},
      {123457, -98765, 0x4a4b736c, 0xc98cf3df},
  };
  for (const Offset &c : offsets) {
    float x = 99.0f;  // set, not added to
    float z = 99.0f;
    terToWorldNew(c.a, c.b, &x, &z, 18.0f);
    EXPECT_EQ(floatBits(x), c.x) << c.a << "," << c.b << ": " << x;
    EXPECT_EQ(floatBits(z), c.z) << c.a << "," << c.b << ": " << z;
  }

  struct Vert {
    int edge;
    float scale;
    int index;
    unsigned x, z;
  } verts[] = {
      {6, 3.0f, 0, 0xc1100000, 0x41796a52},           {6, 3.0f, 3, 0x27000000, 0x41796a52},
      {6, 3.0f, 8, 0xc0f00000, 0x414fd89a},           {6, 3.0f, 19, 0x26800000, 0x412646e1},
      {6, 3.0f, 63, 0x00000000, 0x00000000},          {6, 3.0f, 123, 0xa7000000, 0xc1796a52},
      {6, 3.0f, 126, 0x41100000, 0xc1796a52},         {6, 18.0f / 7.0f, 0, 0xc0f6db6e, 0x4155c8d9},
      {6, 18.0f / 7.0f, 40, 0x40249249, 0x408e85e6},  {6, 18.0f / 7.0f, 123, 0x34800000, 0xc155c8d9},
      {4, 4.5f, 2, 0x27000000, 0x41796a52},           {4, 4.5f, 14, 0x26800000, 0x40f96a52},
      {4, 4.5f, 30, 0x00000000, 0x00000000},          {4, 4.5f, 60, 0x41100000, 0xc1796a52},
  };
  for (const Vert &c : verts) {
    for (Co at : {Co{0, 0}, Co{-7, 3}}) {  // the frame is the chunk's own: coordinates change nothing
      trelTerrain *ter = initTerrain(c.edge, at.first, at.second, c.scale);
      const vertTex *v = getTerVert(ter, c.index);
      EXPECT_EQ(v->exists, 1);
      EXPECT_EQ(floatBits(v->loc[0]), c.x) << "edge " << c.edge << " vertex " << c.index << ": " << v->loc[0];
      EXPECT_EQ(floatBits(v->loc[1]), 0u);
      EXPECT_EQ(floatBits(v->loc[2]), c.z) << "edge " << c.edge << " vertex " << c.index << ": " << v->loc[2];
      EXPECT_EQ(v->texi, 0);
      freeTerrain(ter);
    }
  }
  EXPECT_EQ(bitsToFloat(0x41796a52), 15.588457107543945f);
}

// The first 48 bytes of a fresh chunk file, written out by hand: header (127, 216, -3, 12), vertex 0
// (exists 1 at (-9, 0, 15.588457), texture 0) and face 0 (7, 0, 8), all little-endian.
TEST_F(TerrainWorld, FreshChunkFileStartsWithTheseBytes) {
  static const unsigned char want[48] = {
      0x7f, 0x00, 0x00, 0x00, 0xd8, 0x00, 0x00, 0x00, 0xfd, 0xff, 0xff, 0xff, 0x0c, 0x00, 0x00, 0x00,
      0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0xc1, 0x00, 0x00, 0x00, 0x00, 0x52, 0x6a, 0x79, 0x41,
      0x00, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00};
  trelTerrain *ter = initTerrain(6, -3, 12, 3.0f);
  ASSERT_EQ(saveTerrainFiles(ter, "world/"), 1);
  freeTerrain(ter);
  std::string bytes = readBytes("world/-312");
  ASSERT_EQ(bytes.size(), 5148u);
  std::string head = bytes.substr(0, 36) + bytes.substr(16 + 127 * 20, 12);
  EXPECT_EQ(head, std::string((const char *)want, sizeof(want)));
}

// ---- start-up and reload ----

// Start-up builds each chunk as streaming does: from its good file, generated when there is none, missing
// when the file is rejected. Files that are not chunks, and the recovery folder beside world/, are not read.
TEST_F(TerrainWorld, StartUpBringsBackTheStoredWorld) {
  std::string atHome = storeEdited(0, 0, 4.0f);
  storeEdited(2, -1, 5.0f);
  storeEdited(9, 9, 6.0f);  // outside the start-up hexagon
  writeBytes("world/11", "not a chunk");
  writeBytes("world/structures", "placed structures");
  ASSERT_EQ(mkdir("world-recovery", 0755), 0);
  writeBytes("world-recovery/00", "recovery data");

  std::string out = startUp();
  EXPECT_EQ(out, "initTers()\nBug : loadHeader (world/11): 11 bytes, shorter than a header\n");
  ASSERT_EQ(arrayListGetLength(teras), 90);
  trelTerrain *first = (trelTerrain *)arrayListGetPointer(teras, 0);
  trelTerrain *last = (trelTerrain *)arrayListGetPointer(teras, 89);
  EXPECT_EQ(Co(first->chunkCoords[0], first->chunkCoords[1]), Co(-5, 5));
  EXPECT_EQ(Co(last->chunkCoords[0], last->chunkCoords[1]), Co(5, -5));
  EXPECT_EQ(findChunk(teras, 1, 1), nullptr) << "a rejected file leaves its chunk missing";
  EXPECT_EQ(getTerVertLoc(findChunk(teras, 0, 0), 63)[1], 4.0f);
  EXPECT_EQ(getTerVertLoc(findChunk(teras, 2, -1), 63)[1], 5.0f);
  EXPECT_EQ(getTerVertLoc(findChunk(teras, -1, 0), 63)[1], 0.0f);
  EXPECT_EQ(findChunk(teras, 9, 9), nullptr);
  for (int i = 0; i < 90; i++) {
    EXPECT_EQ(((trelTerrain *)arrayListGetPointer(teras, i))->unsaved, 0);
  }
  // The folder scan passes over "structures" without a word too.
  ArrayList *scanned = initArrayList(10, sizeof(trelTerrain *), 10);
  int home[2] = {0, 0};
  testing::internal::CaptureStdout();
  loadTerrainFilesCoords(scanned, "world/", home, 5);
  EXPECT_EQ(captureOut(), "Bug : loadHeader (world/11): 11 bytes, shorter than a header\n");
  EXPECT_EQ(arrayListGetLength(scanned), 2);
  freeWorld(scanned);

  // C saves byte for byte what was read; the files that are not chunks stay as they were.
  testing::internal::CaptureStdout();
  EXPECT_EQ(saveTerrainList(teras, "world/"), 90);
  EXPECT_EQ(countOf(captureOut(), "saveTerrainFiles()\n"), 90);
  EXPECT_EQ(readBytes("world/00"), atHome);
  EXPECT_EQ(readBytes("world/11"), "not a chunk");
  EXPECT_EQ(readBytes("world/structures"), "placed structures");
  EXPECT_EQ(readBytes("world-recovery/00"), "recovery data");
}

// The reload is the same building from a fresh list; with its trace lines and nothing else on the way.
TEST_F(TerrainWorld, ReloadBuildsTheHexagonAsStartUpDoes) {
  startUp();
  int home[2] = {0, 0};
  testing::internal::CaptureStdout();
  teras = terReloadWorld(teras, home, 5, 1);
  EXPECT_EQ(captureOut(), "World Freed\nreinit\n") << "no saved world: the flat hexagon again, not an empty one";
  EXPECT_EQ(arrayListGetLength(teras), 91);

  storeEdited(3, -2, 7.0f);
  writeBytes("world/" + nameOf(4, -2), "");
  int mid[2] = {3, -2};
  testing::internal::CaptureStdout();
  teras = terReloadWorld(teras, mid, 5, 0);
  EXPECT_EQ(captureOut(), "Bug : loadHeader (world/04-2): 0 bytes, shorter than a header\n");
  EXPECT_EQ(arrayListGetLength(teras), 90);
  EXPECT_EQ(getTerVertLoc(findChunk(teras, 3, -2), 63)[1], 7.0f);
  EXPECT_EQ(findChunk(teras, 4, -2), nullptr);
  EXPECT_NE(findChunk(teras, -2, 3), nullptr);
  EXPECT_EQ(findChunk(teras, 0, 0)->unsaved, 0);
}

// ---- failed saves while streaming ----

// A dropped chunk whose save fails is held (not loaded, not lost): it is told on screen once, with the
// system's reason, and tried again only by the retry, after a pause that doubles with every failure; once a
// save works it is let go of and its file holds the edit.
TEST_F(TerrainWorld, AChunkWhoseSaveFailedIsHeldAndRetriedAfterAGrowingPause) {
  startUp();
  logNoticeReset();
  trelTerrain *edited = findChunk(teras, -5, 0);
  ASSERT_NE(edited, nullptr);
  getTerVert(edited, 63)->loc[1] = 3.5f;
  terMarkEdited(edited);
  const std::string want = chunkBytes(edited);
  ASSERT_EQ(mkdir("world", 0755), 0);
  ASSERT_EQ(mkdir("world/-500.tmp", 0755), 0);  // a folder in the way of the temporary file

  std::string out = step(1, 0, 1);
  EXPECT_EQ(countOf(out, "saveTerrainFiles()\n"), 11);
  EXPECT_NE(out.find("BUG : saveTerrainFiles() Error Opening File. (world/-500.tmp)"), std::string::npos) << out;
  EXPECT_NE(out.find("walkOverEdge(): world/-500 not saved; chunk (-5, 0) is kept until it can be saved"),
            std::string::npos)
      << out;
  EXPECT_EQ(arrayListGetLength(teras), 91);
  EXPECT_EQ(findChunk(teras, -5, 0), nullptr);
  EXPECT_EQ(terHeldCount(), 1);
  EXPECT_EQ(edited->unsaved, 1);
  EXPECT_EQ(edited->saveErrno, EISDIR);
  EXPECT_FALSE(fileExists("world/-500"));
  EXPECT_TRUE(fileExists("world/-505"));
  const logNoticeLine *shown[logNoticeMax] = {nullptr};
  ASSERT_EQ(logNoticeShown(logNoticeClock(), shown, logNoticeMax), 1);
  EXPECT_STREQ(shown[0]->text, "Cannot save world/-500: is a directory");
  EXPECT_EQ(shown[0]->kind, logNoticeFaultKind);

  // Steps elsewhere do not try it; the retry waits its pause, doubling at each failed try; the screen is
  // told nothing new.
  out = step(2, 0, 1);
  EXPECT_EQ(out.find("world/-500"), std::string::npos) << out;
  unsigned now = 5000;
  testing::internal::CaptureStdout();
  terHeldRetry(now, 1);  // the step's failure starts the pause
  out = captureOut();
  EXPECT_EQ(countOf(out, "saveTerrainFiles()\n"), 0);
  unsigned wait = terHeldRetryFirstMs;
  for (int k = 0; k < 4; k++, wait *= 2) {
    testing::internal::CaptureStdout();
    terHeldRetry(now + wait - 1, 1);
    out = captureOut();
    EXPECT_EQ(countOf(out, "saveTerrainFiles()\n"), 0) << "try " << k << " came before its pause of " << wait;
    now += wait;
    testing::internal::CaptureStdout();
    terHeldRetry(now, 1);
    out = captureOut();
    EXPECT_EQ(countOf(out, "saveTerrainFiles()\n"), 1) << "try " << k << " after " << wait << " ms";
  }
  EXPECT_GE(terHeldRetryPauseMs(), 16u * terHeldRetryFirstMs);
  EXPECT_EQ(logNoticeShown(logNoticeClock(), shown, logNoticeMax), 1) << "told once, not at every try";
  // With saving off the retry does nothing; with the folder free again the next try writes it.
  ASSERT_EQ(rmdir("world/-500.tmp"), 0);
  now += terHeldRetryMaxMs;
  testing::internal::CaptureStdout();
  terHeldRetry(now, 0);
  out = captureOut();
  EXPECT_EQ(terHeldCount(), 1);
  testing::internal::CaptureStdout();
  terHeldRetry(now, 1);
  out = captureOut();
  EXPECT_EQ(countOf(out, "saveTerrainFiles()\n"), 1);
  EXPECT_EQ(terHeldCount(), 0);
  EXPECT_EQ(readBytes("world/-500"), want);
  EXPECT_EQ(terHeldRetryPauseMs(), terHeldRetryFirstMs);
}

// A full disk, as a file-size limit: every save of the step fails; the edited chunk is held, the unedited
// ones go (world/ holds them or they are flat as generated), and walking back brings the edit back.
TEST_F(TerrainWorld, AFullDiskLosesNoEdit) {
  startUp();
  ASSERT_EQ(mkdir("world", 0755), 0);
  trelTerrain *edited = findChunk(teras, -5, 5);
  getTerVert(edited, 63)->loc[1] = 2.25f;
  terMarkEdited(edited);
  const std::string want = chunkBytes(edited);
  struct rlimit saved = {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  int c[2] = {1, 0};
  walkOverEdge(c, 6, teras, 1);  // not captured: the limit would cut the captured output too
  fflush(stdout);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
  EXPECT_EQ(arrayListGetLength(teras), 91);
  EXPECT_EQ(terHeldCount(), 1);
  EXPECT_EQ(edited->saveErrno, EFBIG);
  EXPECT_FALSE(fileExists("world/-505"));
  EXPECT_FALSE(fileExists("world/-505.tmp"));

  std::string out = step(0, 0, 0);
  EXPECT_EQ(findChunk(teras, -5, 5), edited) << "the held chunk comes back, not its file or a flat one";
  EXPECT_EQ(chunkBytes(edited), want);
  EXPECT_EQ(terHeldCount(), 0);
  out = step(1, 0, 1);
  EXPECT_EQ(countOf(out, "saveTerrainFiles()\n"), 11);
  EXPECT_EQ(terHeldCount(), 0);
  EXPECT_EQ(readBytes("world/-505"), want);
}

TEST_F(TerrainWorld, ASuccessfulSaveClearsTheUnsavedMark) {
  trelTerrain *ter = initTerrain(6, 1, 2, 3.0f);
  terMarkEdited(ter);
  writeBytes("world", "a file where the folder should be");
  testing::internal::CaptureStdout();
  EXPECT_EQ(saveTerrainFiles(ter, "world/"), 0);
  captureOut();
  EXPECT_EQ(ter->unsaved, 1) << "a failed save keeps the mark";
  ASSERT_EQ(unlink("world"), 0);
  EXPECT_EQ(saveTerrainFiles(ter, "world/"), 1);
  EXPECT_EQ(ter->unsaved, 0);
  terMarkEdited(ter);
  EXPECT_EQ(saveTerrainFiles(ter, "world/"), 1);  // the file already holds it: nothing to write, still saved
  EXPECT_EQ(ter->unsaved, 0);
  freeTerrain(ter);
}

// ---- special files ----

// FIFOs named like a chunk file and like its temporary file: nothing blocks (the alarm would end the
// test), each is refused with a message naming it, and each stays a FIFO.
TEST_F(TerrainWorld, AFifoNamedLikeAChunkBlocksNothing) {
  signal(SIGALRM, onAlarm);
  alarm(60);
  ASSERT_EQ(mkdir("world", 0755), 0);
  ASSERT_EQ(mkfifo("world/00", 0644), 0);
  ASSERT_EQ(mkfifo("world/01.tmp", 0644), 0);

  std::string out = startUp();
  EXPECT_EQ(out, "initTers()\nBug : loadHeader (world/00): not a regular file\n");
  EXPECT_EQ(arrayListGetLength(teras), 90);
  EXPECT_EQ(findChunk(teras, 0, 0), nullptr);

  int home[2] = {0, 0};
  testing::internal::CaptureStdout();
  loadTerrainFilesCoords(teras, "world/", home, 5);
  EXPECT_EQ(captureOut(), "Bug : loadHeader (world/00): not a regular file\n");

  trelTerrain *ter = initTerrain(6, 0, 0, 3.0f);
  testing::internal::CaptureStdout();
  EXPECT_EQ(saveTerrainFiles(ter, "world/"), 0);
  out = captureOut();
  EXPECT_NE(out.find("(world/00.tmp); world/00 is not a regular file, left as it was"), std::string::npos) << out;
  ter->chunkCoords[1] = 1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(saveTerrainFiles(ter, "world/"), 0);
  out = captureOut();
  EXPECT_NE(out.find("Error Opening File. (world/01.tmp)"), std::string::npos) << out;
  freeTerrain(ter);

  struct stat st = {};
  ASSERT_EQ(lstat("world/00", &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  ASSERT_EQ(lstat("world/01.tmp", &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_FALSE(fileExists("world/01"));
}

// ---- validation ----

// Files that would poison the mesh, and two things no save ever writes: each is rejected with a message
// naming the file, the file is untouched, and streaming leaves the chunk missing instead of generating it.
TEST_F(TerrainWorld, PoisonedChunkFilesAreRejected) {
  trelTerrain *ter = initTerrain(6, 0, 0, 3.0f);
  const std::string good = chunkBytes(ter);
  freeTerrain(ter);
  auto withInt = [&](long long at, int v) {
    std::string s = good;
    memcpy(&s[at], &v, 4);
    return s;
  };
  auto withFloat = [&](long long at, float v) {
    std::string s = good;
    memcpy(&s[at], &v, 4);
    return s;
  };
  const long long face0 = 16 + 20 * 127;  // face 0 is (7, 0, 8)
  int firstOfFace5 = 0;
  memcpy(&firstOfFace5, &good[face0 + 12 * 5], 4);
  struct Case {
    const char *what;
    std::string bytes;
    const char *message;
  } cases[] = {
      {"face repeating a vertex", withInt(face0 + 12 * 5 + 4, firstOfFace5),
       "Bug : loadFaces (world/00): face 5 repeats a vertex"},
      {"face on a retired vertex", withInt(16 + 20 * 8, 0), "Bug : loadFaces (world/00): face 0 uses retired vertex 8"},
      {"NaN position", withFloat(16 + 20 * 40 + 8, NAN), "Bug : loadVerts (world/00): vertex 40 has a position"},
      {"infinite position", withFloat(16 + 20 * 126 + 4, -INFINITY),
       "Bug : loadVerts (world/00): vertex 126 has a position"},
      {"exists 2", withInt(16 + 20 * 3, 2), "Bug : loadVerts (world/00): vertex 3 has exists 2, not 0 or 1"},
      {"exists -1", withInt(16, -1), "Bug : loadVerts (world/00): vertex 0 has exists -1, not 0 or 1"},
      {"trailing bytes", good + std::string(3, '\0'), "Bug : loadFaces (world/00): 3 bytes after the last face"},
  };
  ASSERT_EQ(mkdir("world", 0755), 0);
  for (const Case &c : cases) {
    writeBytes("world/00", c.bytes);
    ArrayList *list = initArrayList(10, sizeof(trelTerrain *), 10);
    testing::internal::CaptureStdout();
    checkAndSpawn(list, 0, 0, 18.0f, 6);
    std::string out = captureOut();
    EXPECT_NE(out.find(c.message), std::string::npos) << c.what << ": " << out;
    EXPECT_EQ(out.find("ter: "), std::string::npos) << c.what << ": no stand-in";
    EXPECT_EQ(arrayListGetLength(list), 0) << c.what;
    EXPECT_EQ(readBytes("world/00"), c.bytes) << c.what;
    freeWorld(list);
  }

  // A retired vertex may hold anything: no face uses it.
  std::string retired = good;
  int count = 128;
  memcpy(&retired[0], &count, 4);
  vertTex spare = {0, {NAN, INFINITY, 0.0f}, 0};
  retired.insert(16 + 20 * 127, (const char *)&spare, sizeof(spare));
  writeBytes("world/00", retired);
  ArrayList *list = initArrayList(10, sizeof(trelTerrain *), 10);
  int home[2] = {0, 0};
  EXPECT_EQ(loadTerrainOneFilesCoords(list, "world/", home), 1);
  freeWorld(list);
}

// ---- distances and the chunk list ----

TEST(TerrainHexDistance, SixtyFourBitsAcrossTheIntRange) {
  struct Case {
    int a1, b1, a2, b2;
    long long want;
  } cases[] = {
      {0, 0, 0, 0, 0},
      {1, -1, 0, 0, 1},
      {3, -5, 0, 0, 5},
      {-2, -3, 1, 1, 7},
      {INT_MIN, 0, 0, 0, 2147483648LL},
      {INT_MIN, INT_MIN, 0, 0, 4294967296LL},
      {INT_MAX, INT_MIN, INT_MIN, INT_MAX, 4294967295LL},
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 8589934590LL},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(terHexDistance(c.a1, c.b1, c.a2, c.b2), c.want) << c.a1 << "," << c.b1 << " " << c.a2 << "," << c.b2;
    EXPECT_EQ(terHexDistance(c.a2, c.b2, c.a1, c.b1), c.want);
  }
  int mid[2] = {INT_MAX, INT_MIN};
  EXPECT_TRUE(terInHexagon(INT_MAX - 5, INT_MIN, mid, 5));
  EXPECT_FALSE(terInHexagon(INT_MIN, INT_MAX, mid, 5));
}

// Chunks named near the int limits are scanned by a reload and dropped by a step without overflow (the
// sanitizer build stops at a signed overflow).
TEST_F(TerrainWorld, ChunksNearTheIntLimitsAreHandled) {
  trelTerrain *far = initTerrain(6, INT_MIN, INT_MIN, 3.0f);
  ASSERT_EQ(saveTerrainFiles(far, "world/"), 1);
  EXPECT_TRUE(fileExists("world/-2147483648-2147483648"));
  ArrayList *list = initArrayList(10, sizeof(trelTerrain *), 10);
  int home[2] = {INT_MAX, 0};
  loadTerrainFilesCoords(list, "world/", home, 5);
  EXPECT_EQ(arrayListGetLength(list), 0);
  int there[2] = {INT_MIN + 2, INT_MIN + 1};
  loadTerrainFilesCoords(list, "world/", there, 5);
  EXPECT_EQ(arrayListGetLength(list), 1);
  freeWorld(list);

  startUp();
  terListAdd(teras, far);
  step(1, 0, 0);
  EXPECT_EQ(findChunk(teras, INT_MIN, INT_MIN), nullptr);
  EXPECT_EQ(arrayListGetLength(teras), 91);
}

// A long walk one way and many crossings back and forth: the list keeps 91 chunks in at most 10 blocks.
TEST_F(TerrainWorld, TheChunkListStaysBoundedOverAnyWalk) {
  startUp();
  int most = blocksOf(teras);
  EXPECT_EQ(most, 10);
  int a = 0;
  for (int i = 0; i < 600; i++) {
    a++;
    step(a, 0, 0);
    most = std::max(most, blocksOf(teras));
  }
  for (int i = 0; i < 3000; i++) {
    step(a + (i % 2), -(i % 2), 0);
    most = std::max(most, blocksOf(teras));
  }
  EXPECT_EQ(arrayListGetLength(teras), 91);
  EXPECT_LE(most, 10) << "an empty place is taken before a block is added";
}
