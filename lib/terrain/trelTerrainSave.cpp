// trelTerrainSave: durable chunk saves: every chunk goes to a flushed temporary file that then replaces it.
#include "trelTerrain.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "trel/trelFile.h"
#include "trel/trelMem.h"
#include "logNotice.h"

// Longest path built here: folder, two signed 11-character coordinates, ".tmp".
enum { TER_SAVE_PATH_MAX = 4096 };

// One chunk on its way to the disk: the open temporary file, or -1 once it is closed or never opened.
struct terPendingSave {
  trelTerrain *ter;
  int fd;
  int ok;
  int same;  // the file already holds the chunk: nothing to flush or rename
  int err;   // why it failed (an errno)
};

static void savePaths(const trelTerrain *ter, const char *relFolder, char *path, int pathSize, char *tmpPath,
                      int tmpSize) {
  terrainFileName(path, pathSize, relFolder, ter->chunkCoords[0], ter->chunkCoords[1]);
  snprintf(tmpPath, (size_t)tmpSize, "%s.tmp", path);
}

char *terChunkBytes(trelTerrain *ter, int *size) {
  long long n = 16;
  ArrayList *lists[2] = {ter->verts, ter->faces};
  for (ArrayList *list : lists) {
    for (ArrayList *block = list; block != nullptr; block = block->next) {
      n += (long long)block->curEles * block->eleSize;
    }
  }
  char *bytes = (char *)trelAlloc((size_t)n, "terChunkBytes()");
  int header[4] = {ter->numVerts, ter->numFaces, ter->chunkCoords[0], ter->chunkCoords[1]};
  memcpy(bytes, header, sizeof(header));
  size_t at = sizeof(header);
  for (ArrayList *list : lists) {
    for (ArrayList *block = list; block != nullptr; block = block->next) {
      size_t len = (size_t)block->curEles * (size_t)block->eleSize;
      memcpy(bytes + at, arrayListData(block), len);
      at += len;
    }
  }
  *size = (int)n;
  return bytes;
}

// 1 when the next bytes of fd are exactly data.
static int readSame(int fd, const char *data, size_t bytes) {
  char buf[4096];
  while (bytes > 0) {
    size_t want = bytes < sizeof(buf) ? bytes : sizeof(buf);
    ssize_t n = read(fd, buf, want);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0 || memcmp(buf, data, (size_t)n) != 0) {
      return 0;
    }
    data += n;
    bytes -= (size_t)n;
  }
  return 1;
}

// The folder text without its trailing "/" ("." for an empty folder).
static void folderPath(const char *relFolder, char *dir, int dirSize) {
  snprintf(dir, (size_t)dirSize, "%s", relFolder);
  size_t len = strlen(dir);
  while (len > 1 && dir[len - 1] == '/') {
    dir[--len] = '\0';
  }
  if (len == 0) {
    snprintf(dir, (size_t)dirSize, ".");
  }
}

// The folder is made when missing (only its last level), so a first save in a fresh place works.
static void ensureFolder(const char *relFolder) {
  char dir[TER_SAVE_PATH_MAX] = {0};
  folderPath(relFolder, dir, sizeof(dir));
  if (!trelFileEnsureFolder(dir)) {
    printf("saveTerrainFiles(): cannot create folder %s\n", dir);
  }
}

// 1 when path is a regular file holding exactly bytes: a save of them has nothing to do, so walking away
// with saving on leaves an unchanged stored chunk untouched. A link is replaced by a file of its own.
static int fileHoldsBytes(const char *path, const char *bytes, int size) {
  struct stat st = {};
  FILE *file = nullptr;
  if (lstat(path, &st) != 0 || !S_ISREG(st.st_mode) || (long long)st.st_size != (long long)size ||
      trelFileOpenRead(path, &file) != trelFileOk) {
    return 0;
  }
  int same = readSame(fileno(file), bytes, (size_t)size);
  fclose(file);
  return same;
}

