// scene_shell_test: the camera over real chunks (the ground under the eye) and placements through the mouse.
#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "playing_util.h"
#include "sceneCam.h"
#include "scenePlace.h"
#include "terUndo.h"
#include "trelStructKeep.h"

namespace {

using SceneShell = PlayingWorld;

// Raises every vertex of the unit's seven chunks within radius of (x, z) (centre frame) by dy.
void raiseGround(float x, float z, float radius, float dy) {
  for (int k = 0; k < 7; k++) {
    trelTerrain *ter = gMem->terArray[k];
    if (!ter) continue;
    float ox = 0.0f, oz = 0.0f;
    terSlotDelta(k, 0, &ox, &oz);
    for (int v = 0; v < terNumVerts(ter); v++) {
      float *p = terVert(ter, v);
      float dx = p[0] + ox - x, dz = p[2] + oz - z;
      if (dx * dx + dz * dz < radius * radius) p[1] += dy;
    }
  }
}

TEST_F(SceneShell, GroundUnderAPointIsTheTopmostFaceOfTheLoadedChunks) {
  float y = -99.0f;
  ASSERT_EQ(sceneGroundUnder(gMem, gMem->position[0], gMem->position[2], &y), 1);
  EXPECT_NEAR(y, 0.0f, 1e-4);
  // On a neighbour chunk, in the centre frame.
  float ox = 0.0f, oz = 0.0f;
  terToWorldNew(0, 1, &ox, &oz, terrainScale);
  raiseGround(ox, oz, 30.0f, 2.5f);
  ASSERT_EQ(sceneGroundUnder(gMem, ox + 1.0f, oz - 2.0f, &y), 1);
  EXPECT_NEAR(y, 2.5f, 1e-4);
  // Beyond the seven chunks nothing is known.
  EXPECT_EQ(sceneGroundUnder(gMem, 500.0f, 500.0f, &y), 0);
}

// A hill behind the walker, higher than the eye: the tic's camera step lifts the eye above it.
TEST_F(SceneShell, EyeIsKeptAboveAHillBehindTheWalker) {
  float eye[3] = {};
  genCamTransVect3rd(myCam, eye);
  raiseGround(eye[0], eye[2], 4.0f, eye[1] + 2.0f);
  float hill = 0.0f;
  ASSERT_EQ(sceneGroundUnder(gMem, eye[0], eye[2], &hill), 1);
  ASSERT_GT(hill, eye[1]);
  float pitch = myCam->rots[0];
  sceneCamKeepAboveGround(myCam, gMem);
  EXPECT_LT(myCam->rots[0], pitch);
  genCamTransVect3rd(myCam, eye);
  float under = 0.0f;
  ASSERT_EQ(sceneGroundUnder(gMem, eye[0], eye[2], &under), 1);
  EXPECT_GE(eye[1], under + sceneCamClearance - 1e-3f);
  // On open ground nothing changes.
  trelCamHome(myCam, gMem->yAngle);
  raiseGround(0.0f, 0.0f, 1000.0f, -1000.0f);
  pitch = myCam->rots[0];
  sceneCamKeepAboveGround(myCam, gMem);
  EXPECT_EQ(myCam->rots[0], pitch);
}

// The ground near the eye is clipped by the near plane: the eye keeps the height at which the ground at the
// picture's lower edge lies beyond it, over flat ground and over pits, while the start-up view stays as it is.
TEST_F(SceneShell, EyeKeepsTheGroundBeyondTheNearPlane) {
  trelCamHome(myCam, gMem->yAngle);
  float startPitch = myCam->rots[0];
  sceneCamKeepAboveGround(myCam, gMem);
  EXPECT_EQ(myCam->rots[0], startPitch);
  struct Case {
    float depth;  // a pit this deep under the walker (0: flat ground)
    float pitch;  // dragged to this pitch first
  };
  const Case cases[] = {{0.0f, -0.1f}, {0.0f, -0.4f}, {10.0f, -0.1f}, {10.0f, -0.785f}, {15.0f, -0.4f},
                        {25.0f, -1.2f}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "pit " << c.depth << ", pitch " << c.pitch);
    raiseGround(gMem->position[0], gMem->position[2], 5.0f, -c.depth);
    gMem->position[1] -= c.depth;
    trelCamHome(myCam, gMem->yAngle);
    myCam->rots[0] = c.pitch;
    sceneCamKeepAboveGround(myCam, gMem);
    float eye[3] = {};
    genCamTransVect3rd(myCam, eye);
    float under = 0.0f;
    ASSERT_EQ(sceneGroundUnder(gMem, eye[0], eye[2], &under), 1);
    EXPECT_GE(eye[1] - under, sceneCamNeedClearance(myCam->rots[0]) - 1e-2f);
    EXPECT_LE(myCam->rots[0], c.pitch);
    raiseGround(gMem->position[0], gMem->position[2], 5.0f, c.depth);
    gMem->position[1] += c.depth;
  }
  // Seen from straight above, the need is the near plane over cos 45 degrees; never less than the clearance.
  EXPECT_NEAR(sceneCamNeedClearance(-1.5707964f), near / 0.70710678f, 1e-3f);
  EXPECT_GE(sceneCamNeedClearance(-0.1f), sceneCamClearance);
}

