// scene_structures_test: the placed structures' file: round trip, a missing file, damaged files left untouched.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/syscall.h>

#include "trel.h"
#include "trelStructFile.h"

namespace {
// Which flush fails in the stand-in below: a folder's (1) or a file's (2); 0 for none.
int gFailFsync = 0;
}  // namespace

// The module's own calls land here instead of the C library's (the test links the module's objects).
extern "C" int fsync(int fd) {
  struct stat st = {};
  if (gFailFsync != 0 && fstat(fd, &st) == 0 && (S_ISDIR(st.st_mode) ? 1 : 2) == gFailFsync) {
    errno = EIO;
    return -1;
  }
  return (int)syscall(SYS_fsync, fd);
}

namespace {

// A temporary world/ folder, six models and the start-up scene's two entities; placed ones are added by tests.
class StructFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/scene_structures_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    world = dir + "/world/";
    ASSERT_EQ(mkdir(world.c_str(), 0755), 0);
    models = initArrayList(10, sizeof(void *), 10);
    entities = initArrayList(10, sizeof(void *), 10);
    for (int i = 0; i < 6; i++) arrayListAddEndPointer(models, trelInitModel());
    place(1, 4.0f, 12.0f, 0.0f, 0.0f, 0.5f, 0, 0);
    place(2, 2.0f, 20.0f, 0.0f, 10.0f, 0.0f, 2, 1);
    sceneEntityCount = 2;
    trelStructFileRefused = 0;
  }
  void TearDown() override {
    for (int i = 0; i < arrayListGetLength(entities); i++) free(arrayListGetPointer(entities, i));
    for (int i = 0; i < arrayListGetLength(models); i++) trelFreeModel((trelModel *)arrayListGetPointer(models, i));
    freeArrayList(entities);
    freeArrayList(models);
    entities = models = nullptr;
    sceneEntityCount = 0;
    std::string cmd = "rm -rf '" + dir + "'";
    EXPECT_EQ(system(cmd.c_str()), 0);
  }
  void place(int model, float scale, float x, float y, float z, float yaw, int a, int b) {
    float loc[3] = {x, y, z}, rots[3] = {0.0f, yaw, 0.0f};
    int chunk[2] = {a, b};
    arrayListAddEndPointer(entities,
                           trelInitEntity((trelModel *)arrayListGetPointer(models, model), scale, loc, rots, chunk));
  }
  trelEntity *ent(int i) { return (trelEntity *)arrayListGetPointer(entities, i); }
  int count() { return arrayListGetLength(entities); }
  std::string path(const char *name = "structures") { return world + name; }
  void writeFile(const std::string &p, const std::string &text) { std::ofstream(p, std::ios::binary) << text; }
  static std::string contents(const std::string &p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  int load(std::string *out) {
    testing::internal::CaptureStdout();
    int ok = trelStructLoad(world.c_str());
    *out = testing::internal::GetCapturedStdout();
    return ok;
  }
  int save(std::string *out) {
    testing::internal::CaptureStdout();
    int ok = trelStructSave(world.c_str());
    *out = testing::internal::GetCapturedStdout();
    return ok;
  }
  std::string dir, world;
};

// Every field comes back bit for bit, in order, the scene's own entities untouched and not written.
TEST_F(StructFiles, SavedStructuresComeBackExactly) {
  place(5, 1.0f, 0.1f, -1e-7f, 123456.789f, -3.14159274f, -1, 1);
  place(5, 1.0f, -17.25f, 2.5f, 3.0f, 0.7853982f, 12, -3);
  place(3, 0.333333343f, 1.0f / 3.0f, 1e30f, -0.0f, 1e-30f, 0, 0);
  ent(4)->rots[0] = 0.25f;
  ent(4)->rots[2] = -2.0f;
  std::vector<trelEntity> before;
  for (int i = 2; i < count(); i++) before.push_back(*ent(i));
  std::string out;
  ASSERT_EQ(save(&out), 1) << out;
  EXPECT_EQ(out, "");
  std::string text = contents(path());
  EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1) + 1), "vizezuz structures 1\n3\n");
  EXPECT_EQ(text.find("12\n"), std::string::npos);  // nothing of the scene's figure (model 2) is written
  place(5, 1.0f, 9.0f, 9.0f, 9.0f, 0.0f, 7, 7);  // placed after the save: a reload takes it away
  ASSERT_EQ(load(&out), 1) << out;
  EXPECT_EQ(out, "");
  ASSERT_EQ(count(), 5);
  EXPECT_EQ(ent(0)->model, arrayListGetPointer(models, 1));
  EXPECT_EQ(ent(1)->chunkCoord[0], 2);
  for (int i = 0; i < 3; i++) {
    const trelEntity &a = before[i], &b = *ent(2 + i);
    EXPECT_EQ(a.model, b.model) << i;
    EXPECT_EQ(memcmp(&a.scale, &b.scale, sizeof a.scale), 0) << i;
    EXPECT_EQ(memcmp(a.loc, b.loc, sizeof a.loc), 0) << i;
    EXPECT_EQ(memcmp(a.rots, b.rots, sizeof a.rots), 0) << i;
    EXPECT_EQ(memcmp(a.chunkCoord, b.chunkCoord, sizeof a.chunkCoord), 0) << i;
  }
  EXPECT_NE(access(path("structures.tmp").c_str(), F_OK), 0);  // no temporary file left behind
}

