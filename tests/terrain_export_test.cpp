// terrain_export_test: the terrain as one OBJ: read back with the project's OBJ reader and with assimp
// (Debian's assimp-utils), face by face against the chunks; damaged chunk files skipped and named; failed
// exports leave what was there.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "logNotice.h"
#include "terExport.h"
#include "terrain_util.h"
#include "trel.h"

namespace {

const float kScale = 18.0f;
const std::string kAtlas = std::string(VIZ_SOURCE_DIR) + "/res/Terrain/atlas4.png";

// One face as it must come out: its three corners in the common frame, in order, and its tile.
struct wantFace {
  double p[3][3];
  int tile;
};

// Ground a player could have made: heights and tiles differing from vertex to vertex (tiles out of 0..8
// too, as a damaged paint could leave them), so every face has its own shape and most their own tile.
trelTerrain *madeChunk(int edge, int a, int b, int seed) {
  trelTerrain *ter = initTerrain(edge, a, b, kScale);
  for (int i = 0; i < ter->numVerts; i++) {
    vertTex *v = getTerVert(ter, i);
    v->loc[1] = 3.0f * sinf(0.7f * (float)(i + seed)) + 0.25f * (float)(i % 5);
    v->loc[0] += 0.3f * cosf((float)(i * 3 + seed));
    v->texi = (i * 7 + seed) % 11 - 1;  // -1 .. 9
  }
  return ter;
}

// What the drawing shows of the chunks, in the given order: faces whose corners are live vertices.
std::vector<wantFace> wanted(const std::vector<trelTerrain *> &chunks, double *area) {
  std::vector<wantFace> out;
  *area = 0.0;
  for (trelTerrain *ter : chunks) {
    float ox = 0.0f;
    float oz = 0.0f;
    terToWorldNew(ter->chunkCoords[0], ter->chunkCoords[1], &ox, &oz, kScale);
    for (int f = 0; f < ter->numFaces; f++) {
      const int *is = getTerFace(ter, f);
      vertTex *c[3] = {getTerVert(ter, is[0]), getTerVert(ter, is[1]), getTerVert(ter, is[2])};
      if (c[0]->exists != 1 || c[1]->exists != 1 || c[2]->exists != 1) continue;
      wantFace w = {};
      for (int k = 0; k < 3; k++) {
        w.p[k][0] = (double)c[k]->loc[0] + ox;
        w.p[k][1] = c[k]->loc[1];
        w.p[k][2] = (double)c[k]->loc[2] + oz;
      }
      w.tile = terFaceTile(c[0]->texi, c[1]->texi, c[2]->texi);
      double e1[3], e2[3];
      for (int k = 0; k < 3; k++) {
        e1[k] = w.p[1][k] - w.p[0][k];
        e2[k] = w.p[2][k] - w.p[0][k];
      }
      double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
      *area += 0.5 * sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      out.push_back(w);
    }
  }
  return out;
}

double modelArea(const trelModel *m) {
  double area = 0.0;
  for (unsigned f = 0; f < m->numFaces; f++) {
    const float *p[3];
    for (int k = 0; k < 3; k++) p[k] = &m->verts[3 * m->faces[3 * f + k]];
    double e1[3], e2[3];
    for (int k = 0; k < 3; k++) {
      e1[k] = (double)p[1][k] - p[0][k];
      e2[k] = (double)p[2][k] - p[0][k];
    }
    double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    area += 0.5 * sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  }
  return area;
}

// The export read back with the project's own reader matches the chunks face by face: the same corners in
// the same order (so the same winding), in one frame, each corner's texture coordinates inside its face's
// atlas cell at the drawing's place; and the same count and area.
void expectReadsBackAs(const std::string &obj, const std::vector<trelTerrain *> &chunks) {
  double area = 0.0;
  std::vector<wantFace> want = wanted(chunks, &area);
  trelModel *m = trelInitModel();
  ASSERT_EQ(trelReadModel(obj.c_str(), m), 1);
  ASSERT_EQ(m->dimensions, 2u) << "texture coordinates";
  ASSERT_EQ(m->numFaces, want.size());
  EXPECT_NEAR(modelArea(m), area, 1e-6 * area);
  int wrong = 0;
  for (size_t f = 0; f < want.size() && wrong < 5; f++) {
    int t = want[f].tile;
    for (int k = 0; k < 3; k++) {
      unsigned v = m->faces[3 * f + k];
      for (int a = 0; a < 3; a++) {
        if (fabs(m->verts[3 * v + a] - want[f].p[k][a]) > 2e-4 * (1.0 + fabs(want[f].p[k][a]))) {
          ADD_FAILURE() << "face " << f << " corner " << k << " axis " << a << ": " << m->verts[3 * v + a]
                        << ", want " << want[f].p[k][a];
          wrong++;
        }
      }
      float uv[2];
      terTileUV(t, k, uv);
      const float *got = &m->UVs[2 * v];
      // The atlas's cell of tile t: u from (t mod 3)/3, v from (2 - t div 3)/3 (v = 0 the image's bottom).
      float u0 = (float)(t % 3) / 3.0f;
      float v0 = (float)(2 - t / 3) / 3.0f;
      if (fabsf(got[0] - uv[0]) > 1e-5f || fabsf(got[1] - uv[1]) > 1e-5f || got[0] <= u0 || got[0] >= u0 + 1.0f / 3 ||
          got[1] <= v0 || got[1] >= v0 + 1.0f / 3) {
        ADD_FAILURE() << "face " << f << " corner " << k << " tile " << t << ": uv " << got[0] << " " << got[1];
        wrong++;
      }
    }
  }
  trelFreeModel(m);
}

class TerrainExport : public TerrainTempDir {
 protected:
  TerrainExport() : TerrainTempDir("terrain_export") {}
  void SetUp() override {
    TerrainTempDir::SetUp();
    logNoticeReset();
    mkdir("world", 0755);
  }
  void TearDown() override {
    for (trelTerrain *t : chunks_) freeTerrain(t);
    TerrainTempDir::TearDown();
  }
  // Chunks saved to world/, kept in coordinate order (the export's order).
  void saveWorld() {
    chunks_ = {madeChunk(6, -1, 1, 1), madeChunk(6, 0, 0, 2), madeChunk(12, 3, -7, 3), madeChunk(6, 12, 3, 4)};
    for (trelTerrain *t : chunks_) ASSERT_EQ(saveTerrainFiles(t, "world/"), 1);
  }
  std::vector<std::string> notices() {
    const logNoticeLine *lines[logNoticeMax];
    int n = logNoticeShown(logNoticeClock(), lines, logNoticeMax);
    std::vector<std::string> out;
    for (int i = 0; i < n; i++) out.push_back(lines[i]->text);
    return out;
  }
  std::vector<trelTerrain *> chunks_;
};

TEST_F(TerrainExport, EveryChunkFileReadsBackInOneFrameWithItsTiles) {
  saveWorld();
  terExportStats st = {};
  char why[512] = "";
  ASSERT_EQ(terExportWorld("world/", "out.obj", kAtlas.c_str(), kScale, &st, why, sizeof(why)), 1) << why;
  EXPECT_EQ(st.chunks, 4);
  EXPECT_EQ(st.skipped, 0);
  long long faces = 0, verts = 0;
  for (trelTerrain *t : chunks_) faces += t->numFaces, verts += t->numVerts;
  EXPECT_EQ(st.faces, faces);
  EXPECT_EQ(st.verts, verts);
  expectReadsBackAs("out.obj", chunks_);
  // The material names the atlas copied beside the mesh, byte for byte; the mesh names the material.
  std::string obj = readBytes("out.obj");
  EXPECT_NE(obj.find("\nmtllib out.mtl\n"), std::string::npos);
  EXPECT_NE(readBytes("out.mtl").find("\nmap_Kd out.png\n"), std::string::npos);
  EXPECT_NE(readBytes("out.mtl").find("newmtl terrain\n"), std::string::npos);
  EXPECT_EQ(readBytes("out.png"), readBytes(kAtlas));
  EXPECT_EQ(obj.find("o chunk_-1_1\n"), obj.find("o chunk_"));
  EXPECT_NE(obj.find("o chunk_3_-7\n"), std::string::npos);
  EXPECT_FALSE(fileExists("out.obj.tmp") || fileExists("out.mtl.tmp") || fileExists("out.png.tmp"));
}

// Each chunk lands at its own place of the lattice: a flat chunk's vertices centre on its offset.
TEST_F(TerrainExport, FlatChunksCentreOnTheirLatticePlaces) {
  std::vector<trelTerrain *> flat = {initTerrain(6, -2, 5, kScale), initTerrain(6, 7, -3, kScale)};
  terExportStats st = {};
  char why[512] = "";
  ASSERT_EQ(terExportChunks(flat.data(), 2, "flat.obj", kAtlas.c_str(), kScale, &st, why, sizeof(why)), 1) << why;
  trelModel *m = trelInitModel();
  ASSERT_EQ(trelReadModel("flat.obj", m), 1);
  // Corners are merged by position and tile, so average over face corners instead.
  for (int c = 0; c < 2; c++) {
    double sum[3] = {0, 0, 0};
    unsigned per = (unsigned)flat[c]->numFaces;
    for (unsigned f = c * per; f < (c + 1) * per; f++) {
      for (int k = 0; k < 3; k++)
        for (int a = 0; a < 3; a++) sum[a] += m->verts[3 * m->faces[3 * f + k] + a];
    }
    int a = flat[c]->chunkCoords[0], b = flat[c]->chunkCoords[1];
    double s60 = sqrt(3.0) / 2.0;
    EXPECT_NEAR(sum[0] / (3 * per), kScale * 1.5 * a, 1e-3);
    EXPECT_NEAR(sum[1] / (3 * per), 0.0, 1e-6);
    EXPECT_NEAR(sum[2] / (3 * per), kScale * s60 * (a + 2 * b), 1e-3);
  }
  trelFreeModel(m);
  for (trelTerrain *t : flat) freeTerrain(t);
}

// Retired vertices are not written and faces on them are left out; the vertices after them keep their faces.
TEST_F(TerrainExport, RetiredVerticesAndTheirFacesAreLeftOut) {
  chunks_ = {madeChunk(12, 0, 0, 5), madeChunk(6, 1, 0, 6)};
  for (int v : {0, 60, 300, 468}) getTerVert(chunks_[0], v)->exists = 0;  // in three blocks of 250
  getTerVert(chunks_[1], 63)->exists = 0;
  terExportStats st = {};
  char why[512] = "";
  ASSERT_EQ(terExportChunks(chunks_.data(), 2, "r.obj", kAtlas.c_str(), kScale, &st, why, sizeof(why)), 1) << why;
  EXPECT_EQ(st.verts, chunks_[0]->numVerts - 4 + chunks_[1]->numVerts - 1);
  double area = 0.0;
  EXPECT_EQ(st.faces, (long long)wanted(chunks_, &area).size());
  EXPECT_LT(st.faces, chunks_[0]->numFaces + chunks_[1]->numFaces);
  expectReadsBackAs("r.obj", chunks_);
}

TEST_F(TerrainExport, DamagedChunkFilesAreSkippedAndNamed) {
  saveWorld();
  trelTerrain *extra = madeChunk(6, 0, 5, 7);
  ASSERT_EQ(saveTerrainFiles(extra, "world/"), 1);
  std::string good = readBytes("world/05");
  writeBytes("world/05", good.substr(0, good.size() - 7));  // truncated
  trelTerrain *other = madeChunk(6, 0, 7, 8);
  writeBytes("world/06", chunkBytes(other));                 // its header names another chunk
  writeBytes("world/123", good);                              // no chunk has an odd-length name
  writeBytes("world/0001", chunkBytes(extra));                // not a save's spelling: not a chunk file
  writeBytes("world/structures", "vizezuz structures 1\n0\n");
  mkdir("world/-2-2", 0755);                                  // a folder named like a chunk
  freeTerrain(extra);
  freeTerrain(other);
  terExportStats st = {};
  char why[512] = "";
  testing::internal::CaptureStderr();
  ASSERT_EQ(terExportWorld("world/", "out.obj", kAtlas.c_str(), kScale, &st, why, sizeof(why)), 1) << why;
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(st.chunks, 4);
  EXPECT_EQ(st.skipped, 4);
  expectReadsBackAs("out.obj", chunks_);
  std::vector<std::string> lines = notices();
  for (const char *name : {"world/05", "world/06", "world/123", "world/-2-2"}) {
    bool named = false;
    for (const std::string &l : lines) named |= l.find(name) != std::string::npos;
    EXPECT_TRUE(named) << name << " is not named on screen";
    EXPECT_NE(said.find(name), std::string::npos) << name << " is not named on standard error";
  }
  EXPECT_EQ(said.find("0001"), std::string::npos);
  EXPECT_EQ(said.find("structures"), std::string::npos);
}

TEST_F(TerrainExport, NothingToExportWritesNothing) {
  struct emptyCase {
    const char *what;
    const char *dir;
    const char *why;
  };
  mkdir("empty", 0755);
  writeBytes("empty/structures", "x");
  mkdir("ruined", 0755);
  writeBytes("ruined/00", "short");
  const emptyCase cases[] = {
      {"no chunk files", "empty/", "no chunk files in empty/"},
      {"only damaged files", "ruined/", "no chunk could be read from ruined/"},
      {"no folder", "gone/", "cannot read the world folder gone/: No such file or directory"},
  };
  for (const emptyCase &c : cases) {
    SCOPED_TRACE(c.what);
    char why[512] = "";
    terExportStats st = {};
    testing::internal::CaptureStderr();
    EXPECT_EQ(terExportWorld(c.dir, "out.obj", kAtlas.c_str(), kScale, &st, why, sizeof(why)), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_STREQ(why, c.why);
    for (const char *f : {"out.obj", "out.mtl", "out.png", "out.obj.tmp", "out.mtl.tmp", "out.png.tmp"}) {
      EXPECT_FALSE(fileExists(f)) << f;
    }
  }
}

// A failed export says why, naming the file, and leaves the files of the last export as they were.
TEST_F(TerrainExport, AFailedExportKeepsTheLastOne) {
  saveWorld();
  writeBytes("out.obj", "the last export");
  writeBytes("out.mtl", "its material");
  mkdir("dir.obj", 0755);
  ASSERT_EQ(mkfifo("fifo.png", 0600), 0);
  alarm(20);  // an atlas opened as a FIFO would wait for a writer for ever
  struct failCase {
    const char *what, *obj, *atlas, *why;
  };
  const failCase cases[] = {
      {"no atlas", "out.obj", "nothere.png", "cannot read the terrain atlas nothere.png: No such file or directory"},
      {"a FIFO for the atlas", "out.obj", "fifo.png", "cannot read the terrain atlas fifo.png: not a regular file"},
      {"no folder", "gone/out.obj", kAtlas.c_str(), "cannot write gone/out.obj: No such file or directory"},
      {"a folder in the way", "dir.obj", kAtlas.c_str(), "cannot write dir.obj: Is a directory"},
  };
  for (const failCase &c : cases) {
    SCOPED_TRACE(c.what);
    char why[512] = "";
    EXPECT_EQ(terExportWorld("world/", c.obj, c.atlas, kScale, nullptr, why, sizeof(why)), 0);
    EXPECT_STREQ(why, c.why);
  }
  alarm(0);
  // A disk that fills up part way: every write of the mesh is checked.
  rlimit old = {};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = {8 * 1024, old.rlim_max};  // the mesh is some 60 KB
  signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  char why[512] = "";
  int ok = terExportWorld("world/", "out.obj", kAtlas.c_str(), kScale, nullptr, why, sizeof(why));
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_EQ(ok, 0);
  EXPECT_STREQ(why, "cannot write out.obj: File too large");
  EXPECT_EQ(readBytes("out.obj"), "the last export");
  EXPECT_EQ(readBytes("out.mtl"), "its material");
  for (const char *f : {"out.png", "out.obj.tmp", "out.mtl.tmp", "out.png.tmp", "dir.mtl", "dir.png"}) {
    EXPECT_FALSE(fileExists(f)) << f;
  }
}

TEST(TerrainExportNames, BesideTheMesh) {
  struct nameCase {
    const char *obj, *mtl, *png;
  };
  const nameCase cases[] = {{"a.obj", "a.mtl", "a.png"},
                            {"dir/t.OBJ", "dir/t.mtl", "dir/t.png"},
                            {"noext", "noext.mtl", "noext.png"},
                            {"x.obj.obj", "x.obj.mtl", "x.obj.png"},
                            {".obj", ".mtl", ".png"}};
  for (const nameCase &c : cases) {
    char mtl[64], png[64];
    ASSERT_EQ(terExportNames(c.obj, mtl, png, sizeof(mtl)), 1);
    EXPECT_STREQ(mtl, c.mtl);
    EXPECT_STREQ(png, c.png);
  }
  char mtl[8], png[8];
  EXPECT_EQ(terExportNames("toolong.obj", mtl, png, sizeof(mtl)), 0);
}

// The pause menu's export: the loaded chunks (edits not yet saved too) beside the world folder, in
// coordinate order whatever the list's order.
TEST_F(TerrainExport, LoadedChunksGoBesideTheWorldFolder) {
  chunks_ = {madeChunk(6, 1, 0, 9), madeChunk(6, -1, 0, 10), madeChunk(6, 0, 0, 11)};
  ArrayList *list = initArrayList(2, sizeof(trelTerrain *), 2);  // two blocks
  for (trelTerrain *t : chunks_) terListAdd(list, t);
  struct listCase {
    const char *worldDir, *obj;
  };
  mkdir("sub", 0755);
  std::string abs = dir_ + "/sub/isle/";
  const listCase cases[] = {{"world/", "world.obj"}, {"isle", "isle.obj"}, {abs.c_str(), "sub/isle.obj"}};
  for (const listCase &c : cases) {
    SCOPED_TRACE(c.worldDir);
    char obj[4096] = "";
    char why[512] = "";
    terExportStats st = {};
    ASSERT_EQ(terExportList(list, c.worldDir, kAtlas.c_str(), kScale, obj, sizeof(obj), &st, why, sizeof(why)), 1)
        << why;
    EXPECT_EQ(std::string(obj), c.obj[0] == 's' ? dir_ + "/" + c.obj : c.obj);
    EXPECT_EQ(st.chunks, 3);
    expectReadsBackAs(obj, {chunks_[1], chunks_[2], chunks_[0]});
  }
  freeArrayList(list);  // the chunks are the fixture's
}

// Runs "assimp info" on path; the counts it reports, and its log's error and warning lines.
struct assimpReport {
  int status = -1;
  long long meshes = -1, faces = -1, vertices = -1;
  std::vector<std::string> errors, warnings, textures;
  std::string all;
};

assimpReport assimpInfo(const std::string &path) {
  assimpReport r;
  FILE *p = popen(("assimp info '" + path + "' --show-log 2>&1").c_str(), "r");
  if (p == nullptr) return r;
  char line[4096];
  bool inTextures = false;
  while (fgets(line, sizeof(line), p) != nullptr) {
    std::string l = line;
    r.all += l;
    sscanf(line, "Meshes: %lld", &r.meshes);
    sscanf(line, "Faces: %lld", &r.faces);
    sscanf(line, "Vertices: %lld", &r.vertices);
    if (l.rfind("Error", 0) == 0) r.errors.push_back(l);
    if (l.rfind("Warn", 0) == 0) r.warnings.push_back(l);
    if (l.rfind("Texture Refs:", 0) == 0) inTextures = true;
    else if (inTextures && l.size() > 5 && l[0] == ' ') r.textures.push_back(l.substr(l.find_first_not_of(' ')));
    else inTextures = false;
  }
  r.status = pclose(p);
  return r;
}

// A widely used outside reader takes the export as it is: the same meshes and triangles, every triangle's
// corners its own (the OBJ importer does not share corners), the atlas as the texture, and no errors.
TEST_F(TerrainExport, AssimpReadsTheSameCountsWithoutErrors) {
  ASSERT_EQ(system("command -v assimp >/dev/null"), 0) << "assimp is missing: ./setup.sh installs assimp-utils";
  saveWorld();
  terExportStats st = {};
  char why[512] = "";
  ASSERT_EQ(terExportWorld("world/", "out.obj", kAtlas.c_str(), kScale, &st, why, sizeof(why)), 1) << why;
  assimpReport r = assimpInfo(dir_ + "/out.obj");
  ASSERT_EQ(r.status, 0) << r.all;
  EXPECT_EQ(r.meshes, st.chunks) << r.all;
  EXPECT_EQ(r.faces, st.faces) << r.all;
  EXPECT_EQ(r.vertices, 3 * st.faces) << r.all;
  EXPECT_TRUE(r.errors.empty()) << r.all;
  // Its cache pass warns about every mesh of more than 12 corners that its own corner joining (not in its
  // info pipeline) has not run on: the same for any OBJ, so that one warning is let through.
  for (const std::string &w : r.warnings) EXPECT_NE(w.find("Not suitable for vcache optimization"), std::string::npos) << w;
  ASSERT_EQ(r.textures.size(), 1u) << r.all;
  EXPECT_EQ(r.textures[0], "'out.png'\n");
}

}  // namespace
