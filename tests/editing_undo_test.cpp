// editing_undo_test: undo and redo of strokes restore the saved chunk files byte for byte, the unsaved marks and
// revisions follow, the history is bounded, and chunks dropped, reloaded or missing are handled.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "editing_mesh_check.h"
#include "editing_util.h"
#include "rayFace.h"
#include "terUndo.h"

namespace {

typedef std::map<std::string, std::string> EdFiles;

class EditingUndo : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/editing_undo_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = std::string(tmpl) + "/";
    terUndoClear();
    unit = edMakeUnit(14.0f, 0.5f, 1.0f);  // beside the corner of (0, 0), (1, 0) and (1, -1)
    testing::internal::CaptureStdout();
    edStartWorld(&unit);
    settrelGravity(&unit, teras);
    testing::internal::GetCapturedStdout();
  }
  void TearDown() override {
    edEndWorld();
    std::string cmd = "rm -rf '" + dir + "'";
    EXPECT_EQ(system(cmd.c_str()), 0);
  }
  // Every loaded chunk saved to the folder, as the files' bytes by name.
  EdFiles files() {
    testing::internal::CaptureStdout();
    EdFiles out;
    int n = arrayListGetLength(teras);
    for (int i = 0; i < n; i++) {
      trelTerrain *ter = (trelTerrain *)arrayListGetPointer(teras, i);
      int unsaved = ter->unsaved;
      EXPECT_EQ(saveTerrainFiles(ter, dir.c_str()), 1);
      ter->unsaved = unsaved;  // the marks are what some tests check, not the saving
      char name[64];
      terrainFileName(name, sizeof name, dir.c_str(), ter->chunkCoords[0], ter->chunkCoords[1]);
      std::ifstream in(name, std::ios::binary);
      std::stringstream ss;
      ss << in.rdbuf();
      out[name] = ss.str();
    }
    testing::internal::GetCapturedStdout();
    return out;
  }
  std::string quiet(int (*step)(trelGravity *), int *result) {
    testing::internal::CaptureStdout();
    *result = step(&unit);
    return testing::internal::GetCapturedStdout();
  }
  // One stroke of a varied sequence: push, pull, smooth and paint, in the middle, on borders, at the corner,
  // and many on one spot.
  std::string stroke(int i) {
    static const float spots[5][2] = {{1.1f, 0.7f}, {18.0f, 0.0f}, {15.5f, 2.0f}, {13.0f, -4.0f}, {17.9f, 0.05f}};
    std::mt19937 rng((unsigned)i * 7919u + 3u);
    std::uniform_real_distribution<float> r(-0.4f, 0.4f);
    const float *spot = spots[(i % 3 == 0) ? 1 : (i / 3) % 5];
    float aim[2] = {spot[0] + r(rng), spot[1] + r(rng)};
    if (spot == spots[0]) {
      aim[0] = 14.0f - 4.0f + r(rng);  // keep the middle strokes within reach of the unit
      aim[1] = 1.0f + r(rng);
    }
    float vec[3] = {r(rng), -1.0f, r(rng)};
    float n = std::sqrt(vec[0] * vec[0] + 1.0f + vec[2] * vec[2]);
    for (float &v : vec) v /= n;
    float loc[3] = {aim[0] - vec[0] * 30.0f, 30.0f, aim[1] - vec[2] * 30.0f};
    int kind = i % 4;
    testing::internal::CaptureStdout();
    if (kind == 0) grandBrush(loc, vec, &unit, 1, 0, 0.05f);
    if (kind == 1) grandBrush(loc, vec, &unit, 0, 0, 0.05f);
    if (kind == 2) grandBrush(loc, vec, &unit, 0, 1, 0.05f);
    if (kind == 3) grandBrush(loc, vec, &unit, i % 5, 3, 0.05f);
    return testing::internal::GetCapturedStdout();
  }
  std::string unitOk() {
    if (unit.typeIndex >= 0 && unit.typeIndex <= 6 &&
        (unit.faceIndex < 0 || unit.faceIndex >= unit.terArray[0]->numFaces)) {
      return "unit on face " + std::to_string(unit.faceIndex) + " past the face list";
    }
    return "";
  }
  std::string dir;
  trelGravity unit;
};

