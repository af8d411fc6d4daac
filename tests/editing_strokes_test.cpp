// editing_strokes_test: many seeded random strokes around the unit, across borders and three-chunk corners;
// after each one the mesh must be whole, consistent, crack-free and survive a save and load byte for byte.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>

#include "editing_mesh_check.h"
#include "editing_util.h"

namespace {

// Faces must name three distinct live vertices; counts must match the lists.
std::string checkChunkRecords(trelTerrain *ter) {
  std::ostringstream err;
  if (ter->numVerts != arrayListGetLength(ter->verts) || ter->numFaces != arrayListGetLength(ter->faces)) {
    err << "counts " << ter->numVerts << "/" << ter->numFaces << " vs lists " << arrayListGetLength(ter->verts)
        << "/" << arrayListGetLength(ter->faces);
    return err.str();
  }
  for (int f = 0; f < ter->numFaces; f++) {
    EdTri t = edFace(ter, f);
    for (int i = 0; i < 3; i++) {
      if (t[i] < 0 || t[i] >= ter->numVerts) {
        err << "face " << f << " index " << t[i] << " out of range";
        return err.str();
      }
      if (getTerVert(ter, t[i])->exists != 1) {
        err << "face " << f << " names retired vertex " << t[i];
        return err.str();
      }
    }
    if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) {
      err << "face " << f << " repeats a vertex";
      return err.str();
    }
  }
  return "";
}

// The gap report as seen from the chunk at (a, b): its own slots filled from the world list.
std::string gapReportAround(int a, int b) {
  trelGravity probe = edMakeUnit(0, 0, 0);
  probe.chunkCoords[0] = a;
  probe.chunkCoords[1] = b;
  fillTerArray(&probe, teras);
  testing::internal::CaptureStdout();
  totalEdgeCheck(probe.terArray);
  return testing::internal::GetCapturedStdout();
}

std::string checkSaveLoad(trelTerrain *ter, const std::string &dir) {
  std::string folder = dir + "/";
  testing::internal::CaptureStdout();
  int saved = saveTerrainFiles(ter, folder.c_str());
  ArrayList *list = initArrayList(10, sizeof(trelTerrain *), 10);
  int loaded = loadTerrainOneFilesCoords(list, folder.c_str(), ter->chunkCoords);
  testing::internal::GetCapturedStdout();
  std::string err;
  if (saved != 1 || loaded != 1) {
    err = "save " + std::to_string(saved) + " load " + std::to_string(loaded);
  } else {
    trelTerrain *back = (trelTerrain *)arrayListGetPointer(list, 0);
    if (edChunkBytes(back) != edChunkBytes(ter) || back->chunkCoords[0] != ter->chunkCoords[0] ||
        back->chunkCoords[1] != ter->chunkCoords[1]) {
      err = "loaded chunk differs";
    }
  }
  freeWorld(list);
  return err;
}

struct StrokeRun {
  unsigned seed;
  EdPos unitAt;  // the unit's start, in chunk (0, 0)
  std::vector<EdPos> spots;  // where most strokes land
  float jitter;              // how far from its spot a stroke may land
  float pushShare;           // share of pushes; the rest is split evenly between pull, smooth and paint
  float shrinkAt;            // shrinkEdge for the run: above 1 it makes collapses common
};

// Test listings name a run by its seed.
void PrintTo(const StrokeRun &run, std::ostream *os) { *os << "seed " << run.seed; }

class EditingStrokes : public testing::TestWithParam<StrokeRun> {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/editing_strokes_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    edEndWorld();
    std::string cmd = "rm -rf '" + dir + "'";
    EXPECT_EQ(system(cmd.c_str()), 0);
  }
  std::string dir;
};

