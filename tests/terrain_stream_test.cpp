// terrain_stream_test: the streaming step over a chunk border, with and without saving, in a real world/ folder.
#include <dirent.h>
#include <map>
#include <set>
#include <utility>

#include "terrain_util.h"
#include "trelGravity.h"

namespace {

// Checks which chunks a step loads, drops, generates and saves by comparing sets of chunk
// coordinates taken from the global list teras before and after it. The fixture enters an empty
// temporary folder and builds the start hexagon around (0, 0); step() then moves the centre and
// returns the printed text, whose markers the tests count. Expected sets come from hexagon(),
// which measures distance with the helper hexDist, and are turned into file names to compare with
// the folder. Maps taken before a step hold raw pointers, so afterwards only their keys are used,
// or the pointers are compared without being followed.
typedef std::pair<int, int> Co;

std::map<Co, trelTerrain *> chunksOf(ArrayList *list) {
  std::map<Co, trelTerrain *> out;
  for (int i = 0; i < arrayListGetLength(list); i++) {
    trelTerrain *t = (trelTerrain *)arrayListGetPointer(list, i);
    // The map keeps the first of two chunks with equal coordinates, so a failed insert is the only
    // sign of a duplicate.
    EXPECT_TRUE(out.insert({{t->chunkCoords[0], t->chunkCoords[1]}, t}).second) << "duplicate chunk";
  }
  return out;
}

std::set<Co> hexagon(Co c, int r) {
  std::set<Co> out;
  for (int a = -r; a <= r; a++) {
    for (int b = -r; b <= r; b++) {
      // The square of offsets is cut down to the hexagon: for r = 5, (5, -5) has distance 5 and
      // stays, (5, 1) has 6 and goes. That leaves 91 cells.
      if (hexDist(a, b) <= r) {
        out.insert({c.first + a, c.second + b});
      }
    }
  }
  return out;
}

std::set<Co> keys(const std::map<Co, trelTerrain *> &m) {
  std::set<Co> out;
  for (auto &kv : m) {
    out.insert(kv.first);
  }
  return out;
}

std::set<Co> minus(const std::set<Co> &a, const std::set<Co> &b) {
  std::set<Co> out;
  for (const Co &c : a) {
    if (!b.count(c)) {
      out.insert(c);
    }
  }
  return out;
}

// A missing folder gives the same empty set as an empty one; tests that must tell them apart use
// fileExists.
std::set<std::string> worldFiles() {
  std::set<std::string> out;
  DIR *d = opendir("world");
  if (!d) {
    return out;
  }
  for (struct dirent *e = readdir(d); e; e = readdir(d)) {
    // Besides "." and "..", this skips hidden files only. A leftover .tmp file from a save would
    // still be listed and break the comparisons.
    if (e->d_name[0] != '.') {
      out.insert(e->d_name);
    }
  }
  closedir(d);
  return out;
}

std::string nameOf(Co c) {
  char buf[64] = {0};
  terrainFileName(buf, sizeof(buf), "", c.first, c.second);
  return buf;
}

std::set<std::string> namesOf(const std::set<Co> &cs) {
  std::set<std::string> out;
  for (const Co &c : cs) {
    out.insert(nameOf(c));
  }
  return out;
}

// The loaded hexagon: the chunks closer than the view radius setting.
int loadedRadius() { return terrainViewRadius - 1; }

class TerrainStream : public TerrainTempDir {
 protected:
  void SetUp() override {
    // The base must change into the temporary folder first, because world/ is a relative path that
    // initTers reads.
    TerrainTempDir::SetUp();
    testing::internal::CaptureStdout();
    initTers();
    testing::internal::GetCapturedStdout();
  }
  // One step around c; returns what it printed.
  std::string step(Co c, int saving) {
    int cc[2] = {c.first, c.second};
    testing::internal::CaptureStdout();
    walkOverEdge(cc, terrainViewRadius, teras, saving);
    // Pushes out text still in the stdio buffer before the capture ends, so the counts cover the
    // whole step.
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
  }
};

}  // namespace

TEST_F(TerrainStream, BorderCrossingWithSavingOff) {
  auto before = chunksOf(teras);
  std::string out = step({1, 0}, 0);
  auto after = chunksOf(teras);
  EXPECT_EQ(keys(after), hexagon({1, 0}, loadedRadius()));

  std::set<Co> dropped = minus(keys(before), keys(after));
  std::set<Co> added = minus(keys(after), keys(before));
  // A hexagon of radius 5 moved by one cell loses two of its sides, 6 + 6 chunks sharing one
  // corner, and gains as many: 11 each way.
  EXPECT_EQ(dropped.size(), 11u);
  EXPECT_EQ(added.size(), 11u);
  for (Co c : dropped) {
    // Subtracting 1 measures from the new centre (1, 0): (-5, 0) gives the offset (-6, 0), just
    // one beyond the radius of 5.
    EXPECT_EQ(hexDist(c.first - 1, c.second), 6);
  }
  for (Co c : {Co{-5, 0}, Co{-5, 5}, Co{0, -5}}) {
    EXPECT_TRUE(dropped.count(c));
  }
  for (Co c : {Co{6, 0}, Co{6, -5}, Co{1, 5}}) {
    EXPECT_TRUE(added.count(c));
  }
  EXPECT_EQ(countOf(out, "ter: "), 11);
  EXPECT_EQ(countOf(out, "saveTerrainFiles()"), 0);
  for (auto &kv : after) {
    if (before.count(kv.first)) {
      EXPECT_EQ(kv.second, before[kv.first]) << "a kept chunk must stay the same record";
    }
  }
  EXPECT_FALSE(fileExists("world"));

  // Back again, then a step that changes nothing.
  out = step({0, 0}, 0);
  EXPECT_EQ(keys(chunksOf(teras)), hexagon({0, 0}, loadedRadius()));
  EXPECT_EQ(countOf(out, "ter: "), 11);
  auto settled = chunksOf(teras);
  out = step({0, 0}, 0);
  EXPECT_EQ(out, "");
  // Map equality compares the pointers too, so replacing a chunk with an identical copy would fail
  // here.
  EXPECT_EQ(chunksOf(teras), settled);
  EXPECT_FALSE(fileExists("world"));
}

