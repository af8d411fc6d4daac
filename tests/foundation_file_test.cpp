// foundation_file_test: the file rule on real files in a temporary folder: only regular files are read, and
// nothing blocks (a FIFO that were opened for reading would wait for a writer for ever: the alarm fails it).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "trel/trelFile.h"

namespace {

// Stand-ins' state: what the code under test flushed and renamed, in order, and which flush or rename fails
// (the path behind the descriptor ends in failFsync; a rename to failRename).
std::vector<std::string> gEvents;
std::string gFailFsync;
std::string gFailRename;

std::string nameOf(int fd) {
  char link[64] = {0};
  snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
  char target[PATH_MAX + 1] = {0};
  ssize_t n = readlink(link, target, PATH_MAX);
  std::string full = n > 0 ? std::string(target, (size_t)n) : "?";
  size_t slash = full.rfind('/');
  return slash == std::string::npos ? full : full.substr(slash + 1);
}

bool endsWith(const std::string &s, const std::string &tail) {
  return !tail.empty() && s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// The module's own calls land here instead of the C library's (the test links the module's objects).
extern "C" int fsync(int fd) {
  std::string name = nameOf(fd);
  gEvents.push_back("fsync " + name);
  if (endsWith(name, gFailFsync)) {
    errno = EIO;
    return -1;
  }
  return (int)syscall(SYS_fsync, fd);
}

extern "C" int rename(const char *from, const char *to) {
  std::string f = from, t = to;
  gEvents.push_back("rename " + f.substr(f.rfind('/') + 1) + " " + t.substr(t.rfind('/') + 1));
  if (endsWith(t, gFailRename)) {
    errno = EIO;
    return -1;
  }
  return (int)syscall(SYS_renameat, AT_FDCWD, from, AT_FDCWD, to);
}

namespace {

class FileRule : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/foundation-file-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    alarm(20);  // a read that blocks ends the test program instead of hanging the suite
  }
  void TearDown() override {
    alarm(0);
    std::string cmd = "rm -rf '" + dir + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
  }
  std::string at(const char *name) { return dir + "/" + name; }
  std::string write(const char *name, const std::string &bytes) {
    std::string path = at(name);
    FILE *f = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    return path;
  }
  std::string dir;
};

// Every kind of name a reader can meet, with what the rule makes of it.
TEST_F(FileRule, OnlyRegularFilesAreReadAndNothingBlocks) {
  write("plain", "some bytes\n");
  write("empty", "");
  mkdir(at("folder").c_str(), 0700);
  ASSERT_EQ(mkfifo(at("fifo").c_str(), 0600), 0);
  ASSERT_EQ(symlink("plain", at("toPlain").c_str()), 0);
  ASSERT_EQ(symlink("fifo", at("toFifo").c_str()), 0);
  ASSERT_EQ(symlink("nothing", at("dangling").c_str()), 0);
  write("notDir", "x");
  struct Case {
    std::string path;
    int want;
    const char *bytes;
  };
  const Case cases[] = {
      {at("plain"), trelFileOk, "some bytes\n"},
      {at("empty"), trelFileOk, ""},
      {at("toPlain"), trelFileOk, "some bytes\n"},
      {at("missing"), trelFileMissing, nullptr},
      {at("notDir") + "/below", trelFileMissing, nullptr},
      {at("folder"), trelFileNotRegular, nullptr},
      {at("fifo"), trelFileNotRegular, nullptr},
      {at("toFifo"), trelFileNotRegular, nullptr},
      {"/dev/null", trelFileNotRegular, nullptr},
      {at("dangling"), trelFileFailed, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(trelFileCheck(c.path.c_str()), c.want);
    FILE *f = nullptr;
    EXPECT_EQ(trelFileOpenRead(c.path.c_str(), &f), c.want);
    EXPECT_EQ(f != nullptr, c.want == trelFileOk);
    if (f) fclose(f);
    size_t size = 99;
    int result = 99;
    char *got = trelFileReadAll(c.path.c_str(), &size, &result);
    EXPECT_EQ(result, c.want);
    ASSERT_EQ(got != nullptr, c.bytes != nullptr);
    if (got) {
      EXPECT_EQ(std::string(got, size), c.bytes);
      EXPECT_EQ(got[size], '\0');
      free(got);
    }
  }
}

TEST_F(FileRule, ReadsLargeFilesWhole) {
  std::string big(200000, 'a');
  for (size_t i = 0; i < big.size(); i += 7) big[i] = (char)('0' + i % 10);
  std::string path = write("big", big);
  size_t size = 0;
  int result = 0;
  char *got = trelFileReadAll(path.c_str(), &size, &result);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(result, trelFileOk);
  EXPECT_EQ(std::string(got, size), big);
  free(got);
}

std::string contents(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class DurableWrite : public FileRule {
 protected:
  void SetUp() override {
    FileRule::SetUp();
    gEvents.clear();
    gFailFsync.clear();
    gFailRename.clear();
    folder = dir.substr(dir.rfind('/') + 1);
  }
  void TearDown() override {
    gFailFsync.clear();
    gFailRename.clear();
    FileRule::TearDown();
  }
  std::string folder;  // the temporary folder's own name, as a flush of it is recorded
};

// Each step's failure is told by the step, and until the rename the stored file is the old one, with no
// temporary file left; the folder flush comes last, after the rename.
TEST_F(DurableWrite, EveryStepCountsAndTheOldFileStaysUntilTheRename) {
  struct Case {
    const char *name;
    std::string failFsync, failRename;
    int want;
    bool replaced;
  };
  const Case cases[] = {
      {"nothing fails", "", "", trelDurableDone, true},
      {"the file's flush fails", "target.tmp", "", trelDurableFlush, false},
      {"the rename fails", "", "target", trelDurableRename, false},
      {"the folder's flush fails", "", "", trelDurableFolder, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = write("target", "old bytes");
    gEvents.clear();
    gFailFsync = std::string(c.name) == std::string("the folder's flush fails") ? folder : c.failFsync;
    gFailRename = c.failRename;
    EXPECT_EQ(trelFileWriteDurably(path.c_str(), "new bytes", 9), c.want);
    gFailFsync.clear();
    gFailRename.clear();
    EXPECT_EQ(contents(path), c.replaced ? "new bytes" : "old bytes");
    EXPECT_NE(access((path + ".tmp").c_str(), F_OK), 0);
    if (c.want == trelDurableDone || c.want == trelDurableFolder) {
      EXPECT_EQ(gEvents, (std::vector<std::string>{"fsync target.tmp", "rename target.tmp target", "fsync " + folder}));
    }
  }
}

// The temporary file is never written through a link or into a FIFO (which would block or write elsewhere),
// and a write the disk refuses is told as such.
TEST_F(DurableWrite, TheTemporaryFileIsOnlyEverAFileOfItsOwn) {
  std::string path = write("target", "old bytes");
  std::string other = write("other", "not to be touched");
  ASSERT_EQ(symlink("other", (path + ".tmp").c_str()), 0);
  EXPECT_EQ(trelFileWriteDurably(path.c_str(), "new bytes", 9), trelDurableCreate);
  EXPECT_EQ(contents(other), "not to be touched");
  ASSERT_EQ(unlink((path + ".tmp").c_str()), 0);
  ASSERT_EQ(mkfifo((path + ".tmp").c_str(), 0600), 0);
  EXPECT_EQ(trelFileWriteDurably(path.c_str(), "new bytes", 9), trelDurableCreate);
  ASSERT_EQ(unlink((path + ".tmp").c_str()), 0);
  EXPECT_EQ(contents(path), "old bytes");

  struct rlimit old = {}, small = {4, RLIM_INFINITY};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  small.rlim_max = old.rlim_max;
  signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  int step = trelFileWriteDurably(path.c_str(), "new bytes", 9);
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_EQ(step, trelDurableWrite);
  EXPECT_EQ(contents(path), "old bytes");
  EXPECT_NE(access((path + ".tmp").c_str(), F_OK), 0);
}

TEST_F(DurableWrite, FoldersOfPathsAndFoldersMade) {
  char out[64] = {0};
  const char *cases[][2] = {{"world/00", "world"}, {"00", "."}, {"/00", "/"}, {"a/b/structures", "a/b"}};
  for (auto &c : cases) {
    trelFileFolderOf(c[0], out, sizeof(out));
    EXPECT_STREQ(out, c[1]) << c[0];
  }
  std::string made = at("made");
  gEvents.clear();
  EXPECT_EQ(trelFileEnsureFolder((made + "/").c_str()), 1);
  struct stat st = {};
  ASSERT_EQ(stat(made.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(gEvents, (std::vector<std::string>{"fsync " + folder}));  // the new folder's entry, in its parent
  EXPECT_EQ(trelFileEnsureFolder(made.c_str()), 1);
  EXPECT_EQ(trelFileEnsureFolder(write("plain", "x").c_str()), 0);  // a file in the way
  EXPECT_EQ(trelFileEnsureFolder(at("no/such/place").c_str()), 0);
}

}  // namespace