// One random stroke: a ray onto a point within reach of the unit. Most strokes return to a few spots
// near the unit, so pits, ridges and drifted faces build up where chunks meet.
void randomStroke(std::mt19937 *rng, trelGravity *unit, const StrokeRun &run, std::string *kind) {
  const std::vector<EdPos> &spots = run.spots;
  std::uniform_real_distribution<float> unitR(0.0f, 1.0f);
  float ang = unitR(*rng) * 6.2831853f;
  float rad = 8.3f * std::sqrt(unitR(*rng));
  float aim[3] = {unit->position[0] + rad * std::cos(ang), 0.0f, unit->position[2] + rad * std::sin(ang)};
  if (unitR(*rng) < 0.7f) {
    const EdPos &spot = spots[(size_t)(unitR(*rng) * (float)spots.size()) % spots.size()];
    aim[0] = spot[0] + (unitR(*rng) - 0.5f) * 2.0f * run.jitter;
    aim[2] = spot[2] + (unitR(*rng) - 0.5f) * 2.0f * run.jitter;
  }
  float vec[3] = {(unitR(*rng) - 0.5f) * 1.2f, -1.0f, (unitR(*rng) - 0.5f) * 1.2f};
  float n = std::sqrt(vec[0] * vec[0] + vec[1] * vec[1] + vec[2] * vec[2]);
  for (float &v : vec) {
    v /= n;
  }
  float loc[3] = {aim[0] - vec[0] * 30.0f, 30.0f * -vec[1], aim[2] - vec[2] * 30.0f};
  float roll = unitR(*rng);
  int pick = roll < run.pushShare ? 0 : 1 + (int)((roll - run.pushShare) / (1.0f - run.pushShare) * 3.0f);
  if (pick == 0) {
    *kind = "push";
    grandBrush(loc, vec, unit, 1, 0, 0.05f);
  } else if (pick == 1) {
    *kind = "pull";
    grandBrush(loc, vec, unit, 0, 0, 0.05f);
  } else if (pick == 2) {
    *kind = "smooth";
    grandBrush(loc, vec, unit, 0, 1, 0.05f);
  } else {
    *kind = "paint";
    grandBrush(loc, vec, unit, (int)(unitR(*rng) * 5.0f), 3, 0.05f);
  }
}

// Every invariant after a stroke; empty when all hold.
std::string checkWorld(trelGravity *unit, const std::string &dir) {
  for (int s = 0; s < 7; s++) {
    trelTerrain *ter = unit->terArray[s];
    if (!ter) {
      return "slot " + std::to_string(s) + " empty";
    }
    std::string err = checkChunkRecords(ter);
    if (err.empty()) {
      err = checkSaveLoad(ter, dir);
    }
    if (!err.empty()) {
      return "slot " + std::to_string(s) + ": " + err;
    }
    std::string gaps = gapReportAround(ter->chunkCoords[0], ter->chunkCoords[1]);
    if (gaps.find("\tGAP") != std::string::npos) {
      return "slot " + std::to_string(s) + " gap report:\n" + gaps.substr(0, 2000);
    }
  }
  std::string surface = edCheckSurface(unit->terArray);
  if (!surface.empty()) {
    return "surface: " + surface;
  }
  if (unit->typeIndex >= 0 && unit->typeIndex <= 6 &&
      (unit->faceIndex < 0 || unit->faceIndex >= unit->terArray[0]->numFaces)) {
    return "unit on face " + std::to_string(unit->faceIndex) + " past the face list";
  }
  return "";
}


}  // namespace