trelTerrain *chunkAt(int a, int b) {
  int n = arrayListGetLength(teras);
  for (int i = 0; i < n; i++) {
    trelTerrain *ter = (trelTerrain *)arrayListGetPointer(teras, i);
    if (ter->chunkCoords[0] == a && ter->chunkCoords[1] == b) return ter;
  }
  return nullptr;
}

// Takes chunk (a, b) out of the world list and the unit's slots, as streaming drops it.
void dropChunk(trelGravity *unit, int a, int b) {
  int n = arrayListGetLength(teras);
  for (int i = 0; i < n; i++) {
    trelTerrain *ter = (trelTerrain *)arrayListGetPointer(teras, i);
    if (ter->chunkCoords[0] == a && ter->chunkCoords[1] == b) {
      arrayListRemove(teras, i);
      for (int s = 0; s < 7; s++) {
        if (unit->terArray[s] == ter) unit->terArray[s] = nullptr;
      }
      freeTerrain(ter);
      return;
    }
  }
}

}  // namespace

TEST_F(EditingUndo, EachStrokeUndoesAndRedoesByteForByte) {
  EdFiles start = files();
  std::vector<EdFiles> states = {start};
  int edits = 0;
  for (int i = 0; i < 48; i++) {
    SCOPED_TRACE("stroke " + std::to_string(i));
    EdFiles before = states.back();
    int stepsBefore = terUndoCount();
    std::string out = stroke(i);
    ASSERT_EQ(edBugLines(out), "");
    EdFiles after = files();
    if (after == before) {
      EXPECT_EQ(terUndoCount(), stepsBefore) << "a stroke that changed nothing is no step";
      continue;
    }
    edits++;
    int ok = 0;
    std::string said = quiet(terUndoUndo, &ok);
    ASSERT_EQ(ok, 1) << said;
    ASSERT_TRUE(files() == before) << "undo did not restore the files";
    ASSERT_EQ(unitOk(), "");
    ASSERT_EQ(edCheckSurface(unit.terArray), "");
    said = quiet(terUndoRedo, &ok);
    ASSERT_EQ(ok, 1) << said;
    ASSERT_TRUE(files() == after) << "redo did not give the stroke's files again";
    ASSERT_EQ(unitOk(), "");
    states.push_back(after);
  }
  EXPECT_GT(edits, 30);
  // All the way back, and forward again.
  for (size_t k = states.size() - 1; k > 0; k--) {
    int ok = 0;
    quiet(terUndoUndo, &ok);
    ASSERT_EQ(ok, 1);
    ASSERT_TRUE(files() == states[k - 1]) << "undo " << states.size() - k;
  }
  int ok = 1;
  EXPECT_NE(quiet(terUndoUndo, &ok).find("Undo: nothing to undo"), std::string::npos);
  EXPECT_EQ(ok, 0);
  for (size_t k = 1; k < states.size(); k++) {
    quiet(terUndoRedo, &ok);
    ASSERT_EQ(ok, 1);
  }
  EXPECT_TRUE(files() == states.back());
  EXPECT_NE(quiet(terUndoRedo, &ok).find("Redo: nothing to redo"), std::string::npos);
}

TEST_F(EditingUndo, MarksFollowAndEveryRestoreRenewsTheRevision) {
  std::vector<unsigned> rev0;
  for (int s = 0; s < 7; s++) rev0.push_back(unit.terArray[s]->revision);
  float loc[3] = {18.0f, 30.0f, 0.0f}, vec[3] = {0.0f, -1.0f, 0.0f};
  testing::internal::CaptureStdout();
  grandBrush(loc, vec, &unit, 1, 0, 0.05f);  // on the corner of three chunks
  testing::internal::GetCapturedStdout();
  int changed = 0;
  std::vector<unsigned> rev1;
  for (int s = 0; s < 7; s++) {
    trelTerrain *ter = unit.terArray[s];
    rev1.push_back(ter->revision);
    if (ter->unsaved) {
      changed++;
      EXPECT_NE(ter->revision, rev0[(size_t)s]) << "slot " << s;
    } else {
      EXPECT_EQ(ter->revision, rev0[(size_t)s]) << "an unchanged chunk keeps its revision, slot " << s;
    }
  }
  ASSERT_GE(changed, 2);
  int ok = 0;
  quiet(terUndoUndo, &ok);
  ASSERT_EQ(ok, 1);
  for (int s = 0; s < 7; s++) {
    trelTerrain *ter = unit.terArray[s];
    EXPECT_EQ(ter->unsaved, 0) << "back to the state world/ could hold, slot " << s;
    if (ter->revision != rev1[(size_t)s]) {
      EXPECT_NE(ter->revision, rev0[(size_t)s]) << "a revision is never handed out twice";
    }
  }
  quiet(terUndoRedo, &ok);
  int again = 0;
  for (int s = 0; s < 7; s++) again += unit.terArray[s]->unsaved;
  EXPECT_EQ(again, changed);
  // Saved after the stroke: world/ holds the stroke, so the chunks it undoes become unsaved.
  for (int s = 0; s < 7; s++) unit.terArray[s]->unsaved = 0;
  quiet(terUndoUndo, &ok);
  again = 0;
  for (int s = 0; s < 7; s++) again += unit.terArray[s]->unsaved;
  EXPECT_EQ(again, changed);
}

