// scene_structures_bench: the tic pass of the real program with 2,000 placed structures, beside the same pass
// without them, under Xvfb. Starts its own Xvfb when DISPLAY is unset; runs in a temporary folder offering res/.
#include <benchmark/benchmark.h>

#include <GL/glew.h>
#include <SDL2/SDL.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "frameView.h"
#include "main.h"
#include "plimbUi.h"
#include "renderScene.h"
#include "settings.h"
#include "trel.h"
#include "trelTerrain.h"

namespace {

pid_t benchXvfb = 0;

// Starts Xvfb on a free display (it writes the number it took to the pipe) and points DISPLAY at it.
int startXvfb() {
  int fds[2] = {-1, -1};
  if (pipe(fds) != 0) return 0;
  benchXvfb = fork();
  if (benchXvfb == 0) {
    close(fds[0]);
    std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-r", "-nolisten", "tcp", "-screen", "0", "1280x1024x24",
           (char *)nullptr);
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  char c = 0;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (c != '\n' || number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return 0;
  std::string display = ":" + number;
  setenv("DISPLAY", display.c_str(), 1);
  return 1;
}

char benchFolder[] = "/tmp/bench-structures-XXXXXX";

// A tic with the frame drawn after it (what one pass of the loop did before frames went between tics),
// finished on the GPU so its whole cost is counted.
void ticPass() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
  }
  frameViewInput(gMem, myCam);
  frameViewTicBegin(gMem, myCam);
  tic();
  frameViewTicEnd(gMem, myCam);
  drawFrame(1.0f);
  SDL_GL_SwapWindow(gWindow);
  glFinish();
}

// A frame between two tics alone: the loop draws these at the display's rate while something moves.
void framePass() {
  drawFrame(0.5f);
  SDL_GL_SwapWindow(gWindow);
  glFinish();
}

int sceneEntities = 0;  // the start-up scene's entities; placed ones follow them

// Furnaces at random spots and headings: over the whole loaded hexagon (spread 5) or over the unit's
// chunk and its six neighbours (spread 1), as a builder would place them.
void placeStructures(int count, int spread, int model = 5) {
  std::mt19937 rng(20261218);
  std::uniform_int_distribution<int> chunk(-spread, spread);
  std::uniform_real_distribution<float> local(-12.0f, 12.0f), turn(-3.14159f, 3.14159f);
  trelModel *furnace = (trelModel *)arrayListGetPointer(models, model);
  while (arrayListGetLength(entities) < sceneEntities + count) {
    int c[2] = {chunk(rng), chunk(rng)};
    if (abs(c[0] + c[1]) > spread) continue;
    float loc[3] = {local(rng), 0.0f, local(rng)};
    float rots[3] = {0.0f, turn(rng), 0.0f};
    arrayListAddEndPointer(entities, trelInitEntity(furnace, 1.0f, loc, rots, c));
  }
}

void removeStructures() {
  while (arrayListGetLength(entities) > sceneEntities) {
    int last = arrayListGetLength(entities) - 1;
    free(arrayListGetPointer(entities, last));
    arrayListRemove(entities, last);
  }
}

// Arguments: placed structures, spread (chunks from the unit's).
void BM_TicWithStructures(benchmark::State &state) {
  placeStructures((int)state.range(0), (int)state.range(1));
  ticPass();
  for (auto _ : state) ticPass();
  state.counters["drawn"] = renderSceneDrawnEntities();
  state.counters["far"] = renderSceneDrawnFar();
  removeStructures();
  state.counters["tics_per_second"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TicWithStructures)
    ->ArgNames({"structures", "spread"})
    ->Args({0, 0})
    ->Args({2000, 5})
    ->Args({2000, 1})
    ->Args({0, 0})
    ->Args({2000, 5})
    ->Args({2000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Frames with the structures standing: the picture's rate while something moves.
void BM_FrameWithStructures(benchmark::State &state) {
  placeStructures((int)state.range(0), (int)state.range(1));
  ticPass();
  for (auto _ : state) framePass();
  state.counters["drawn"] = renderSceneDrawnEntities();
  removeStructures();
  state.counters["frames_per_second"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameWithStructures)
    ->ArgNames({"structures", "spread"})
    ->Args({0, 0})
    ->Args({2000, 5})
    ->Args({2000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What one structure of each model costs in memory: its entity record and list slot, and its share of the
// entity pass's batches (vertices and indexes of its near and far meshes placed in its chunk's frame).
void BM_MemoryPerStructure(benchmark::State &state) {
  int model = (int)state.range(0);
  const int count = 500;
  ticPass();
  size_t before = renderSceneBatchBytes();
  placeStructures(count, 1, model);
  for (auto _ : state) ticPass();
  size_t batch = renderSceneBatchBytes() - before;
  // malloc's own header is counted with the record: 16 bytes on this system's allocator.
  size_t record = sizeof(trelEntity) + 16 + sizeof(void *);
  state.counters["bytes_per_structure"] = (double)batch / count + (double)record;
  removeStructures();
}
BENCHMARK(BM_MemoryPerStructure)->ArgName("model")->Arg(5)->Arg(3)->Arg(1)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond);

// The entity pass alone (projection, entities, finished on the GPU), to see what the structures cost there.
void BM_EntityPass(benchmark::State &state) {
  placeStructures((int)state.range(0), (int)state.range(1));
  ticPass();
  for (auto _ : state) {
    makeProjMatrix(myCam);
    renderAllEntities();
    glFinish();
  }
  state.counters["drawn"] = renderSceneDrawnEntities();
  state.counters["far"] = renderSceneDrawnFar();
  removeStructures();
}
BENCHMARK(BM_EntityPass)
    ->ArgNames({"structures", "spread"})
    ->Args({0, 0})
    ->Args({2000, 5})
    ->Args({2000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char **argv) {
  if (getenv("DISPLAY") == nullptr && !startXvfb()) {
    fprintf(stderr, "bench_scene_structures: no DISPLAY and Xvfb did not start\n");
    return 1;
  }
  if (mkdtemp(benchFolder) == nullptr || chdir(benchFolder) != 0 || symlink(VIZ_SOURCE_DIR "/res", "res") != 0) {
    fprintf(stderr, "bench_scene_structures: cannot prepare a work folder\n");
    return 1;
  }
  screenDims[0] = regDims[0];
  screenDims[1] = regDims[1];
  if (init() != 1) {
    fprintf(stderr, "bench_scene_structures: start-up failed\n");
    return 1;
  }
  sceneEntities = arrayListGetLength(entities);
  frameViewReset(gMem, myCam);
  ticPass();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  closing();
  if (chdir("/tmp") == 0) {
    std::string link = std::string(benchFolder) + "/res";
    unlink(link.c_str());
    rmdir(benchFolder);
  }
  if (benchXvfb > 0) {
    kill(benchXvfb, SIGTERM);
    waitpid(benchXvfb, nullptr, 0);
  }
  return 0;
}
