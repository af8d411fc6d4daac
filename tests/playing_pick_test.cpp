// playing_pick_test: the picking ray against the projection, right-button brushes, structure placement, markers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "logNotice.h"
#include "playing_util.h"
#include "terUndo.h"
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

// ---- drags: the press dabs, every tic after it may dab again where the pointer went, the release ends it ----

namespace {

// The ground point under pixel (x, y) in the centre frame.
bool groundUnder(int x, int y, float *c) {
  float hit[3];
  int slot = mouseEditPick(x, y, hit);
  if (slot < 0) return false;
  float ox = 0, oz = 0;
  terSlotDelta(slot, 0, &ox, &oz);
  c[0] = hit[0] + ox;
  c[1] = hit[1];
  c[2] = hit[2] + oz;
  return true;
}

int edCountLinesIn(const std::string &out, const std::string &text) {
  int n = 0;
  for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) n++;
  return n;
}

float apart(const float *a, const float *b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

}  // namespace

class PlayingDrag : public PlayingPick {
 protected:
  void SetUp() override {
    PlayingPick::SetUp();
    terUndoClear();
    logNoticeReset();
    editBrushSize = 7.0f;
    editBrushStrength = 1.0f;
  }
  void TearDown() override {
    mouseEditDragEnd();
    terUndoClear();
    logNoticeReset();
    editBrushSize = 7.0f;
    editBrushStrength = 1.0f;
    PlayingPick::TearDown();
  }
  // Tics with the pointer at (x, y): the strokes they ran.
  int tics(int n, int x, int y) {
    CaptureStdout();
    mouseEditPointer(x, y);
    for (int i = 0; i < n; i++) mouseEditDragTic();
    return edStrokes(GetCapturedStdout());
  }
  static int edStrokes(const std::string &out) {
    int n = 0;
    for (size_t at = out.find("faceToList4()"); at != std::string::npos; at = out.find("faceToList4()", at + 1)) n++;
    return n;
  }
  int press(int x, int y) {
    CaptureStdout();
    editTerStart(x, y);
    return edStrokes(GetCapturedStdout());
  }
  bool noticeShown(const char *text) {
    const logNoticeLine *shown[logNoticeMax] = {};
    int n = logNoticeShown(logNoticeClock(), shown, logNoticeMax);
    for (int i = 0; i < n; i++) {
      if (std::string(shown[i]->text) == text) return true;
    }
    return false;
  }
};

// Push dabs again only once the pointer's ground point has moved a quarter of the radius from the last dab; the
// whole press-to-release is one undo step.
TEST_F(PlayingDrag, DabsFollowThePointerAQuarterRadiusApart) {
  cheat(0);
  float start[3], c[3];
  ASSERT_TRUE(groundUnder(300, 200, start));
  EXPECT_EQ(press(300, 200), 1);
  EXPECT_EQ(tics(1, 300, 200), 0) << "the press's tic has had its dab";
  EXPECT_EQ(tics(3, 300, 200), 0) << "held still, Push does not pile up";
  // A pointer step whose ground point lies under a quarter of the radius away: no dab yet.
  int x = 300;
  while (groundUnder(x + 1, 200, c) && apart(c, start) < 0.2f * editBrushSize) x++;
  EXPECT_EQ(tics(1, x, 200), 0);
  while (groundUnder(x + 1, 200, c) && apart(c, start) < 0.3f * editBrushSize) x++;
  EXPECT_EQ(tics(1, x + 1, 200), 1);
  EXPECT_EQ(tics(2, x + 1, 200), 0);
  CaptureStdout();
  mouseEditDragEnd();
  GetCapturedStdout();
  EXPECT_EQ(terUndoCount(), 1);
  // The next press starts a new drag.
  press(300, 200);
  mouseEditDragEnd();
  EXPECT_EQ(terUndoCount(), 2);
}