TEST_F(EditingUndo, HistoryIsDeepAndBounded) {
  for (int i = 0; i < 200; i++) {
    float loc[3] = {11.0f + (float)(i % 5), 30.0f, 1.0f}, vec[3] = {0.0f, -1.0f, 0.0f};
    testing::internal::CaptureStdout();
    grandBrush(loc, vec, &unit, i % 2 == 0 ? 3 : 4, 3, 0.05f);  // every paint changes the texture
    testing::internal::GetCapturedStdout();
    ASSERT_LE(terUndoCount(), terUndoMaxSteps);
    ASSERT_LE(terUndoBytes(), terUndoMaxBytes);
  }
  EXPECT_EQ(terUndoCount(), terUndoMaxSteps);
  EXPECT_GE(terUndoMaxSteps, 64);
  for (int k = 0; k < terUndoMaxSteps; k++) {
    int ok = 0;
    quiet(terUndoUndo, &ok);
    ASSERT_EQ(ok, 1) << "undo " << k;
  }
  int ok = 1;
  quiet(terUndoUndo, &ok);
  EXPECT_EQ(ok, 0);
}

TEST_F(EditingUndo, ChunkDroppedAndReloadedIsStillRestored) {
  EdFiles before = files();  // also world/ for the reload below
  float loc[3] = {11.0f, 30.0f, 1.0f}, vec[3] = {0.0f, -1.0f, 0.0f};
  testing::internal::CaptureStdout();
  grandBrush(loc, vec, &unit, 1, 0, 0.05f);  // only chunk (0, 0) changes
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(unit.terArray[0]->unsaved, 1);
  // Saved, dropped and loaded back from its file, as streaming with saving on does.
  testing::internal::CaptureStdout();
  int saved = saveTerrainFiles(unit.terArray[0], dir.c_str());
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(saved, 1);
  dropChunk(&unit, 0, 0);
  int ok = 1;
  std::string said = quiet(terUndoUndo, &ok);
  EXPECT_EQ(ok, 0);
  EXPECT_NE(said.find("Undo: chunk (0, 0) is not loaded"), std::string::npos) << said;
  EXPECT_EQ(terUndoCursor(), 1) << "the stroke stays in the history";
  int centre[2] = {0, 0};
  testing::internal::CaptureStdout();
  int loaded = loadTerrainOneFilesCoords(teras, dir.c_str(), centre);
  fillTerArray(&unit, teras);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(loaded, 1);
  ASSERT_NE(chunkAt(0, 0), nullptr);
  said = quiet(terUndoUndo, &ok);
  ASSERT_EQ(ok, 1) << said;
  EXPECT_TRUE(files() == before);
  EXPECT_EQ(chunkAt(0, 0)->unsaved, 1) << "world/ holds the stroke, memory the state before it";
  EXPECT_EQ(unitOk(), "");
}

struct EdCustomLog {
  std::vector<std::pair<int, int>> calls;  // (value, redo)
};
EdCustomLog edCustom;
void edCustomApply(const void *data, int redo) { edCustom.calls.push_back({*(const int *)data, redo}); }

