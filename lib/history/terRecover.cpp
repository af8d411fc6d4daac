// terRecover: the changed-chunk count, the staged autosave into world-recovery/, the clearing save, the scan.
#include "terRecover.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "logNotice.h"

unsigned terRecoverIntervalMs = 30000;
double terRecoverTicBudgetMs = 1.0;

enum { recPathMax = 4096, recNameMax = 64 };

// One chunk this run holds in the recovery folder, at the revision written; or one kept by "Later" (revision 0).
struct recChunk {
  int a, b;
  unsigned revision;
};

// One chunk of the snapshot being staged: its file bytes, and whether its ".stage" file is written.
struct recStaged {
  int a, b;
  unsigned revision;
  char *bytes;
  int size;
  int staged;
};

// Autosave state (see the header): made on first use, released by terRecoverShutdown.
static ArrayList *recWritten = nullptr;  // of recChunk
static ArrayList *recKept = nullptr;     // of recChunk
static ArrayList *recStage = nullptr;    // of recStaged; null when no snapshot is being staged
static ArrayList *recDropping = nullptr; // of recChunk: chunks a streaming step with saving on is about to save
static ArrayList *recClosing = nullptr;  // of int: descriptors of replaced recovery files, closed a few per tic
static unsigned recNextMs = 0;           // the ms clock of the next snapshot; 0 until the first tic
static int recDue = 0;                   // 1: take a snapshot at the next tic (a save left chunks unsaved)

// ---- small helpers ----

static void recPath(char *out, int outSize, const char *folder, int a, int b, const char *suffix) {
  char base[recPathMax] = {0};
  terrainFileName(base, sizeof(base), folder, a, b);
  snprintf(out, outSize, "%s%s", base, suffix);
}

static ArrayList *recList(ArrayList **list, int eleSize) {
  if (*list == nullptr) *list = initArrayList(32, eleSize, 32);
  return *list;
}

static int recFind(ArrayList *list, int a, int b) {
  int n = arrayListGetLength(list);
  for (int i = 0; i < n; i++) {
    recChunk *c = (recChunk *)ArrayListElePtr(list, i);
    if (c->a == a && c->b == b) return i;
  }
  return -1;
}

static void recSet(ArrayList **list, int a, int b, unsigned revision) {
  ArrayList *l = recList(list, sizeof(recChunk));
  int i = recFind(l, a, b);
  if (i >= 0) {
    ((recChunk *)ArrayListElePtr(l, i))->revision = revision;
    return;
  }
  recChunk c = {a, b, revision};
  arrayListAddEnd(l, &c);
}

static void recForget(ArrayList *list, int a, int b) {
  int i = list ? recFind(list, a, b) : -1;
  if (i >= 0) arrayListRemove(list, i);
}

// Removes the recovery file of chunk (a, b) and forgets it.
static void recRemoveFile(int a, int b) {
  char path[recPathMax] = {0};
  recPath(path, sizeof(path), terRecoverDir(), a, b, "");
  if (remove(path) != 0 && errno != ENOENT) printf("Recovery: cannot remove %s\n", path);
  recForget(recWritten, a, b);
  recForget(recKept, a, b);
}

// The folder goes when it is empty, so a world with nothing to recover has no recovery folder.
static void recTidyFolder(void) { rmdir(terRecoverDir()); }

static int recMtime(const char *path, struct timespec *out) {
  struct stat st = {};
  if (stat(path, &st) != 0) return 0;
  *out = st.st_mtim;
  return 1;
}

static int recNewer(const struct timespec &x, const struct timespec &y) {
  return x.tv_sec > y.tv_sec || (x.tv_sec == y.tv_sec && x.tv_nsec > y.tv_nsec);
}

// 1 when world/ holds a file of chunk (a, b) at least as new as its recovery file (the recovery file is stale).
static int recStale(int a, int b) {
  char rec[recPathMax] = {0};
  char world[recPathMax] = {0};
  recPath(rec, sizeof(rec), terRecoverDir(), a, b, "");
  recPath(world, sizeof(world), terWorldDir(), a, b, "");
  struct timespec rt = {}, wt = {};
  return recMtime(rec, &rt) && recMtime(world, &wt) && !recNewer(rt, wt);
}

