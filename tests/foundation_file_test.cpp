// foundation_file_test: the file rule on real files in a temporary folder: only regular files are read, and
// nothing blocks (a FIFO that were opened for reading would wait for a writer for ever: the alarm fails it).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "trel/trelFile.h"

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

}  // namespace