TEST_F(EditingUndo, CustomStepsShareTheHistoryWithStrokes) {
  edCustom.calls.clear();
  int value = 41;
  terUndoPushCustom(edCustomApply, &value, sizeof value);
  value = 99;  // the history keeps its own copy
  stroke(4);
  int ok = 0;
  quiet(terUndoUndo, &ok);  // the stroke
  quiet(terUndoUndo, &ok);  // the custom step
  quiet(terUndoRedo, &ok);
  ASSERT_EQ(edCustom.calls.size(), 2u);
  EXPECT_EQ(edCustom.calls[0], std::make_pair(41, 0));
  EXPECT_EQ(edCustom.calls[1], std::make_pair(41, 1));
  int other = 7;
  terUndoPushCustom(edCustomApply, &other, sizeof other);  // ends the redo tail: the stroke is gone
  EXPECT_EQ(terUndoCount(), 2);
  quiet(terUndoRedo, &ok);
  EXPECT_EQ(ok, 0);
  terUndoClear();
  EXPECT_EQ(terUndoCount(), 0);
  EXPECT_EQ(terUndoBytes(), 0u);
  quiet(terUndoUndo, &ok);
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(edCustom.calls.size(), 2u);
}

namespace {

// One dab of a drag: Raise, Lower, Flatten or Push at radius 4 to 20 on a line across the corner of (0, 0), (1, 0)
// and (1, -1), so different chunks change first at different dabs.
std::string dragDab(trelGravity *unit, int i, float ox) {
  static const int kinds[4] = {terEditRaise, terEditRaise, terEditFlatten, 0};
  float x = 12.0f + 0.7f * (float)i - ox, z = -3.0f + 0.5f * (float)i;
  float loc[3] = {x, 30.0f, z}, vec[3] = {0.0f, -1.0f, 0.0f};
  editBrushSize = 4.0f + (float)((i * 5) % 17);
  editBrushStrength = 0.5f + 0.25f * (float)(i % 5);
  testing::internal::CaptureStdout();
  int kind = kinds[i % 4];
  if (kind == terEditFlatten) grandBrushFlatten(loc, vec, unit, 0.4f);
  else grandBrush(loc, vec, unit, i % 3 == 0 ? 0 : 1, kind, 0.05f);
  editBrushSize = 7.0f;
  editBrushStrength = 1.0f;
  return testing::internal::GetCapturedStdout();
}

}  // namespace

// A whole drag, press to release, is one step: undo gives every saved chunk file back byte for byte as it was at
// the press, redo the files at the release, and a second drag stacks on it as its own step.
TEST_F(EditingUndo, ADragIsOneStepByteForByte) {
  EdFiles start = files();
  terUndoGroupBegin();
  std::string out;
  for (int i = 0; i < 14; i++) out += dragDab(&unit, i, 0.0f);
  terUndoGroupEnd();
  ASSERT_EQ(edBugLines(out), "");
  EXPECT_GT(edCountLines(out, "faceToList4()"), 10);
  EdFiles dragged = files();
  ASSERT_FALSE(dragged == start);
  EXPECT_EQ(terUndoCount(), 1);
  terUndoGroupBegin();
  for (int i = 20; i < 26; i++) dragDab(&unit, i, 10.0f);
  terUndoGroupEnd();
  EdFiles second = files();
  EXPECT_EQ(terUndoCount(), 2);
  int ok = 0;
  quiet(terUndoUndo, &ok);
  EXPECT_TRUE(files() == dragged);
  quiet(terUndoUndo, &ok);
  ASSERT_EQ(ok, 1);
  EXPECT_TRUE(files() == start) << "undo of the drag gives the chunks back as they were at the press";
  EXPECT_EQ(unitOk(), "");
  quiet(terUndoRedo, &ok);
  EXPECT_TRUE(files() == dragged);
  quiet(terUndoRedo, &ok);
  EXPECT_TRUE(files() == second);
}