TEST_P(EditingStrokes, ThreeHundredStrokesKeepTheMeshWhole) {
  const StrokeRun run = GetParam();
  trelGravity unit = edMakeUnit(run.unitAt[0], run.unitAt[1], run.unitAt[2]);
  testing::internal::CaptureStdout();
  edStartWorld(&unit);
  settrelGravity(&unit, teras);
  testing::internal::GetCapturedStdout();
  std::mt19937 rng(run.seed);
  shrinkEdge = run.shrinkAt;
  int edited = 0, collapses = 0, rehomed = 0, kept = 0;
  for (int i = 0; i < 300; i++) {
    std::string kind;
    testing::internal::CaptureStdout();
    randomStroke(&rng, &unit, run, &kind);
    std::string out = testing::internal::GetCapturedStdout();
    edited += out.find("faceToList4()") != std::string::npos ? 1 : 0;
    collapses += edCountLines(out, "EdgeTooShort");
    rehomed += edCountLines(out, "lowestI");
    kept += edCountLines(out, "EdgeKept") + edCountLines(out, "copy limit");
    std::string err = out.find("\tGAP") != std::string::npos ? "the stroke's gap report:\n" + out : checkWorld(&unit, dir);
    if (err.empty() && !edBugLines(out).empty()) {
      err = "the stroke reported an impossible state:\n" + edBugLines(out);
    }
    ASSERT_EQ(err, "") << "seed " << run.seed << " stroke " << i << " (" << kind << ")";
  }
  EXPECT_GT(edited, 40) << "a pit dug too deep puts later strokes out of reach";
  if (run.shrinkAt > 1.0f) {
    EXPECT_GT(collapses, 20) << "this run is meant to collapse edges";
  }
  printf("seed %u: %d strokes edited, %d collapses, %d kept out, %d faces re-homed\n", run.seed, edited, collapses,
         kept, rehomed);
}

// Runs 1-4 and 6-7 work around the corners where (0, 0) meets (1, 0) and (1, -1), or (-1, 1) and (0, 1);
// runs 3 and 5 along the sides towards (0, -1) and (0, 1). Runs 4 and 5 dig in one place, run 6 mostly
// pushes, and runs 7 and 8 collapse edges below 2.2 so the collapse pass works across borders too. Runs 9 and 10
// work one spot again and again, in the middle of (0, 0) and on the three-chunk corner (collapsing below 2.2).
INSTANTIATE_TEST_SUITE_P(
    Seeds, EditingStrokes,
    testing::Values(StrokeRun{1, {13.0f, 0.5f, 2.0f}, {{18, 0, 0}, {15, 0, 3}, {12, 0, -1}}, 1.0f, 0.25f, 1.0f},
                    StrokeRun{2, {-6.0f, 0.5f, 11.0f}, {{-9, 0, 15.588f}, {-4, 0, 14}, {-8, 0, 9}}, 1.0f, 0.25f, 1.0f},
                    StrokeRun{3, {3.0f, 0.5f, -12.0f}, {{1, 0, -15.588f}, {6, 0, -16}, {3, 0, -11}}, 1.0f, 0.25f, 1.0f},
                    StrokeRun{4, {14.0f, 0.5f, 1.0f}, {{18, 0, 0}}, 0.2f, 0.25f, 1.0f},
                    StrokeRun{5, {2.0f, 0.5f, 12.0f}, {{0, 0, 15.588f}, {4, 0, 15.588f}}, 0.3f, 0.25f, 1.0f},
                    StrokeRun{6, {14.0f, 0.5f, -2.0f}, {{17, 0, -1}, {15, 0, 1}}, 0.4f, 0.8f, 1.0f},
                    StrokeRun{7, {14.0f, 0.5f, -2.0f}, {{17, 0, -1}, {15, 0, 1}}, 1.0f, 0.25f, 2.2f},
                    StrokeRun{8, {-5.0f, 0.5f, 11.0f}, {{-9, 0, 15.588f}}, 0.5f, 0.25f, 2.2f},
                    StrokeRun{9, {1.1f, 0.501f, 0.7f}, {{1.1f, 0, 0.7f}}, 0.05f, 0.5f, 1.0f},
                    StrokeRun{10, {14.0f, 0.5f, 1.0f}, {{18, 0, 0}}, 0.05f, 0.5f, 2.2f}),
    [](const testing::TestParamInfo<StrokeRun> &info) { return "seed" + std::to_string(info.param.seed); });
