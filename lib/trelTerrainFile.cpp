// trelTerrainFile: chunk files under a world folder: names, the atomic save, and both loaders with validation.
#include "trelTerrain.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

// Header: numVerts, numFaces, chunkCoords; then 20-byte vertex and 12-byte face records.
static const long long terHeaderBytes = 16;
static const long long terVertBytes = 20;
static const long long terFaceBytes = 12;
static_assert(sizeof(vertTex) == 20 && sizeof(faceEle) == 12, "chunk file records are raw struct dumps");

// Longest path built here: folder, two signed 11-character coordinates, ".tmp".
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

// ---- saving ----

static int writeListRecords(FILE *file, ArrayList *list) {
  for (ArrayList *block = list; block != nullptr; block = block->next) {
    if (block->curEles > 0 &&
        fwrite(arrayListData(block), (size_t)block->eleSize, (size_t)block->curEles, file) != (size_t)block->curEles) {
      return 0;
    }
  }
  return 1;
}

// The folder is made when missing (only its last level), so a first save in a fresh place works.
static void ensureFolder(const char *relFolder) {
  char dir[TER_PATH_MAX] = {0};
  snprintf(dir, sizeof(dir), "%s", relFolder);
  size_t len = strlen(dir);
  while (len > 1 && dir[len - 1] == '/') {
    dir[--len] = '\0';
  }
  struct stat st = {};
  if (len == 0 || stat(dir, &st) == 0) {
    return;
  }
  if (mkdir(dir, 0755) != 0 && errno != EEXIST) {
    printf("saveTerrainFiles(): cannot create folder %s\n", dir);
  }
}

// The whole chunk goes to a temporary file beside the chunk file; only a complete, cleanly closed
// temporary file replaces it, so a failed save leaves the previous file as it was.
int saveTerrainFiles(trelTerrain *ter, const char *relFolder) {
  printf("saveTerrainFiles()\n");
  char path[TER_PATH_MAX] = {0};
  char tmpPath[TER_PATH_MAX + 8] = {0};
  terrainFileName(path, sizeof(path), relFolder, ter->chunkCoords[0], ter->chunkCoords[1]);
  snprintf(tmpPath, sizeof(tmpPath), "%s.tmp", path);
  if (ter->numVerts != arrayListGetLength(ter->verts) || ter->numFaces != arrayListGetLength(ter->faces)) {
    printf("BUG : saveTerrainFiles() counts %d %d do not match the lists %d %d; %s not written\n", ter->numVerts,
           ter->numFaces, arrayListGetLength(ter->verts), arrayListGetLength(ter->faces), path);
    return 0;
  }
  ensureFolder(relFolder);
  FILE *file = fopen(tmpPath, "wb");
  if (!file) {
    printf("BUG : saveTerrainFiles() Error Opening File. (%s)\n", tmpPath);
    return 0;
  }
  int header[4] = {ter->numVerts, ter->numFaces, ter->chunkCoords[0], ter->chunkCoords[1]};
  int ok = fwrite(header, sizeof(int), 4, file) == 4;
  ok = ok && writeListRecords(file, ter->verts);
  ok = ok && writeListRecords(file, ter->faces);
  ok = ok && fflush(file) == 0 && !ferror(file);
  ok = (fclose(file) == 0) && ok;
  if (!ok) {
    printf("BUG : saveTerrainFiles() Error Writing File. (%s); %s left as it was\n", tmpPath, path);
    remove(tmpPath);
    return 0;
  }
  if (rename(tmpPath, path) != 0) {
    printf("BUG : saveTerrainFiles() Error Replacing File. (%s); %s left as it was\n", tmpPath, path);
    remove(tmpPath);
    return 0;
  }
  return 1;
}

void saveTerrainList(ArrayList *terList, const char *relFolder) {
  for (ArrayList *block = terList; block != nullptr; block = block->next) {
    trelTerrain **chunks = (trelTerrain **)arrayListData(block);
    for (int i = 0; i < block->curEles; i++) {
      saveTerrainFiles(chunks[i], relFolder);
    }
  }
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
  if (terHeaderBytes + terVertBytes * nv + terFaceBytes * nf > fileBytes) {
    printf("Bug : loadFaces (%s)\n", path);
    printf("  header says %lld faces after %lld verts, file has only %lld bytes\n", nf, nv, fileBytes);
    return 0;
  }
  if (header[2] != wantA || header[3] != wantB) {
    printf("Bug : loadHeader (%s): header names chunk (%d, %d), file name (%d, %d)\n", path, header[2], header[3],
           wantA, wantB);
    return 0;
  }
  return 1;
}

static int checkFaceIndexes(const char *path, trelTerrain *ter) {
  int f = 0;
  for (ArrayList *block = ter->faces; block != nullptr; block = block->next) {
    faceEle *faces = (faceEle *)arrayListData(block);
    for (int i = 0; i < block->curEles; i++, f++) {
      for (int k = 0; k < 3; k++) {
        int v = faces[i].indexes[k];
        if (v < 0 || v >= ter->numVerts) {
          printf("Bug : loadFaces (%s): face %d uses vertex %d, outside 0 to %d\n", path, f, v, ter->numVerts - 1);
          return 0;
        }
      }
    }
  }
  return 1;
}