// Raise and Lower build up every tic while held still; the brush radius 20 dab stays one step too.
TEST_F(PlayingDrag, RaiseAndLowerDabEveryTicHeldStill) {
  for (int k : {6, 7}) {
    SCOPED_TRACE(k);
    cheat(k);
    float before[3], after[3];
    ASSERT_TRUE(groundUnder(300, 200, before));
    EXPECT_EQ(press(300, 200), 1);
    EXPECT_EQ(tics(5, 300, 200), 4);
    mouseEditDragEnd();
    ASSERT_TRUE(groundUnder(300, 200, after));
    EXPECT_GT((k == 6 ? 1.0f : -1.0f) * (after[1] - before[1]), 2.5f);
  }
  EXPECT_EQ(terUndoCount(), 2);
}

// Flatten brings the ground it is dragged over toward the height of the point first pressed.
TEST_F(PlayingDrag, FlattenKeepsTheHeightOfTheFirstPoint) {
  float first[3], peak[3];
  ASSERT_TRUE(groundUnder(300, 250, first));
  ASSERT_TRUE(groundUnder(300, 175, peak));
  ASSERT_GT(apart(first, peak), 5.0f);
  editBrushSize = 3.0f;
  cheat(6);  // a narrow bump ahead of the first point
  press(300, 175);
  tics(6, 300, 175);
  mouseEditDragEnd();
  auto heightAt = [](const float *p) {
    float best = -1e9f;
    for (int s = 0; s < 7; s++) {
      float ox = 0, oz = 0;
      terSlotDelta(s, 0, &ox, &oz);
      for (int v = 0; v < gMem->terArray[s]->numVerts; v++) {
        vertTex *vt = getTerVert(gMem->terArray[s], v);
        float dx = vt->loc[0] + ox - p[0], dz = vt->loc[2] + oz - p[2];
        if (vt->exists && dx * dx + dz * dz < 4.0f) best = std::max(best, vt->loc[1]);
      }
    }
    return best;
  };
  ASSERT_GT(heightAt(peak), first[1] + 2.0f);
  editBrushSize = 7.0f;
  cheat(8);
  press(300, 250);
  for (int i = 0; i < 12; i++) {
    tics(1, 300, 175);  // over the bump, and back, so each visit dabs
    tics(1, 300, 250);
  }
  mouseEditDragEnd();
  EXPECT_LT(std::fabs(heightAt(peak) - first[1]), 0.3f);
}

// faceInfo and chunkInfo look once per press; the item bar does nothing on the press; a texture brush drags.
TEST_F(PlayingDrag, OnlySculptingAndTextureBrushesDrag) {
  cheat(4);
  CaptureStdout();
  editTerStart(300, 200);
  mouseEditPointer(320, 180);
  for (int i = 0; i < 4; i++) mouseEditDragTic();
  std::string out = GetCapturedStdout();
  EXPECT_EQ(edCountLinesIn(out, "return: (c:"), 1);
  EXPECT_FALSE(mouseEditDragging());
  actionBarSelected = 1;
  myUis.globScroll.index = 3;
  CaptureStdout();
  editTerStart(300, 200);
  mouseEditDragTic();
  mouseEditPointer(350, 215);
  mouseEditDragTic();
  out = GetCapturedStdout();
  EXPECT_EQ(edCountLinesIn(out, "Texture Brush: 3"), 2);
  mouseEditDragEnd();
  EXPECT_EQ(terUndoCount(), 1);
}