// The steps of the durable write (trelFile.h), each for the whole batch before the next.
// Writing: the whole chunk into its temporary file, with the write-back started. 0 (and a message) on failure.
static int writeTemp(terPendingSave *p, const char *relFolder) {
  trelTerrain *ter = p->ter;
  char path[TER_SAVE_PATH_MAX] = {0};
  char tmpPath[TER_SAVE_PATH_MAX + 8] = {0};
  savePaths(ter, relFolder, path, sizeof(path), tmpPath, sizeof(tmpPath));
  if (ter->numVerts != arrayListGetLength(ter->verts) || ter->numFaces != arrayListGetLength(ter->faces)) {
    printf("BUG : saveTerrainFiles() counts %d %d do not match the lists %d %d; %s not written\n", ter->numVerts,
           ter->numFaces, arrayListGetLength(ter->verts), arrayListGetLength(ter->faces), path);
    p->err = EINVAL;
    return 0;
  }
  // Only a regular file (or a link, which the rename replaces, not its target) is ever replaced.
  struct stat st = {};
  if (lstat(path, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
    printf("BUG : saveTerrainFiles() Error Replacing File. (%s); %s is not a regular file, left as it was\n", tmpPath,
           path);
    p->err = S_ISDIR(st.st_mode) ? EISDIR : EEXIST;
    return 0;
  }
  int size = 0;
  char *bytes = terChunkBytes(ter, &size);
  if (fileHoldsBytes(path, bytes, size)) {
    free(bytes);
    p->same = 1;
    return 1;
  }
  // A FIFO or device in the temporary file's place cannot stall the game.
  int created = trelFileCreateTemp(tmpPath, &p->fd);
  if (created != trelFileOk) {
    p->err = created == trelFileNotRegular ? EEXIST : errno;
    printf("BUG : saveTerrainFiles() Error Opening File. (%s)%s\n", tmpPath,
           created == trelFileNotRegular ? "; not a regular file" : "");
    free(bytes);
    return 0;
  }
  int ok = trelFileWriteAll(p->fd, bytes, (size_t)size);
  free(bytes);
  if (!ok) {
    p->err = errno;
    printf("BUG : saveTerrainFiles() Error Writing File. (%s); %s left as it was\n", tmpPath, path);
    close(p->fd);
    p->fd = -1;
    unlink(tmpPath);
    return 0;
  }
  trelFileStartWriteBack(p->fd);  // the flushes of a batch overlap instead of queueing one after another
  return 1;
}

// Flushing: the temporary file is on the disk and closed. 0 (and a message, the file removed) on failure.
static int flushTemp(terPendingSave *p, const char *relFolder) {
  char path[TER_SAVE_PATH_MAX] = {0};
  char tmpPath[TER_SAVE_PATH_MAX + 8] = {0};
  savePaths(p->ter, relFolder, path, sizeof(path), tmpPath, sizeof(tmpPath));
  int ok = trelFileFinish(p->fd, 1);
  p->err = ok ? 0 : errno;
  p->fd = -1;
  if (!ok) {
    if (p->err == 0) p->err = errno;
    printf("BUG : saveTerrainFiles() Error Writing File. (%s); %s left as it was\n", tmpPath, path);
    unlink(tmpPath);
  }
  return ok;
}

// Renaming: the flushed temporary file takes the chunk file's name in one atomic step.
static int replaceWithTemp(terPendingSave *p, const char *relFolder) {
  char path[TER_SAVE_PATH_MAX] = {0};
  char tmpPath[TER_SAVE_PATH_MAX + 8] = {0};
  savePaths(p->ter, relFolder, path, sizeof(path), tmpPath, sizeof(tmpPath));
  if (rename(tmpPath, path) != 0) {
    p->err = errno;
    printf("BUG : saveTerrainFiles() Error Replacing File. (%s); %s left as it was\n", tmpPath, path);
    unlink(tmpPath);
    return 0;
  }
  return 1;
}

// All temporary files are written, then all flushed, then all renamed, then the folder is flushed once:
// each rename follows its own flush, and one folder flush covers every rename of the batch. A chunk whose
// file already holds it is not written again.
int terSaveChunks(trelTerrain **chunks, int count, const char *relFolder, int *saved) {
  if (count <= 0) {
    return 0;
  }
  terPendingSave *pend = (terPendingSave *)trelAllocZero((size_t)count, sizeof(terPendingSave), "saveTerrainFiles()");
  ensureFolder(relFolder);
  for (int i = 0; i < count; i++) {
    printf("saveTerrainFiles()\n");
    pend[i].ter = chunks[i];
    pend[i].fd = -1;
    pend[i].ok = writeTemp(&pend[i], relFolder);
  }
  for (int i = 0; i < count; i++) {
    pend[i].ok = pend[i].ok && (pend[i].same || flushTemp(&pend[i], relFolder));
  }
  int renamed = 0;
  for (int i = 0; i < count; i++) {
    pend[i].ok = pend[i].ok && (pend[i].same || replaceWithTemp(&pend[i], relFolder));
    renamed += pend[i].ok && !pend[i].same;
  }
  char dir[TER_SAVE_PATH_MAX] = {0};
  folderPath(relFolder, dir, sizeof(dir));
  int folderErr = 0;
  if (renamed > 0 && !trelFileSyncFolder(dir)) {
    folderErr = errno != 0 ? errno : EIO;
    // The new files are in place but may not survive a power cut: report them unsaved, so they are tried again.
    printf("BUG : saveTerrainFiles() Error Flushing Folder. (%s); %d chunk files may not be on the disk\n", dir,
           renamed);
    for (int i = 0; i < count; i++) {
      if (pend[i].ok && !pend[i].same) pend[i].err = folderErr;
      pend[i].ok = pend[i].ok && pend[i].same;
    }
  }
  int done = 0;
  for (int i = 0; i < count; i++) {
    if (pend[i].ok) {
      chunks[i]->unsaved = 0;
      chunks[i]->saveErrno = 0;
      chunks[i]->saveWarned = 0;
      done++;
    } else {
      chunks[i]->saveErrno = pend[i].err != 0 ? pend[i].err : EIO;
    }
    if (saved) {
      saved[i] = pend[i].ok;
    }
  }
  free(pend);
  return done;
}

int saveTerrainFiles(trelTerrain *ter, const char *relFolder) { return terSaveChunks(&ter, 1, relFolder, nullptr); }

int saveTerrainList(ArrayList *terList, const char *relFolder) {
  int count = arrayListGetLength(terList);
  if (count == 0) {
    return 0;
  }
  trelTerrain **chunks = (trelTerrain **)trelAlloc((size_t)count * sizeof(trelTerrain *), "saveTerrainList()");
  int n = 0;
  for (ArrayList *block = terList; block != nullptr; block = block->next) {
    trelTerrain **inBlock = (trelTerrain **)arrayListData(block);
    for (int i = 0; i < block->curEles; i++) {
      chunks[n++] = inBlock[i];
    }
  }
  int done = terSaveChunks(chunks, n, relFolder, nullptr);
  free(chunks);
  return done;
}

void terSaveReason(int err, char *out, int outSize) {
  snprintf(out, (size_t)outSize, "%s", strerror(err));
  // "Permission denied" reads as part of the sentence: "Cannot save world/00: permission denied".
  if (out[0] >= 'A' && out[0] <= 'Z' && !(out[1] >= 'A' && out[1] <= 'Z')) out[0] = (char)(out[0] - 'A' + 'a');
}

void terSaveTell(trelTerrain **chunks, int count, const int *saved, int all) {
  int first = -1, more = 0;
  for (int i = 0; i < count; i++) {
    trelTerrain *t = chunks[i];
    if (saved[i] || t->saveWarned || (!all && !t->unsaved)) continue;
    t->saveWarned = 1;
    if (first < 0) first = i;
    else more++;
  }
  if (first < 0) return;
  char path[TER_SAVE_PATH_MAX] = {0};
  char reason[128] = {0};
  trelTerrain *t = chunks[first];
  terrainFileName(path, sizeof(path), terWorldDir(), t->chunkCoords[0], t->chunkCoords[1]);
  terSaveReason(t->saveErrno, reason, sizeof(reason));
  if (more > 0) logNoticeFault("Cannot save %s: %s (and %d more chunks)", path, reason, more);
  else logNoticeFault("Cannot save %s: %s", path, reason);
}
