// terExport: chunks written as one OBJ with its material and atlas; the whole world folder or given chunks.
#include "terExport.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "logNotice.h"
#include "trel/trelFile.h"

enum { expPathMax = 4096, expBufBytes = 1 << 20, expLineMax = 256 };

// One OBJ being written: a buffer flushed to a temporary file, and the running vertex number.
struct expWriter {
  FILE *file;
  char *buf;
  int used;
  int failed;          // errno of the first failed write, 0 while all went well
  long long nextVert;  // OBJ number of the next vertex (the first is 1)
  std::vector<long long> number;  // per vertex of the chunk being written: its OBJ number, 0 when not written
  std::vector<int> tile;          // per vertex of that chunk: its texi
  terExportStats stats;
};

static void expFlush(expWriter *w) {
  if (w->used > 0 && w->failed == 0 && fwrite(w->buf, 1, (size_t)w->used, w->file) != (size_t)w->used) {
    w->failed = errno != 0 ? errno : EIO;
  }
  w->used = 0;
}

// Room for one more line of at most expLineMax characters.
static char *expRoom(expWriter *w) {
  if (w->used > expBufBytes - expLineMax) expFlush(w);
  return w->buf + w->used;
}

static char *putUInt(char *p, unsigned long long v) {
  char digits[24];
  int n = 0;
  do {
    digits[n++] = (char)('0' + v % 10);
    v /= 10;
  } while (v > 0);
  while (n > 0) *p++ = digits[--n];
  return p;
}

// v with six decimals, trailing zeros dropped ("18", "-1.5", "0.000001"); never "-0". printf's %f costs
// several times more, and a large world writes a million numbers.
static char *putFixed(char *p, double v) {
  int neg = v < 0.0;
  unsigned long long q = (unsigned long long)llround(neg ? -v * 1e6 : v * 1e6);
  if (q == 0) {
    *p++ = '0';
    return p;
  }
  if (neg) *p++ = '-';
  p = putUInt(p, q / 1000000ull);
  unsigned frac = (unsigned)(q % 1000000ull);
  if (frac != 0) {
    *p++ = '.';
    char d[6];
    for (int i = 5; i >= 0; i--, frac /= 10) d[i] = (char)('0' + frac % 10);
    int last = 5;
    while (d[last] == '0') last--;
    for (int i = 0; i <= last; i++) *p++ = d[i];
  }
  return p;
}

static const char *baseName(const char *path) {
  const char *slash = strrchr(path, '/');
  return slash != nullptr ? slash + 1 : path;
}

int terExportNames(const char *objPath, char *mtlPath, char *pngPath, int size) {
  size_t n = strlen(objPath);
  if (n >= 4 && strcasecmp(objPath + n - 4, ".obj") == 0) n -= 4;
  int a = snprintf(mtlPath, (size_t)size, "%.*s.mtl", (int)n, objPath);
  int b = snprintf(pngPath, (size_t)size, "%.*s.png", (int)n, objPath);
  return a > 0 && a < size && b > 0 && b < size;
}

static void setWhy(char *why, int whySize, const char *what, const char *path, int err) {
  if (why != nullptr && whySize > 0) snprintf(why, (size_t)whySize, "%s %s: %s", what, path, strerror(err));
}

// The temporary files are made by the durable write's rule (never through a link, never blocking); an export is
// not the world, so they are not flushed to the disk one by one.
static FILE *expCreate(const char *tmpPath) {
  int fd = -1;
  if (trelFileCreateTemp(tmpPath, &fd) != trelFileOk) {
    if (errno == 0) errno = EEXIST;  // the name is another kind of file
    return nullptr;
  }
  FILE *f = fdopen(fd, "wb");
  if (f == nullptr) close(fd);
  return f;
}

static int expOpen(expWriter *w, const char *tmpPath, const char *mtlName) {
  w->file = expCreate(tmpPath);
  if (w->file == nullptr) return 0;
  w->buf = (char *)malloc(expBufBytes);
  w->used = 0;
  w->failed = w->buf == nullptr ? ENOMEM : 0;
  w->nextVert = 1;
  w->stats = terExportStats{0, 0, 0, 0};
  if (w->failed) return 1;
  w->used += snprintf(w->buf, expLineMax, "# VizEzuz terrain: one frame (chunk 0 0's), y up, world units\n");
  w->used += snprintf(w->buf + w->used, expLineMax + 32, "mtllib %.200s\n", mtlName);
  // Nine tiles of three corners: the face of tile t takes vt 3t + 1, 3t + 2, 3t + 3.
  for (int t = 0; t < 9; t++) {
    for (int k = 0; k < 3; k++) {
      float uv[2];
      terTileUV(t, k, uv);
      w->used += snprintf(w->buf + w->used, expLineMax, "vt %.6f %.6f\n", uv[0], uv[1]);
    }
  }
  return 1;
}