// Walking off a mound: the ground under the eye steepens the pitch only while it must; once the walker has
// walked on, the tics turn the pitch back to the one the player chose (here the start-up view).
TEST_F(SceneShell, ThePitchComesBackAfterWalkingOffAMound) {
  trelCamHome(myCam, gMem->yAngle);
  const float chosen = myCam->pitchChosen;
  // A mound right behind the walker, under the eye, as high as the eye: straight down is as steep as it goes.
  float eye[3] = {};
  genCamTransVect3rd(myCam, eye);
  raiseGround(eye[0], eye[2], 5.0f, 10.0f);
  sceneCamFollow(myCam, gMem);
  EXPECT_LT(myCam->rots[0], chosen - 0.3f) << "the mound steepens the view";
  EXPECT_EQ(myCam->pitchChosen, chosen);
  // Standing by the mound the view holds still: no swinging between steep and less steep from tic to tic.
  for (int t = 0; t < 5; t++) sceneCamFollow(myCam, gMem);
  float held = myCam->rots[0];
  for (int t = 0; t < 10; t++) {
    sceneCamFollow(myCam, gMem);
    EXPECT_EQ(myCam->rots[0], held) << "tic " << t;
  }
  // Walk forward, away from the mound, until it is well behind the eye.
  wP = 1;
  float steepest = myCam->rots[0];
  for (int t = 0; t < 40; t++) {
    constructMoveVect(gMem);
    gravMoveStart(gMem, teras);
    sceneCamFollow(myCam, gMem);
    steepest = std::fmin(steepest, myCam->rots[0]);
  }
  wP = 0;
  for (int t = 0; t < 40; t++) {
    constructMoveVect(gMem);
    gravMoveStart(gMem, teras);
    sceneCamFollow(myCam, gMem);
  }
  EXPECT_LT(steepest, chosen - 0.3f);
  EXPECT_FLOAT_EQ(myCam->rots[0], chosen) << "the pitch is the chosen one again on flat ground";
  // A pitch dragged by the player is the one it comes back to.
  trelCamOrbit(myCam, 0, 30);
  for (int t = 0; t < 5; t++) sceneCamFollow(myCam, gMem);
  EXPECT_FLOAT_EQ(myCam->rots[0], (float)((double)chosen + 0.3));
  // A distance beyond the zoom limit (the window made wider) comes back within it.
  myCam->distance = 200.0f;
  sceneCamFollow(myCam, gMem);
  EXPECT_FLOAT_EQ(myCam->distance, trelCamZoomLimitNow());
}

