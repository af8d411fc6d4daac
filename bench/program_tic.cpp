// program_tic: one frame of the real program (chunks, entities, character, panels, swap) between tics, against the
// tic pass that drew before each move, under Xvfb.
// Starts its own Xvfb when DISPLAY is unset, and runs in a temporary folder that offers the repository's res/.
#include <benchmark/benchmark.h>

#include <GL/glew.h>
#include <SDL2/SDL.h>
#include <signal.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "frameView.h"
#include "initGL.h"
#include "main.h"
#include "mouseEdit.h"
#include "plimbUi.h"
#include "renderScene.h"
#include "renderWorld.h"
#include "trel.h"
#include "sceneCam.h"
#include "unitControl.h"
#include "settings.h"
#include "terEdit.h"
#include "terUndo.h"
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

// A folder of our own holding only a link to res/, so nothing lands in the source tree; removed at the end.
static char benchFolder[] = "/tmp/bench-program-XXXXXX";
static void enterWorkFolder(void) {
  if (mkdtemp(benchFolder) == nullptr || chdir(benchFolder) != 0 || symlink(VIZ_SOURCE_DIR "/res", "res") != 0) {
    fprintf(stderr, "bench_program: cannot prepare a work folder\n");
    exit(1);
  }
}
static void leaveWorkFolder(void) {
  if (chdir("/tmp") == 0) {
    std::string link = std::string(benchFolder) + "/res";
    unlink(link.c_str());
    rmdir(benchFolder);
  }
}

// The tic pass as the loop ran it when it drew once per tic: the picture at the state before the move, then the
// move, the panels and the swap; finished on the GPU so its whole cost is counted.
static void ticPass(void) {
  int mouseX = 0;
  int mouseY = 0;
  SDL_GetMouseState(&mouseX, &mouseY);
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
  }
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  sceneCamKeepAboveGround(myCam, gMem);
  makeProjMatrix(myCam);
  renderAllChunks();
  renderAllEntities();
  renderBrushRing();
  renderCharacter(myCharacter, PSS1Tex, gMem);
  animBones();
  constructMoveVect(gMem);
  gravMoveStart(gMem, teras);
  renderUI2();
  SDL_GL_SwapWindow(gWindow);
  glFinish();
}

// A pass of the loop as it runs now while something moves: the input, a tic every third pass (60 frames to 20
// tics a second), and a frame at its place between the last two tics; finished on the GPU.
static int benchFrame = 0;
static void framePass(void) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
  }
  frameViewInput(gMem, myCam);
  if (benchFrame % 3 == 0) {
    frameViewTicBegin(gMem, myCam);
    tic();
    frameViewTicEnd(gMem, myCam);
  }
  drawFrame((float)(benchFrame % 3) / 3.0f);
  SDL_GL_SwapWindow(gWindow);
  glFinish();
  benchFrame++;
}

// Replaces the loaded chunks by the same 91 chunks meshed with the given edge (6: 216 faces, 10: 600 faces,
// 18: 1,944 faces) and settles the unit afresh from its spawn point, so every case is timed from the same
// view: a face index kept from the old mesh would put the unit somewhere else.
static int benchEdge = 6;
static float benchViewPos[3] = {0.0f, 0.0f, 0.0f};

// Runs the unit's moves (no keys held) until it has landed and holds still: it starts in the air.
static void settleUnit(void) {
  for (int step = 0; step < 400; step++) {
    float before[3] = {gMem->position[0], gMem->position[1], gMem->position[2]};
    constructMoveVect(gMem);
    gravMoveStart(gMem, teras);
    if (gMem->typeIndex != 7 && before[0] == gMem->position[0] && before[1] == gMem->position[1] &&
        before[2] == gMem->position[2]) {
      return;
    }
  }
}
static int remeshChunks(int edge) {
  if (edge == benchEdge) return 1;
  freeWorld(teras);
  teras = initArrayList(10, sizeof(void *), 10);
  for (int b = 5; b >= -5; b--) {
    for (int a = (-5 > -5 - b ? -5 : -5 - b); a <= (5 < 5 - b ? 5 : 5 - b); a++) {
      arrayListAddEndPointer(teras, initTerrain(edge, a, b, terrainScale / (float)edge));
    }
  }
  trelGravity fresh = {};
  fresh.position[0] = -1.0f;
  fresh.position[1] = 1.0f;
  fresh.position[2] = -2.0f;
  fresh.typeIndex = 8;
  fresh.addMoveSpeed = gMem->addMoveSpeed;
  fresh.maxMoveSpeed = gMem->maxMoveSpeed;
  fresh.ignoreFace = -1;
  fresh.ignoreChunk = -1;
  fresh.yAngle = gMem->yAngle;
  *gMem = fresh;
  settrelGravity(gMem, teras);
  settleUnit();
  benchEdge = edge;
  // The ground is flat at every edge: the unit must stand where it stood at start-up.
  for (int i = 0; i < 3; i++) {
    float d = gMem->position[i] - benchViewPos[i];
    if (d > 1e-3f || d < -1e-3f) return 0;
  }
  return gMem->chunkCoords[0] == 0 && gMem->chunkCoords[1] == 0;
}

