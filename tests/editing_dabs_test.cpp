// editing_dabs_test: seeded drags of dabs with every brush, at radius 2, 7 and 20 and strengths from 0.1 to 3,
// over three-chunk corners; after every dab the surface must hold: edge lengths in the band the original brushes
// keep, no edge in more than two faces, no two faces on one vertex set, closed borders (also towards the chunks
// beyond the seven), finite positions, no BUG line.
#include <cstdio>
#include <random>
#include <sstream>

#include "editing_mesh_check.h"
#include "editing_util.h"
#include "rayFace.h"
#include "terUndo.h"

namespace {

// The band of edge lengths the original brushes keep: they collapse edges under 1 and split edges over 5, but the
// relaxation after both moves the ends again, and a collapse that would fold the surface is refused, so a short
// edge can stay and shrink under later strokes. Measured with these drags using the original brushes alone (push,
// pull, smooth, paint at radius 7, strength 1; 23,000 strokes at four corners and the middle): 0.095 to 5.18.
const float edgeLow = 0.05f, edgeHigh = 5.5f;

enum Brush { bPush, bPull, bSmooth, bCombine, bPaint, bRaise, bLower, bFlatten, numBrushes };
const char *brushName[numBrushes] = {"push", "pull", "smooth", "combine", "paint", "raise", "lower", "flatten"};

// The shortest and longest edge of the seven slots' faces.
void edgeRange(trelTerrain **terArray, float *lo, float *hi) {
  *lo = 1e30f;
  *hi = 0.0f;
  for (int s = 0; s < 7; s++) {
    trelTerrain *ter = terArray[s];
    for (int f = 0; f < ter->numFaces; f++) {
      float *g[3] = {nullptr, nullptr, nullptr};
      terFaceVerts(ter, f, &g[0], &g[1], &g[2]);
      for (int k = 0; k < 3; k++) {
        float d[3] = {g[k][0] - g[(k + 1) % 3][0], g[k][1] - g[(k + 1) % 3][1], g[k][2] - g[(k + 1) % 3][2]};
        float l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        *lo = std::min(*lo, l);
        *hi = std::max(*hi, l);
      }
    }
  }
}

// The gap report of the chunk at (a, b) with its own six neighbours from the world list: the borders towards the
// chunks beyond the unit's seven are checked too.
std::string gapsAround(int a, int b) {
  trelGravity probe = edMakeUnit(0, 0, 0);
  probe.chunkCoords[0] = a;
  probe.chunkCoords[1] = b;
  fillTerArray(&probe, teras);
  testing::internal::CaptureStdout();
  totalEdgeCheck(probe.terArray);
  std::string out = testing::internal::GetCapturedStdout();
  return out.find("\tGAP") != std::string::npos ? out.substr(0, 1500) : "";
}

std::string checkAfterDab(trelGravity *unit, const std::string &trace) {
  std::string bugs = edBugLines(trace);
  if (!bugs.empty()) return "the dab reported an impossible state:\n" + bugs;
  if (trace.find("\tGAP") != std::string::npos) return "the dab's own gap report:\n" + trace.substr(0, 3000);
  std::string surface = edCheckSurface(unit->terArray);
  if (!surface.empty()) return "surface: " + surface;
  float lo = 0, hi = 0;
  edgeRange(unit->terArray, &lo, &hi);
  if (lo < edgeLow || hi > edgeHigh) {
    std::ostringstream err;
    err << "edge lengths " << lo << " to " << hi << " leave [" << edgeLow << ", " << edgeHigh << "]";
    return err.str();
  }
  for (int s = 0; s < 7; s++) {
    trelTerrain *ter = unit->terArray[s];
    std::string gaps = gapsAround(ter->chunkCoords[0], ter->chunkCoords[1]);
    if (!gaps.empty()) return "slot " + std::to_string(s) + " border open:\n" + gaps;
  }
  return "";
}

struct DabRun {
  unsigned seed;
  EdPos unitAt;   // in chunk (0, 0)
  EdPos corner;   // the chunk corner most drags cross
  int drags;
};

void PrintTo(const DabRun &run, std::ostream *os) { *os << "seed " << run.seed; }

class EditingDabs : public testing::TestWithParam<DabRun> {
 protected:
  void TearDown() override {
    editBrushSize = 7.0f;
    editBrushStrength = 1.0f;
    terUndoClear();
    if (teras) edEndWorld();
  }
};

// A ray from above onto (x, z), leaning up to about 30 degrees.
void rayOnto(std::mt19937 *rng, float x, float z, float *loc, float *vec) {
  std::uniform_real_distribution<float> u(-0.6f, 0.6f);
  vec[0] = u(*rng);
  vec[1] = -1.0f;
  vec[2] = u(*rng);
  float n = std::sqrt(vec[0] * vec[0] + vec[1] * vec[1] + vec[2] * vec[2]);
  for (int i = 0; i < 3; i++) vec[i] /= n;
  loc[0] = x - vec[0] * 40.0f;
  loc[1] = 40.0f * -vec[1];
  loc[2] = z - vec[2] * 40.0f;
}

// The unit stands on the ground under it as the walking tic would keep it (the reach counts the height).
void standOnGround(trelGravity *unit) {
  float loc[3] = {unit->position[0], 200.0f, unit->position[2]}, vec[3] = {0, -1, 0};
  int c = -1, f = -1;
  float scale = 0, barys[2] = {0, 0};
  rayToFace(loc, vec, unit->terArray, &c, &f, &scale, barys);
  if (c >= 0) unit->position[1] = 200.0f - scale + 0.5f;
}

}  // namespace