// Placements through the mouse path join the one history: undo takes the latest away, redo puts it back,
// the record unchanged; the start-up scene's entities are never touched.
TEST_F(SceneShell, PlacementsAreUndoneAndRedoneInOrder) {
  terUndoClear();
  sceneEntityCount = arrayListGetLength(entities);
  int base = sceneEntityCount;
  chooseStructureItem();
  placeStrutureAt(300, 215);
  ASSERT_EQ(arrayListGetLength(entities), base + 1) << "nothing under (300, 215)";
  myCam->rots[1] = 0.4f;  // the second faces another way
  placeStrutureAt(320, 260);
  ASSERT_EQ(arrayListGetLength(entities), base + 2);
  trelEntity first = *(trelEntity *)arrayListGetPointer(entities, base);
  trelEntity second = *(trelEntity *)arrayListGetPointer(entities, base + 1);
  EXPECT_EQ(terUndoUndo(gMem), 1);
  ASSERT_EQ(arrayListGetLength(entities), base + 1);
  EXPECT_EQ(memcmp(arrayListGetPointer(entities, base), &first, sizeof first), 0);
  EXPECT_EQ(terUndoUndo(gMem), 1);
  EXPECT_EQ(arrayListGetLength(entities), base);
  EXPECT_EQ(terUndoRedo(gMem), 1);
  EXPECT_EQ(terUndoRedo(gMem), 1);
  ASSERT_EQ(arrayListGetLength(entities), base + 2);
  EXPECT_EQ(memcmp(arrayListGetPointer(entities, base), &first, sizeof first), 0);
  EXPECT_EQ(memcmp(arrayListGetPointer(entities, base + 1), &second, sizeof second), 0);
  // A new placement after an undo drops the redo tail.
  EXPECT_EQ(terUndoUndo(gMem), 1);
  placeStrutureAt(280, 300);
  EXPECT_EQ(terUndoRedo(gMem), 0);
  EXPECT_EQ(arrayListGetLength(entities), base + 2);
  terUndoClear();
  sceneEntityCount = 0;
}

}  // namespace

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// The shipped models instead of the fixture's empty ones: their shapes and triangles matter here.
class SceneStructures : public PlayingWorld {
 protected:
  void SetUp() override {
    PlayingWorld::SetUp();
    const char *files[6] = {"PSS1.obj", "tree2UV.obj", "Girl1.obj", "wall1.obj", "icosphere.obj", "furnaceUv.obj"};
    for (int i = 0; i < 6; i++) {
      trelFreeModel((trelModel *)arrayListGetPointer(models, i));
      std::string path = std::string(VIZ_SOURCE_DIR) + "/res/model/" + files[i];
      *(trelModel **)arrayListDataPointer(models, i) = trelMakeModel(path.c_str(), TREL_NO_TEX);
    }
    terUndoClear();
    sceneEntityCount = arrayListGetLength(entities);
  }
  void TearDown() override {
    terUndoClear();
    sceneEntityCount = 0;
    PlayingWorld::TearDown();
  }
  int placed() { return arrayListGetLength(entities) - sceneEntityCount; }
  trelEntity *ent(int i) { return (trelEntity *)arrayListGetPointer(entities, sceneEntityCount + i); }
  // The ground under a structure's centre, found by the shell's own look-up over the unit's seven chunks.
  float groundUnder(const trelEntity *e) {
    float ox = 0.0f, oz = 0.0f, y = -999.0f;
    terToWorldNew(e->chunkCoord[0] - gMem->chunkCoords[0], e->chunkCoord[1] - gMem->chunkCoords[1], &ox, &oz,
                  terrainScale);
    EXPECT_EQ(sceneGroundUnder(gMem, e->loc[0] + ox, e->loc[2] + oz, &y), 1);
    return y;
  }
  void stroke(int cheatIndex, int x, int y) {
    actionBarSelected = 2;
    myUis.cheatScroll.index = cheatIndex;
    CaptureStdout();
    editTerStart(x, y);
    GetCapturedStdout();
  }
};

