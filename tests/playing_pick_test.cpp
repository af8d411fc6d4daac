// playing_pick_test: the picking ray against the projection, right-button brushes, structure placement, markers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "playing_util.h"
#include "trel/kolt.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

static const double kPi = 3.14159265358979323846;

class PlayingPick : public PlayingWorld {
 protected:
  // Sum, lowest and highest y and the painted count over the unit's seven chunks.
  struct Ground { double sum; float low, high; int snow; int verts; };
  Ground ground() {
    Ground g = {0.0, 1e9f, -1e9f, 0, 0};
    for (int s = 0; s < 7; s++) {
      trelTerrain *t = gMem->terArray[s];
      for (int v = 0; t && v < t->numVerts; v++) {
        vertTex *vt = getTerVert(t, v);
        g.sum += vt->loc[1];
        g.low = std::min(g.low, vt->loc[1]);
        g.high = std::max(g.high, vt->loc[1]);
        g.snow += vt->texi == 3;
        g.verts++;
      }
    }
    return g;
  }
  void cheat(int index) {
    actionBarSelected = 2;
    myUis.cheatScroll.index = index;
  }
};

TEST_F(PlayingPick, CentreAndEdgeRaysOfA1280x720Window) {
  screenDims[0] = 1280;
  screenDims[1] = 720;
  myCam->rots[0] = myCam->rots[1] = 0.0f;
  float d[4] = {0, 0, 0, 7};
  makeClickVect(640, 360, d);
  EXPECT_NEAR(d[0], 0.0f, 1e-6);
  EXPECT_NEAR(d[1], 0.0f, 1e-6);
  EXPECT_NEAR(d[2], 1.0f, 1e-6);
  EXPECT_EQ(d[3], 0.0f);
  makeClickVect(0, 360, d);
  EXPECT_NEAR(d[0] / d[2], -16.0 / 9.0, 1e-5);  // x before normalising is -16/9 against z 1
  EXPECT_NEAR(d[0] * d[0] + d[1] * d[1] + d[2] * d[2], 1.0, 1e-6);
}

TEST_F(PlayingPick, EveryRayProjectsBackOntoItsPixel) {
  // The ray must agree with the drawn picture: a point along it lands on the clicked pixel.
  const float rots[][2] = {{(float)(-kPi / 4), 0.0f}, {-0.3f, 0.7f}, {-1.2f, -2.5f}};
  const int pixels[][2] = {{300, 200}, {0, 0}, {599, 399}, {100, 350}, {550, 20}};
  for (const auto &r : rots) {
    myCam->rots[0] = r[0];
    myCam->rots[1] = r[1];
    makeProjMatrix(myCam);
    float eye[3];
    genCamTransVect3rd(myCam, eye);
    for (const auto &px : pixels) {
      float d[4];
      makeClickVect(px[0], px[1], d);
      float p[4] = {eye[0] + 30 * d[0], eye[1] + 30 * d[1], eye[2] + 30 * d[2], 1.0f};
      float c[4];
      matVectMult(projMatrix, p, c);
      ASSERT_GT(c[3], 0.0f);
      EXPECT_NEAR((c[0] / c[3] + 1) / 2 * 600, px[0], 0.02) << r[0] << " " << r[1];
      EXPECT_NEAR((1 - c[1] / c[3]) / 2 * 400, px[1], 0.02) << r[0] << " " << r[1];
    }
  }
  free(projMatrix);
  projMatrix = nullptr;
}

TEST_F(PlayingPick, PushAndPullAtTheWindowCentreShapeTheGroundInFrontOfTheUnit) {
  Ground before = ground();
  EXPECT_EQ(before.low, 0.0f);
  cheat(0);  // "Push"
  CaptureStdout();
  editTerStart(300, 200);
  std::string out = GetCapturedStdout();
  EXPECT_NE(out.find("lowFace: "), std::string::npos);
  Ground pushed = ground();
  EXPECT_LT(pushed.low, -0.5f);
  EXPECT_LT(pushed.sum, before.sum - 1.0);
  cheat(1);  // "Pull" twice lifts it above where it was
  editTerStart(300, 200);
  editTerStart(300, 200);
  EXPECT_GT(ground().high, 0.5f);
}

TEST_F(PlayingPick, InfoBrushesAndCombineChangeNothing) {
  Ground before = ground();
  for (int k : {3, 4, 5}) {  // "Combine", "faceInfo", "chunkInfo"
    cheat(k);
    CaptureStdout();
    editTerStart(300, 200);
    std::string out = GetCapturedStdout();
    if (k == 4) {
      EXPECT_NE(out.find("return: (c: 0)"), std::string::npos) << out;
    }
    if (k == 5) {
      EXPECT_NE(out.find("chunkBrush"), std::string::npos) << out;
    }
    Ground after = ground();
    EXPECT_EQ(after.sum, before.sum);
    EXPECT_EQ(after.verts, before.verts);
  }
}