TEST_P(EditingDabs, EveryDabKeepsTheSurfaceWhole) {
  const DabRun run = GetParam();
  trelGravity unit = edMakeUnit(run.unitAt[0], run.unitAt[1], run.unitAt[2]);
  testing::internal::CaptureStdout();
  edStartWorld(&unit);
  settrelGravity(&unit, teras);
  testing::internal::GetCapturedStdout();
  std::mt19937 rng(run.seed);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  const float radii[3] = {2.0f, 7.0f, 20.0f};
  int dabs = 0, applied = 0;
  int perBrush[numBrushes] = {0};
  float seenLo = 1e30f, seenHi = 0.0f;
  for (int d = 0; d < run.drags; d++) {
    int brush = (int)(u(rng) * numBrushes) % numBrushes;
    // A sculptor keeps the ground workable: on a high mountain the lifting brushes turn into lowering ones and in
    // a deep pit the other way round, so most dabs stay within reach.
    float height = unit.position[1];
    if (height > 6.0f) brush = brush == bRaise ? bLower : (brush == bPull ? bPush : brush);
    if (height < -5.0f) brush = brush == bLower ? bRaise : (brush == bPush ? bPull : brush);
    editBrushSize = radii[(int)(u(rng) * 3.0f) % 3];
    editBrushStrength = 0.1f + 2.9f * u(rng);
    int texi = (int)(u(rng) * 5.0f) % 5;
    // A drag: from near the corner (or anywhere within reach) along a straight line in steps of a quarter
    // of the radius; Raise and Lower often held still.
    float ang = u(rng) * 6.2831853f, rad = 8.0f * std::sqrt(u(rng));
    float at[2] = {run.unitAt[0] + rad * std::cos(ang), run.unitAt[2] + rad * std::sin(ang)};
    if (u(rng) < 0.7f) {
      at[0] = run.corner[0] + (u(rng) - 0.5f) * 6.0f;
      at[1] = run.corner[2] + (u(rng) - 0.5f) * 6.0f;
    }
    float heading = u(rng) * 6.2831853f;
    float step = (brush == bRaise || brush == bLower) && u(rng) < 0.5f ? 0.0f : 0.25f * editBrushSize;
    int length = 3 + (int)(u(rng) * 10.0f);
    float flatY = 0.0f;
    terUndoGroupBegin();
    for (int k = 0; k < length; k++, dabs++) {
      float loc[3], vec[3];
      rayOnto(&rng, at[0], at[1], loc, vec);
      float next[2] = {at[0] + step * std::cos(heading), at[1] + step * std::sin(heading)};
      if (std::hypot(next[0] - unit.position[0], next[1] - unit.position[2]) > 8.0f) {
        heading += 3.14159265f;  // the drag turns back at the edge of the reach
      } else {
        at[0] = next[0];
        at[1] = next[1];
      }
      if (k == 0 && brush == bFlatten) {
        int c = -1, f = -1;
        float scale = 0, barys[2] = {0, 0};
        rayToFace(loc, vec, unit.terArray, &c, &f, &scale, barys);
        if (c >= 0) {
          float *f0, *f1, *f2;
          terFaceVerts(unit.terArray[c], f, &f0, &f1, &f2);
          float hit[3];
          baryFacePoint(hit, f0, f1, f2, barys);
          flatY = hit[1];
        }
      }
      testing::internal::CaptureStdout();
      switch (brush) {
        case bPush: grandBrush(loc, vec, &unit, 1, 0, 0.05f); break;
        case bPull: grandBrush(loc, vec, &unit, 0, 0, 0.05f); break;
        case bSmooth: grandBrush(loc, vec, &unit, 0, 1, 0.05f); break;
        case bCombine: grandBrush(loc, vec, &unit, 0, 2, 0.05f); break;
        case bPaint: grandBrush(loc, vec, &unit, texi, 3, 0.05f); break;
        case bRaise: grandBrush(loc, vec, &unit, 1, terEditRaise, 0.05f); break;
        case bLower: grandBrush(loc, vec, &unit, 0, terEditRaise, 0.05f); break;
        default: grandBrushFlatten(loc, vec, &unit, flatY); break;
      }
      std::string out = testing::internal::GetCapturedStdout();
      bool acted = out.find("faceToList4()") != std::string::npos;
      applied += acted ? 1 : 0;
      perBrush[brush] += acted ? 1 : 0;
      std::string err = acted ? checkAfterDab(&unit, out) : edBugLines(out);
      ASSERT_EQ(err, "") << "seed " << run.seed << " drag " << d << " dab " << k << " (" << brushName[brush]
                         << ", r " << editBrushSize << ", s " << editBrushStrength << ")";
      float lo = 0, hi = 0;
      edgeRange(unit.terArray, &lo, &hi);
      seenLo = std::min(seenLo, lo);
      seenHi = std::max(seenHi, hi);
      standOnGround(&unit);
    }
    terUndoGroupEnd();
  }
  printf("seed %u: %d dabs, %d applied (", run.seed, dabs, applied);
  for (int b = 0; b < numBrushes; b++) printf("%s %d%s", brushName[b], perBrush[b], b + 1 < numBrushes ? ", " : "");
  printf("); edges %.3f to %.3f\n", (double)seenLo, (double)seenHi);
  EXPECT_GT(applied, dabs * 6 / 10) << "ground built out of reach leaves the run testing little";
  for (int b = 0; b < numBrushes; b++) EXPECT_GT(perBrush[b], 40) << brushName[b];
}