// Each model of the form places itself, at its scale, its base on the ground under the pointer; strokes of
// Push and Pull under them lift and sink them with the ground, and undoing the strokes puts them back exactly.
TEST_F(SceneStructures, StrokesUnderStructuresKeepTheirBasesOnTheGround) {
  const int pixels[4][2] = {{270, 200}, {330, 205}, {300, 235}, {250, 240}};
  for (int k = 0; k < numItemStructModels; k++) {
    chooseStructureItem(itemStructModels[k].model);
    placeStrutureAt(pixels[k][0], pixels[k][1]);
    ASSERT_EQ(placed(), k + 1) << "nothing under " << pixels[k][0] << ", " << pixels[k][1];
    EXPECT_EQ(ent(k)->model, arrayListGetPointer(models, itemStructModels[k].model));
    EXPECT_EQ(ent(k)->scale, itemStructModels[k].scale);
  }
  trelStructSettle(teras);
  std::vector<float> before;
  for (int k = 0; k < placed(); k++) {
    EXPECT_NEAR(ent(k)->loc[1], trelStructStandY(ent(k)->model, ent(k)->scale, groundUnder(ent(k))), 1e-4) << k;
    before.push_back(ent(k)->loc[1]);
  }
  EXPECT_NEAR(ent(3)->loc[1] - groundUnder(ent(3)), 1.0f, 1e-4);  // the sphere stands on its lowest point
  const int strokes[][3] = {{0, 270, 200}, {0, 275, 205}, {1, 330, 205}, {0, 300, 235}, {0, 300, 230},
                            {1, 250, 240}, {1, 255, 238}, {2, 300, 220}, {0, 265, 210}, {1, 320, 230}};
  int n = (int)(sizeof strokes / sizeof strokes[0]);
  int steps = terUndoCount();
  std::vector<float> after;
  float moved = 0.0f;
  for (int i = 0; i < n; i++) {
    stroke(strokes[i][0], strokes[i][1], strokes[i][2]);
    trelStructSettle(teras);
    for (int k = 0; k < placed(); k++) {
      EXPECT_NEAR(ent(k)->loc[1], trelStructStandY(ent(k)->model, ent(k)->scale, groundUnder(ent(k))), 1e-4)
          << "structure " << k << " after stroke " << i;
    }
  }
  for (int k = 0; k < placed(); k++) {
    after.push_back(ent(k)->loc[1]);
    moved = std::max(moved, std::fabs(after[k] - before[k]));
  }
  ASSERT_GT(moved, 0.3f) << "the strokes did not reach the structures";
  int strokeSteps = terUndoCount() - steps;
  ASSERT_GT(strokeSteps, 0);
  for (int i = 0; i < strokeSteps; i++) ASSERT_EQ(terUndoUndo(gMem), 1);
  trelStructSettle(teras);
  for (int k = 0; k < placed(); k++) EXPECT_EQ(ent(k)->loc[1], before[k]) << "structure " << k << " after the undos";
  for (int i = 0; i < strokeSteps; i++) ASSERT_EQ(terUndoRedo(gMem), 1);
  trelStructSettle(teras);
  for (int k = 0; k < placed(); k++) EXPECT_EQ(ent(k)->loc[1], after[k]) << "structure " << k << " after the redos";
}

