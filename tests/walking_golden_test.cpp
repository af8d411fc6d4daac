// walking_golden_test: seeded held-key runs of the real tic (keys -> control -> move -> streaming) on flat,
// rough, jagged, sculpted and odd ground, each digested tic by tic (chunk, face, type code, barycentric pair and
// position as exact bits, and the trace lines) and compared with the digests kept in walking_golden.txt.
// A change that must not alter the walk leaves every digest as it is.
//
// WALK_GOLDEN_RECORD=1 writes the digests of the runs it ran into walking_golden.txt instead of comparing
// (for a change that is meant to move the walk: say why, and how far, in its commit).
// WALK_GOLDEN_DUMP=dir also writes every run's tics to dir/<ground>-<seed>.bin, for
// tests/walking_golden_compare.py to tell how far two builds or two commits moved the runs.
#include <sys/file.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <vector>

#include "terUndo.h"
#include "walking_player_util.h"

namespace {

const int goldenTics = 2000;
const int goldenRunsPerCase = 10;  // one ctest case each: about 15 s in the sanitizer build

std::string goldenPath() { return std::string(VIZ_SOURCE_DIR) + "/tests/walking_golden.txt"; }

// 64-bit FNV-1a: the digest of a run's bytes.
struct GoldenHash {
  uint64_t h = 1469598103934665603ull;
  void add(const void *data, size_t n) {
    const unsigned char *p = (const unsigned char *)data;
    for (size_t i = 0; i < n; i++) {
      h ^= p[i];
      h *= 1099511628211ull;
    }
  }
  template <typename T>
  void put(T v) {
    add(&v, sizeof(v));
  }
};

// The trace of one tic with the chunk pointers streaming prints ("ter: 0x...") masked: they differ from run
// to run and build to build, and nothing the walk does depends on them.
std::string maskPointers(const std::string &s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); i++) {
    out += s[i];
    if (s[i] == '0' && i + 1 < s.size() && s[i + 1] == 'x') {
      out += 'x';
      i++;
      while (i + 1 < s.size() && isxdigit((unsigned char)s[i + 1])) i++;
    }
  }
  return out;
}

// Standard output into a memory file for a whole run, read back after every tic: far cheaper than a capture
// per tic, and the same bytes.
class StdoutTap {
 public:
  StdoutTap() {
    fflush(stdout);
    fd_ = memfd_create("walking_golden", 0);
    saved_ = dup(1);
    dup2(fd_, 1);
  }
  ~StdoutTap() {
    fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
    close(fd_);
  }
  std::string take() {
    fflush(stdout);
    off_t n = lseek(fd_, 0, SEEK_CUR);
    std::string s((size_t)n, '\0');
    if (n > 0 && pread(fd_, &s[0], (size_t)n, 0) != n) s = "(trace unreadable)";
    if (ftruncate(fd_, 0) != 0) s += "(trace not cleared)";
    lseek(fd_, 0, SEEK_SET);
    return s;
  }

 private:
  int fd_ = -1;
  int saved_ = -1;
};

// One tic as the dump keeps it.
struct GoldenTic {
  int32_t chunk[2];
  int32_t face;
  int32_t type;
  uint32_t barys[2];
  uint32_t position[3];
  float world[3];
  uint64_t trace;
};
static_assert(sizeof(GoldenTic) == 56, "the dump's record, as walking_golden_compare.py reads it");

uint32_t floatBits(float f) {
  uint32_t u = 0;
  memcpy(&u, &f, sizeof(u));
  return u;
}

// Corner runs walk sculpted ground (faces of every size, fans of every count) or jagged ground (every crease
// steep), but half of their key patterns start from a corner or an edge of a face: a tic seldom ends exactly
// on one, the corner's fan is where a walk turns most, and an edge is where it rolls over into a crease. Odd runs walk flat ground strewn
// with loose tetrahedra (a corner pointing sideways at the walker's height, so the sphere meets a corner while
// it walks, and faces that turn downward beyond an edge), beside a neighbour whose seam no longer matches, with
// a pass guard of 3 passes: the ways a walk is seldom taken in play.
enum GoldenGround { goldenFlat, goldenRough, goldenJagged, goldenSculpted, goldenCorners, goldenOdd };
const char *goldenGroundNames[] = {"flat", "rough", "jagged", "sculpted", "corners", "odd"};
const int goldenRunsPerGround[] = {40, 40, 40, 40, 20, 20};

