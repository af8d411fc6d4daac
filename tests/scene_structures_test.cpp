// scene_structures_test: the placed structures' file: round trip, a missing file, damaged files kept aside.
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

#include "logNotice.h"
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
  // Every model of the table, the ones a structure item offers and the others.
  for (int m : {0, 1, 2, 4}) place(m, 0.5f + (float)m, (float)m * 1.25f, -0.5f, 7.0f, 0.1f * (float)m, m, -m);
  std::vector<trelEntity> before;
  for (int i = 2; i < count(); i++) before.push_back(*ent(i));
  std::string out;
  ASSERT_EQ(save(&out), 1) << out;
  EXPECT_EQ(out, "");
  std::string text = contents(path());
  EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1) + 1), "vizezuz structures 1\n7\n");
  EXPECT_EQ(text.find("12\n"), std::string::npos);  // nothing of the scene's figure (model 2) is written
  place(5, 1.0f, 9.0f, 9.0f, 9.0f, 0.0f, 7, 7);  // placed after the save: a reload takes it away
  ASSERT_EQ(load(&out), 1) << out;
  EXPECT_EQ(out, "");
  ASSERT_EQ(count(), 9);
  EXPECT_EQ(ent(0)->model, arrayListGetPointer(models, 1));
  EXPECT_EQ(ent(1)->chunkCoord[0], 2);
  for (int i = 0; i < 7; i++) {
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

// Each bad line costs its own structure only; every bad line is reported by file and line, also on screen;
// the damaged bytes are kept in a new copy and the stored file is left as it is.
TEST_F(StructFiles, DamagedFilesLoadTheirGoodLinesAndAreKeptAside) {
  const std::string head = "vizezuz structures 1\n";
  const std::string good = "5 1 10 0 5 0 -0.5 0 2 1\n";
  const std::string good2 = "3 2 -4 1.5 7 0 1 0 -1 0\n";
  const struct {
    const char *name;
    std::string text;
    int loaded;                 // good records that stand afterwards
    std::vector<int> badLines;  // reported line numbers, in order
    const char *why;            // in the first report
  } cases[] = {
      {"binary", std::string("\x7f" "ELF\0\0\0\0", 8), 0, {1}, "not a text file"},
      {"a chunk file under the name", std::string("\x7f\0\0\0\xd8\0\0\0\0\0\0\0\0\0\0\0", 16), 0, {1}, "not a text"},
      {"another header", "vizezuz chunks 1\n1\n" + good, 0, {1}, "not a structures file"},
      {"a newer version", "vizezuz structures 2\n1\n" + good, 0, {1}, "newer version"},
      {"no count", head + good + good2, 2, {2}, "count"},
      {"a count that is not a number", head + "three\n" + good, 1, {2}, "count"},
      {"a negative count", head + "-1\n" + good + good2, 2, {2}, "count"},
      {"fewer lines than the count (cut short)", head + "3\n" + good + good2 + "5 1 10", 2, {5}, "10 fields"},
      {"fewer lines than the count", head + "3\n" + good + good2, 2, {2}, "the count says 3 structures, the file holds 2"},
      {"more lines than the count", head + "1\n" + good + good2, 2, {2}, "the count says 1 structures, the file holds 2"},
      {"nine fields", head + "2\n5 1 10 0 5 0 -0.5 0 2\n" + good2, 1, {3}, "10 fields"},
      {"eleven fields", head + "2\n" + good + "5 1 10 0 5 0 -0.5 0 2 1 9\n", 1, {4}, "10 fields"},
      {"a model beyond the table", head + "2\n6 1 10 0 5 0 -0.5 0 2 1\n" + good, 1, {3}, "no such model"},
      {"a negative model", head + "1\n-1 1 10 0 5 0 -0.5 0 2 1\n", 0, {3}, "no such model"},
      {"a zero scale", head + "1\n5 0 10 0 5 0 -0.5 0 2 1\n", 0, {3}, "scale"},
      {"a position that is not a number", head + "1\n5 1 10 nan 5 0 -0.5 0 2 1\n", 0, {3}, "position"},
      {"an infinite rotation", head + "1\n5 1 10 0 5 0 inf 0 2 1\n", 0, {3}, "rotation"},
      {"a fractional chunk", head + "1\n5 1 10 0 5 0 -0.5 0 2.5 1\n", 0, {3}, "chunk"},
      {"a chunk beyond an int", head + "1\n5 1 10 0 5 0 -0.5 0 2 4294967296\n", 0, {3}, "chunk"},
      {"junk after a number between good lines",
       head + "3\n" + good + "5 1 10 0 5x 0 -0.5 0 2 1\n" + good2, 2, {4}, "position"},
      {"a line too long", head + "2\n" + good + "5 1 10 0 5 0 -0.5 0 2 1" + std::string(600, ' ') + "\n", 1, {4},
       "too long"},
  };
  int copies = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    logNoticeReset();
    place(5, 1.0f, 1.0f, 2.0f, 3.0f, 0.0f, 0, 0);  // placed before the read: it goes
    writeFile(path(), c.text);
    std::string out;
    EXPECT_EQ(load(&out), 0);
    size_t at = 0;
    for (int line : c.badLines) {
      at = out.find("'" + path() + "' line " + std::to_string(line) + ": ", at);
      EXPECT_NE(at, std::string::npos) << "line " << line << " not reported in order:\n" << out;
      if (at == std::string::npos) break;
      at++;
    }
    EXPECT_NE(out.find(c.why), std::string::npos) << out;
    EXPECT_EQ(contents(path()), c.text);  // the stored file is left as it is
    ASSERT_EQ(count(), 2 + c.loaded) << out;  // the scene stays, the good lines stand
    copies++;
    std::string kept = path(("structures.damaged-" + std::to_string(copies)).c_str());
    EXPECT_EQ(contents(kept), c.text) << "the damaged bytes are kept in a new copy";
    EXPECT_NE(out.find("kept as '" + kept + "'"), std::string::npos) << out;
    // On screen: the first bad line by file and line, and where the bytes are kept.
    const logNoticeLine *shown[logNoticeMax] = {};
    int n = logNoticeShown(logNoticeClock(), shown, logNoticeMax);
    std::string screen;
    for (int i = 0; i < n; i++) screen += std::string(shown[i]->text) + (shown[i]->kind ? " [fault]\n" : "\n");
    EXPECT_NE(screen.find(path() + " line " + std::to_string(c.badLines[0]) + ": "), std::string::npos) << screen;
    EXPECT_NE(screen.find("kept as " + kept + " [fault]"), std::string::npos) << screen;
  }
  EXPECT_EQ(trelStructFileRefused, 0);  // every damaged file is kept: a save may replace it
  logNoticeReset();
}

