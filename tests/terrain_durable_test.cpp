// terrain_durable_test: the order in which a save reaches the disk, seen by standing in for fsync and rename:
// every temporary file is flushed before it replaces its chunk file, and the folder is flushed after.
#include <fcntl.h>
#include <sys/syscall.h>

#include <climits>
#include <string>
#include <vector>

#include "terrain_util.h"

namespace {

// Events, owned by the stand-ins below: what the code under test flushed and renamed, in order.
std::vector<std::string> gEvents;
bool gRecording = false;

// The path behind fd, relative to the working folder.
std::string pathOf(int fd) {
  char link[64] = {0};
  snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
  char target[PATH_MAX + 1] = {0};
  ssize_t n = readlink(link, target, PATH_MAX);
  if (n < 0) {
    return "?";
  }
  target[n] = '\0';
  char *cwd = getcwd(nullptr, 0);
  std::string full = target;
  std::string base = cwd ? cwd : "";
  free(cwd);
  if (full == base) {
    return ".";
  }
  if (full.compare(0, base.size() + 1, base + "/") == 0) {
    return full.substr(base.size() + 1);
  }
  return full;
}

}  // namespace

// The program's own calls land here instead of the C library's (the test links the modules' objects).
extern "C" int fsync(int fd) {
  if (gRecording) {
    gEvents.push_back("fsync " + pathOf(fd));
  }
  return (int)syscall(SYS_fsync, fd);
}

extern "C" int rename(const char *from, const char *to) {
  if (gRecording) {
    gEvents.push_back(std::string("rename ") + from + " " + to);
  }
  return (int)syscall(SYS_renameat, AT_FDCWD, from, AT_FDCWD, to);
}

namespace {

class TerrainDurable : public TerrainTempDir {
 protected:
  void SetUp() override {
    TerrainTempDir::SetUp();
    gEvents.clear();
  }
  void TearDown() override {
    gRecording = false;
    TerrainTempDir::TearDown();
  }
  std::vector<std::string> record(trelTerrain **chunks, int n) {
    gEvents.clear();
    gRecording = true;
    testing::internal::CaptureStdout();
    EXPECT_EQ(terSaveChunks(chunks, n, "world/", nullptr), n);
    testing::internal::GetCapturedStdout();
    gRecording = false;
    return gEvents;
  }
};

}  // namespace

TEST_F(TerrainDurable, OneSaveFlushesTheFileThenRenamesThenFlushesTheFolder) {
  trelTerrain *ter = initTerrain(6, 0, 0, 3.0f);
  std::vector<std::string> first = record(&ter, 1);
  // The first save also makes world/: its entry in the working folder is flushed too.
  EXPECT_EQ(first, (std::vector<std::string>{"fsync .", "fsync world/00.tmp", "rename world/00.tmp world/00",
                                             "fsync world"}));
  getTerVert(ter, 63)->loc[1] = 2.0f;
  EXPECT_EQ(record(&ter, 1),
            (std::vector<std::string>{"fsync world/00.tmp", "rename world/00.tmp world/00", "fsync world"}));
  EXPECT_EQ(record(&ter, 1), std::vector<std::string>{}) << "the file already holds the chunk: nothing to do";
  freeTerrain(ter);
}

// A batch: all temporary files flushed, then all renamed, then one folder flush.
TEST_F(TerrainDurable, ABatchFlushesAllThenRenamesAllThenTheFolderOnce) {
  ASSERT_EQ(mkdir("world", 0755), 0);
  trelTerrain *chunks[3] = {initTerrain(6, 0, 0, 3.0f), initTerrain(6, -1, 1, 3.0f), initTerrain(6, 10, -2, 3.0f)};
  std::vector<std::string> got = record(chunks, 3);
  EXPECT_EQ(got, (std::vector<std::string>{"fsync world/00.tmp", "fsync world/-101.tmp", "fsync world/10-2.tmp",
                                           "rename world/00.tmp world/00", "rename world/-101.tmp world/-101",
                                           "rename world/10-2.tmp world/10-2", "fsync world"}));
  for (trelTerrain *t : chunks) {
    freeTerrain(t);
  }
}
