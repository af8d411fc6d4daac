// terrain_stream_bench: one streaming step over a border with 2,000 chunk files stored, saving off and on,
// and the save of the whole loaded hexagon (the save command), each save flushed to the disk.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "terRecover.h"
#include "trelGravity.h"
#include "trelTerrain.h"

namespace {

const int kStoredChunks = 2000;
std::string gDir;

int hexDist(int a, int b) { return std::max(std::max(abs(a), abs(b)), abs(a + b)); }

// A world explored in every direction: the 2,000 chunks nearest (0, 0), so every chunk a step
// brings in is loaded from its file and every dropped chunk replaces a stored one.
void makeWorld() {
  char tmpl[] = "/tmp/terrain_bench_XXXXXX";
  if (!mkdtemp(tmpl) || chdir(tmpl) != 0) {
    std::cerr << "cannot make a work folder\n";
    exit(1);
  }
  gDir = tmpl;
  std::vector<std::pair<int, std::pair<int, int>>> coords;
  for (int a = -30; a <= 30; a++) {
    for (int b = -30; b <= 30; b++) {
      coords.push_back({hexDist(a, b), {a, b}});
    }
  }
  std::sort(coords.begin(), coords.end());
  for (int i = 0; i < kStoredChunks; i++) {
    trelTerrain *ter = initTerrain(6, coords[i].second.first, coords[i].second.second, 3.0f);
    getTerVert(ter, 63)->loc[1] = 1.0f;  // an edit, as a player's world would hold
    saveTerrainFiles(ter, "world/");
    freeTerrain(ter);
  }
  initTers();
}

// An edit in every loaded chunk, different at each call, so no save finds its file already holding it.
float gEditHeight = 2.0f;
void editAllLoaded() {
  gEditHeight += 1.0f;
  for (ArrayList *block = teras; block; block = block->next) {
    trelTerrain **chunks = (trelTerrain **)arrayListData(block);
    for (int i = 0; i < block->curEles; i++) {
      getTerVert(chunks[i], 62)->loc[1] = gEditHeight;
    }
  }
}

// Each iteration crosses one border, alternately into (1, 0) and back into (0, 0): 11 chunks dropped,
// 11 read from their files. edited: every dropped chunk differs from its file, so all 11 are written.
void streamSteps(benchmark::State &state, int saving, bool edited) {
  int side = 0;
  for (auto _ : state) {
    if (edited) {
      editAllLoaded();
    }
    side = 1 - side;
    int c[2] = {side, 0};
    walkOverEdge(c, 6, teras, saving);
  }
  state.counters["chunks"] = arrayListGetLength(teras);
}

void BM_StreamStepSavingOff(benchmark::State &state) { streamSteps(state, 0, false); }

// Walking away from chunks as they were loaded: their files already hold them.
void BM_StreamStepSavingOn(benchmark::State &state) { streamSteps(state, 1, false); }

void BM_StreamStepSavingOnEdited(benchmark::State &state) { streamSteps(state, 1, true); }

// The save command: every loaded chunk (91), unchanged since its file, then with every chunk edited.
void BM_SaveAllLoaded(benchmark::State &state) {
  for (auto _ : state) {
    saveTerrainList(teras, "world/");
  }
  state.counters["chunks"] = arrayListGetLength(teras);
}

void BM_SaveAllLoadedEdited(benchmark::State &state) {
  for (auto _ : state) {
    editAllLoaded();
    saveTerrainList(teras, "world/");
  }
  state.counters["chunks"] = arrayListGetLength(teras);
}

// The same 91 edited chunks saved one by one, each with its own folder flush: the order a batch avoids.
void BM_SaveAllOneByOneEdited(benchmark::State &state) {
  for (auto _ : state) {
    editAllLoaded();
    for (ArrayList *block = teras; block; block = block->next) {
      trelTerrain **chunks = (trelTerrain **)arrayListData(block);
      for (int i = 0; i < block->curEles; i++) {
        saveTerrainFiles(chunks[i], "world/");
      }
    }
  }
}

// What a chunk takes in memory: its record and every block of its lists.
size_t chunkMemory(const trelTerrain *t) {
  size_t n = sizeof(trelTerrain);
  for (ArrayList *list : {t->verts, t->faces, t->movedVerts}) {
    for (ArrayList *b = list; b; b = b->next) n += sizeof(ArrayList) + (size_t)b->maxEles * (size_t)b->eleSize;
  }
  return n;
}

// Every loaded chunk edited and marked, as strokes leave chunks: each one a step drops is unsaved.
void editAndMarkAllLoaded() {
  gEditHeight += 1.0f;
  for (ArrayList *block = teras; block; block = block->next) {
    trelTerrain **chunks = (trelTerrain **)arrayListData(block);
    for (int i = 0; i < block->curEles; i++) {
      getTerVert(chunks[i], 62)->loc[1] = gEditHeight;
      terMarkEdited(chunks[i]);
    }
  }
}

// The tic's streaming step as the program runs it, saving off: the recovery's look at the dropped chunks, the
// step, the recovery's look afterwards.
void programStep(const int c[2]) {
  terRecoverStreamOut(teras, c, 6, 0);
  walkOverEdge(c, 6, teras, 0);
  terRecoverStreamDone();
}

// Saving off, a walk of ten chunks away from the start with every chunk on the way edited: about 100 unsaved
// chunks lie behind the walker. Then each iteration crosses one border back and forth, the 11 chunks it drops
// edited too (unsaved) and the 11 it brings in those the previous crossing left behind.
void BM_StreamStepUnsavedBehind(benchmark::State &state) {
  freeWorld(teras);
  initTers();
  int c[2] = {0, 0};
  for (int k = 1; k <= 10; k++) {
    editAndMarkAllLoaded();
    c[0] = k;
    programStep(c);
  }
  int side = 0;
  for (auto _ : state) {
    editAndMarkAllLoaded();
    side = 1 - side;
    c[0] = 10 + side;
    programStep(c);
  }
  size_t bytes = 0;
  for (int i = 0; i < arrayListGetLength(teras); i++) {
    bytes += chunkMemory((trelTerrain *)arrayListGetPointer(teras, i));
  }
  state.counters["unsaved"] = terCountUnsaved(teras);
  state.counters["loaded"] = arrayListGetLength(teras);
  state.counters["bytes_per_chunk"] = (double)bytes / arrayListGetLength(teras);
  terRecoverReset();
  freeWorld(teras);
  initTers();
}

// The parts of a step: looking up a chunk that has no file, reading one, saving one.
void BM_LookupMissingChunk(benchmark::State &state) {
  ArrayList *list = initArrayList(10, sizeof(trelTerrain *), 10);
  int want[2] = {1000, 1000};
  for (auto _ : state) {
    benchmark::DoNotOptimize(loadTerrainOneFilesCoords(list, "world/", want));
  }
  freeWorld(list);
}

void BM_LoadOneStoredChunk(benchmark::State &state) {
  int want[2] = {3, -2};
  for (auto _ : state) {
    ArrayList *list = initArrayList(10, sizeof(trelTerrain *), 10);
    benchmark::DoNotOptimize(loadTerrainOneFilesCoords(list, "world/", want));
    freeWorld(list);
  }
}

void BM_SaveOneChunk(benchmark::State &state) {
  trelTerrain *ter = initTerrain(6, 2, 3, 3.0f);
  for (auto _ : state) {
    getTerVert(ter, 62)->loc[1] += 1.0f;
    benchmark::DoNotOptimize(saveTerrainFiles(ter, "world/"));
  }
  freeTerrain(ter);
}

BENCHMARK(BM_StreamStepSavingOff)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(10);
BENCHMARK(BM_StreamStepUnsavedBehind)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(10);
BENCHMARK(BM_StreamStepSavingOn)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(10);
BENCHMARK(BM_StreamStepSavingOnEdited)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(10);
BENCHMARK(BM_SaveAllLoaded)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_SaveAllLoadedEdited)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_SaveAllOneByOneEdited)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_LookupMissingChunk)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_LoadOneStoredChunk)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_SaveOneChunk)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);

}  // namespace

// The streaming trace goes to /dev/null; the report goes to standard error.
int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (!freopen("/dev/null", "w", stdout)) {
    return 1;
  }
  makeWorld();
  benchmark::ConsoleReporter reporter;
  reporter.SetOutputStream(&std::cerr);
  reporter.SetErrorStream(&std::cerr);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  freeWorld(teras);
  std::string cmd = "rm -rf '" + gDir + "'";
  return system(cmd.c_str());
}