// Every brush over the corners where (0, 0) meets (1, 0) and (1, -1) (runs 1, 4), (-1, 1) and (0, 1) (2, 5),
// (0, -1) and (-1, 0) (3), (0, 1) and (1, 0) (6), (0, -1) and (1, -1) (7), (-1, 0) and (-1, 1) (8): about 1,000
// dabs a run, 5,600 of them within reach.
INSTANTIATE_TEST_SUITE_P(
    Seeds, EditingDabs,
    testing::Values(DabRun{1, {14.0f, 0.5f, 1.0f}, {18.0f, 0, 0}, 125},
                    DabRun{2, {-6.0f, 0.5f, 12.0f}, {-9.0f, 0, 15.588f}, 125},
                    DabRun{3, {-6.0f, 0.5f, -12.0f}, {-9.0f, 0, -15.588f}, 125},
                    DabRun{4, {13.0f, 0.5f, -2.0f}, {18.0f, 0, 0}, 125},
                    DabRun{5, {-5.0f, 0.5f, 11.0f}, {-9.0f, 0, 15.588f}, 125},
                    DabRun{6, {6.0f, 0.5f, 12.0f}, {9.0f, 0, 15.588f}, 125},
                    DabRun{7, {6.0f, 0.5f, -12.0f}, {9.0f, 0, -15.588f}, 125},
                    DabRun{8, {-14.0f, 0.5f, 1.0f}, {-18.0f, 0, 0}, 125}),
    [](const testing::TestParamInfo<DabRun> &info) { return "seed" + std::to_string(info.param.seed); });
