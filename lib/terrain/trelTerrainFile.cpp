// trelTerrainFile: chunk file names and both loaders, with validation (saving is in trelTerrainSave).
#include "trelTerrain.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "trel/trelFile.h"
#include "trel/trelMem.h"

// Header: numVerts, numFaces, chunkCoords; then 20-byte vertex and 12-byte face records.
static const long long terHeaderBytes = 16;
static const long long terVertBytes = 20;
static const long long terFaceBytes = 12;
static_assert(sizeof(vertTex) == 20 && sizeof(faceEle) == 12, "chunk file records are raw struct dumps");

// Longest path built here: a folder and two signed 11-character coordinates.
enum { TER_PATH_MAX = 4096 };

int intStrSize(int i) {
  long long v = i;
  int n = 1;
  if (v < 0) {
    n++;
    v = -v;
  }
  while (v >= 10) {
    v /= 10;
    n++;
  }
  return n;
}

// Writes sign then zero-padded magnitude so the field is exactly w characters; returns the length written.
static int putCoord(char *out, int outSize, int v, int w) {
  if (w >= outSize) {
    return -1;
  }
  long long mag = v < 0 ? -(long long)v : (long long)v;
  int start = 0;
  if (v < 0) {
    out[0] = '-';
    start = 1;
  }
  for (int i = w - 1; i >= start; i--) {
    out[i] = (char)('0' + mag % 10);
    mag /= 10;
  }
  out[w] = '\0';
  return w;
}

enum { worldDirMax = 512 };
static char worldDir[worldDirMax] = "world/";
static char recoverDir[worldDirMax + 16] = "world-recovery/";

const char *terWorldDir(void) { return worldDir; }
const char *terRecoverDir(void) { return recoverDir; }

int terSetWorldDir(const char *dir) {
  size_t n = dir != nullptr ? strlen(dir) : 0;
  while (n > 0 && dir[n - 1] == '/') n--;  // "w//" is "w"; the root has no folder beside it
  if (n == 0 || n + 2 > sizeof(worldDir)) return 0;
  // "." and ".." name a folder by where one stands in it: "./-recovery" would be inside the world.
  size_t last = n;
  while (last > 0 && dir[last - 1] != '/') last--;
  if ((n - last == 1 && dir[last] == '.') || (n - last == 2 && dir[last] == '.' && dir[last + 1] == '.')) return 0;
  snprintf(worldDir, sizeof(worldDir), "%.*s/", (int)n, dir);
  snprintf(recoverDir, sizeof(recoverDir), "%.*s-recovery/", (int)n, dir);
  return 1;
}

void terrainFileName(char *out, int outSize, const char *relFolder, int a, int b) {
  int w = intStrSize(a) > intStrSize(b) ? intStrSize(a) : intStrSize(b);
  int n = snprintf(out, outSize, "%s", relFolder);
  if (n < 0 || n >= outSize) {
    return;
  }
  int m = putCoord(out + n, outSize - n, a, w);
  if (m < 0 || n + m >= outSize) {
    return;
  }
  putCoord(out + n + m, outSize - n - m, b, w);
}

// ---- loading ----

// Reads count records into the list's blocks, chaining full blocks; 0 on a short read.
static int readListRecords(FILE *file, ArrayList *list, int count) {
  ArrayList *block = list;
  int r = count;
  int cap = list->maxEles;
  while (r > cap) {
    size_t got = fread(arrayListData(block), (size_t)list->eleSize, (size_t)cap, file);
    block->curEles = (int)got;
    if (got != (size_t)cap) {
      return 0;
    }
    block->next = initArrayList(cap, list->eleSize, list->overflow);
    block = block->next;
    r -= cap;
  }
  size_t got = (r > 0) ? fread(arrayListData(block), (size_t)list->eleSize, (size_t)r, file) : 0;
  block->curEles = (int)got;
  return got == (size_t)r;
}