struct GoldenCase {
  GoldenGround ground;
  int first;  // index of the first run of this case among its ground's runs
};
void PrintTo(const GoldenCase &c, std::ostream *os) { *os << goldenGroundNames[c.ground] << " from run " << c.first; }

class WalkGolden : public WalkPlayer, public testing::WithParamInterface<GoldenCase> {
 protected:
  // A fresh world for every run (the fixture's own set-up made the first one), so a run's digest never depends
  // on the runs before it or on how the runs are split into cases.
  void freshWorld(bool first) {
    if (!first) {
      TearDown();
      SetUp();
    }
    terUndoClear();
    shape = nullptr;
  }
  // Strokes around the spawn, as far as the six chunks around it: most of them deepen a pit or raise a hill
  // on one of three spots until edges split and collapse (faces re-meshed, drifted across borders), the rest
  // smooth. The unit is lifted into the air while the strokes go on (so no stroke re-places it), each stroke
  // made from beside its spot, and then put back at the spawn.
  void sculpt(unsigned seed) {
    PlayerLcg rng = {seed * 2654435761u};
    float spots[3][2] = {{0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}};
    for (auto &spot : spots) {
      float ang = rng.next() * 6.2831853f;
      float rad = 22.0f * std::sqrt(rng.next());
      spot[0] = rad * std::cos(ang);
      spot[1] = rad * std::sin(ang);
    }
    gMem->typeIndex = 7;
    for (int k = 0; k < 60; k++) {
      int which = k % 3;
      const float *spot = spots[which];
      gMem->position[0] = spot[0];
      gMem->position[1] = 2.0f;
      gMem->position[2] = spot[1];
      bool smooth = rng.next() < 0.2f;
      float jitter = smooth ? 6.0f : 2.0f;
      float aim[2] = {spot[0] + (rng.next() - 0.5f) * jitter, spot[1] + (rng.next() - 0.5f) * jitter};
      float vec[3] = {(rng.next() - 0.5f) * 1.2f, -1.0f, (rng.next() - 0.5f) * 1.2f};
      vectNormalize(vec, 3);
      float loc[3] = {aim[0] - vec[0] * 30.0f, 30.0f * -vec[1], aim[1] - vec[2] * 30.0f};
      grandBrush(loc, vec, gMem, smooth ? 0 : (which == 1 ? 0 : 1), smooth ? 1 : 0, 0.05f);
    }
    resetUnit(gMem, teras, terrainViewRadius, 0);
  }
  // Thirty loose tetrahedra in chunk (0, 0), each a closed surface of four faces with one corner pointing
  // sideways at the walker's height, and chunk (0, 1) lifted by 0.05 (its seam with ours open); the run puts
  // the guard's limit back when it ends.
  void strewTetrahedra(unsigned seed) {
    PlayerLcg rng = {seed * 40503u + 7u};
    trelTerrain *ter = playingChunk(0, 0);
    for (int k = 0; k < 30; k++) {
      float ang = rng.next() * 6.2831853f;
      float rad = 12.0f * std::sqrt(rng.next());
      float dir = rng.next() * 6.2831853f;
      float d[3] = {std::cos(dir), 0.0f, std::sin(dir)};
      float side[3] = {-d[2], 0.0f, d[0]};
      float tip[3] = {rad * std::cos(ang), 0.7f + 0.3f * rng.next(), rad * std::sin(ang)};
      float size = 0.25f + 0.95f * rng.next();
      float c[4][3] = {{tip[0], tip[1], tip[2]}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
      const float up[3] = {1.0f, -0.5f, -0.5f};
      const float across[3] = {0.0f, 1.0f, -1.0f};
      for (int v = 1; v < 4; v++) {
        for (int i = 0; i < 3; i++) c[v][i] = tip[i] + size * (2.0f * d[i] + across[v - 1] * side[i]);
        c[v][1] += size * up[v - 1];
      }
      float mid[3] = {0.0f, 0.0f, 0.0f};
      for (int v = 0; v < 4; v++) {
        for (int i = 0; i < 3; i++) mid[i] += c[v][i] / 4.0f;
      }
      int base = ter->numVerts;
      for (int v = 0; v < 4; v++) {
        vertTex vt = {1, {c[v][0], c[v][1], c[v][2]}, 0};
        arrayListAddEnd(ter->verts, &vt);
      }
      const int tris[4][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}, {1, 3, 2}};
      for (const auto &t : tris) {
        float n[3] = {0.0f, 0.0f, 0.0f};
        faceNorm(c[t[0]], c[t[1]], c[t[2]], n);
        float out[3] = {c[t[0]][0] - mid[0], c[t[0]][1] - mid[1], c[t[0]][2] - mid[2]};
        bool outward = dotProd(n, out, 3) > 0.0f;  // faces are walked on their front
        faceEle face = {{base + t[0], base + (outward ? t[1] : t[2]), base + (outward ? t[2] : t[1])}};
        arrayListAddEnd(ter->faces, &face);
      }
      ter->numVerts += 4;
      ter->numFaces += 4;
    }
    trelTerrain *next = playingChunk(0, 1);
    for (int k = 0; k < next->numVerts; k++) terVert(next, k)[1] += 0.05f;
    terTouch(ter);
    terTouch(next);
    loopLimit = 3;
  }
  // The unit 3 above the start-up height over a spot of chunk (0, 0), at rest: odd runs start again often.
  void putInTheAir(PlayerLcg &rng) {
    gMem->chunkCoords[0] = gMem->chunkCoords[1] = 0;
    fillTerArray(gMem, teras);
    float ang = rng.next() * 6.2831853f;
    float rad = 12.0f * std::sqrt(rng.next());
    gMem->position[0] = rad * std::cos(ang);
    gMem->position[1] = 3.0f;
    gMem->position[2] = rad * std::sin(ang);
    for (int i = 0; i < 3; i++) gMem->curMoveVec[i] = 0.0f;
    gMem->curMoveSpeed = gMem->midMoveSpeed = 0.0f;
    gMem->typeIndex = 7;
    gMem->ignoreFace = -1;
  }
  // The unit put on a corner or an edge of a face of its chunk, facing anywhere and running that way at top
  // speed.
  void putOnFeature(PlayerLcg &rng) {
    trelTerrain *ter = gMem->terArray[0];
    if (!ter) return;
    int f = (int)(rng.next() * (float)terNumFaces(ter)) % terNumFaces(ter);
    int type = 1 + (int)(rng.next() * 6.0f) % 6;
    float t = 0.1f + 0.8f * rng.next();
    static const float pairs[7][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 0}, {0, 1}};  // edges: t below
    float pair[2] = {pairs[type][0], pairs[type][1]};
    if (type == 1) pair[0] = t;
    if (type == 2) pair[1] = t;
    if (type == 3) pair[0] = 1.0f - t, pair[1] = t;
    unitStandOn(gMem, f, type, pair);
    gMem->yAngle = rng.next() * 6.2831853f;
    gMem->curMoveVec[0] = std::sin(gMem->yAngle);
    gMem->curMoveVec[1] = 0.0f;
    gMem->curMoveVec[2] = std::cos(gMem->yAngle);
    gMem->curMoveSpeed = gMem->midMoveSpeed = 1.0f;
    gMem->ignoreFace = -1;
  }
  // The ground of the run, the unit standing (or falling) on it; returns the walker's home radius.
  float prepare(GoldenGround ground, unsigned seed) {
    switch (ground) {
      case goldenRough:
        dropOnto(roughGround);
        return 38.0f;
      case goldenJagged:
        dropOnto(jaggedGround);
        return 38.0f;
      case goldenCorners:
        if (seed % 2 == 1) {
          dropOnto(jaggedGround);
          return 38.0f;
        }
        sculpt(seed);
        return 24.0f;
      case goldenSculpted:
        sculpt(seed);
        return 24.0f;
      case goldenOdd:
        strewTetrahedra(seed);
        return 14.0f;
      default:
        return 0.0f;
    }
  }
  // One run: its digest line, and its tics in dump when that is not null.
  std::string run(GoldenGround ground, unsigned seed, std::vector<GoldenTic> *dump) {
    StdoutTap tap;
    float homeRadius = prepare(ground, seed);
    tap.take();  // the set-up's trace is not the walk's
    PlayerLcg rng = {seed};
    GoldenHash hash;
    int kinds[5] = {0, 0, 0, 0, 0};  // face, edge, corner, air, other
    int crossings = 0;
    int bugTics = 0;
    int cornerPasses = 0;
    int rollsBack = 0;
    int fallsOff = 0;
    int resets = 0;
    size_t traceBytes = 0;
    for (int t = 0; t < goldenTics;) {
      playerPickKeys(rng);
      if (ground == goldenCorners && rng.next() < 0.5f) putOnFeature(rng);
      if (ground == goldenOdd && rng.next() < 0.35f) putInTheAir(rng);
      int len = 3 + (int)(rng.next() * 30);
      for (int i = 0; i < len && t < goldenTics; i++, t++) {
        if (homeRadius > 0.0f) playerHeadHome(homeRadius);
        crossings += goldenTic();
        std::string out = maskPointers(tap.take());
        const trelGravity *g = gMem;
        GoldenTic rec = {{g->chunkCoords[0], g->chunkCoords[1]}, g->faceIndex, g->typeIndex,
                         {floatBits(g->barys[0]), floatBits(g->barys[1])},
                         {floatBits(g->position[0]), floatBits(g->position[1]), floatBits(g->position[2])},
                         {0.0f, 0.0f, 0.0f}, 0};
        unitWorld(g, rec.world);
        GoldenHash traceHash;
        traceHash.add(out.data(), out.size());
        rec.trace = traceHash.h;
        hash.add(rec.chunk, sizeof(rec.chunk));
        hash.put(rec.face);
        hash.put(rec.type);
        hash.add(rec.barys, sizeof(rec.barys));
        hash.add(rec.position, sizeof(rec.position));
        hash.put((uint64_t)out.size());
        hash.add(out.data(), out.size());
        if (dump) dump->push_back(rec);
        int type = g->typeIndex;
        kinds[type == 0 ? 0 : type >= 1 && type <= 3 ? 1 : type >= 4 && type <= 6 ? 2 : type == 7 ? 3 : 4]++;
        bugTics += out.find("BUG") != std::string::npos || out.find("Bug") != std::string::npos;
        traceBytes += out.size();
        const std::string corner = "cornerHandle()\n";
        for (size_t at = out.find(corner); at != std::string::npos; at = out.find(corner, at + 1)) cornerPasses++;
        rollsBack += out.find("BackTrack") != std::string::npos;
        fallsOff += out.find("Fall Off Face") != std::string::npos;
        resets += out.find("BUG : loopBreaker") != std::string::npos;
      }
    }
    char line[256] = {0};
    snprintf(line, sizeof(line), "%s %u %016llx ends %d/%d/%d/%d/%d corners %d backtracks %d falls %d resets %d "
             "crossings %d bugs %d trace %zu", goldenGroundNames[ground], seed, (unsigned long long)hash.h, kinds[0],
             kinds[1], kinds[2], kinds[3], kinds[4], cornerPasses, rollsBack, fallsOff, resets, crossings, bugTics,
             traceBytes);
    return line;
  }
  // The tic of WalkPlayer::tic, its trace left in the tap; 1 when the unit's chunk changed.
  int goldenTic() {
    constructMoveVect(gMem);
    gravMoveStart(gMem, teras);
    if (gMem->chunkCoords[0] == oldCoords[0] && gMem->chunkCoords[1] == oldCoords[1]) return 0;
    walkOverEdge(gMem->chunkCoords, terrainViewRadius, teras, savingOn);
    oldCoords[0] = gMem->chunkCoords[0];
    oldCoords[1] = gMem->chunkCoords[1];
    if (shape) shapeGround(shape);
    return 1;
  }
};

