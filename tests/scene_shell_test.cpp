// scene_shell_test: the camera over real chunks (the ground under the eye) and placements through the mouse.
#include <gtest/gtest.h>

#include <cmath>

#include "playing_util.h"
#include "sceneCam.h"
#include "settings.h"
#include "terUndo.h"

namespace {

using SceneShell = PlayingWorld;

// Raises every vertex of the unit's seven chunks within radius of (x, z) (centre frame) by dy.
void raiseGround(float x, float z, float radius, float dy) {
  for (int k = 0; k < 7; k++) {
    trelTerrain *ter = gMem->terArray[k];
    if (!ter) continue;
    float ox = 0.0f, oz = 0.0f;
    terToWorldNew(chunkArrayCoords[k][0], chunkArrayCoords[k][1], &ox, &oz, terrainScale);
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