// Checks the header against the file's real size before anything is allocated; 1 when it can be trusted.
// A save writes exactly header and records, so bytes after the last face mean the counts are not the file's.
static int checkHeader(const char *path, const int header[4], long long fileBytes, int wantA, int wantB) {
  long long nv = header[0];
  long long nf = header[1];
  if (nv < 0 || nf < 0) {
    printf("Bug : loadHeader (%s): negative counts %lld verts %lld faces\n", path, nv, nf);
    return 0;
  }
  if (terHeaderBytes + terVertBytes * nv > fileBytes) {
    printf("Bug : loadVerts (%s)\n", path);
    printf("  header says %lld verts, file has only %lld bytes\n", nv, fileBytes);
    return 0;
  }
  long long want = terHeaderBytes + terVertBytes * nv + terFaceBytes * nf;
  if (want > fileBytes) {
    printf("Bug : loadFaces (%s)\n", path);
    printf("  header says %lld faces after %lld verts, file has only %lld bytes\n", nf, nv, fileBytes);
    return 0;
  }
  if (want < fileBytes) {
    printf("Bug : loadFaces (%s): %lld bytes after the last face\n", path, fileBytes - want);
    return 0;
  }
  if (header[2] != wantA || header[3] != wantB) {
    printf("Bug : loadHeader (%s): header names chunk (%d, %d), file name (%d, %d)\n", path, header[2], header[3],
           wantA, wantB);
    return 0;
  }
  return 1;
}

// exists is 1 (live) or 0 (retired) in every file a save writes; a live vertex needs a finite position,
// since every face, ray and stroke near it would take a NaN or an infinity along.
static int checkVerts(const char *path, trelTerrain *ter) {
  int v = 0;
  for (ArrayList *block = ter->verts; block != nullptr; block = block->next) {
    const vertTex *verts = (const vertTex *)arrayListData(block);
    for (int i = 0; i < block->curEles; i++, v++) {
      const vertTex *vt = &verts[i];
      if (vt->exists != 0 && vt->exists != 1) {
        printf("Bug : loadVerts (%s): vertex %d has exists %d, not 0 or 1\n", path, v, vt->exists);
        return 0;
      }
      if (vt->exists == 1 && !(std::isfinite(vt->loc[0]) && std::isfinite(vt->loc[1]) && std::isfinite(vt->loc[2]))) {
        printf("Bug : loadVerts (%s): vertex %d has a position that is not finite\n", path, v);
        return 0;
      }
    }
  }
  return 1;
}

// Every face names three different live vertices of the chunk: a repeated or retired vertex makes a
// face of no area, or one hanging on a point editing has already given up.
static int checkFaces(const char *path, trelTerrain *ter) {
  int f = 0;
  for (ArrayList *block = ter->faces; block != nullptr; block = block->next) {
    const faceEle *faces = (const faceEle *)arrayListData(block);
    for (int i = 0; i < block->curEles; i++, f++) {
      const int *is = faces[i].indexes;
      for (int k = 0; k < 3; k++) {
        if (is[k] < 0 || is[k] >= ter->numVerts) {
          printf("Bug : loadFaces (%s): face %d uses vertex %d, outside 0 to %d\n", path, f, is[k], ter->numVerts - 1);
          return 0;
        }
      }
      if (is[0] == is[1] || is[1] == is[2] || is[0] == is[2]) {
        printf("Bug : loadFaces (%s): face %d repeats a vertex (%d, %d, %d)\n", path, f, is[0], is[1], is[2]);
        return 0;
      }
      for (int k = 0; k < 3; k++) {
        if (getTerVert(ter, is[k])->exists != 1) {
          printf("Bug : loadFaces (%s): face %d uses retired vertex %d\n", path, f, is[k]);
          return 0;
        }
      }
    }
  }
  return 1;
}

