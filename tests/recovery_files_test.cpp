// recovery_files_test: the autosave into world-recovery/, what streaming, saving and quitting do to its files,
// and the start-up scan (offered, stale, unfinished and damaged files), on real files in a temporary folder.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <set>
#include <string>

#include "terRecover.h"
#include "trelGravity.h"
#include "terrain_util.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

std::string nameOf(int a, int b) {
  char n[64] = {0};
  terrainFileName(n, sizeof(n), "", a, b);
  return n;
}

std::string recFile(int a, int b) { return std::string(terRecoverDir()) + nameOf(a, b); }
std::string worldFile(int a, int b) { return std::string(terWorldDir()) + nameOf(a, b); }

std::set<std::string> folderNames(const char *folder) {
  std::set<std::string> out;
  DIR *d = opendir(folder);
  if (!d) return out;
  for (dirent *e = readdir(d); e; e = readdir(d)) {
    if (e->d_name[0] != '.') out.insert(e->d_name);
  }
  closedir(d);
  return out;
}

// The file bytes saveTerrainFiles writes for a chunk, through a scratch folder (the chunk's mark is kept:
// this save is the test's, not the player's).
std::string savedBytes(trelTerrain *ter) {
  mkdir("scratch", 0755);
  int unsaved = ter->unsaved;
  EXPECT_EQ(saveTerrainFiles(ter, "scratch/"), 1);
  ter->unsaved = unsaved;
  return readBytes("scratch/" + nameOf(ter->chunkCoords[0], ter->chunkCoords[1]));
}

// An edit as a stroke would leave it: a vertex raised, the chunk marked.
void edit(trelTerrain *ter, float y) {
  getTerVert(ter, 63)->loc[1] = y;
  terMarkEdited(ter);
}

