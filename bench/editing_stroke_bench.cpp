// editing_stroke_bench: one push stroke on fresh flat ground, timed with its trace going to /dev/null.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "terEdit.h"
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
    arrayListAddEndPointer(teras, initTerrain(6, terEditChunkArrayCoords[i][0], terEditChunkArrayCoords[i][1], 3.0f));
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
  trelTerEditSetTerScale(18.0f);
  trelGravSetTerScale(18.0f);
  trelGravSetTerEdge(6);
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

void BM_PushStrokeCentre(benchmark::State &state) { pushStroke(state, 0.0f, 0.0f, 1.1f, 0.7f); }
void BM_PushStrokeThreeChunkCorner(benchmark::State &state) { pushStroke(state, 14.0f, 1.0f, 17.95f, 0.05f); }

}  // namespace

BENCHMARK(BM_PushStrokeCentre)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_PushStrokeThreeChunkCorner)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