TEST_F(PlayingPick, SnowTextureBrushPaintsIndexThree) {
  actionBarSelected = 1;
  myUis.globScroll.index = 3;  // "Snow"
  CaptureStdout();
  editTerStart(300, 200);
  std::string out = GetCapturedStdout();
  EXPECT_NE(out.find("Texture Brush: 3\n"), std::string::npos);
  Ground g = ground();
  EXPECT_GT(g.snow, 3);
  EXPECT_EQ(g.low, 0.0f);  // painting moves nothing
  // An empty or out-of-range selection does nothing at all.
  myUis.globScroll.index = 9;
  CaptureStdout();
  editTerStart(300, 200);
  EXPECT_EQ(GetCapturedStdout().find("Texture Brush"), std::string::npos);
  actionBarSelected = 0;  // the item bar: nothing on the press
  CaptureStdout();
  editTerStart(300, 200);
  EXPECT_EQ(GetCapturedStdout().find("grandBrush"), std::string::npos);
}

TEST_F(PlayingPick, StructuresLandOnTheGroundInTheChunkThatWasHit) {
  myCam->rots[1] = 0.3f;
  chooseStructureItem();
  placeStrutureAt(300, 200);
  ASSERT_EQ(arrayListGetLength(entities), 1);
  trelEntity *e = (trelEntity *)arrayListGetPointer(entities, 0);
  EXPECT_EQ(e->model, arrayListGetPointer(models, 5));
  EXPECT_EQ(e->chunkCoord[0], 0);
  EXPECT_EQ(e->chunkCoord[1], 0);
  EXPECT_NEAR(e->loc[1], 0.0f, 1e-5);
  EXPECT_FLOAT_EQ(e->rots[1], -0.3f);
  EXPECT_FLOAT_EQ(e->scale, 1.0f);

  // Looking far ahead over the border into chunk (0, 1): stored in that chunk's frame and coordinates.
  myCam->rots[1] = 0.0f;
  myCam->rots[0] = -0.5f;
  gMem->position[2] = 12.0f;
  float eye[3], d[4];
  genCamTransVect3rd(myCam, eye);
  makeClickVect(300, 200, d);
  float t = -eye[1] / d[1];
  float hitZ = eye[2] + t * d[2];
  ASSERT_GT(hitZ, 15.6f);
  placeStrutureAt(300, 200);
  ASSERT_EQ(arrayListGetLength(entities), 2);
  e = (trelEntity *)arrayListGetPointer(entities, 1);
  EXPECT_EQ(e->chunkCoord[0], 0);
  EXPECT_EQ(e->chunkCoord[1], 1);
  float ox, oz;
  terToWorldNew(0, 1, &ox, &oz, terrainScale);
  EXPECT_NEAR(e->loc[2] + oz, hitZ, 0.15);  // the 0.05 picking sphere meets the ground a little early
  EXPECT_NEAR(e->loc[1], 0.0f, 1e-4);

  // Over the sky: nothing.
  myCam->rots[0] = -0.4f;
  placeStrutureAt(300, 0);
  EXPECT_EQ(arrayListGetLength(entities), 2);
}

TEST_F(PlayingPick, MarkersAreStoredRelativeToTheChunkHoldingTheEye) {
  enableFloatingList = 1;
  initFloatingList();
  ASSERT_NE(floatingList, nullptr);
  gMem->position[2] = -12.0f;  // the eye, 7.07 behind, lies over chunk (0, -1)
  cheat(3);
  editTerStart(300, 200);
  ASSERT_EQ(arrayListGetLength(floatingList), 2);
  float eye[3], d[4];
  genCamTransVect3rd(myCam, eye);
  makeClickVect(300, 200, d);
  float ox, oz;
  terToWorldNew(0, -1, &ox, &oz, terrainScale);
  floatingEle *s = (floatingEle *)arrayListDataPointer(floatingList, 0);
  floatingEle *g = (floatingEle *)arrayListDataPointer(floatingList, 1);
  EXPECT_EQ(s->id, 0);
  EXPECT_EQ(g->id, 1);
  for (floatingEle *m : {s, g}) {
    EXPECT_EQ(m->chunkCoords[0], 0);
    EXPECT_EQ(m->chunkCoords[1], -1);
  }
  EXPECT_NEAR(s->shape.sphere.pos[2], eye[2] - oz, 1e-4);
  EXPECT_FLOAT_EQ(s->shape.sphere.scale, 1.0f);
  EXPECT_NEAR(g->shape.seg.point0[1], eye[1], 1e-5);
  for (int i = 0; i < 3; i++) EXPECT_NEAR(g->shape.seg.point1[i] - g->shape.seg.point0[i], d[i], 1e-5);
  drawFloatingEles();
}