// One chunk's object: its live vertices moved into the common frame, then each face whose corners are all
// live vertices of the chunk (what the drawing shows).
static void expChunk(expWriter *w, const trelTerrain *ter, float scale) {
  if (w->failed) return;
  float ox = 0.0f;
  float oz = 0.0f;
  terToWorldNew(ter->chunkCoords[0], ter->chunkCoords[1], &ox, &oz, scale);
  char *p = expRoom(w);
  p += snprintf(p, expLineMax, "o chunk_%d_%d\nusemtl terrain\n", ter->chunkCoords[0], ter->chunkCoords[1]);
  w->used = (int)(p - w->buf);
  int numVerts = ter->numVerts > 0 ? ter->numVerts : 0;
  w->number.assign((size_t)numVerts, 0);
  w->tile.assign((size_t)numVerts, 0);
  int v = 0;
  for (ArrayList *block = ter->verts; block != nullptr; block = block->next) {
    const vertTex *verts = (const vertTex *)arrayListData(block);
    for (int i = 0; i < block->curEles && v < numVerts; i++, v++) {
      if (verts[i].exists != 1) continue;
      p = expRoom(w);
      *p++ = 'v';
      *p++ = ' ';
      p = putFixed(p, (double)verts[i].loc[0] + (double)ox);
      *p++ = ' ';
      p = putFixed(p, (double)verts[i].loc[1]);
      *p++ = ' ';
      p = putFixed(p, (double)verts[i].loc[2] + (double)oz);
      *p++ = '\n';
      w->used = (int)(p - w->buf);
      w->number[(size_t)v] = w->nextVert++;
      w->tile[(size_t)v] = verts[i].texi;
      w->stats.verts++;
    }
  }
  for (ArrayList *block = ter->faces; block != nullptr; block = block->next) {
    const faceEle *faces = (const faceEle *)arrayListData(block);
    for (int i = 0; i < block->curEles; i++) {
      const int *is = faces[i].indexes;
      int ok = 1;
      for (int k = 0; k < 3; k++) ok &= is[k] >= 0 && is[k] < v && w->number[(size_t)is[k]] != 0;
      if (!ok) continue;
      int tile = terFaceTile(w->tile[(size_t)is[0]], w->tile[(size_t)is[1]], w->tile[(size_t)is[2]]);
      p = expRoom(w);
      *p++ = 'f';
      for (int k = 0; k < 3; k++) {
        *p++ = ' ';
        p = putUInt(p, (unsigned long long)w->number[(size_t)is[k]]);
        *p++ = '/';
        p = putUInt(p, (unsigned long long)(3 * tile + k + 1));
      }
      *p++ = '\n';
      w->used = (int)(p - w->buf);
      w->stats.faces++;
    }
  }
  w->stats.chunks++;
}

// Ends the OBJ; 1 when every byte reached the file.
static int expClose(expWriter *w) {
  if (w->failed == 0) {
    char *p = expRoom(w);
    w->used += snprintf(p, expLineMax, "# %d chunks, %lld triangles, %lld vertices\n", w->stats.chunks,
                        w->stats.faces, w->stats.verts);
  }
  expFlush(w);
  if (fclose(w->file) != 0 && w->failed == 0) w->failed = errno != 0 ? errno : EIO;
  w->file = nullptr;
  free(w->buf);
  w->buf = nullptr;
  return w->failed == 0;
}

static int writeWhole(const char *path, const char *data, size_t n) {
  int fd = -1;
  if (trelFileCreateTemp(path, &fd) != trelFileOk) {
    if (errno == 0) errno = EEXIST;
    return 0;
  }
  int err = trelFileWriteAll(fd, data, n) ? 0 : (errno != 0 ? errno : EIO);
  if (!trelFileFinish(fd, 0) && err == 0) err = errno != 0 ? errno : EIO;
  errno = err;
  return err == 0;
}

// The whole file at path by the file rule (the caller frees it), or null with errno set; *regular is 0 when the
// name is a FIFO, a device or a folder (never opened).
static char *readWhole(const char *path, size_t *n, int *regular) {
  int result = trelFileOk;
  char *all = trelFileReadAll(path, n, &result);
  *regular = result != trelFileNotRegular;
  if (all != nullptr && *n == 0) {
    free(all);
    all = nullptr;
    errno = ENODATA;
  } else if (result == trelFileReadError) {
    errno = EIO;
  }
  return all;
}

