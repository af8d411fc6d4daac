// Scripted walks of 2,000 tics each on flat ground and over a hill: the unit stays on the mesh throughout.
#include <algorithm>
#include <iostream>
#include <set>
#include <sstream>
#include <utility>

#include "walking_util.h"

namespace {

const double kPi = 3.14159265358979323846;

// Small deterministic generator, so a failing walk can be replayed.
struct Lcg {
  unsigned s = 0;
  float next() {
    s = s * 1664525u + 1013904223u;
    return (float)((s >> 8) & 0xffffff) / 16777216.0f;
  }
};

// One kind of move held for a number of tics.
enum MoveKind { kForward, kTurn, kStrafe, kFall, kCorner };

struct Walker {
  trelGravity *g = nullptr;
  float heading = 0.0f;
  float vel[3] = {0.0f, 0.0f, 0.0f};  // velocity in the air

  void groundMove(float dirAngle, float speed) {
    setMove(g, (float)cos(dirAngle), 0.0f, (float)sin(dirAngle), speed);
  }
  // The unit control's share, done by hand: ground moves straight from the script, flight under gravity.
  void prepare(MoveKind kind, float speed, float turn) {
    if (g->typeIndex == 7) {
      vel[1] -= 0.3f;
      float len = std::sqrt(vel[0] * vel[0] + vel[1] * vel[1] + vel[2] * vel[2]);
      setMove(g, vel[0], vel[1], vel[2], len);
      return;
    }
    if (kind == kTurn) heading += turn;
    float dirAngle = heading + (kind == kStrafe ? (float)(kPi / 2) : 0.0f);
    groundMove(dirAngle, speed);
    vel[0] = g->curMoveVec[0] * speed;
    vel[1] = 0.0f;
    vel[2] = g->curMoveVec[2] * speed;
  }
  void jumpUp(float height) {
    g->position[1] += height;
    g->typeIndex = 7;
  }
  // Puts the unit exactly on a corner of a face of its chunk, as a stretch ending on a vertex does.
  void toCorner(int face, int corner) {
    g->faceIndex = face;
    g->typeIndex = 4 + corner;
    g->barys[0] = corner == 1 ? 1.0f : 0.0f;
    g->barys[1] = corner == 2 ? 1.0f : 0.0f;
    Vec3 n = faceNormal(g->terArray[0], face);
    Vec3 p = unitFacePoint(g);
    for (int i = 0; i < 3; i++) g->position[i] = p[i] + n[i] * 0.501f;
  }
};

// Distance from a point of a chunk's frame to its hexagon's border (negative outside).
float hexBorderDist(float x, float z) {
  float best = -1e30f;
  for (int k = 0; k < 6; k++) {
    double a = kPi / 6 + k * kPi / 3;
    float d = (float)(x * cos(a) + z * sin(a));
    best = d > best ? d : best;
  }
  return 15.588457f - best;
}

struct WalkStats {
  int tics = 0;
  int groundTics = 0;
  int hillTics = 0;
  int cornerTics = 0;
  int failures = 0;
  int bugTics = 0;
  std::string firstBug;
  std::string firstFailure;
  std::set<std::pair<int, int>> crossings;
};

class WalkTest : public WalkWorld {
 protected:
  // One tic: move, stream when the chunk changed, then check the unit's state.
  void tic(Walker &w, MoveKind kind, float speed, float turn, bool flat, WalkStats &st) {
    w.prepare(kind, speed, turn);
    int before[2] = {unit.chunkCoords[0], unit.chunkCoords[1]};
    testing::internal::CaptureStdout();
    gravMoveStart(&unit, teras);
    if (unit.chunkCoords[0] != before[0] || unit.chunkCoords[1] != before[1]) {
      walkOverEdge(unit.chunkCoords, terrainViewRadius, teras, 0);
      fillTerArray(&unit, teras);
    }
    std::string out = testing::internal::GetCapturedStdout();
    st.tics++;
    int da = unit.chunkCoords[0] - before[0];
    int db = unit.chunkCoords[1] - before[1];
    if (da || db) st.crossings.insert({da, db});
    if (out.find("BUG") != std::string::npos || out.find("Bug") != std::string::npos) {
      if (st.bugTics++ == 0) st.firstBug = "tic " + std::to_string(st.tics) + ":\n" + out.substr(0, 3000);
    }
    std::string problem = checkUnit(flat);
    if (!problem.empty() && st.failures++ == 0) {
      st.firstFailure = "tic " + std::to_string(st.tics) + ": " + problem + "\n" + out.substr(0, 3000);
    }
    if (unit.typeIndex >= 0 && unit.typeIndex <= 6) st.groundTics++;
    if (unit.typeIndex >= 0 && unit.typeIndex <= 6 && unit.position[1] > 1.0f) st.hillTics++;
    if (out.find("cornerHandle()") != std::string::npos) st.cornerTics++;
  }