int terCountUnsaved(ArrayList *terList) {
  int n = 0;
  for (ArrayList *block = terList; block != nullptr; block = block->next) {
    trelTerrain **chunks = (trelTerrain **)arrayListData(block);
    for (int i = 0; i < block->curEles; i++) n += chunks[i]->unsaved != 0;
  }
  return n;
}

// ---- the staged autosave ----

// The chunk's file bytes, exactly as saveTerrainFiles writes them.
static char *recChunkBytes(trelTerrain *ter, int *size) {
  int n = 16 + 20 * ter->numVerts + 12 * ter->numFaces;
  char *bytes = (char *)malloc((size_t)n);
  if (!bytes) {
    printf("Recovery: out of memory\n");
    fflush(stdout);
    exit(EXIT_FAILURE);
  }
  int header[4] = {ter->numVerts, ter->numFaces, ter->chunkCoords[0], ter->chunkCoords[1]};
  memcpy(bytes, header, sizeof(header));
  int at = 16;
  ArrayList *lists[2] = {ter->verts, ter->faces};
  for (ArrayList *list : lists) {
    for (ArrayList *block = list; block != nullptr; block = block->next) {
      int len = block->curEles * block->eleSize;
      if (at + len > n) break;  // counts that disagree with the lists: the file is cut, never overrun
      memcpy(bytes + at, arrayListData(block), (size_t)len);
      at += len;
    }
  }
  *size = at;
  return bytes;
}

static void recStagedDrop(recStaged *s) {
  if (s->staged) {
    char path[recPathMax] = {0};
    recPath(path, sizeof(path), terRecoverDir(), s->a, s->b, ".stage");
    remove(path);
  }
  free(s->bytes);
  s->bytes = nullptr;
}

// Drops the snapshot being staged and its ".stage" files.
static void recStageAbort(void) {
  int n = arrayListGetLength(recStage);
  for (int i = 0; i < n; i++) recStagedDrop((recStaged *)ArrayListElePtr(recStage, i));
  freeArrayList(recStage);
  recStage = nullptr;
}

// A chunk written now by another path must not be overwritten later by its older snapshot.
static void recStageCancel(int a, int b) {
  int n = arrayListGetLength(recStage);
  for (int i = 0; i < n; i++) {
    recStaged *s = (recStaged *)ArrayListElePtr(recStage, i);
    if (s->a == a && s->b == b) {
      recStagedDrop(s);
      arrayListRemove(recStage, i);
      return;
    }
  }
}

static unsigned recWrittenRevision(int a, int b) {
  int i = recWritten ? recFind(recWritten, a, b) : -1;
  return i >= 0 ? ((recChunk *)ArrayListElePtr(recWritten, i))->revision : 0;
}

static int recIsKept(int a, int b) { return recKept != nullptr && recFind(recKept, a, b) >= 0; }

static void recSnapshot(ArrayList *terList) {
  for (ArrayList *block = terList; block != nullptr; block = block->next) {
    trelTerrain **chunks = (trelTerrain **)arrayListData(block);
    for (int i = 0; i < block->curEles; i++) {
      trelTerrain *t = chunks[i];
      int a = t->chunkCoords[0], b = t->chunkCoords[1];
      if (!t->unsaved || recIsKept(a, b) || recWrittenRevision(a, b) == t->revision) continue;
      recStaged s = {a, b, t->revision, nullptr, 0, 0};
      s.bytes = recChunkBytes(t, &s.size);
      arrayListAddEnd(recList(&recStage, sizeof(recStaged)), &s);
    }
  }
  if (recStage != nullptr && mkdir(terRecoverDir(), 0755) != 0 && errno != EEXIST) {
    printf("Recovery: cannot create the folder %s\n", terRecoverDir());
  }
}