// Arguments: chunk edge. Repetitions are interleaved by bench/run.sh, so load and warm-up spread evenly.
static void BM_TicPass(benchmark::State &state) {
  if (!remeshChunks((int)state.range(0))) {
    state.SkipWithError("the unit did not settle at its start-up spot: the view would differ");
    return;
  }
  for (auto _ : state) {
    ticPass();
  }
  state.counters["faces"] = (double)((trelTerrain *)arrayListGetPointer(teras, 0))->numFaces;
  state.counters["chunks_drawn"] = (double)renderWorldDrawn;
  state.counters["chunks_culled"] = (double)renderWorldCulled;
  state.counters["tics_per_second"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TicPass)->ArgNames({"edge"})->Arg(6)->Arg(10)->Arg(18)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same views drawn as frames between tics (the walker stands, as in BM_TicPass): what one of the 60 frames a
// second costs now, against the 20 tic passes a second above.
static void BM_FramePass(benchmark::State &state) {
  if (!remeshChunks((int)state.range(0))) {
    state.SkipWithError("the unit did not settle at its start-up spot: the view would differ");
    return;
  }
  frameViewReset(gMem, myCam);
  for (auto _ : state) {
    framePass();
  }
  state.counters["chunks_drawn"] = (double)renderWorldDrawn;
  state.counters["frames_per_second"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FramePass)->ArgNames({"edge"})->Arg(6)->Arg(10)->Arg(18)->Unit(benchmark::kMillisecond)->UseRealTime();

// A held brush stroke: the unit's seven chunks change every tic, so their drawn copies are rebuilt each pass.
static void BM_TicPassStroke(benchmark::State &state) {
  if (!remeshChunks((int)state.range(0))) {
    state.SkipWithError("the unit did not settle at its start-up spot: the view would differ");
    return;
  }
  for (auto _ : state) {
    for (int i = 0; i < 7; i++) {
      if (gMem->terArray[i] != nullptr) terTouch(gMem->terArray[i]);
    }
    ticPass();
  }
  state.counters["rebuilt"] = (double)renderWorldBuilt;
}
BENCHMARK(BM_TicPassStroke)->ArgNames({"edge"})->Arg(6)->Arg(18)->Unit(benchmark::kMillisecond)->UseRealTime();

// The right button held at the window's middle with Raise and Lower in turn at the given radius: every tic dabs
// (both build up while held still), rebuilds the chunks it changed and draws them, as a player's drag does.
static void BM_TicPassDrag(benchmark::State &state) {
  if (!remeshChunks(6)) {
    state.SkipWithError("the unit did not settle at its start-up spot: the view would differ");
    return;
  }
  terUndoClear();
  editBrushSize = (float)state.range(0);
  actionBarSelected = 2;
  myUis.cheatScroll.index = 6;  // Raise
  int mid[2] = {screenDims[0] / 2, screenDims[1] / 2};
  int out = dup(1);  // the dabs' trace is not what is timed
  int null = open("/dev/null", O_WRONLY);
  fflush(stdout);
  dup2(null, 1);
  editTerStart(mid[0], mid[1]);
  ticPass();  // the press's own tic
  int i = 0, dabbed = 0;
  for (auto _ : state) {
    myUis.cheatScroll.index = (i++ % 2 == 0) ? 7 : 6;  // Lower, then Raise: the ground stays within reach
    unsigned before = gMem->terArray[0]->revision;
    ticPass();
    dabbed += gMem->terArray[0]->revision != before;
  }
  state.counters["dabbed_share"] = (double)dabbed / (double)(i > 0 ? i : 1);
  mouseEditDragEnd();
  fflush(stdout);
  dup2(out, 1);
  close(out);
  close(null);
  state.counters["rebuilt"] = (double)renderWorldBuilt;
  editBrushSize = 7.0f;
  myUis.cheatScroll.index = 0;
  terUndoClear();
  benchEdge = -1;  // the dabs changed the ground: the next case meshes it afresh
}
BENCHMARK(BM_TicPassDrag)->ArgNames({"radius"})->Arg(7)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// The parts of the pass on their own, to see where a slow pass spends its time.
static void BM_PassPart(benchmark::State &state) {
  if (!remeshChunks((int)state.range(1))) {
    state.SkipWithError("the unit did not settle at its start-up spot: the view would differ");
    return;
  }
  int part = (int)state.range(0);
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    makeProjMatrix(myCam);
    if (part == 0) renderAllChunks();
    if (part == 1) renderAllEntities();
    if (part == 1) renderCharacter(myCharacter, PSS1Tex, gMem);
    if (part == 2) renderUI2();
    if (part == 3) {
      constructMoveVect(gMem);
      gravMoveStart(gMem, teras);
    }
    glFinish();
  }
}
BENCHMARK(BM_PassPart)
    ->ArgNames({"chunks0_scene1_panels2_move3", "edge"})
    ->Args({0, 6})
    ->Args({0, 10})
    ->Args({0, 18})
    ->Args({1, 6})
    ->Args({2, 6})
    ->Args({3, 6})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Start-up as the player sees it: from fork and exec of a fresh process (this program in child mode) to
// its first frame shown, swapped and finished. The child reports through a pipe and exits.
static char benchSelf[4096] = {0};
static void BM_StartupToFirstFrame(benchmark::State &state) {
  for (auto _ : state) {
    int fds[2] = {-1, -1};
    if (pipe(fds) != 0) {
      state.SkipWithError("pipe");
      return;
    }
    auto t0 = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      std::string fd = std::to_string(fds[1]);
      setenv("VIZ_BENCH_STARTUP_FD", fd.c_str(), 1);
      int devNull = open("/dev/null", O_WRONLY);
      dup2(devNull, 1);
      execl(benchSelf, benchSelf, (char *)nullptr);
      _exit(127);
    }
    close(fds[1]);
    char c = 0;
    ssize_t got = read(fds[0], &c, 1);
    auto t1 = std::chrono::steady_clock::now();
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (got != 1) {
      state.SkipWithError("the child did not draw its first frame");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// Child mode of BM_StartupToFirstFrame: start up, show one frame, report, shut down.
static int startupChild(int fd) {
  enterWorkFolder();
  screenDims[0] = regDims[0];
  screenDims[1] = regDims[1];
  if (init() != 1) return 1;
  frameViewReset(gMem, myCam);
  framePass();
  char c = 'F';
  ssize_t put = write(fd, &c, 1);
  close(fd);
  closing();
  leaveWorkFolder();
  return put == 1 ? 0 : 1;
}

int main(int argc, char **argv) {
  if (getenv("VIZ_BENCH_STARTUP_FD") != nullptr) {
    return startupChild(atoi(getenv("VIZ_BENCH_STARTUP_FD")));
  }
  ssize_t selfLen = readlink("/proc/self/exe", benchSelf, sizeof(benchSelf) - 1);
  if (selfLen > 0) benchSelf[selfLen] = '\0';
  if (getenv("DISPLAY") == nullptr && !startXvfb()) {
    fprintf(stderr, "bench_program: no DISPLAY and Xvfb did not start\n");
    return 1;
  }
  enterWorkFolder();
  screenDims[0] = regDims[0];
  screenDims[1] = regDims[1];
  if (init() != 1) {
    fprintf(stderr, "bench_program: start-up failed\n");
    return 1;
  }
  settleUnit();
  ticPass();
  for (int i = 0; i < 3; i++) benchViewPos[i] = gMem->position[i];

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  closing();
  leaveWorkFolder();
  if (benchXvfb > 0) {
    kill(benchXvfb, SIGTERM);
    waitpid(benchXvfb, nullptr, 0);
  }
  return 0;
}