TEST_F(StructFiles, NoFileMeansNoPlacedStructures) {
  place(5, 1.0f, 1.0f, 2.0f, 3.0f, 0.0f, 0, 0);
  std::string out;
  EXPECT_EQ(load(&out), 1);
  EXPECT_EQ(out, "");
  EXPECT_EQ(count(), 2);
  ASSERT_EQ(save(&out), 1);
  EXPECT_NE(access(path().c_str(), F_OK), 0);  // nothing placed, nothing stored: the world holds chunks only
  place(5, 1.0f, 1.0f, 2.0f, 3.0f, 0.0f, 0, 0);
  ASSERT_EQ(save(&out), 1);
  free(ent(2));
  arrayListRemove(entities, 2);
  ASSERT_EQ(save(&out), 1);  // the last one taken away: the stored file must say so
  EXPECT_EQ(contents(path()), "vizezuz structures 1\n0\n");
}

TEST_F(StructFiles, DamagedFilesAreReportedByLineAndLeftUntouched) {
  const std::string head = "vizezuz structures 1\n";
  const std::string good = "5 1 10 0 5 0 -0.5 0 2 1\n";
  const struct {
    const char *name;
    std::string text;
    int line;
    const char *why;
  } cases[] = {
      {"empty", "", 1, "empty"},
      {"binary", std::string("\x7f" "ELF\0\0\0\0", 8), 1, "not a text file"},
      {"a chunk file under the name", std::string("\x7f\0\0\0\xd8\0\0\0\0\0\0\0\0\0\0\0", 16), 1, "not a text"},
      {"another header", "vizezuz chunks 1\n0\n", 1, "not a structures file"},
      {"a newer version", "vizezuz structures 2\n0\n", 1, "newer version"},
      {"no count", head, 2, "count"},
      {"a count that is not a number", head + "three\n", 2, "count"},
      {"a negative count", head + "-1\n", 2, "count"},
      {"fewer lines than the count", head + "2\n" + good, 4, "ends before its last structure"},
      {"more lines than the count", head + "1\n" + good + good, 4, "more lines than the count"},
      {"nine fields", head + "1\n5 1 10 0 5 0 -0.5 0 2\n", 3, "10 fields"},
      {"eleven fields", head + "1\n" + "5 1 10 0 5 0 -0.5 0 2 1 9\n", 3, "10 fields"},
      {"a model beyond the table", head + "1\n6 1 10 0 5 0 -0.5 0 2 1\n", 3, "no such model"},
      {"a negative model", head + "1\n-1 1 10 0 5 0 -0.5 0 2 1\n", 3, "no such model"},
      {"a zero scale", head + "1\n5 0 10 0 5 0 -0.5 0 2 1\n", 3, "scale"},
      {"a position that is not a number", head + "1\n5 1 10 nan 5 0 -0.5 0 2 1\n", 3, "position"},
      {"an infinite rotation", head + "1\n5 1 10 0 5 0 inf 0 2 1\n", 3, "rotation"},
      {"a fractional chunk", head + "1\n5 1 10 0 5 0 -0.5 0 2.5 1\n", 3, "chunk"},
      {"a chunk beyond an int", head + "1\n5 1 10 0 5 0 -0.5 0 2 4294967296\n", 3, "chunk"},
      {"junk after a number", head + "2\n" + good + "5 1 10 0 5x 0 -0.5 0 2 1\n", 4, "position"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    trelStructFileRefused = 0;
    place(5, 1.0f, 1.0f, 2.0f, 3.0f, 0.0f, 0, 0);
    writeFile(path(), c.text);
    std::string out;
    EXPECT_EQ(load(&out), 0);
    EXPECT_NE(out.find("'" + path() + "' line " + std::to_string(c.line) + ": "), std::string::npos) << out;
    EXPECT_NE(out.find(c.why), std::string::npos) << out;
    EXPECT_NE(out.find("left as it is"), std::string::npos) << out;
    EXPECT_EQ(contents(path()), c.text);
    EXPECT_EQ(count(), 2);  // the world without its structures; the scene stays
    EXPECT_EQ(trelStructFileRefused, 1);
  }
}

// A FIFO or a folder under the file's name is refused like a damaged file and left as it is; the FIFO is never
// waited on, by the load nor by the check of a recovery copy.
TEST_F(StructFiles, WhatIsNotARegularFileIsRefusedWithoutWaiting) {
  for (int fifo : {1, 0}) {
    SCOPED_TRACE(fifo ? "a FIFO" : "a folder");
    trelStructFileRefused = 0;
    ASSERT_EQ(fifo ? mkfifo(path().c_str(), 0600) : mkdir(path().c_str(), 0700), 0);
    alarm(20);
    testing::internal::CaptureStdout();
    EXPECT_EQ(trelStructFileCheck(path().c_str()), 0);
    std::string checked = testing::internal::GetCapturedStdout();
    EXPECT_NE(checked.find("not a regular file"), std::string::npos) << checked;
    std::string out;
    EXPECT_EQ(load(&out), 0);
    alarm(0);
    EXPECT_NE(out.find("'" + path() + "' line 0: not a regular file"), std::string::npos) << out;
    EXPECT_EQ(trelStructFileRefused, 1);
    EXPECT_EQ(count(), 2);
    struct stat st = {};
    ASSERT_EQ(stat(path().c_str(), &st), 0);
    EXPECT_TRUE(fifo ? S_ISFIFO(st.st_mode) : S_ISDIR(st.st_mode));
    ASSERT_EQ(fifo ? unlink(path().c_str()) : rmdir(path().c_str()), 0);
  }
}

TEST_F(StructFiles, LineEndsAndSpacingOfAnotherEditorAreRead) {
  writeFile(path(), "vizezuz structures 1\r\n2\r\n5 1 10 0 5 0 -0.5 0 2 1\r\n\t5  2 -1 0 1 0 0 0 -3 0\r\n\r\n");
  std::string out;
  ASSERT_EQ(load(&out), 1) << out;
  ASSERT_EQ(count(), 4);
  EXPECT_EQ(ent(3)->scale, 2.0f);
  EXPECT_EQ(ent(3)->chunkCoord[0], -3);
  EXPECT_EQ(ent(2)->rots[1], -0.5f);
}

// After a refused read the next save writes the structures standing now, and keeps the refused bytes aside.
TEST_F(StructFiles, SaveAfterARefusedReadKeepsTheDamagedBytes) {
  const std::string damaged = "vizezuz structures 1\n1\n5 1 10 0\n";
  writeFile(path(), damaged);
  std::string out;
  ASSERT_EQ(load(&out), 0);
  place(5, 1.0f, 4.0f, 0.0f, 4.0f, 0.0f, 1, 1);
  ASSERT_EQ(save(&out), 1);
  EXPECT_NE(out.find("structures.damaged"), std::string::npos) << out;
  EXPECT_EQ(contents(path("structures.damaged")), damaged);
  EXPECT_EQ(contents(path()), "vizezuz structures 1\n1\n5 1 4 0 4 0 0 0 1 1\n");
  EXPECT_EQ(trelStructFileRefused, 0);
  ASSERT_EQ(save(&out), 1);  // a second save replaces only the structures file
  EXPECT_EQ(contents(path("structures.damaged")), damaged);
}

// A save that cannot complete leaves the stored file whole.
TEST_F(StructFiles, FailedSaveLeavesTheStoredFile) {
  place(5, 1.0f, 4.0f, 0.0f, 4.0f, 0.0f, 1, 1);
  std::string out;
  ASSERT_EQ(save(&out), 1);
  std::string stored = contents(path());
  ASSERT_EQ(mkdir(path("structures.tmp").c_str(), 0755), 0);  // the temporary file cannot be made
  place(5, 1.0f, 8.0f, 0.0f, 8.0f, 0.0f, 1, 1);
  EXPECT_EQ(save(&out), 0);
  EXPECT_NE(out.find("left as it was"), std::string::npos) << out;
  EXPECT_EQ(contents(path()), stored);
}

// A save counts only once the file and then its folder are on the disk: a failed flush of either is a failed
// save ("Save and quit" then keeps the program running), and before the rename the stored file stays whole.
TEST_F(StructFiles, ASaveIsDoneOnlyWhenFileAndFolderAreOnTheDisk) {
  place(5, 1.0f, 4.0f, 0.0f, 4.0f, 0.0f, 1, 1);
  std::string out;
  ASSERT_EQ(save(&out), 1);
  std::string stored = contents(path());
  place(5, 1.0f, 8.0f, 0.0f, 8.0f, 0.0f, 1, 1);
  gFailFsync = 2;
  int fileFlushed = save(&out);
  gFailFsync = 0;
  EXPECT_EQ(fileFlushed, 0);
  EXPECT_NE(out.find("left as it was"), std::string::npos) << out;
  EXPECT_EQ(contents(path()), stored);
  gFailFsync = 1;
  int folderFlushed = save(&out);
  gFailFsync = 0;
  EXPECT_EQ(folderFlushed, 0);
  EXPECT_NE(out.find("could not be flushed"), std::string::npos) << out;
  EXPECT_NE(contents(path()), stored);  // in place, and ours: the next save does not keep it aside as damaged
  EXPECT_EQ(trelStructFileRefused, 0);
  EXPECT_EQ(save(&out), 1);
  EXPECT_EQ(access(path("structures.damaged").c_str(), F_OK), -1);
}

}  // namespace