// Ground beyond the reach: the press says so on screen and changes nothing; a drag that leaves the reach says it
// once, dabs nothing out there, and dabs again when back.
TEST_F(PlayingDrag, BeyondTheReachSaysSoAndChangesNothing) {
  const char *far = "Too far to sculpt: walk closer";
  float c[3];
  int y = 200;
  while (groundUnder(300, y - 1, c) && mouseEditInReach(c)) y--;
  int farY = y - 15;
  ASSERT_TRUE(groundUnder(300, farY, c));
  ASSERT_FALSE(mouseEditInReach(c));
  cheat(0);
  Ground before = ground();
  CaptureStdout();
  editTerStart(300, farY);
  std::string out = GetCapturedStdout();
  EXPECT_NE(out.find("lowFace:"), std::string::npos);
  EXPECT_NE(out.find(far), std::string::npos);
  EXPECT_TRUE(noticeShown(far));
  EXPECT_EQ(ground().sum, before.sum);
  mouseEditDragEnd();
  logNoticeReset();

  cheat(6);
  EXPECT_EQ(press(300, 250), 1);
  CaptureStdout();
  mouseEditPointer(300, farY);
  for (int i = 0; i < 6; i++) mouseEditDragTic();
  out = GetCapturedStdout();
  EXPECT_EQ(edStrokes(out), 0);
  EXPECT_EQ(edCountLinesIn(out, far), 1) << "said once while the pointer stays out there";
  EXPECT_TRUE(noticeShown(far));
  EXPECT_EQ(tics(2, 300, 250), 2);
  mouseEditDragEnd();
}

// A drag that passes over a panel dabs nothing through it, even where the ground behind it is within reach.
TEST_F(PlayingDrag, NoDabThroughAPanel) {
  cheat(6);
  press(300, 200);
  int x = -1, y = -1;
  float c[3];
  for (int py = 399; py > 200 && x < 0; py -= 3) {
    for (int px = 0; px < 600 && x < 0; px += 3) {
      if (uiPanelAt(px, py) != uiHitNone && groundUnder(px, py, c) && mouseEditInReach(c)) {
        x = px;
        y = py;
      }
    }
  }
  ASSERT_GE(x, 0) << "no panel over ground within reach";
  EXPECT_EQ(tics(3, x, y), 0);
  EXPECT_EQ(tics(1, 300, 200), 1);
  mouseEditDragEnd();
}

// [ and ] step the radius, with Shift the strength; the brush line names the brush with both (texture brushes
// and Combine with the radius only, the information brushes and the item bar with none).
TEST_F(PlayingDrag, BracketKeysAndTheBrushLine) {
  char line[64];
  cheat(6);
  CaptureStdout();
  keyPress(']');
  keyRelease(']');
  keyPress(']');
  keyRelease(']');
  shiftP = 1;
  keyPress(']');
  keyRelease(']');
  shiftP = 0;
  std::string out = GetCapturedStdout();
  EXPECT_NE(out.find("Brush: radius 9, strength 1.5"), std::string::npos) << out;
  EXPECT_EQ(editBrushSize, 9.0f);
  EXPECT_FLOAT_EQ(editBrushStrength, 1.5f);
  ASSERT_EQ(uiBrushLineText(line, sizeof line), 1);
  EXPECT_STREQ(line, "Raise  r 9  s 1.5");
  CaptureStdout();
  for (int i = 0; i < 12; i++) keyPress('[');
  shiftP = 1;
  for (int i = 0; i < 20; i++) keyPress('[');
  shiftP = 0;
  GetCapturedStdout();
  uiBrushLineText(line, sizeof line);
  EXPECT_STREQ(line, "Raise  r 2  s 0.1");
  struct Case { int bar, index; const char *want; } cases[] = {
    {2, 0, "Push  r 2  s 0.1"}, {2, 8, "Flatten  r 2  s 0.1"}, {2, 3, "Combine  r 2"}, {1, 3, "Snow  r 2"},
    {2, 4, ""}, {2, 5, ""}, {0, 0, ""},
  };
  for (const Case &c : cases) {
    actionBarSelected = c.bar;
    (c.bar == 1 ? myUis.globScroll : myUis.cheatScroll).index = c.index;
    EXPECT_EQ(uiBrushLineText(line, sizeof line), c.want[0] != '\0') << c.want;
    if (c.want[0]) {
      EXPECT_STREQ(line, c.want);
    }
  }
}