// The material and the atlas beside the OBJ (under temporary names); 1 written.
static int expSideFiles(const char *mtlTmp, const char *pngTmp, const char *mtlPath, const char *pngPath,
                        const char *atlasPath, char *why, int whySize) {
  size_t atlasBytes = 0;
  int regular = 1;
  char *atlas = readWhole(atlasPath, &atlasBytes, &regular);
  if (atlas == nullptr && !regular) {
    if (why != nullptr && whySize > 0) {
      snprintf(why, (size_t)whySize, "cannot read the terrain atlas %s: not a regular file", atlasPath);
    }
    return 0;
  }
  if (atlas == nullptr) {
    setWhy(why, whySize, "cannot read the terrain atlas", atlasPath, errno);
    return 0;
  }
  int ok = writeWhole(pngTmp, atlas, atlasBytes);
  free(atlas);
  if (!ok) {
    setWhy(why, whySize, "cannot write", pngPath, errno);
    return 0;
  }
  char mtl[1024];
  int n = snprintf(mtl, sizeof(mtl),
                   "# VizEzuz terrain material: the atlas of 3 x 3 tiles\nnewmtl terrain\nKa 1 1 1\nKd 1 1 1\n"
                   "Ks 0 0 0\nd 1\nillum 1\nmap_Kd %.800s\n",
                   baseName(pngPath));
  if (!writeWhole(mtlTmp, mtl, (size_t)n)) {
    setWhy(why, whySize, "cannot write", mtlPath, errno);
    return 0;
  }
  return 1;
}

// Paths of one export: the three files and their temporary names.
struct expPaths {
  char obj[expPathMax], mtl[expPathMax], png[expPathMax];
  char objTmp[expPathMax + 8], mtlTmp[expPathMax + 8], pngTmp[expPathMax + 8];
};

static int expMakePaths(expPaths *p, const char *objPath, char *why, int whySize) {
  int ok = snprintf(p->obj, sizeof(p->obj), "%s", objPath) < (int)sizeof(p->obj) &&
           terExportNames(objPath, p->mtl, p->png, expPathMax);
  if (!ok) {
    setWhy(why, whySize, "the name is too long:", objPath, ENAMETOOLONG);
    return 0;
  }
  snprintf(p->objTmp, sizeof(p->objTmp), "%s.tmp", p->obj);
  snprintf(p->mtlTmp, sizeof(p->mtlTmp), "%s.tmp", p->mtl);
  snprintf(p->pngTmp, sizeof(p->pngTmp), "%s.tmp", p->png);
  return 1;
}

static void expDropTemps(const expPaths *p) {
  remove(p->objTmp);
  remove(p->mtlTmp);
  remove(p->pngTmp);
}

// Puts the three files in place once all are written; the OBJ last, so it never names missing files.
static int expFinish(const expPaths *p, char *why, int whySize) {
  const char *from[3] = {p->pngTmp, p->mtlTmp, p->objTmp};
  const char *to[3] = {p->png, p->mtl, p->obj};
  // The three share a folder, so a rename fails for all alike, except over a folder of the same name.
  for (int i = 0; i < 3; i++) {
    struct stat st = {};
    if (lstat(to[i], &st) == 0 && S_ISDIR(st.st_mode)) {
      setWhy(why, whySize, "cannot write", to[i], EISDIR);
      expDropTemps(p);
      return 0;
    }
  }
  for (int i = 0; i < 3; i++) {
    if (rename(from[i], to[i]) != 0) {
      setWhy(why, whySize, "cannot write", to[i], errno);
      expDropTemps(p);
      return 0;
    }
  }
  return 1;
}

// Runs one export: add(writer, ctx) writes the chunks; the side files and the renames follow.
static int expRun(const char *objPath, const char *atlasPath, float scale, terExportStats *stats, char *why,
                  int whySize, int (*add)(expWriter *, float, void *, char *, int), void *ctx) {
  expPaths *p = (expPaths *)calloc(1, sizeof(expPaths));
  if (p == nullptr || !expMakePaths(p, objPath, why, whySize)) {
    free(p);
    return 0;
  }
  expWriter w = {};
  if (!expOpen(&w, p->objTmp, baseName(p->mtl))) {
    setWhy(why, whySize, "cannot write", p->obj, errno);
    free(p);
    return 0;
  }
  int added = add(&w, scale, ctx, why, whySize);
  int closed = expClose(&w);
  if (stats != nullptr) *stats = w.stats;
  if (!closed) setWhy(why, whySize, "cannot write", p->obj, w.failed);
  int ok = added && closed && expSideFiles(p->mtlTmp, p->pngTmp, p->mtl, p->png, atlasPath, why, whySize) &&
           expFinish(p, why, whySize);
  if (!ok) expDropTemps(p);
  free(p);
  return ok;
}