static int recWriteStage(recStaged *s) {
  char path[recPathMax] = {0};
  recPath(path, sizeof(path), terRecoverDir(), s->a, s->b, ".stage");
  FILE *file = fopen(path, "wb");
  int ok = file != nullptr && fwrite(s->bytes, 1, (size_t)s->size, file) == (size_t)s->size;
  ok = file != nullptr && fflush(file) == 0 && ok;
#ifdef __linux__
  // Starts the write-out now, in a tic whose budget counts it: otherwise the file system does it inside the
  // rename that replaces the old file, and the commit's tic pays for every file at once.
  if (ok) sync_file_range(fileno(file), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
  ok = (file == nullptr || fclose(file) == 0) && ok;
  if (!ok) {
    printf("Recovery: cannot write %s; the chunk is tried again at the next autosave\n", path);
    remove(path);
  }
  return ok;
}

static double recNowMs(void) {
  struct timespec t = {};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1e6;
}

enum { recClosingMax = 512 };

// The file system frees a replaced file's blocks when its last reference goes: inside the rename, unless the
// old file is held open, so the renames of a snapshot fit one tic and the freeing is spread over the next.
static int recHoldOld(const char *path) {
  if (arrayListGetLength(recClosing) >= recClosingMax) return -1;
  return open(path, O_RDONLY | O_CLOEXEC);
}

static void recCloseSome(double start) {
  int n = 0;
  while (arrayListGetLength(recClosing) > 0 && (n == 0 || recNowMs() - start <= terRecoverTicBudgetMs)) {
    int last = arrayListGetLength(recClosing) - 1;
    close(*(int *)ArrayListElePtr(recClosing, last));
    arrayListRemove(recClosing, last);
    n++;
  }
  if (arrayListGetLength(recClosing) == 0) {
    freeArrayList(recClosing);
    recClosing = nullptr;
  }
}

// The renames of one snapshot happen in one tic, so a crash leaves the old set or the new one.
static void recCommit(void) {
  int n = arrayListGetLength(recStage);
  int done = 0;
  for (int i = 0; i < n; i++) {
    recStaged *s = (recStaged *)ArrayListElePtr(recStage, i);
    if (!s->staged) continue;
    char from[recPathMax] = {0};
    char to[recPathMax] = {0};
    recPath(from, sizeof(from), terRecoverDir(), s->a, s->b, ".stage");
    recPath(to, sizeof(to), terRecoverDir(), s->a, s->b, "");
    int old = recHoldOld(to);
    if (rename(from, to) == 0) {
      s->staged = 0;
      recSet(&recWritten, s->a, s->b, s->revision);
      done++;
    } else {
      printf("Recovery: cannot replace %s\n", to);
    }
    if (old >= 0) arrayListAddEnd(recList(&recClosing, sizeof(int)), &old);
  }
  recStageAbort();
  if (done > 0) printf("Recovery: %d chunks written to %s\n", done, terRecoverDir());
  printf("Recovery: autosave finished\n");  // nothing of this autosave is still being written
}

// Writes ".stage" files until the tic's budget is spent (at least one per tic); the tic after the last write
// renames them all, so no tic pays for both.
static void recStageSome(void) {
  double start = recNowMs();
  int wrote = 0;
  int i = 0;
  while (i < arrayListGetLength(recStage)) {
    recStaged *s = (recStaged *)ArrayListElePtr(recStage, i);
    if (s->staged) {
      i++;
      continue;
    }
    if (wrote > 0 && recNowMs() - start > terRecoverTicBudgetMs) return;
    wrote++;
    if (recWriteStage(s)) {
      s->staged = 1;
      i++;
    } else {
      recStagedDrop(s);
      arrayListRemove(recStage, i);
    }
  }
  if (wrote == 0) recCommit();
}

void terRecoverTic(ArrayList *terList, unsigned nowMs) {
  if (recClosing != nullptr) {
    recCloseSome(recNowMs());
    return;  // a tic closes files or writes them, never both
  }
  if (recNextMs == 0) recNextMs = nowMs + terRecoverIntervalMs;  // the clock starts with play
  if (recStage == nullptr && (recDue || (int)(nowMs - recNextMs) >= 0)) {
    recNextMs = nowMs + terRecoverIntervalMs;
    recDue = 0;
    recSnapshot(terList);
    return;  // the snapshot's tic writes nothing: the writes start with the next
  }
  if (recStage != nullptr) recStageSome();
}

int terRecoverBusy(void) { return recStage != nullptr || recClosing != nullptr; }

// ---- streaming, saving, quitting ----

// The chunks of the list as one array, for a batch save (one folder flush for all of them).
static trelTerrain **recChunkArray(int capacity) {
  trelTerrain **out = (trelTerrain **)malloc((size_t)(capacity > 0 ? capacity : 1) * sizeof(trelTerrain *));
  if (!out) {
    printf("Recovery: out of memory\n");
    fflush(stdout);
    exit(EXIT_FAILURE);
  }
  return out;
}

void terRecoverStreamOut(ArrayList *terList, const int centre[2], int radius, int saving) {
  trelTerrain **keep = recChunkArray(arrayListGetLength(terList));
  int n = 0;
  for (ArrayList *block = terList; block != nullptr; block = block->next) {
    trelTerrain **chunks = (trelTerrain **)arrayListData(block);
    for (int i = 0; i < block->curEles; i++) {
      trelTerrain *t = chunks[i];
      int a = t->chunkCoords[0], b = t->chunkCoords[1];
      if (terInHexagon(a, b, centre, radius - 1)) continue;  // stays loaded
      recStageCancel(a, b);
      if (saving == 1) {
        recSet(&recDropping, a, b, 0);
      } else if (t->unsaved && !recIsKept(a, b) && recWrittenRevision(a, b) != t->revision) {
        keep[n++] = t;
      }
    }
  }
  int *saved = (int *)calloc((size_t)(n > 0 ? n : 1), sizeof(int));
  unsigned *revisions = (unsigned *)calloc((size_t)(n > 0 ? n : 1), sizeof(unsigned));
  for (int i = 0; i < n; i++) revisions[i] = keep[i]->revision;
  // The chunks are dropped right after: that the save clears their unsaved mark does not matter.
  if (n > 0) terSaveChunks(keep, n, terRecoverDir(), saved);
  for (int i = 0; i < n; i++) {
    if (saved[i]) recSet(&recWritten, keep[i]->chunkCoords[0], keep[i]->chunkCoords[1], revisions[i]);
  }
  free(revisions);
  free(saved);
  free(keep);
}

void terRecoverStreamDone(void) {
  int n = arrayListGetLength(recDropping);
  for (int i = 0; i < n; i++) {
    recChunk *c = (recChunk *)ArrayListElePtr(recDropping, i);
    if (recStale(c->a, c->b)) recRemoveFile(c->a, c->b);
  }
  freeArrayList(recDropping);
  recDropping = nullptr;
}

int terRecoverSaveWorld(ArrayList *terList) {
  recStageAbort();  // the save supersedes the snapshot; what stays unsaved is snapshotted again
  int count = arrayListGetLength(terList);
  trelTerrain **chunks = recChunkArray(count);
  int n = 0;
  for (ArrayList *block = terList; block != nullptr; block = block->next) {
    for (int i = 0; i < block->curEles; i++) chunks[n++] = ((trelTerrain **)arrayListData(block))[i];
  }
  int *saved = (int *)calloc((size_t)(n > 0 ? n : 1), sizeof(int));
  int written = terSaveChunks(chunks, n, terWorldDir(), saved);  // clears the mark of every chunk saved
  for (int i = 0; i < n; i++) {
    if (saved[i]) recRemoveFile(chunks[i]->chunkCoords[0], chunks[i]->chunkCoords[1]);
  }
  free(saved);
  free(chunks);
  int failed = n - written;
  if (failed > 0) {
    printf("Save: %d chunks could not be written to %s; their edits stay unsaved\n", failed, terWorldDir());
    recDue = 1;
  } else {
    logNoticeInfo("Saved %d chunk%s", written, written == 1 ? "" : "s");
  }
  recTidyFolder();
  return failed;
}

void terRecoverDropSession(void) {
  recStageAbort();
  while (arrayListGetLength(recWritten) > 0) {
    recChunk *c = (recChunk *)ArrayListElePtr(recWritten, 0);
    recRemoveFile(c->a, c->b);
  }
  recTidyFolder();
}

// ---- start-up ----

static int recParseHalf(const char *s, int len, int *out) {
  int i = s[0] == '-' ? 1 : 0;
  if (i >= len) return 0;
  long long v = 0;
  for (; i < len; i++) {
    if (s[i] < '0' || s[i] > '9' || v > 100000000000LL) return 0;
    v = v * 10 + (s[i] - '0');
  }
  v = s[0] == '-' ? -v : v;
  if (v < -2147483647LL - 1 || v > 2147483647LL) return 0;
  *out = (int)v;
  return 1;
}

// The coordinates of a chunk file name, as the world's listing reads them (only the spelling a save writes).
static int recNameCoords(const char *name, int *a, int *b) {
  int len = (int)strlen(name);
  if (len < 2 || len % 2 != 0 || len >= recNameMax) return 0;
  if (!recParseHalf(name, len / 2, a) || !recParseHalf(name + len / 2, len / 2, b)) return 0;
  char canon[recNameMax] = {0};
  terrainFileName(canon, sizeof(canon), "", *a, *b);
  return strcmp(canon, name) == 0;
}

static int recEndsWith(const char *name, const char *suffix) {
  size_t n = strlen(name), k = strlen(suffix);
  return n > k && strcmp(name + n - k, suffix) == 0;
}

// The folder's entry names, listed before anything is removed from it.
static ArrayList *recListFolder(void) {
  DIR *dir = opendir(terRecoverDir());
  if (!dir) return nullptr;
  ArrayList *names = initArrayList(64, recNameMax, 64);
  for (struct dirent *ent = readdir(dir); ent != nullptr; ent = readdir(dir)) {
    if (strlen(ent->d_name) >= recNameMax || ent->d_name[0] == '.') continue;
    char name[recNameMax] = {0};
    memcpy(name, ent->d_name, strlen(ent->d_name));  // shorter than recNameMax: checked above
    arrayListAddEnd(names, name);
  }
  closedir(dir);
  return names;
}

// One entry of the folder: removed when unfinished or stale, offered when it loads, else reported.
static void recScanEntry(terRecoverOffer *offer, const char *name) {
  char path[recPathMax] = {0};
  snprintf(path, sizeof(path), "%s%s", terRecoverDir(), name);
  int a = 0, b = 0;
  if (recEndsWith(name, ".stage") || recEndsWith(name, ".tmp")) {
    remove(path);
    printf("Recovery: removed the unfinished file %s\n", path);
    return;
  }
  if (!recNameCoords(name, &a, &b)) return;  // not ours: left alone
  if (recStale(a, b)) {
    remove(path);
    printf("Recovery: %s is not newer than %s%s; removed\n", path, terWorldDir(), name);
    return;
  }
  int coords[2] = {a, b};
  int got = loadTerrainOneFilesCoords(offer->chunks, terRecoverDir(), coords);
  struct timespec mt = {};
  if (got == 1) {
    offer->count++;
    if (recMtime(path, &mt) && mt.tv_sec > offer->newest) offer->newest = mt.tv_sec;
  } else if (got == -1) {
    offer->damaged++;
    printf("Recovery: %s failed the chunk file checks; it is left as it is and not offered\n", path);
    logNoticeFault("%s %s: left as it is, not offered for recovery", path, terLastRefusal());
  }
}

void terRecoverScan(terRecoverOffer *offer) {
  offer->chunks = initArrayList(10, sizeof(trelTerrain *), 10);
  offer->count = 0;
  offer->damaged = 0;
  offer->newest = 0;
  ArrayList *names = recListFolder();
  int n = arrayListGetLength(names);
  for (int i = 0; i < n; i++) recScanEntry(offer, (const char *)ArrayListElePtr(names, i));
  freeArrayList(names);
  recTidyFolder();
}

static void recOfferRelease(terRecoverOffer *offer, int freeChunks) {
  for (ArrayList *block = offer->chunks; freeChunks && block != nullptr; block = block->next) {
    trelTerrain **chunks = (trelTerrain **)arrayListData(block);
    for (int i = 0; i < block->curEles; i++) freeTerrain(chunks[i]);
  }
  freeArrayList(offer->chunks);
  offer->chunks = nullptr;
  offer->count = 0;
}

// The slot of chunk (a, b) in the list, or null.
static trelTerrain **recSlotOf(ArrayList *terList, int a, int b) {
  for (ArrayList *block = terList; block != nullptr; block = block->next) {
    trelTerrain **chunks = (trelTerrain **)arrayListData(block);
    for (int i = 0; i < block->curEles; i++) {
      if (chunks[i]->chunkCoords[0] == a && chunks[i]->chunkCoords[1] == b) return &chunks[i];
    }
  }
  return nullptr;
}

void terRecoverRestore(terRecoverOffer *offer, ArrayList *terList) {
  for (ArrayList *block = offer->chunks; block != nullptr; block = block->next) {
    trelTerrain **chunks = (trelTerrain **)arrayListData(block);
    for (int i = 0; i < block->curEles; i++) {
      trelTerrain *t = chunks[i];
      int a = t->chunkCoords[0], b = t->chunkCoords[1];
      terMarkEdited(t);
      recSet(&recWritten, a, b, t->revision);  // its recovery file holds exactly this state
      recForget(recKept, a, b);
      trelTerrain **slot = recSlotOf(terList, a, b);
      if (slot != nullptr) {
        freeTerrain(*slot);
        *slot = t;
      } else {
        arrayListAddEndPointer(terList, t);
      }
    }
  }
  recOfferRelease(offer, 0);
}

void terRecoverDiscard(terRecoverOffer *offer) {
  for (ArrayList *block = offer->chunks; block != nullptr; block = block->next) {
    trelTerrain **chunks = (trelTerrain **)arrayListData(block);
    for (int i = 0; i < block->curEles; i++) recRemoveFile(chunks[i]->chunkCoords[0], chunks[i]->chunkCoords[1]);
  }
  recOfferRelease(offer, 1);
  recTidyFolder();
}

void terRecoverLater(terRecoverOffer *offer) {
  for (ArrayList *block = offer->chunks; block != nullptr; block = block->next) {
    trelTerrain **chunks = (trelTerrain **)arrayListData(block);
    for (int i = 0; i < block->curEles; i++) recSet(&recKept, chunks[i]->chunkCoords[0], chunks[i]->chunkCoords[1], 0);
  }
  recOfferRelease(offer, 1);
}

void terRecoverTimeText(char *out, int outSize, time_t when, time_t now) {
  struct tm w = {};
  struct tm n = {};
  localtime_r(&when, &w);
  localtime_r(&now, &n);
  if (w.tm_year == n.tm_year && w.tm_yday == n.tm_yday) {
    strftime(out, (size_t)outSize, "%H:%M", &w);
  } else {
    strftime(out, (size_t)outSize, "%Y-%m-%d %H:%M", &w);
  }
}

void terRecoverShutdown(void) {
  recStageAbort();
  while (arrayListGetLength(recClosing) > 0) recCloseSome(recNowMs());
  freeArrayList(recClosing);
  recClosing = nullptr;
  freeArrayList(recWritten);
  freeArrayList(recKept);
  freeArrayList(recDropping);
  recWritten = recKept = recDropping = nullptr;
  recNextMs = 0;
  recDue = 0;
}
