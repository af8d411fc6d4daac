// program_tic: one tic pass of the real program (chunks, entities, character, move, panels, swap) under Xvfb.
// Starts its own Xvfb when DISPLAY is unset, and runs in a temporary folder that offers the repository's res/.
#include <benchmark/benchmark.h>

#include <GL/glew.h>
#include <SDL2/SDL.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "main.h"
#include "renderWorld.h"
#include "settings.h"
#include "trelGravity.h"
#include "trelTerrain.h"

static pid_t benchXvfb = 0;

// Starts Xvfb on a free display (it writes the number it took to the pipe) and points DISPLAY at it.
static int startXvfb(void) {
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
  // Xvfb writes the display number and a line end once it is ready; anything else means it failed.
  std::string number;
  char c = 0;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (c != '\n' || number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return 0;
  std::string display = ":" + number;
  setenv("DISPLAY", display.c_str(), 1);
  return 1;
}

// A folder of our own holding only a link to res/, so nothing lands in the source tree.
static void enterWorkFolder(void) {
  char tmpl[] = "/tmp/bench-program-XXXXXX";
  char *dir = mkdtemp(tmpl);
  if (dir == nullptr || chdir(dir) != 0 || symlink(VIZ_SOURCE_DIR "/res", "res") != 0) {
    fprintf(stderr, "bench_program: cannot prepare a work folder\n");
    exit(1);
  }
}

// One pass of the loop body as gLoop runs it, finished on the GPU so its whole cost is counted.
static void ticPass(void) {
  int mouseX = 0;
  int mouseY = 0;
  SDL_GetMouseState(&mouseX, &mouseY);
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
  }
  tic();
  SDL_GL_SwapWindow(gWindow);
  glFinish();
}

// Replaces the loaded chunks by the same 91 chunks meshed with the given edge (6: 216 faces, 10: 600 faces).
static int benchEdge = 6;
static void remeshChunks(int edge) {
  if (edge == benchEdge) return;
  freeWorld(teras);
  teras = initArrayList(10, sizeof(void *), 10);
  for (int b = 5; b >= -5; b--) {
    for (int a = (-5 > -5 - b ? -5 : -5 - b); a <= (5 < 5 - b ? 5 : 5 - b); a++) {
      arrayListAddEndPointer(teras, initTerrain(edge, a, b, terrainScale / (float)edge));
    }
  }
  fillTerArray(gMem, teras);
  benchEdge = edge;
}

// Arguments: draw shape (1 = 3 vertices x F instances, 0 = 3F vertices x 1 instance), chunk edge.
static void BM_TicPass(benchmark::State &state) {
  terDrawPerFace = (int)state.range(0);
  remeshChunks((int)state.range(1));
  for (auto _ : state) {
    ticPass();
  }
  state.counters["faces"] = (double)((trelTerrain *)arrayListGetPointer(teras, 0))->numFaces;
  state.counters["tics/s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TicPass)
    ->ArgNames({"perFace", "edge"})
    ->Args({0, 6})
    ->Args({1, 6})
    ->Args({0, 10})
    ->Args({1, 10})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char **argv) {
  if (getenv("DISPLAY") == nullptr && !startXvfb()) {
    fprintf(stderr, "bench_program: no DISPLAY and Xvfb did not start\n");
    return 1;
  }
  enterWorkFolder();
  screenDims[0] = regDims[0];
  screenDims[1] = regDims[1];
  unsigned int t0 = 0;
  if (SDL_Init(SDL_INIT_VIDEO) == 0) t0 = SDL_GetTicks();
  if (init() != 1) {
    fprintf(stderr, "bench_program: start-up failed\n");
    return 1;
  }
  ticPass();
  fprintf(stderr, "bench_program: start-up to first frame %u ms (after SDL start)\n", SDL_GetTicks() - t0);

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  closing();
  if (benchXvfb > 0) {
    kill(benchXvfb, SIGTERM);
    waitpid(benchXvfb, nullptr, 0);
  }
  return 0;
}
