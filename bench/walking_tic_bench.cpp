// Benchmark of one tic of gravMoveStart at top ground speed (1.0) on the flat start-up world.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "trelGravity.h"
#include "trelTerrain.h"

namespace {

// The start-up world, made once for every benchmark of this program.
void ensureWorld() {
  if (teras) {
    return;
  }
  initTers();
}

// The tic's trace lines go to /dev/null while timing, so the terminal shows only the results.
struct QuietStdout {
  int saved;
  QuietStdout() : saved(-1) {
    fflush(stdout);
    saved = dup(1);
    int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, 1);
    close(devNull);
  }
  ~QuietStdout() {
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
  }
};

// A unit standing on the ground at (x, z) of chunk (0, 0), heading at angle h, at speed 1.
trelGravity standingUnit(float x, float z, float h) {
  trelGravity g = trelGravity();
  trelGravUnitReset(&g, x, 0.501f, z);
  settrelGravity(&g, teras);
  g.curMoveVec[0] = std::cos(h);
  g.curMoveVec[2] = std::sin(h);
  g.curMoveSpeed = 1.0f;
  g.midMoveSpeed = 1.0f;
  return g;
}

void runTics(benchmark::State &state, const trelGravity &start, bool mustCross) {
  trelGravity g = start;
  gravMoveStart(&g, teras);
  bool crossed = g.chunkCoords[0] != start.chunkCoords[0] || g.chunkCoords[1] != start.chunkCoords[1];
  if (crossed != mustCross || g.typeIndex < 0 || g.typeIndex > 6) {
    state.SkipWithError("the tic did not do what the benchmark is about");
    return;
  }
  for (auto _ : state) {
    g = start;
    gravMoveStart(&g, teras);
    benchmark::DoNotOptimize(g.position[0]);
  }
}

void BM_TicInsideChunk(benchmark::State &state) {
  ensureWorld();
  QuietStdout quiet;
  runTics(state, standingUnit(1.3f, 0.7f, 0.3f), false);
}

void BM_TicAcrossBorder(benchmark::State &state) {
  ensureWorld();
  QuietStdout quiet;
  // 0.5 short of the middle of the side facing chunk (1, 0), heading straight at it.
  const float h = 0.5235988f;
  runTics(state, standingUnit(13.5f - 0.5f * std::cos(h), 7.794229f - 0.5f * std::sin(h), h), true);
}

BENCHMARK(BM_TicInsideChunk)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_TicAcrossBorder)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