  std::string checkUnit(bool flat) {
    std::ostringstream why;
    for (int i = 0; i < 3; i++) {
      if (!std::isfinite(unit.position[i])) return "position not finite";
    }
    if (unit.typeIndex < 0 || unit.typeIndex > 7) {
      why << "typeIndex " << unit.typeIndex;
      return why.str();
    }
    if (unit.typeIndex == 7) return "";
    trelTerrain *ter = unit.terArray[0];
    if (!ter || unit.faceIndex < 0 || unit.faceIndex >= ter->numFaces) return "no face under a grounded unit";
    float *p0 = nullptr;
    float *p1 = nullptr;
    float *p2 = nullptr;
    terFaceVerts(ter, unit.faceIndex, &p0, &p1, &p2);
    Vec3 n = faceNormal(ter, unit.faceIndex);
    float rel[3] = {unit.position[0] - p0[0], unit.position[1] - p0[1], unit.position[2] - p0[2]};
    float height = dotProd(rel, n.data(), 3);
    if (std::fabs(height - 0.501f) > 0.001f) {
      why << "height above the face " << height << " (type " << unit.typeIndex << ")";
      return why.str();
    }
    float foot[3] = {rel[0] - n[0] * height, rel[1] - n[1] * height, rel[2] - n[2] * height};
    float v[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    float u[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    float b[2] = {0, 0};
    baryFaceSolve(v, u, foot, b);
    const float tol = 1e-3f;
    if (b[0] < -tol || b[1] < -tol || b[0] + b[1] > 1 + tol) {
      why << "foot outside its face, pair " << b[0] << ", " << b[1];
      return why.str();
    }
    if (flat) {
      int a = 9;
      int c = 9;
      worldToTer(unit.position[0], unit.position[2], &a, &c, terrainScale);
      if ((a != 0 || c != 0) && std::fabs(hexBorderDist(unit.position[0], unit.position[2])) > 0.01f) {
        why << "unit in chunk (" << unit.chunkCoords[0] << ", " << unit.chunkCoords[1] << ") lies in its neighbour ("
            << a << ", " << c << ")";
        return why.str();
      }
    }
    return "";
  }

  void start(float x, float y, float z) {
    initUnit(&unit, x, y, z);
    testing::internal::CaptureStdout();
    settrelGravity(&unit, teras);
    testing::internal::GetCapturedStdout();
  }

  // The scripted walk: segments of 8 to 40 tics; legs whose base heading steps round the six neighbours.
  void walk(int tics, unsigned seed, bool flat, float hillX, float hillZ, WalkStats &st) {
    Lcg rng = {seed};
    Walker w = {&unit, 0.0f, {0, 0, 0}};
    int done = 0;
    int leg = 0;
    while (done < tics) {
      int len = flat ? 8 + (int)(rng.next() * 32) : 3 + (int)(rng.next() * 10);
      float pick = rng.next();
      MoveKind kind = pick < 0.4f ? kForward : (pick < 0.6f ? kTurn : (pick < 0.8f ? kStrafe : (pick < 0.9f ? kFall : kCorner)));
      float speed = 0.3f + 0.7f * rng.next();
      if (rng.next() < 0.4f) speed = 1.0f;  // often at top ground speed
      float turn = (rng.next() - 0.5f) * 0.3f;
      if (flat) {
        w.heading = (float)(kPi / 6 + (leg++ % 6) * kPi / 3) + (rng.next() - 0.5f) * 0.4f;
      } else {
        // Towards the hill top, give or take a right angle, so the walk stays on the hill.
        Vec3 here = toWorld({unit.position[0], 0, unit.position[2]}, unit.chunkCoords[0], unit.chunkCoords[1]);
        w.heading = (float)atan2(hillZ - here[2], hillX - here[0]) + (rng.next() - 0.5f) * (float)(kPi / 1.5);
      }
      if (kind == kFall && unit.typeIndex != 7) {
        w.jumpUp(2.0f + 4.0f * rng.next());
        kind = kForward;
      }
      if (kind == kCorner) {
        if (unit.typeIndex != 7) {
          w.toCorner((int)(rng.next() * (float)unit.terArray[0]->numFaces), (int)(rng.next() * 2.99f));
        }
        kind = kForward;
      }
      for (int i = 0; i < len && done < tics; i++, done++) {
        tic(w, kind, speed, turn, flat, st);
        if (st.failures > 0) return;
      }
    }
  }
};

TEST_F(WalkTest, FlatGroundTwoThousandTicsInAllSixDirections) {
  WalkStats st;
  start(0.4f, 3.0f, 0.4f);
  walk(2000, 12345u, true, 0, 0, st);
  EXPECT_GT(st.cornerTics, 0);  // the corner fan was walked through
  EXPECT_EQ(st.failures, 0) << st.firstFailure;
  EXPECT_EQ(st.bugTics, 0) << st.firstBug;
  EXPECT_EQ(st.crossings.size(), 6u);
  for (const auto &c : st.crossings) {
    int m = std::max(std::abs(c.first), std::max(std::abs(c.second), std::abs(c.first + c.second)));
    EXPECT_EQ(m, 1) << "a crossing skipped a chunk: " << c.first << ", " << c.second;
  }
  EXPECT_GT(st.groundTics, 1000);
}

// A smooth round hill of height 6 and radius 20, raised straight on the vertices of every chunk it touches.
void raiseHill(ArrayList *list, float cx, float cz) {
  for (ArrayList *block = list; block; block = block->next) {
    trelTerrain **chunks = (trelTerrain **)arrayListData(block);
    for (int i = 0; i < block->curEles; i++) {
      trelTerrain *ter = chunks[i];
      for (int k = 0; k < ter->numVerts; k++) {
        float *p = terVert(ter, k);
        Vec3 wp = toWorld({p[0], p[1], p[2]}, ter->chunkCoords[0], ter->chunkCoords[1]);
        float r2 = ((wp[0] - cx) * (wp[0] - cx) + (wp[2] - cz) * (wp[2] - cz)) / 400.0f;
        if (r2 < 1.0f) p[1] = 6.0f * (1.0f - r2) * (1.0f - r2);
      }
    }
  }
}

TEST_F(WalkTest, HillTwoThousandTics) {
  // Centred on the border of chunks (0, 0) and (1, 0), so the hill spans several chunks.
  const float cx = 13.5f;
  const float cz = 7.794229f;
  raiseHill(teras, cx, cz);
  WalkStats st;
  start(cx - 12.0f, 8.0f, cz + 3.0f);
  walk(2000, 777u, false, cx, cz, st);
  EXPECT_GT(st.hillTics, 1000);  // most of the walk is on the slopes
  EXPECT_EQ(st.failures, 0) << st.firstFailure;
  EXPECT_GE(st.crossings.size(), 3u);
  EXPECT_GT(st.groundTics, 1000);
  if (st.bugTics) {
    std::cout << "hill walk: " << st.bugTics << " tics printed a BUG line; first:\n" << st.firstBug;
  }
}

}  // namespace