void setMtime(const std::string &path, time_t when) {
  struct timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class Recovery : public TerrainTempDir {
 protected:
  Recovery() : TerrainTempDir("recovery_test") {}
  void SetUp() override {
    TerrainTempDir::SetUp();
    CaptureStdout();
    initTers();
    GetCapturedStdout();
    now_ = 1000;
  }
  void TearDown() override {
    terRecoverReset();
    TerrainTempDir::TearDown();
  }
  // Tics of the autosave from the clock now_ on, 50 ms apart, until no snapshot is being staged.
  std::string autosave() {
    CaptureStdout();
    terRecoverTic(teras, now_);  // the first tic starts the clock
    now_ += terRecoverIntervalMs;
    for (int i = 0; i < 1000 && (i == 0 || terRecoverBusy()); i++, now_ += 50) terRecoverTic(teras, now_);
    return GetCapturedStdout();
  }
  unsigned now_;
};

TEST_F(Recovery, AutosaveWritesEachChangedChunkOnceInTheChunkFileFormat) {
  trelTerrain *a = findChunk(teras, 0, 0);
  trelTerrain *b = findChunk(teras, -1, 1);
  edit(a, 1.5f);
  edit(b, -2.0f);
  std::string out = autosave();
  EXPECT_NE(out.find("Recovery: 2 chunks written to world-recovery/"), std::string::npos) << out;
  EXPECT_EQ(folderNames(terRecoverDir()), (std::set<std::string>{"00", "-101"}));
  EXPECT_EQ(readBytes(recFile(0, 0)), savedBytes(a));
  EXPECT_EQ(readBytes(recFile(-1, 1)), savedBytes(b));
  EXPECT_FALSE(fileExists("world")) << "the autosave never writes into world/";
  // Unchanged since: the next autosave writes nothing; a new edit is written again.
  out = autosave();
  EXPECT_EQ(out.find("Recovery:"), std::string::npos) << out;
  edit(a, 3.0f);
  out = autosave();
  EXPECT_NE(out.find("Recovery: 1 chunks written"), std::string::npos) << out;
  EXPECT_EQ(readBytes(recFile(0, 0)), savedBytes(a));
}

TEST_F(Recovery, NothingIsWrittenBeforeTheIntervalAndTheSnapshotLandsInOneTic) {
  int n = 0;
  for (ArrayList *block = teras; block; block = block->next) {
    trelTerrain **chunks = (trelTerrain **)arrayListData(block);
    for (int i = 0; i < block->curEles; i++, n++) edit(chunks[i], 0.5f + (float)n);
  }
  terRecoverTicBudgetMs = 0.0;  // one file per tic: the staging spans many tics
  terRecoverTic(teras, now_);
  terRecoverTic(teras, now_ + terRecoverIntervalMs - 1);
  EXPECT_FALSE(terRecoverBusy());
  EXPECT_FALSE(fileExists(terRecoverDir()));
  CaptureStdout();
  terRecoverTic(teras, now_ + terRecoverIntervalMs);
  EXPECT_TRUE(terRecoverBusy());
  EXPECT_EQ(folderNames(terRecoverDir()).size(), 0u) << "the snapshot's tic writes nothing";
  terRecoverTic(teras, now_ + terRecoverIntervalMs + 50);
  // While staged, only ".stage" files exist: a crash now leaves no half-new set behind.
  std::set<std::string> names = folderNames(terRecoverDir());
  EXPECT_EQ(names.size(), 1u);
  EXPECT_NE(names.begin()->find(".stage"), std::string::npos);
  int tics = 2;
  for (; terRecoverBusy() && tics < 200; tics++) {
    terRecoverTic(teras, now_ + terRecoverIntervalMs + 50 * tics);
    names = folderNames(terRecoverDir());
    int finals = 0;
    for (const std::string &s : names) finals += s.find('.') == std::string::npos;
    EXPECT_TRUE(finals == 0 || finals == n) << finals << " of " << n << " after tic " << tics;
  }
  std::string out = GetCapturedStdout();
  terRecoverTicBudgetMs = 1.0;
  EXPECT_EQ(tics, n + 2) << "the snapshot, one file per tic, then the renames in a tic of their own";
  EXPECT_EQ((int)folderNames(terRecoverDir()).size(), n);
  EXPECT_NE(out.find("Recovery: 91 chunks written"), std::string::npos) << out;
}

TEST_F(Recovery, AnEditDuringStagingIsWrittenByTheNextAutosaveNotLost) {
  trelTerrain *a = findChunk(teras, 0, 0);
  edit(a, 1.0f);
  std::string first = savedBytes(a);
  terRecoverTicBudgetMs = 0.0;
  edit(findChunk(teras, 1, 0), 1.0f);
  terRecoverTic(teras, now_);
  terRecoverTic(teras, now_ + terRecoverIntervalMs);  // the snapshot
  terRecoverTic(teras, now_ + terRecoverIntervalMs + 20);  // its first file
  edit(a, 2.0f);
  for (int i = 1; terRecoverBusy() && i < 10; i++) terRecoverTic(teras, now_ + terRecoverIntervalMs + 50 * i);
  terRecoverTicBudgetMs = 1.0;
  EXPECT_EQ(readBytes(recFile(0, 0)), first) << "the snapshot holds the state of its own tic";
  now_ += terRecoverIntervalMs + 1000;
  autosave();
  EXPECT_EQ(readBytes(recFile(0, 0)), savedBytes(a));
}

struct StreamCase {
  const char *name;
  int saving;
  bool edited;
  bool held;
  bool recoveryFileAfter;
  bool worldFileAfter;
};

class RecoveryStream : public Recovery, public ::testing::WithParamInterface<StreamCase> {};

// A changed chunk that streams out with saving off is held, and the next autosave protects its newest state
// as it does a loaded one's; with saving on it goes to world/, and then its older recovery file is stale and
// goes.
TEST_P(RecoveryStream, DroppedChunks) {
  const StreamCase &c = GetParam();
  trelTerrain *far = findChunk(teras, -5, 5);
  if (c.edited) {
    edit(far, 4.0f);
    autosave();  // an earlier recovery file of the chunk
    edit(far, 5.0f);
  }
  std::string want = savedBytes(far);
  int centre[2] = {1, -1};  // a step away: (-5, 5) is now out of the hexagon
  CaptureStdout();
  terRecoverStreamOut(teras, centre, 6, c.saving);
  walkOverEdge(centre, 6, teras, c.saving);
  terRecoverStreamDone();
  GetCapturedStdout();
  EXPECT_EQ(findChunk(teras, -5, 5), nullptr);
  EXPECT_EQ(terHeldCount(), c.held ? 1 : 0);
  EXPECT_EQ(terCountUnsaved(teras), c.held ? 1 : 0);
  now_ += terRecoverIntervalMs;
  autosave();
  EXPECT_EQ(fileExists(recFile(-5, 5)), c.recoveryFileAfter);
  EXPECT_EQ(fileExists(worldFile(-5, 5)), c.worldFileAfter);
  if (c.recoveryFileAfter) {
    EXPECT_EQ(readBytes(recFile(-5, 5)), want);
  }
  if (c.worldFileAfter) {
    EXPECT_EQ(readBytes(worldFile(-5, 5)), want);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RecoveryStream,
                         ::testing::Values(StreamCase{"ChangedSavingOff", 0, true, true, true, false},
                                           StreamCase{"ChangedSavingOn", 1, true, false, false, true},
                                           StreamCase{"UnchangedSavingOff", 0, false, false, false, false},
                                           StreamCase{"UnchangedSavingOn", 1, false, false, false, true}),
                         [](const ::testing::TestParamInfo<StreamCase> &i) { return std::string(i.param.name); });

TEST_F(Recovery, ASaveClearsTheMarksAndTheRecoveryFilesItMadeStale) {
  trelTerrain *a = findChunk(teras, 0, 0);
  edit(a, 1.0f);
  edit(findChunk(teras, 2, 2), 1.0f);
  autosave();
  ASSERT_EQ(folderNames(terRecoverDir()).size(), 2u);
  CaptureStdout();
  EXPECT_EQ(terRecoverSaveWorld(teras), 0);
  GetCapturedStdout();
  EXPECT_EQ(terCountUnsaved(teras), 0);
  EXPECT_FALSE(fileExists(terRecoverDir())) << "nothing left to recover: the folder goes too";
  EXPECT_EQ(readBytes(worldFile(0, 0)), savedBytes(a));
  EXPECT_EQ(folderNames(terWorldDir()).size(), 91u);
}

TEST_F(Recovery, AFailedSaveKeepsTheMarksAndTheRecoveryFiles) {
  trelTerrain *a = findChunk(teras, 0, 0);
  edit(a, 1.0f);
  autosave();
  writeBytes("world", "not a folder");  // no chunk can be written under world/
  CaptureStdout();
  int failed = terRecoverSaveWorld(teras);
  std::string out = GetCapturedStdout();
  EXPECT_EQ(failed, 91);
  EXPECT_NE(out.find("Save: 91 chunks could not be written to world/; their edits stay unsaved"), std::string::npos);
  EXPECT_EQ(terCountUnsaved(teras), 1);
  EXPECT_EQ(readBytes(recFile(0, 0)), savedBytes(a));
}

std::string laterFile(int a, int b) { return std::string(terRecoverDir()) + "later/" + nameOf(a, b); }

TEST_F(Recovery, QuitWithoutSavingRemovesThisRunsFilesAndKeepsTheOnesLeftForLater) {
  // An earlier run's file, left for later.
  trelTerrain *old = initTerrain(6, 3, 0, 3.0f);
  edit(old, 7.0f);
  ASSERT_EQ(saveTerrainFiles(old, terRecoverDir()), 1);
  std::string kept = readBytes(recFile(3, 0));
  freeTerrain(old);
  terRecoverOffer offer = {};
  CaptureStdout();
  terRecoverScan(&offer);
  GetCapturedStdout();
  ASSERT_EQ(offer.count, 1);
  terRecoverLater(&offer);
  EXPECT_FALSE(fileExists(recFile(3, 0)));
  EXPECT_EQ(readBytes(laterFile(3, 0)), kept) << "Later keeps the file apart, in later/";
  // This run edits the same chunk and another: the autosave protects both newest states.
  trelTerrain *same = findChunk(teras, 3, 0);
  edit(same, 1.0f);
  edit(findChunk(teras, 0, 0), 1.0f);
  autosave();
  EXPECT_EQ(readBytes(recFile(3, 0)), savedBytes(same));
  EXPECT_TRUE(fileExists(recFile(0, 0)));
  terRecoverDropSession();
  EXPECT_EQ(folderNames(terRecoverDir()), (std::set<std::string>{"later"}));
  EXPECT_EQ(readBytes(laterFile(3, 0)), kept);
}

// The start-up scan over a folder of every kind of entry.
TEST_F(Recovery, ScanOffersNewerFilesRemovesStaleAndUnfinishedOnesAndReportsDamagedOnesByName) {
  mkdir(terWorldDir(), 0755);
  trelTerrain *a = findChunk(teras, 0, 0);
  trelTerrain *b = findChunk(teras, 1, 0);
  trelTerrain *c = findChunk(teras, 0, 1);
  edit(a, 2.0f);
  edit(b, 3.0f);
  edit(c, 4.0f);
  ASSERT_EQ(saveTerrainFiles(a, terRecoverDir()), 1);  // newer than its world file: offered
  ASSERT_EQ(saveTerrainFiles(b, terRecoverDir()), 1);  // no world file at all: offered
  ASSERT_EQ(saveTerrainFiles(c, terRecoverDir()), 1);  // older than its world file: stale
  ASSERT_EQ(saveTerrainFiles(a, terWorldDir()), 1);
  ASSERT_EQ(saveTerrainFiles(c, terWorldDir()), 1);
  setMtime(worldFile(0, 0), 1000000);
  setMtime(recFile(0, 0), 1000060);
  setMtime(recFile(1, 0), 1000120);
  setMtime(recFile(0, 1), 1000000);
  setMtime(worldFile(0, 1), 1000000);  // the same time: not newer, so stale
  edit(c, 4.5f);  // changed again since its save
  std::string damaged = readBytes(recFile(1, 0)).substr(0, 100);
  writeBytes(recFile(-1, 0), damaged);
  writeBytes(std::string(terRecoverDir()) + "01.stage", "half");
  writeBytes(std::string(terRecoverDir()) + "notes.txt", "the player's own file");
  std::string worldBefore = readBytes(worldFile(0, 0));

  terRecoverOffer offer = {};
  CaptureStdout();
  terRecoverScan(&offer);
  std::string out = GetCapturedStdout();
  EXPECT_EQ(offer.count, 2);
  EXPECT_EQ(offer.damaged, 1);
  EXPECT_EQ(offer.newest, (time_t)1000120);
  EXPECT_NE(out.find("Recovery: world-recovery/-100 failed the chunk file checks; it is left as it is"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("(world-recovery/-100)"), std::string::npos) << "the loader names the file too:\n" << out;
  EXPECT_EQ(readBytes(recFile(-1, 0)), damaged);
  EXPECT_FALSE(fileExists(recFile(0, 1))) << "stale";
  EXPECT_FALSE(fileExists(std::string(terRecoverDir()) + "01.stage"));
  EXPECT_TRUE(fileExists(std::string(terRecoverDir()) + "notes.txt"));

  // Restore: the offered chunks replace the loaded ones as changed chunks; world/ is untouched.
  std::string wantA = savedBytes(a), wantB = savedBytes(b);
  edit(a, 0.0f);
  getTerVert(b, 63)->loc[1] = 0.0f;
  b->unsaved = 0;
  int before = arrayListGetLength(teras);
  terRecoverRestore(&offer, teras);
  EXPECT_EQ(arrayListGetLength(teras), before);
  EXPECT_EQ(savedBytes(findChunk(teras, 0, 0)), wantA);
  EXPECT_EQ(savedBytes(findChunk(teras, 1, 0)), wantB);
  EXPECT_EQ(findChunk(teras, 1, 0)->unsaved, 1);
  EXPECT_EQ(terCountUnsaved(teras), 3);
  EXPECT_EQ(readBytes(worldFile(0, 0)), worldBefore);
  // Restored chunks are on file already: the next autosave writes only the other changed chunk.
  std::string tics = autosave();
  EXPECT_NE(tics.find("Recovery: 1 chunks written"), std::string::npos) << tics;
}

TEST_F(Recovery, DiscardRemovesTheOfferedFilesAndLeavesTheDamagedOnesAlone) {
  edit(findChunk(teras, 0, 0), 2.0f);
  edit(findChunk(teras, 2, -1), 2.0f);
  autosave();
  writeBytes(recFile(4, 0), "garbage");
  terRecoverReset();  // a new run
  terRecoverOffer offer = {};
  CaptureStdout();
  terRecoverScan(&offer);
  GetCapturedStdout();
  ASSERT_EQ(offer.count, 2);
  terRecoverDiscard(&offer);
  EXPECT_EQ(folderNames(terRecoverDir()), (std::set<std::string>{"40"}));
  EXPECT_EQ(readBytes(recFile(4, 0)), "garbage");
  // Without the damaged file the folder itself goes.
  remove(recFile(4, 0).c_str());
  edit(findChunk(teras, 0, 0), 3.0f);
  autosave();
  terRecoverReset();
  CaptureStdout();
  terRecoverScan(&offer);
  GetCapturedStdout();
  terRecoverDiscard(&offer);
  EXPECT_FALSE(fileExists(terRecoverDir()));
}

TEST(RecoveryTime, TodayShowsTheTimeOtherDaysTheDateToo) {
  time_t now = time(nullptr);
  struct tm t = {};
  localtime_r(&now, &t);
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 0;
  time_t morning = mktime(&t);
  char out[32] = {0};
  terRecoverTimeText(out, sizeof(out), morning, morning + 3600);
  EXPECT_STREQ(out, "09:05");
  terRecoverTimeText(out, sizeof(out), morning - 86400, morning);
  char want[32] = {0};
  time_t yesterday = morning - 86400;
  strftime(want, sizeof(want), "%Y-%m-%d 09:05", localtime_r(&yesterday, &t));
  EXPECT_STREQ(out, want);
}

}  // namespace