static trelTerrain *newEmptyChunk(const int header[4]) {
  trelTerrain *ter = (trelTerrain *)trelAlloc(sizeof(trelTerrain), "loadTerrainFiles()");
  ter->movedVerts = initArrayList(10, sizeof(int), 10);
  ter->unsaved = 0;
  ter->saveErrno = 0;
  ter->saveWarned = 0;
  ter->revision = terNextRevision();
  ter->numVerts = header[0];
  ter->numFaces = header[1];
  ter->chunkCoords[0] = header[2];
  ter->chunkCoords[1] = header[3];
  ter->verts = initArrayList(terArrayListSize, sizeof(vertTex), terOverflow());
  ter->faces = initArrayList(terArrayListSize, sizeof(faceEle), terOverflow());
  return ter;
}

// Reads one chunk file (opened by openChunkFile) whose name says chunk (a, b). Returns the chunk, or null with
// a message naming the file when it is not a sound chunk file; the file itself is only read.
static trelTerrain *readChunkFile(FILE *file, const char *path, int a, int b) {
  struct stat st = {};  // its size, which the header must agree with
  if (fstat(fileno(file), &st) != 0) {
    printf("Bug : loadHeader (%s): not a regular file\n", path);
    return nullptr;
  }
  int header[4] = {0, 0, 0, 0};
  if (fread(header, sizeof(int), 4, file) != 4) {
    printf("Bug : loadHeader (%s): %lld bytes, shorter than a header\n", path, (long long)st.st_size);
    return nullptr;
  }
  if (!checkHeader(path, header, (long long)st.st_size, a, b)) {
    return nullptr;
  }
  trelTerrain *ter = newEmptyChunk(header);
  if (!readListRecords(file, ter->verts, ter->numVerts)) {
    printf("Bug : loadVerts (%s)\n", path);
    freeTerrain(ter);
    return nullptr;
  }
  if (!readListRecords(file, ter->faces, ter->numFaces)) {
    printf("Bug : loadFaces (%s)\n", path);
    freeTerrain(ter);
    return nullptr;
  }
  if (!checkVerts(path, ter) || !checkFaces(path, ter)) {
    freeTerrain(ter);
    return nullptr;
  }
  return ter;
}

// Why the last file was refused (see the header).
static char terRefusal[96] = "is damaged";
const char *terLastRefusal(void) { return terRefusal; }
static void refuse(const char *why) { snprintf(terRefusal, sizeof(terRefusal), "%s", why); }
static void refuseErrno(void) { snprintf(terRefusal, sizeof(terRefusal), "cannot be read: %s", strerror(errno)); }

// Results of opening and reading one chunk file.
enum { terFileAdded = 1, terFileOpened = 1, terFileMissing = 0, terFileRejected = -1, terFileUnopenable = -2 };

// Opens path by the file rule (trelFileOpenRead): a FIFO or a device named like a chunk is never opened.
static int openChunkFile(const char *path, FILE **out) {
  int opened = trelFileOpenRead(path, out);
  if (opened == trelFileMissing) {
    return terFileMissing;
  }
  if (opened == trelFileNotRegular) {
    refuse("is not a chunk file");
    printf("Bug : loadHeader (%s): not a regular file\n", path);
    return terFileRejected;
  }
  if (opened != trelFileOk) {
    refuseErrno();
    printf("BUG : saveTerrainFiles() Error Opening File. (%s)\n", path);
    return terFileUnopenable;
  }
  return terFileOpened;
}

// Reads path as chunk (a, b) and adds it to the list; every refusal prints a message naming the file,
// which is left alone.
static int loadChunkAt(ArrayList *terList, const char *path, int a, int b) {
  FILE *file = nullptr;
  int opened = openChunkFile(path, &file);
  if (opened != terFileOpened) {
    return opened;
  }
  trelTerrain *ter = readChunkFile(file, path, a, b);
  fclose(file);
  if (!ter) {
    refuse("is damaged");
    return terFileRejected;
  }
  terListAdd(terList, ter);
  return terFileAdded;
}