// "ground seed" -> the whole digest line.
std::map<std::string, std::string> readGolden(const std::string &path) {
  std::map<std::string, std::string> lines;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string ground;
    std::string seed;
    words >> ground >> seed;
    lines[ground + " " + seed] = line;
  }
  return lines;
}

// Record mode: the runs of this case replace their lines in the file (locked: cases may record at once).
void recordGolden(const std::map<std::string, std::string> &mine) {
  std::string path = goldenPath();
  int lock = open(path.c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(lock, 0) << path;
  flock(lock, LOCK_EX);
  std::map<std::string, std::string> all = readGolden(path);
  for (const auto &kv : mine) all[kv.first] = kv.second;
  std::ofstream out(path + ".tmp");
  out << "# Digests of the walking runs of walking_golden_test, written by WALK_GOLDEN_RECORD=1 (never by hand).\n"
         "# ground, seed, digest; tics ending on a face/edge/corner/in the air/elsewhere; corner passes; tics\n"
         "# with a backtrack over an edge, a fall off a face, a pass-guard reset, a border crossing, a BUG line;\n"
         "# trace bytes.\n";
  for (const auto &kv : all) out << kv.second << "\n";
  out.close();
  EXPECT_EQ(rename((path + ".tmp").c_str(), path.c_str()), 0);
  flock(lock, LOCK_UN);
  close(lock);
}

void dumpRun(const std::string &dir, const std::string &name, const std::vector<GoldenTic> &tics) {
  std::string path = dir + "/" + name + ".bin";
  FILE *f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  EXPECT_EQ(fwrite(tics.data(), sizeof(GoldenTic), tics.size(), f), tics.size());
  fclose(f);
}

unsigned goldenSeed(GoldenGround ground, int index) { return 1000u * (1u + (unsigned)ground) + (unsigned)index; }

TEST_P(WalkGolden, RunsMatchTheirDigests) {
  const GoldenCase c = GetParam();
  const char *recordEnv = getenv("WALK_GOLDEN_RECORD");
  bool record = recordEnv && *recordEnv && strcmp(recordEnv, "0") != 0;
  const char *dumpDir = getenv("WALK_GOLDEN_DUMP");
  std::map<std::string, std::string> golden = readGolden(goldenPath());
  std::map<std::string, std::string> mine;
  int last = std::min(c.first + goldenRunsPerCase, goldenRunsPerGround[c.ground]);
  for (int i = c.first; i < last; i++) {
    unsigned seed = goldenSeed(c.ground, i);
    std::string key = std::string(goldenGroundNames[c.ground]) + " " + std::to_string(seed);
    freshWorld(i == c.first);
    std::vector<GoldenTic> tics;
    int limit = loopLimit;
    std::string line = run(c.ground, seed, dumpDir ? &tics : nullptr);
    loopLimit = limit;
    if (dumpDir) dumpRun(dumpDir, std::string(goldenGroundNames[c.ground]) + "-" + std::to_string(seed), tics);
    mine[key] = line;
    if (!record) {
      auto want = golden.find(key);
      ASSERT_NE(want, golden.end()) << "no digest for " << key << " (record them with WALK_GOLDEN_RECORD=1)";
      EXPECT_EQ(line, want->second) << "the walk of " << key << " changed (WALK_GOLDEN_DUMP and "
                                    << "walking_golden_compare.py tell how far)";
    }
  }
  if (record) recordGolden(mine);
}

std::vector<GoldenCase> goldenCases() {
  std::vector<GoldenCase> cases;
  for (GoldenGround g : {goldenFlat, goldenRough, goldenJagged, goldenSculpted, goldenCorners, goldenOdd}) {
    for (int first = 0; first < goldenRunsPerGround[g]; first += goldenRunsPerCase) cases.push_back({g, first});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Runs, WalkGolden, testing::ValuesIn(goldenCases()),
                         [](const testing::TestParamInfo<GoldenCase> &info) {
                           return std::string(goldenGroundNames[info.param.ground]) + "_" +
                                  std::to_string(info.param.first);
                         });

}  // namespace
