// program_reader_test: textFileRead on real files in a temporary folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "reader.h"

// Checks textFileRead through the file system: SetUp makes a fresh folder, write() puts the bytes
// of one case into it, the test reads them back by path, and TearDown removes the folder with what
// the test left in it.
class ReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
    char tmpl[] = "/tmp/program-reader-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
  }
  std::string write(const char *name, const std::string &bytes) {
    std::string path = dir + "/" + name;
    FILE *f = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    return path;
  }
  std::string dir;
};

TEST_F(ReaderTest, GivesTheWholeTextTerminated) {
  const std::string cases[] = {"line one\nline two\nline three\n", "x", "no line end at the end",
                               std::string(70000, 'a') + "\n"};
  for (const std::string &text : cases) {
    std::string path = write("text.txt", text);
    char *got = textFileRead(path.c_str());
    ASSERT_NE(got, nullptr);
    // Building a string from got stops at its first zero byte, so both the length and the
    // terminator count here.
    EXPECT_EQ(std::string(got), text);
    free(got);
  }
}

TEST_F(ReaderTest, NothingToReadGivesNull) {
  std::string empty = write("empty.txt", "");
  mkdir((dir + "/folder").c_str(), 0700);
  ASSERT_EQ(mkfifo((dir + "/fifo.vs").c_str(), 0600), 0);
  alarm(20);  // a FIFO opened for reading would wait for a writer for ever
  EXPECT_EQ(textFileRead(nullptr), nullptr);
  EXPECT_EQ(textFileRead(empty.c_str()), nullptr);
  EXPECT_EQ(textFileRead((dir + "/missing.txt").c_str()), nullptr);
  EXPECT_EQ(textFileRead((dir + "/folder").c_str()), nullptr);
  EXPECT_EQ(textFileRead((dir + "/fifo.vs").c_str()), nullptr);
  // Cancels the pending SIGALRM, which would otherwise end the process during a later test.
  alarm(0);
}