// A good record of a file with one bad line comes back exactly; the next save writes what stands (the bad
// line's bytes live on in the copy), and a later damaged file gets a copy of its own.
TEST_F(StructFiles, SaveAfterADamagedReadWritesWhatStandsAndCopiesAreNeverOverwritten) {
  const std::string damaged = "vizezuz structures 1\n2\n5 1 10 0 5 0 -0.5 0 2 1\n5 1 10 0\n";
  writeFile(path(), damaged);
  std::string out;
  ASSERT_EQ(load(&out), 0);
  ASSERT_EQ(count(), 3);
  EXPECT_EQ(ent(2)->rots[1], -0.5f);
  EXPECT_EQ(ent(2)->chunkCoord[0], 2);
  ASSERT_EQ(load(&out), 0);  // read again unchanged: no second copy of the same bytes
  EXPECT_NE(out.find("kept as '" + path("structures.damaged-1") + "'"), std::string::npos) << out;
  EXPECT_NE(access(path("structures.damaged-2").c_str(), F_OK), 0);
  place(5, 1.0f, 4.0f, 0.0f, 4.0f, 0.0f, 1, 1);
  ASSERT_EQ(save(&out), 1) << out;
  EXPECT_EQ(contents(path()), "vizezuz structures 1\n2\n5 1 10 0 5 0 -0.5 0 2 1\n5 1 4 0 4 0 0 0 1 1\n");
  EXPECT_EQ(contents(path("structures.damaged-1")), damaged);
  // A copy numbered higher than any other may have been left by hand: the next one goes above it.
  writeFile(path("structures.damaged-7"), "an older copy");
  const std::string second = "vizezuz structures 1\n1\nnonsense\n";
  writeFile(path(), second);
  ASSERT_EQ(load(&out), 0);
  EXPECT_EQ(contents(path("structures.damaged-8")), second);
  EXPECT_EQ(contents(path("structures.damaged-7")), "an older copy");
  EXPECT_EQ(contents(path("structures.damaged-1")), damaged);
}

// An empty file has nothing to keep: it is reported, no empty copy is made, and a save may replace it.
TEST_F(StructFiles, AnEmptyFileIsReportedAndLeavesNoEmptyCopy) {
  writeFile(path(), "");
  std::string out;
  EXPECT_EQ(load(&out), 0);
  EXPECT_NE(out.find("'" + path() + "' line 1: the file is empty"), std::string::npos) << out;
  EXPECT_NE(access(path("structures.damaged-1").c_str(), F_OK), 0);
  EXPECT_EQ(trelStructFileRefused, 0);
  place(5, 1.0f, 4.0f, 0.0f, 4.0f, 0.0f, 1, 1);
  ASSERT_EQ(save(&out), 1) << out;
  EXPECT_EQ(contents(path()), "vizezuz structures 1\n1\n5 1 4 0 4 0 0 0 1 1\n");
}

// A file that cannot be read at all (here a folder under the name) is moved aside by the next save, under a
// new number, before the structures are written; when it cannot be moved, nothing replaces it.
TEST_F(StructFiles, AnUnreadableFileIsMovedAsideBeforeASaveReplacesIt) {
  writeFile(path("structures.damaged-1"), "kept earlier");
  ASSERT_EQ(mkdir(path().c_str(), 0755), 0);
  writeFile(path() + "/inside", "x");
  std::string out;
  EXPECT_EQ(load(&out), 0);
  EXPECT_NE(out.find("cannot read '" + path() + "'"), std::string::npos) << out;
  EXPECT_EQ(trelStructFileRefused, 1);
  place(5, 1.0f, 4.0f, 0.0f, 4.0f, 0.0f, 1, 1);
  ASSERT_EQ(save(&out), 1) << out;
  EXPECT_EQ(contents(path("structures.damaged-2") + "/inside"), "x");
  EXPECT_EQ(contents(path("structures.damaged-1")), "kept earlier");
  EXPECT_EQ(contents(path()), "vizezuz structures 1\n1\n5 1 4 0 4 0 0 0 1 1\n");
  EXPECT_EQ(trelStructFileRefused, 0);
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
    EXPECT_NE(out.find("cannot read '" + path() + "': not a regular file"), std::string::npos) << out;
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