static trelTerrain *newEmptyChunk(const int header[4]) {
  trelTerrain *ter = (trelTerrain *)malloc(sizeof(trelTerrain));
  if (!ter) {
    printf("loadTerrainFiles(): out of memory\n");
    fflush(stdout);
    exit(EXIT_FAILURE);
  }
  ter->movedVerts = initArrayList(10, sizeof(int), 10);
  ter->unsaved = 0;
  ter->revision = terNextRevision();
  ter->numVerts = header[0];
  ter->numFaces = header[1];
  ter->chunkCoords[0] = header[2];
  ter->chunkCoords[1] = header[3];
  ter->verts = initArrayList(terArrayListSize, sizeof(vertTex), terOverflow());
  ter->faces = initArrayList(terArrayListSize, sizeof(faceEle), terOverflow());
  return ter;
}

// Reads one chunk file whose name says chunk (a, b). Returns the chunk, or null with a message naming
// the file when it is not a sound chunk file; the file itself is only read.
static trelTerrain *readChunkFile(FILE *file, const char *path, int a, int b) {
  struct stat st = {};
  if (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) {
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
  if (!checkFaceIndexes(path, ter)) {
    freeTerrain(ter);
    return nullptr;
  }
  return ter;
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

static int parseChunkName(const char *name, int len, int *a, int *b) {
  int w = len / 2;
  return parseHalf(name, w, a) && parseHalf(name + w, w, b);
}

// Only the spelling a save would write is taken ("0001" is not chunk (0, 1)), so two files can never
// both stand for one chunk. Checked after the cheap coordinate tests, since the scan sees every entry.
static int isCanonicalName(const char *name, int a, int b) {
  char canon[64] = {0};
  terrainFileName(canon, sizeof(canon), "", a, b);
  return strcmp(canon, name) == 0;
}

static int inHexagon(int a, int b, const int middle[2], int radius) {
  int da = a - middle[0];
  int db = b - middle[1];
  return abs(da) <= radius && abs(db) <= radius && abs(da + db) <= radius;
}

// Reads directory + name as chunk (a, b) and appends it: 1 appended, 0 rejected (with a message),
// -1 the file cannot be opened.
static int loadChunkNamed(ArrayList *terList, const char *directory, const char *name, int a, int b) {
  char path[TER_PATH_MAX] = {0};
  snprintf(path, sizeof(path), "%s%s", directory, name);
  FILE *file = fopen(path, "rb");
  if (!file) {
    printf("BUG : saveTerrainFiles() Error Opening File. (%s)\n", path);
    return -1;
  }
  trelTerrain *ter = readChunkFile(file, path, a, b);
  fclose(file);
  if (!ter) {
    return 0;
  }
  arrayListAddEndPointer(terList, ter);
  return 1;
}

// A file that is found but rejected is skipped: nothing is appended and the file is left alone.
void loadTerrainFilesCoords(ArrayList *terList, const char *directory, const int middleCoord[2], int radius) {
  DIR *dir = opendir(directory);
  if (!dir) {
    return;
  }
  for (struct dirent *ent = readdir(dir); ent != nullptr; ent = readdir(dir)) {
    int len = (int)strlen(ent->d_name);
    int a = 0;
    int b = 0;
    if (!nameIsCandidate(ent->d_name) || len % 2 != 0 || !parseChunkName(ent->d_name, len, &a, &b) ||
        !inHexagon(a, b, middleCoord, radius) || !isCanonicalName(ent->d_name, a, b)) {
      continue;
    }
    if (loadChunkNamed(terList, directory, ent->d_name, a, b) == -1) {
      break;
    }
  }
  closedir(dir);
}

// 1 loaded and appended; 0 no such file; -1 the file is there but cannot be opened or trusted, so the
// caller must not put a stand-in chunk in its place.
int loadTerrainOneFilesCoords(ArrayList *terList, const char *directory, const int middleCoord[2]) {
  DIR *dir = opendir(directory);
  if (!dir) {
    return 0;
  }
  int result = 0;
  for (struct dirent *ent = readdir(dir); ent != nullptr; ent = readdir(dir)) {
    if (!nameIsCandidate(ent->d_name)) {
      continue;
    }
    int len = (int)strlen(ent->d_name);
    if (len % 2 != 0) {
      printf("BUG : loadTerrainFiles odd name\n");
      continue;
    }
    int a = 0;
    int b = 0;
    if (!parseChunkName(ent->d_name, len, &a, &b) || a != middleCoord[0] || b != middleCoord[1] ||
        !isCanonicalName(ent->d_name, a, b)) {
      continue;
    }
    result = (loadChunkNamed(terList, directory, ent->d_name, a, b) == 1) ? 1 : -1;
    break;
  }
  closedir(dir);
  return result;
}
