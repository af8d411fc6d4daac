// editing_stroke_bench: one push stroke on fresh ground and on ground worked by 3,000 strokes at one spot, the
// undo of one stroke, the pick under the pointer that the brush outline makes every tic, and one dab of a drag
// (Raise, Push) at radius 7 and 20 on fresh and on worked ground; every stroke's trace goes to /dev/null.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "terEdit.h"
#include "terUndo.h"
#include "trelGravity.h"
#include "trelTerrain.h"

namespace {

// The seven chunks around (0, 0), freshly generated, and the unit standing at (x, z) of the centre chunk.
void freshGround(trelGravity *unit, float x, float z) {
  if (teras) {
    freeWorld(teras);
  }
  teras = initArrayList(10, sizeof(trelTerrain *), 10);
  for (int i = 0; i < 7; i++) {
    arrayListAddEndPointer(teras, initTerrain(6, chunkArrayCoords[i][0], chunkArrayCoords[i][1], 3.0f));
  }
  memset(unit, 0, sizeof(*unit));
  unit->position[0] = x;
  unit->position[1] = 0.501f;
  unit->position[2] = z;
  unit->typeIndex = 7;
  unit->ignoreFace = -1;
  unit->ignoreChunk = -1;
  settrelGravity(unit, teras);
}

// Strokes print a long trace; the terminal is not what is being measured.
struct QuietStdout {
  QuietStdout() {
    fflush(stdout);
    saved = dup(1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
  }
  ~QuietStdout() {
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
  }
  int saved;
};

void pushStroke(benchmark::State &state, float unitX, float unitZ, float hitX, float hitZ) {
  QuietStdout quiet;
  trelGravity unit;
  float loc[3] = {hitX, 20.0f, hitZ}, vec[3] = {0.0f, -1.0f, 0.0f};
  for (auto _ : state) {
    state.PauseTiming();
    freshGround(&unit, unitX, unitZ);
    state.ResumeTiming();
    grandBrush(loc, vec, &unit, 1, 0, 0.05f);
  }
  freeWorld(teras);
  teras = nullptr;
}

ArrayList *copyList(ArrayList *src) {
  ArrayList *out = initArrayList(src->maxEles, src->eleSize, src->overflow);
  int n = arrayListGetLength(src);
  for (int i = 0; i < n; i++) {
    arrayListAddEnd(out, arrayListDataPointer(src, i));
  }
  return out;
}

// A copy of the seven chunks' lists and the unit, to start every timed stroke from the same worked mesh.
struct WorldCopy {
  ArrayList *verts[7];
  ArrayList *faces[7];
  int counts[7][2];
  trelGravity unit;
  void take(const trelGravity &g) {
    unit = g;
    for (int s = 0; s < 7; s++) {
      trelTerrain *ter = (trelTerrain *)arrayListGetPointer(teras, s);
      verts[s] = copyList(ter->verts);
      faces[s] = copyList(ter->faces);
      counts[s][0] = ter->numVerts;
      counts[s][1] = ter->numFaces;
    }
  }
  void put(trelGravity *g) {
    for (int s = 0; s < 7; s++) {
      trelTerrain *ter = (trelTerrain *)arrayListGetPointer(teras, s);
      freeArrayList(ter->verts);
      freeArrayList(ter->faces);
      ter->verts = copyList(verts[s]);
      ter->faces = copyList(faces[s]);
      ter->numVerts = counts[s][0];
      ter->numFaces = counts[s][1];
    }
    *g = unit;
  }
  void release() {
    for (int s = 0; s < 7; s++) {
      freeArrayList(verts[s]);
      freeArrayList(faces[s]);
    }
  }
};

// Strokes alternate push and pull straight down on one spot of the centre chunk, so the ground stays in reach
// while the mesh under the brush grows with every split.
void workOneSpot(trelGravity *unit, int strokes) {
  float loc[3] = {1.1f, 40.0f, 0.7f}, vec[3] = {0.0f, -1.0f, 0.0f};
  for (int i = 0; i < strokes; i++) {
    grandBrush(loc, vec, unit, (i % 2 == 0) ? 1 : 0, 0, 0.05f);
  }
}

void BM_PushStrokeCentre(benchmark::State &state) { pushStroke(state, 0.0f, 0.0f, 1.1f, 0.7f); }
void BM_PushStrokeThreeChunkCorner(benchmark::State &state) { pushStroke(state, 14.0f, 1.0f, 17.95f, 0.05f); }

void BM_PushStrokeAfter3000AtOneSpot(benchmark::State &state) {
  QuietStdout quiet;
  trelGravity unit;
  freshGround(&unit, 1.1f, 0.7f);
  workOneSpot(&unit, 3000);
  terUndoClear();
  WorldCopy worked;
  worked.take(unit);
  float loc[3] = {1.1f, 40.0f, 0.7f}, vec[3] = {0.0f, -1.0f, 0.0f};
  for (auto _ : state) {
    state.PauseTiming();
    worked.put(&unit);
    state.ResumeTiming();
    grandBrush(loc, vec, &unit, 1, 0, 0.05f);
  }
  state.counters["centre_faces"] = (double)((trelTerrain *)arrayListGetPointer(teras, 0))->numFaces;
  worked.release();
  terUndoClear();
  freeWorld(teras);
  teras = nullptr;
}

// Undo of a push on the three-chunk corner (three chunks restored), on fresh ground.
void BM_UndoOneStroke(benchmark::State &state) {
  QuietStdout quiet;
  trelGravity unit;
  freshGround(&unit, 14.0f, 1.0f);
  terUndoClear();
  float loc[3] = {17.95f, 20.0f, 0.05f}, vec[3] = {0.0f, -1.0f, 0.0f};
  for (auto _ : state) {
    state.PauseTiming();
    grandBrush(loc, vec, &unit, 1, 0, 0.05f);
    state.ResumeTiming();
    if (!terUndoUndo(&unit)) {
      state.SkipWithError("nothing was undone");
      break;
    }
  }
  terUndoClear();
  freeWorld(teras);
  teras = nullptr;
}

// The pick under the pointer, as the outline does it every tic, on ground worked by 3,000 strokes.
void BM_PointerPickAfter3000(benchmark::State &state) {
  QuietStdout quiet;
  trelGravity unit;
  freshGround(&unit, 1.1f, 0.7f);
  workOneSpot(&unit, 3000);
  terUndoClear();
  float loc[3] = {1.1f, 40.0f, 0.7f}, vec[3] = {0.0f, -1.0f, 0.0f};
  for (auto _ : state) {
    int chunk = -1, face = -1;
    float scale = 0.0f, barys[2] = {0.0f, 0.0f};
    rayToFace(loc, vec, unit.terArray, &chunk, &face, &scale, barys);
    benchmark::DoNotOptimize(face);
  }
  freeWorld(teras);
  teras = nullptr;
}

// One dab in the middle of a drag, as the tic makes it: the drag's undo step is already in the history (one dab
// before it), so the dab's chunks join it. Arguments: brush (0 Raise, 1 Push), radius, ground (0 fresh, 1 worked
// by 3,000 strokes at the spot). The dab lands 2 units from the spot, where a drag would be.
void BM_DragDab(benchmark::State &state) {
  QuietStdout quiet;
  trelGravity unit;
  freshGround(&unit, 1.1f, 0.7f);
  if (state.range(2) == 1) workOneSpot(&unit, 3000);
  terUndoClear();
  WorldCopy ground;
  ground.take(unit);
  float radius = (float)state.range(1);
  float loc[3] = {1.1f, 40.0f, 0.7f}, next[3] = {3.1f, 40.0f, 0.7f}, vec[3] = {0.0f, -1.0f, 0.0f};
  int push = state.range(0) == 1;
  for (auto _ : state) {
    state.PauseTiming();
    ground.put(&unit);
    terUndoClear();
    terUndoGroupBegin();
    editBrushSize = radius;
    grandBrush(loc, vec, &unit, 1, push ? 0 : terEditRaise, 0.05f);
    state.ResumeTiming();
    grandBrush(next, vec, &unit, push ? 1 : 0, push ? 0 : terEditRaise, 0.05f);
    state.PauseTiming();
    terUndoGroupEnd();
    editBrushSize = 7.0f;
    state.ResumeTiming();
  }
  state.counters["centre_faces"] = (double)((trelTerrain *)arrayListGetPointer(teras, 0))->numFaces;
  ground.release();
  terUndoClear();
  freeWorld(teras);
  teras = nullptr;
}

}  // namespace

BENCHMARK(BM_DragDab)
    ->ArgNames({"push", "radius", "worked"})
    ->ArgsProduct({{0, 1}, {7, 20}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PushStrokeCentre)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_PushStrokeThreeChunkCorner)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_PushStrokeAfter3000AtOneSpot)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_UndoOneStroke)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PointerPickAfter3000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
