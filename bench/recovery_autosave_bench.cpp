// recovery_autosave_bench: what the autosave of 91 changed chunks adds to the tics it runs in.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "terRecover.h"
#include "trelTerrain.h"

namespace {

std::string gDir;

void makeWorld() {
  char tmpl[] = "/tmp/recovery_bench_XXXXXX";
  if (!mkdtemp(tmpl) || chdir(tmpl) != 0) {
    std::cerr << "cannot make a work folder\n";
    exit(1);
  }
  gDir = tmpl;
  initTers();
}

// Every loaded chunk edited anew, so the next autosave writes all 91.
int editAll(float y) {
  int n = 0;
  for (ArrayList *block = teras; block != nullptr; block = block->next) {
    trelTerrain **chunks = (trelTerrain **)arrayListData(block);
    for (int i = 0; i < block->curEles; i++, n++) {
      getTerVert(chunks[i], 63)->loc[1] = y;
      terMarkEdited(chunks[i]);
    }
  }
  return n;
}

double ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The thread's own CPU time: on a shared, loaded machine the wall clock also counts time spent waiting to run.
double cpuMs() {
  struct timespec t = {};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1e6;
}

// One iteration is one whole autosave, from the tic that takes the snapshot to the tic that renames the files,
// tics 50 ms apart on the game clock. The counters give the time each of those tics spent in the autosave.
void autosaveTics(benchmark::State &state, double budgetMs) {
  terRecoverReset();  // a fresh autosave clock for each benchmark
  terRecoverTicBudgetMs = budgetMs;
  unsigned clock = 1000;
  terRecoverTic(teras, clock);  // starts the autosave clock
  std::vector<double> tics;
  std::vector<double> cpu;
  int chunks = 0;
  int perAutosave = 0;
  float y = 1.0f;
  for (auto _ : state) {
    state.PauseTiming();
    chunks = editAll(y);
    y += 1.0f;
    clock += terRecoverIntervalMs;
    state.ResumeTiming();
    perAutosave = 0;
    do {
      auto t0 = std::chrono::steady_clock::now();
      double c0 = cpuMs();
      terRecoverTic(teras, clock);
      cpu.push_back(cpuMs() - c0);
      tics.push_back(ms(std::chrono::steady_clock::now() - t0));
      if (getenv("RECOVERY_BENCH_TRACE")) fprintf(stderr, "tic %d: %.3f ms (cpu %.3f)\n", perAutosave, tics.back(), cpu.back());
      clock += 50;
      perAutosave++;
    } while (terRecoverBusy());
  }
  std::sort(tics.begin(), tics.end());
  std::sort(cpu.begin(), cpu.end());
  state.counters["chunks"] = chunks;
  state.counters["tics_per_autosave"] = perAutosave;
  state.counters["median_tic_ms"] = tics.empty() ? 0.0 : tics[tics.size() / 2];
  state.counters["worst_tic_ms"] = tics.empty() ? 0.0 : tics.back();
  state.counters["median_tic_cpu_ms"] = cpu.empty() ? 0.0 : cpu[cpu.size() / 2];
  state.counters["worst_tic_cpu_ms"] = cpu.empty() ? 0.0 : cpu.back();
}

// As the program runs it: the writes spread over tics within the tic budget.
void BM_Autosave91ChunksStaged(benchmark::State &state) { autosaveTics(state, 1.0); }
// For comparison: every file written in the snapshot's own tic.
void BM_Autosave91ChunksInOneTic(benchmark::State &state) { autosaveTics(state, 1e9); }

// A tic with no autosave due: the cost every other tic pays.
void BM_TicWithNothingDue(benchmark::State &state) {
  unsigned clock = 1000;
  terRecoverTic(teras, clock);
  for (auto _ : state) {
    clock += 50;
    if (clock > 1000 + terRecoverIntervalMs / 2) clock = 1000 + 50;
    terRecoverTic(teras, clock);
  }
}

BENCHMARK(BM_Autosave91ChunksStaged)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_Autosave91ChunksInOneTic)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_TicWithNothingDue);

}  // namespace

int main(int argc, char **argv) {
  makeWorld();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  terRecoverReset();
  freeWorld(teras);
  std::string cmd = "rm -rf '" + gDir + "'";
  return system(cmd.c_str());
}