TEST_F(TerrainStream, BorderCrossingWithSavingOnKeepsEdits) {
  auto before = chunksOf(teras);
  // Both edited chunks lie on the side that the step to (1, 0) drops, and they change different
  // fields, a height and a texture index.
  getTerVert(before[{-5, 0}], 63)->loc[1] = 3.25f;
  getTerVert(before[{0, -5}], 0)->texi = 2;

  std::string out = step({1, 0}, 1);
  std::set<Co> dropped = minus(keys(before), keys(chunksOf(teras)));
  EXPECT_EQ(countOf(out, "saveTerrainFiles()\n"), 11);
  EXPECT_EQ(countOf(out, "ter: "), 11);
  EXPECT_EQ(worldFiles(), namesOf(dropped));
  for (const std::string &f : worldFiles()) {
    // 16 header bytes + 127 vertices of 20 + 216 faces of 12 = 5148.
    EXPECT_EQ(readBytes("world/" + f).size(), 5148u) << f;
  }

  // Walking back loads the dropped chunks, edits included, instead of generating them.
  auto atOne = chunksOf(teras);
  out = step({0, 0}, 1);
  auto back = chunksOf(teras);
  EXPECT_EQ(keys(back), hexagon({0, 0}, loadedRadius()));
  EXPECT_EQ(countOf(out, "ter: "), 0);
  EXPECT_EQ(countOf(out, "saveTerrainFiles()\n"), 11);
  EXPECT_EQ(getTerVertLoc(back[{-5, 0}], 63)[1], 3.25f);
  EXPECT_EQ(getTerVert(back[{0, -5}], 0)->texi, 2);
  std::set<Co> droppedBack = minus(keys(atOne), keys(back));
  std::set<std::string> all = namesOf(dropped);
  for (const std::string &n : namesOf(droppedBack)) {
    all.insert(n);
  }
  EXPECT_EQ(worldFiles(), all);
  // The two dropped sides share no chunk, so 11 + 11 names remain; files that were loaded again
  // stay in the folder.
  EXPECT_EQ(all.size(), 22u);
}

// A stored chunk that cannot be trusted stays missing, so no flat stand-in is ever saved over it.
TEST_F(TerrainStream, CorruptChunkFileStaysMissingAndUntouched) {
  ASSERT_EQ(system("mkdir world"), 0);
  trelTerrain *ter = initTerrain(6, 6, 0, 3.0f);
  getTerVert(ter, 10)->loc[1] = 1.0f;
  ASSERT_EQ(saveTerrainFiles(ter, "world/"), 1);
  freeTerrain(ter);
  std::string cut = readBytes("world/60").substr(0, 2000);  // cut inside the vertices
  writeBytes("world/60", cut);

  std::string out = step({1, 0}, 1);
  auto at = chunksOf(teras);
  // One short of the full 91, and below only 10 of the 11 new chunks are generated.
  EXPECT_EQ(at.size(), 90u);
  EXPECT_EQ(at.count(Co(6, 0)), 0u);
  EXPECT_NE(out.find("Bug : loadVerts (world/60)\n"), std::string::npos) << out;
  EXPECT_EQ(countOf(out, "ter: "), 10);

  trelGravity unit = {};
  unit.chunkCoords[0] = 5;
  unit.chunkCoords[1] = 0;
  fillTerArray(&unit, teras);
  // (6, 0) is the only neighbour of (5, 0) missing from this hexagon, so the one empty slot is its
  // place.
  EXPECT_EQ(unit.terArray[3], nullptr);
  EXPECT_EQ(unit.terArray[0], at[Co(5, 0)]);

  step({0, 0}, 1);
  step({1, 0}, 1);
  EXPECT_FALSE(chunksOf(teras).count({6, 0}));
  EXPECT_EQ(readBytes("world/60"), cut);
}

// The reload with an empty folder leaves no chunk; the slots empty and the next step refills flat chunks.
TEST_F(TerrainStream, ReloadOfAnEmptyWorldThenReset) {
  trelGravity unit = {};
  fillTerArray(&unit, teras);
  ASSERT_NE(unit.terArray[0], nullptr);
  ASSERT_EQ(system("mkdir world"), 0);

  freeWorld(teras);
  teras = initArrayList(10, sizeof(trelTerrain *), 10);
  int mid[2] = {0, 0};
  loadTerrainFilesCoords(teras, "world/", mid, loadedRadius());
  EXPECT_EQ(arrayListGetLength(teras), 0);
  // The slots still point at chunks that freeWorld released; filling them from the empty list must
  // clear all seven.
  fillTerArray(&unit, teras);
  for (int i = 0; i < 7; i++) {
    EXPECT_EQ(unit.terArray[i], nullptr) << "slot " << i;
  }
  std::string out = step({0, 0}, 0);
  EXPECT_EQ(countOf(out, "ter: "), 91);
  EXPECT_EQ(keys(chunksOf(teras)), hexagon({0, 0}, loadedRadius()));
  fillTerArray(&unit, teras);
  EXPECT_NE(unit.terArray[6], nullptr);
}
