// terrain_util: shared helpers of the terrain tests: a temporary working folder and small file tools.
#ifndef TERRAIN_UTIL_H
#define TERRAIN_UTIL_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "trelTerrain.h"

// Each test works in its own fresh folder, so parallel runs never share a world/; teras is freed at the end.
class TerrainTempDir : public ::testing::Test {
 protected:
  explicit TerrainTempDir(const char *prefix = "terrain_test") : prefix_(prefix) {}
  void SetUp() override {
    std::string tmpl = "/tmp/" + prefix_ + "_XXXXXX";
    ASSERT_NE(mkdtemp(&tmpl[0]), nullptr);
    dir_ = tmpl;
    char *old = getcwd(nullptr, 0);
    ASSERT_NE(old, nullptr);
    oldCwd_ = old;
    free(old);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    terReset();
    EXPECT_EQ(chdir(oldCwd_.c_str()), 0);
    std::string cmd = "chmod -R u+rwx '" + dir_ + "' && rm -rf '" + dir_ + "'";
    EXPECT_EQ(system(cmd.c_str()), 0);
  }
  std::string prefix_;
  std::string dir_;
  std::string oldCwd_;
};

inline std::string readBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), (std::streamsize)bytes.size());
}

// The bytes a chunk file must hold for this chunk: header, then every block's records in list order.
inline std::string chunkBytes(trelTerrain *ter) {
  std::string out;
  int header[4] = {ter->numVerts, ter->numFaces, ter->chunkCoords[0], ter->chunkCoords[1]};
  out.append((const char *)header, sizeof(header));
  for (ArrayList *list : {ter->verts, ter->faces}) {
    for (ArrayList *b = list; b; b = b->next) {
      out.append(arrayListData(b), (size_t)b->curEles * b->eleSize);
    }
  }
  return out;
}

inline bool fileExists(const std::string &path) { return access(path.c_str(), F_OK) == 0; }

inline trelTerrain *findChunk(ArrayList *list, int a, int b) {
  for (ArrayList *block = list; block; block = block->next) {
    trelTerrain **chunks = (trelTerrain **)arrayListData(block);
    for (int i = 0; i < block->curEles; i++) {
      if (chunks[i]->chunkCoords[0] == a && chunks[i]->chunkCoords[1] == b) {
        return chunks[i];
      }
    }
  }
  return nullptr;
}

inline int countOf(const std::string &hay, const std::string &needle) {
  int n = 0;
  for (size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) {
    n++;
  }
  return n;
}

inline int hexDist(int da, int db) {
  int m = abs(da) > abs(db) ? abs(da) : abs(db);
  return m > abs(da + db) ? m : abs(da + db);
}

#endif
