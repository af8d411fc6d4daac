// terrain_export_bench: the terrain as one OBJ: a world of 1,000 chunk files (the command line's export) and
// the 91 loaded chunks (the pause menu's Export), each written with its material and the atlas copied.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "terExport.h"
#include "trelTerrain.h"

namespace {

const int kStoredChunks = 1000;
const float kScale = 18.0f;
std::string gDir;
const std::string kAtlas = std::string(VIZ_SOURCE_DIR) + "/res/Terrain/atlas4.png";

int hexDist(int a, int b) { return std::max(std::max(abs(a), abs(b)), abs(a + b)); }

// Sculpted and painted ground: every vertex at its own height with its own tile.
trelTerrain *editedChunk(int a, int b) {
  trelTerrain *ter = initTerrain(6, a, b, kScale);
  for (int i = 0; i < ter->numVerts; i++) {
    vertTex *v = getTerVert(ter, i);
    v->loc[1] = 2.5f * sinf(0.37f * (float)(i + 7 * a + 13 * b));
    v->texi = (i + a + b) % 5;
  }
  return ter;
}

// The 1,000 chunks nearest (0, 0), written as a save writes them (header, vertex and face records).
void makeWorld() {
  char tmpl[] = "/tmp/terrain_export_bench_XXXXXX";
  if (!mkdtemp(tmpl) || chdir(tmpl) != 0 || mkdir("world", 0755) != 0) {
    std::cerr << "cannot make a work folder\n";
    exit(1);
  }
  gDir = tmpl;
  std::vector<std::pair<int, std::pair<int, int>>> coords;
  for (int a = -25; a <= 25; a++) {
    for (int b = -25; b <= 25; b++) coords.push_back({hexDist(a, b), {a, b}});
  }
  std::sort(coords.begin(), coords.end());
  for (int i = 0; i < kStoredChunks; i++) {
    trelTerrain *ter = editedChunk(coords[i].second.first, coords[i].second.second);
    char path[256];
    terrainFileName(path, sizeof(path), "world/", ter->chunkCoords[0], ter->chunkCoords[1]);
    FILE *f = fopen(path, "wb");
    int header[4] = {ter->numVerts, ter->numFaces, ter->chunkCoords[0], ter->chunkCoords[1]};
    fwrite(header, sizeof(int), 4, f);
    for (ArrayList *list : {ter->verts, ter->faces}) {
      for (ArrayList *b = list; b; b = b->next) fwrite(arrayListData(b), (size_t)b->eleSize, (size_t)b->curEles, f);
    }
    fclose(f);
    freeTerrain(ter);
  }
}

void BM_ExportWorld1000Files(benchmark::State &state) {
  terExportStats st = {0, 0, 0, 0};
  char why[512] = "";
  for (auto _ : state) {
    if (!terExportWorld("world/", "out.obj", kAtlas.c_str(), kScale, &st, why, sizeof(why))) {
      state.SkipWithError(why);
      break;
    }
  }
  state.counters["chunks"] = st.chunks;
  state.counters["triangles"] = (double)st.faces;
  struct stat s = {};
  stat("out.obj", &s);
  state.counters["obj_MB"] = (double)s.st_size / 1e6;
}

// The pause menu's Export: the loaded hexagon of radius 5 (91 chunks) beside the world folder.
void BM_ExportLoaded91(benchmark::State &state) {
  ArrayList *list = initArrayList(10, sizeof(trelTerrain *), 10);
  for (int a = -5; a <= 5; a++) {
    for (int b = -5; b <= 5; b++) {
      if (hexDist(a, b) <= 5) terListAdd(list, editedChunk(a, b));
    }
  }
  terExportStats st = {0, 0, 0, 0};
  char why[512] = "";
  char obj[512] = "";
  for (auto _ : state) {
    if (!terExportList(list, "world/", kAtlas.c_str(), kScale, obj, sizeof(obj), &st, why, sizeof(why))) {
      state.SkipWithError(why);
      break;
    }
  }
  state.counters["chunks"] = st.chunks;
  freeWorld(list);
}

BENCHMARK(BM_ExportWorld1000Files)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(7);
BENCHMARK(BM_ExportLoaded91)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(7);

}  // namespace

// The loaders' trace goes to /dev/null; the report goes to standard error.
int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (!freopen("/dev/null", "w", stdout)) return 1;
  makeWorld();
  benchmark::ConsoleReporter reporter;
  reporter.SetOutputStream(&std::cerr);
  reporter.SetErrorStream(&std::cerr);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::string cmd = "rm -rf '" + gDir + "'";
  return system(cmd.c_str());
}