// Undo in the middle of a drag takes back what it did so far; the rest of the drag is a step of its own (the
// undone part is not redone under it).
TEST_F(EditingUndo, UndoDuringADragClosesItsStep) {
  EdFiles start = files();
  terUndoGroupBegin();
  for (int i = 0; i < 6; i++) dragDab(&unit, i, 0.0f);
  int ok = 0;
  quiet(terUndoUndo, &ok);
  ASSERT_EQ(ok, 1);
  EXPECT_TRUE(files() == start);
  for (int i = 6; i < 12; i++) dragDab(&unit, i, 0.0f);
  terUndoGroupEnd();
  EdFiles rest = files();
  EXPECT_EQ(terUndoCount(), 1);
  EXPECT_NE(quiet(terUndoRedo, &ok).find("nothing to redo"), std::string::npos);
  quiet(terUndoUndo, &ok);
  EXPECT_TRUE(files() == start);
  quiet(terUndoRedo, &ok);
  EXPECT_TRUE(files() == rest);
}

// The unit walks into (1, 0) in the middle of the drag: the slots name other chunks from then on, and the one
// step still holds every chunk the drag changed, as it was.
TEST_F(EditingUndo, ADragAcrossAChunkChangeIsOneStep) {
  EdFiles start = files();
  terUndoGroupBegin();
  for (int i = 0; i < 5; i++) dragDab(&unit, i, 0.0f);
  float ox = 0.0f, oz = 0.0f;
  terToWorldNew(1, 0, &ox, &oz, 18.0f);
  unit.position[0] = 19.0f - ox;  // (19, 2) of (0, 0)'s frame lies in (1, 0)
  unit.position[2] = 2.0f - oz;
  unit.position[1] = 3.0f;
  unit.typeIndex = 7;
  unit.chunkCoords[0] = 1;
  unit.chunkCoords[1] = 0;
  fillTerArray(&unit, teras);
  testing::internal::CaptureStdout();
  settrelGravity(&unit, teras);
  testing::internal::GetCapturedStdout();
  std::string out;
  for (int i = 5; i < 12; i++) {
    // The same line of dabs, now in the frame of (1, 0).
    float x = 12.0f + 0.7f * (float)i - ox, z = -3.0f + 0.5f * (float)i - oz;
    float loc[3] = {x, 30.0f, z}, vec[3] = {0.0f, -1.0f, 0.0f};
    testing::internal::CaptureStdout();
    grandBrush(loc, vec, &unit, 1, terEditRaise, 0.05f);
    out += testing::internal::GetCapturedStdout();
  }
  terUndoGroupEnd();
  EXPECT_GT(edCountLines(out, "faceToList4()"), 4);
  EXPECT_EQ(terUndoCount(), 1);
  int ok = 0;
  quiet(terUndoUndo, &ok);
  ASSERT_EQ(ok, 1);
  EXPECT_TRUE(files() == start);
}

// A drag of Lower under the unit digs it down with the ground; undo brings the ground back many units above it,
// and the unit is put back on top of it rather than left underneath to fall for ever.
TEST_F(EditingUndo, UndoOfAPitUnderTheUnitPutsItBackOnTheGround) {
  unit.position[0] = 10.0f;
  unit.position[1] = 0.51f;
  unit.position[2] = 1.0f;
  testing::internal::CaptureStdout();
  settrelGravity(&unit, teras);
  terUndoGroupBegin();
  float loc[3] = {10.0f, 40.0f, 1.0f}, vec[3] = {0.0f, -1.0f, 0.0f};
  editBrushStrength = 2.0f;
  for (int i = 0; i < 8; i++) {
    grandBrush(loc, vec, &unit, 0, terEditRaise, 0.05f);
    // The unit comes down with its ground, as the walking tics would bring it.
    int c = -1, f = -1;
    float scale = 0, barys[2] = {0, 0};
    rayToFace(loc, vec, unit.terArray, &c, &f, &scale, barys);
    unit.position[1] = 40.0f - scale + 0.51f;
    settrelGravity(&unit, teras);
  }
  editBrushStrength = 1.0f;
  terUndoGroupEnd();
  testing::internal::GetCapturedStdout();
  ASSERT_LT(unit.position[1], -6.0f) << "the pit must be deep for this test";
  int ok = 0;
  std::string said = quiet(terUndoUndo, &ok);
  ASSERT_EQ(ok, 1);
  EXPECT_NE(said.find("placing the unit again"), std::string::npos) << said;
  EXPECT_GT(unit.position[1], 0.3f) << "on the ground brought back, not under it";
  EXPECT_LT(unit.position[1], 0.8f);
}