// A chunk file name: only digits and '-', even length, each half an optional '-' then digits.
static int nameIsCandidate(const char *name) {
  if (name[0] == '\0') {
    return 0;
  }
  for (const char *c = name; *c; c++) {
    if (*c != '-' && (*c < '0' || *c > '9')) {
      return 0;
    }
  }
  return 1;
}

static int parseHalf(const char *s, int len, int *out) {
  int i = 0;
  int neg = 0;
  if (len > 0 && s[0] == '-') {
    neg = 1;
    i = 1;
  }
  if (i >= len) {
    return 0;
  }
  long long v = 0;
  for (; i < len; i++) {
    if (s[i] < '0' || s[i] > '9' || v > 1000000000000LL) {
      return 0;
    }
    v = v * 10 + (s[i] - '0');
  }
  v = neg ? -v : v;
  if (v < INT32_MIN || v > INT32_MAX) {
    return 0;
  }
  *out = (int)v;
  return 1;
}

// 1, with the coordinates, when name is exactly the name a save writes for chunk (a, b): "0001" is not chunk
// (0, 1), so two files can never both stand for one chunk.
static int chunkNameCoords(const char *name, int *a, int *b) {
  int len = (int)strlen(name);
  int w = len / 2;
  if (len == 0 || len % 2 != 0 || !parseHalf(name, w, a) || !parseHalf(name + w, w, b)) {
    return 0;
  }
  char canon[64] = {0};
  terrainFileName(canon, sizeof(canon), "", *a, *b);
  return strcmp(canon, name) == 0;
}

// The folder scan: every stored chunk in the hexagon. Other entries ("structures", names with an extension)
// are skipped silently; a name of digits of odd length is reported. A rejected file is skipped (nothing
// added, the file left alone); a file that cannot be opened ends the scan.
void loadTerrainFilesCoords(ArrayList *terList, const char *directory, const int middleCoord[2], int radius) {
  DIR *dir = opendir(directory);
  if (!dir) {
    return;
  }
  for (struct dirent *ent = readdir(dir); ent != nullptr; ent = readdir(dir)) {
    int a = 0;
    int b = 0;
    int kind = terChunkName(ent->d_name, &a, &b);
    if (kind == -1) {
      printf("BUG : loadTerrainFiles odd name (%s%s)\n", directory, ent->d_name);
    }
    if (kind != 1 || !terInHexagon(a, b, middleCoord, radius)) {
      continue;
    }
    char path[TER_PATH_MAX] = {0};
    snprintf(path, sizeof(path), "%s%s", directory, ent->d_name);
    if (loadChunkAt(terList, path, a, b) == terFileUnopenable) {
      break;
    }
  }
  closedir(dir);
}

// One chunk by its name: the file is opened directly, never looked for in a listing, so a step costs the
// same with 20 or 20,000 files stored.
int loadTerrainOneFilesCoords(ArrayList *terList, const char *directory, const int middleCoord[2]) {
  char path[TER_PATH_MAX] = {0};
  terrainFileName(path, sizeof(path), directory, middleCoord[0], middleCoord[1]);
  int found = loadChunkAt(terList, path, middleCoord[0], middleCoord[1]);
  return found == terFileUnopenable ? -1 : found;
}

int terChunkName(const char *name, int *a, int *b) {
  if (!nameIsCandidate(name)) return 0;
  if (strlen(name) % 2 != 0) return -1;
  return chunkNameCoords(name, a, b);
}

trelTerrain *terReadChunk(const char *directory, int a, int b, int *found) {
  char path[TER_PATH_MAX] = {0};
  terrainFileName(path, sizeof(path), directory, a, b);
  FILE *file = nullptr;
  int opened = openChunkFile(path, &file);
  *found = opened == terFileMissing ? 0 : -1;
  if (opened != terFileOpened) return nullptr;
  trelTerrain *ter = readChunkFile(file, path, a, b);
  fclose(file);
  if (ter != nullptr) *found = 1;
  return ter;
}