struct expGiven {
  trelTerrain *const *chunks;
  int count;
};

static int addGiven(expWriter *w, float scale, void *ctx, char *, int) {
  const expGiven *g = (const expGiven *)ctx;
  for (int i = 0; i < g->count; i++) {
    if (g->chunks[i] != nullptr) expChunk(w, g->chunks[i], scale);
  }
  return 1;
}

int terExportChunks(trelTerrain *const *chunks, int count, const char *objPath, const char *atlasPath,
                    float scale, terExportStats *stats, char *why, int whySize) {
  expGiven g = {chunks, count};
  return expRun(objPath, atlasPath, scale, stats, why, whySize, addGiven, &g);
}

struct expFolder {
  const char *dir;
  std::vector<std::pair<int, int>> coords;
  int skipped;
};

static int addFolder(expWriter *w, float scale, void *ctx, char *why, int whySize) {
  expFolder *f = (expFolder *)ctx;
  for (const std::pair<int, int> &c : f->coords) {
    int found = 0;
    trelTerrain *ter = terReadChunk(f->dir, c.first, c.second, &found);
    if (ter == nullptr) {
      char path[expPathMax] = {0};
      terrainFileName(path, sizeof(path), f->dir, c.first, c.second);
      logNoticeFault("Export: skipped the damaged chunk file %s", path);
      f->skipped++;
      continue;
    }
    expChunk(w, ter, scale);
    freeTerrain(ter);
  }
  w->stats.skipped = f->skipped;
  if (w->stats.chunks == 0) {
    if (why != nullptr && whySize > 0) snprintf(why, (size_t)whySize, "no chunk could be read from %s", f->dir);
    return 0;
  }
  return 1;
}

int terExportWorld(const char *worldDir, const char *objPath, const char *atlasPath, float scale,
                   terExportStats *stats, char *why, int whySize) {
  if (stats != nullptr) *stats = terExportStats{0, 0, 0, 0};
  DIR *dir = opendir(worldDir);
  if (dir == nullptr) {
    setWhy(why, whySize, "cannot read the world folder", worldDir, errno);
    return 0;
  }
  expFolder f = {worldDir, {}, 0};
  for (struct dirent *ent = readdir(dir); ent != nullptr; ent = readdir(dir)) {
    int a = 0;
    int b = 0;
    int kind = terChunkName(ent->d_name, &a, &b);
    if (kind == 1) f.coords.push_back({a, b});
    if (kind == -1) {
      logNoticeFault("Export: skipped %s%s: not a chunk file name (odd length)", worldDir, ent->d_name);
      f.skipped++;
    }
  }
  closedir(dir);
  if (f.coords.empty()) {
    if (stats != nullptr) stats->skipped = f.skipped;
    if (why != nullptr && whySize > 0) snprintf(why, (size_t)whySize, "no chunk files in %s", worldDir);
    return 0;
  }
  std::sort(f.coords.begin(), f.coords.end());  // the same world gives the same file
  int ok = expRun(objPath, atlasPath, scale, stats, why, whySize, addFolder, &f);
  if (stats != nullptr) stats->skipped = f.skipped;
  return ok;
}

int terExportList(ArrayList *terList, const char *worldDir, const char *atlasPath, float scale, char *objPath,
                  int objPathSize, terExportStats *stats, char *why, int whySize) {
  size_t n = strlen(worldDir);
  while (n > 1 && worldDir[n - 1] == '/') n--;
  int len = snprintf(objPath, (size_t)objPathSize, "%.*s.obj", (int)n, worldDir);
  if (len < 0 || len >= objPathSize) {
    setWhy(why, whySize, "the name is too long:", worldDir, ENAMETOOLONG);
    return 0;
  }
  std::vector<trelTerrain *> chunks;
  for (ArrayList *block = terList; block != nullptr; block = block->next) {
    trelTerrain **inBlock = (trelTerrain **)arrayListData(block);
    for (int i = 0; i < block->curEles; i++) {
      if (inBlock[i] != nullptr) chunks.push_back(inBlock[i]);
    }
  }
  std::sort(chunks.begin(), chunks.end(), [](const trelTerrain *x, const trelTerrain *y) {
    return x->chunkCoords[0] != y->chunkCoords[0] ? x->chunkCoords[0] < y->chunkCoords[0]
                                                  : x->chunkCoords[1] < y->chunkCoords[1];
  });
  return terExportChunks(chunks.data(), (int)chunks.size(), objPath, atlasPath, scale, stats, why, whySize);
}
