// Benchmark of trelReadModel on a generated grid of textured triangles, the shape a detailed model has.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "trel.h"

// Heap accounting for the memory figure: every allocation of this program passes through these, so the
// peak of live bytes during one read is exact. Owned by the benchmark; heapLive runs for the whole process,
// heapPeak is reset before each measured read.
extern "C" void *__libc_malloc(size_t);
extern "C" void *__libc_calloc(size_t, size_t);
extern "C" void *__libc_realloc(void *, size_t);
extern "C" void __libc_free(void *);
static size_t heapLive = 0, heapPeak = 0;
static void heapAdd(void *p) {
  if (!p) return;
  heapLive += malloc_usable_size(p);
  if (heapLive > heapPeak) heapPeak = heapLive;
}
extern "C" void *malloc(size_t n) {
  void *p = __libc_malloc(n);
  heapAdd(p);
  return p;
}
extern "C" void *calloc(size_t n, size_t s) {
  void *p = __libc_calloc(n, s);
  heapAdd(p);
  return p;
}
extern "C" void free(void *p) {
  if (p) heapLive -= malloc_usable_size(p);
  __libc_free(p);
}
extern "C" void *realloc(void *old, size_t n) {
  size_t was = old ? malloc_usable_size(old) : 0;
  void *p = __libc_realloc(old, n);
  if (p || n == 0) heapLive -= was;
  heapAdd(p);
  return p;
}

namespace {

// An n x n grid of quads as 2 n^2 triangles of a/b corners, every grid point with its own coordinate.
std::string writeGrid(int n) {
  std::string path = "/tmp/bench_scene_grid" + std::to_string(n) + "_" + std::to_string(getpid()) + ".obj";
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return "";
  for (int j = 0; j <= n; j++)
    for (int i = 0; i <= n; i++) fprintf(f, "v %.6f %.6f %.6f\n", i * 0.1, ((i * 7 + j * 3) % 11) * 0.01, j * 0.1);
  for (int j = 0; j <= n; j++)
    for (int i = 0; i <= n; i++) fprintf(f, "vt %.6f %.6f\n", (double)i / n, (double)j / n);
  for (int j = 0; j < n; j++) {
    for (int i = 0; i < n; i++) {
      int a = j * (n + 1) + i + 1, b = a + 1, c = a + n + 1, d = c + 1;
      fprintf(f, "f %d/%d %d/%d %d/%d\nf %d/%d %d/%d %d/%d\n", a, a, b, b, d, d, a, a, d, d, c, c);
    }
  }
  fclose(f);
  return path;
}

void BM_ReadGrid(benchmark::State &state) {
  int n = (int)state.range(0);
  std::string path = writeGrid(n);
  if (path.empty()) {
    state.SkipWithError("cannot write the grid file");
    return;
  }
  unsigned int faces = 0;
  for (auto _ : state) {
    trelModel *m = trelInitModel();
    if (trelReadModel(path.c_str(), m) != 1) {
      state.SkipWithError("the grid did not read");
      trelFreeModel(m);
      break;
    }
    faces = m->numFaces;
    trelFreeModel(m);
  }
  state.counters["triangles"] = faces;
  // One more read, outside the timing, for the peak of the heap above what was live before it.
  size_t before = heapLive;
  heapPeak = heapLive;
  trelModel *m = trelInitModel();
  trelReadModel(path.c_str(), m);
  size_t modelBytes = heapLive - before;
  trelFreeModel(m);
  state.counters["peak_heap_KiB"] = (double)(heapPeak - before) / 1024.0;
  state.counters["model_KiB"] = (double)modelBytes / 1024.0;
  unlink(path.c_str());
}
// 100 x 100 quads: 20,000 triangles; 200 x 200: 80,000.
BENCHMARK(BM_ReadGrid)->ArgName("quadsPerSide")->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