// Turning, carrying, putting down and removing through the keys and the right button: one undo step each,
// counted as edits; undone and redone in order.
TEST_F(SceneStructures, KeysTurnMoveAndRemoveAsUndoSteps) {
  chooseStructureItem(5);
  placeStrutureAt(300, 215);
  ASSERT_EQ(placed(), 1);
  trelEntity placedAs = *ent(0);
  int edits = sceneStructEdits, steps = terUndoCount();
  structEditPoint(300, 215);
  ASSERT_EQ(structPointed, ent(0)) << "the pointer is on the furnace it just placed";
  structEditPoint(300, 60);
  EXPECT_EQ(structPointed, nullptr);  // over the ground beyond it
  ASSERT_EQ(structEditKey('.', 300, 215), 1);
  EXPECT_FLOAT_EQ(ent(0)->rots[1], sceneWrapYaw(placedAs.rots[1] - structTurnStep));
  ASSERT_EQ(structEditKey(',', 300, 215), 1);
  ASSERT_EQ(structEditKey(',', 300, 215), 1);
  EXPECT_NEAR(ent(0)->rots[1], sceneWrapYaw(placedAs.rots[1] + structTurnStep), 1e-6);
  trelEntity turned = *ent(0);
  // M picks it up; it follows the pointer over the ground, its base on it; M again puts it back.
  ASSERT_EQ(structEditKey('m', 300, 215), 1);
  ASSERT_EQ(structCarried, ent(0));
  structEditPoint(360, 250);
  EXPECT_NE(ent(0)->loc[0], turned.loc[0]);
  ASSERT_EQ(structEditKey('m', 360, 250), 1);
  EXPECT_EQ(structCarried, nullptr);
  EXPECT_EQ(memcmp(ent(0)->loc, turned.loc, sizeof turned.loc), 0);
  EXPECT_EQ(terUndoCount(), steps + 3) << "three turns; carrying back and forth is no step";
  // Carried, turned on the way, and put down by a right press; its release places nothing, even away from it.
  structEditKey('m', 300, 215);
  structEditKey('.', 300, 215);
  structEditPoint(360, 250);
  ASSERT_EQ(structEditRightPress(360, 250), 1);
  mouseReleaseAt(1, 300, 150);
  ASSERT_EQ(placed(), 1);
  trelEntity moved = *ent(0);
  EXPECT_FLOAT_EQ(moved.rots[1], turned.rots[1] - structTurnStep);
  EXPECT_NEAR(moved.loc[1], trelStructStandY(moved.model, moved.scale, groundUnder(&moved)), 1e-4);
  EXPECT_EQ(structEditRightPress(360, 250), 0);  // nothing carried: the press is a brush's again
  // Delete takes the structure under the pointer.
  ASSERT_EQ(structEditKey(SDLK_DELETE, 360, 250), 1);
  EXPECT_EQ(placed(), 0);
  EXPECT_EQ(terUndoCount(), steps + 5);
  EXPECT_EQ(sceneStructEdits, edits + 5);
  // Back through the steps: the removal, the move, the turns; then forward again.
  CaptureStdout();
  ASSERT_EQ(terUndoUndo(gMem), 1);
  ASSERT_EQ(placed(), 1);
  EXPECT_EQ(memcmp(ent(0)->loc, moved.loc, sizeof moved.loc), 0);
  ASSERT_EQ(terUndoUndo(gMem), 1);
  EXPECT_EQ(memcmp(ent(0)->loc, turned.loc, sizeof turned.loc), 0);
  EXPECT_EQ(ent(0)->rots[1], turned.rots[1]);
  EXPECT_EQ(memcmp(ent(0)->chunkCoord, turned.chunkCoord, sizeof turned.chunkCoord), 0);
  for (int i = 0; i < 3; i++) ASSERT_EQ(terUndoUndo(gMem), 1);
  EXPECT_EQ(ent(0)->rots[1], placedAs.rots[1]);
  ASSERT_EQ(terUndoUndo(gMem), 1);
  EXPECT_EQ(placed(), 0);
  for (int i = 0; i < 6; i++) ASSERT_EQ(terUndoRedo(gMem), 1);
  std::string trace = GetCapturedStdout();
  EXPECT_EQ(placed(), 0);
  EXPECT_NE(trace.find("Undo: the removal of a structure"), std::string::npos) << trace;
  EXPECT_NE(trace.find("Redo: the move of a structure"), std::string::npos) << trace;
  EXPECT_EQ(sceneStructEdits, edits + 5 + 12);
}

// With nothing under the pointer, , and . turn the preview: the next placement carries the turn. An undo while
// a structure is carried puts it back first, then undoes the last step.
TEST_F(SceneStructures, ThePreviewTurnsAndAnUndoLetsACarriedStructureGo) {
  chooseStructureItem(3);
  myCam->rots[1] = 0.25f;
  ASSERT_EQ(structEditKey(',', 300, 60), 1);
  ASSERT_EQ(structEditKey(',', 300, 60), 1);
  EXPECT_NEAR(structPreviewTurn, 2 * structTurnStep, 1e-6);
  placeStrutureAt(300, 215);
  ASSERT_EQ(placed(), 1);
  EXPECT_NEAR(ent(0)->rots[1], -0.25f + 2 * structTurnStep, 1e-6);
  EXPECT_EQ(ent(0)->model, arrayListGetPointer(models, 3));
  trelEntity wall = *ent(0);
  // No placement into a structure: a release over one places nothing.
  mouseReleaseAt(1, 300, 215);
  EXPECT_EQ(placed(), 1);
  structEditKey('m', 300, 215);
  structEditPoint(360, 250);
  ASSERT_NE(ent(0)->loc[0], wall.loc[0]);
  keyPress(SDLK_LCTRL);
  CaptureStdout();
  keyPress('z');
  std::string trace = GetCapturedStdout();
  keyRelease('z');
  keyRelease(SDLK_LCTRL);
  EXPECT_EQ(structCarried, nullptr);
  EXPECT_NE(trace.find("goes back where it stood"), std::string::npos) << trace;
  EXPECT_EQ(placed(), 0) << "the undo took the placement back";
}

// A saved structure turned, moved or removed through the keys is an unsaved change, the autosave's copy holds
// the change, and its undo makes the world as saved again; a stroke that only lifts it is no change of its own.
TEST_F(SceneStructures, EditsOfASavedStructureAreUnsavedAndReachTheAutosave) {
  chooseStructureItem(5);
  placeStrutureAt(300, 215);
  ASSERT_EQ(placed(), 1);
  trelStructMarkSaved();  // as a save leaves it
  ASSERT_EQ(trelStructUnsaved(), 0);
  auto copyOf = []() {
    int size = 0;
    char *bytes = trelStructRecoverText(&size);
    std::string text = bytes ? std::string(bytes, (size_t)size) : std::string();
    free(bytes);
    return text;
  };
  auto num = [](float v) {
    char t[32];
    snprintf(t, sizeof t, " %.9g ", (double)v);
    return std::string(t);
  };
  struct edit {
    const char *what;
    void (*run)();
  };
  const edit edits[] = {
      {"turn", [] { structEditKey('.', 300, 215); }},
      {"move",
       [] {
         structEditKey('m', 300, 215);
         structEditPoint(360, 250);
         structEditRightPress(360, 250);
         mouseReleaseAt(1, 360, 250);
       }},
      {"removal", [] { structEditKey(SDLK_DELETE, 300, 215); }},
  };
  for (const edit &e : edits) {
    SCOPED_TRACE(e.what);
    e.run();
    EXPECT_EQ(trelStructUnsaved(), 1);
    std::string kept = copyOf();
    if (placed() == 0) {
      EXPECT_EQ(kept, "vizezuz structures 1\n0\n");
    } else {
      EXPECT_NE(kept.find(num(ent(0)->loc[0])), std::string::npos) << kept;
      EXPECT_NE(kept.find(num(ent(0)->rots[1])), std::string::npos) << kept;
    }
    CaptureStdout();
    ASSERT_EQ(terUndoUndo(gMem), 1);
    GetCapturedStdout();
    EXPECT_EQ(trelStructUnsaved(), 0);
    EXPECT_EQ(copyOf(), "") << "nothing unsaved, nothing for the autosave";
  }
  ASSERT_EQ(placed(), 1);
  float y = ent(0)->loc[1];
  stroke(1, 300, 215);  // Pull under it
  trelStructSettle(teras);
  ASSERT_GT(ent(0)->loc[1], y + 0.1f) << "the stroke did not lift it";
  EXPECT_EQ(trelStructUnsaved(), 0) << "its height follows the ground, which the chunks' count covers";
}

}  // namespace
