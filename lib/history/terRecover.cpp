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
#include "trel/trelFile.h"
#include "trel/trelMem.h"

unsigned terRecoverIntervalMs = 30000;
double terRecoverTicBudgetMs = 1.0;

enum { recPathMax = 4096, recNameMax = 64 };

// One chunk this run holds in the recovery folder, at the revision written; later: the state it holds came
// from the "later/" folder (a restore), whose file goes with it.
struct recChunk {
  int a, b;
  unsigned revision;
  int later;
};

// One file of the snapshot being staged: a chunk (file < 0) or another file of the world, its bytes, and
// whether its ".stage" file is written.
struct recStaged {
  int a, b;
  unsigned revision;
  int file;
  unsigned long long hash;
  char *bytes;
  int size;
  int staged;
};

// The world's other files (terRecoverAddFile), registered once at start-up, after the reset (terRecoverReset
// forgets them, as a fresh start knows none).
static terRecoverFile recFiles[terRecoverMaxFiles];
static int recNumFiles = 0;

// Autosave state (see the header): made on first use, released by terRecoverReset.
static ArrayList *recWritten = nullptr;  // of recChunk
static ArrayList *recStage = nullptr;    // of recStaged; null when no snapshot is being staged
static ArrayList *recDropping = nullptr; // of recChunk: chunks a streaming step with saving on is about to save
static ArrayList *recClosing = nullptr;  // of int: descriptors of replaced recovery files, closed a few per tic
static unsigned recNextMs = 0;           // the ms clock of the next snapshot; 0 until the first tic
static int recDue = 0;                   // 1: take a snapshot at the next tic (a save left chunks unsaved)
static unsigned long long recFileHash[terRecoverMaxFiles];  // bytes this run last wrote of each other file
static int recFileWritten[terRecoverMaxFiles];              // 1: written (or restored) by this run
static int recFileLater[terRecoverMaxFiles];                // 1: restored from "later/"

// ---- small helpers ----

// The "later/" folder inside the recovery folder: files the player left for later.
static const char *recLaterDir(void) {
  static char dir[recPathMax] = {0};
  snprintf(dir, sizeof(dir), "%slater/", terRecoverDir());
  return dir;
}

static void recPath(char *out, int outSize, const char *folder, int a, int b, const char *suffix) {
  char base[recPathMax] = {0};
  terrainFileName(base, sizeof(base), folder, a, b);
  snprintf(out, outSize, "%s%s", base, suffix);
}

// The path of a staged entry (a chunk, or another file by its name) in folder.
static void recEntryPath(char *out, int outSize, const char *folder, const recStaged *s, const char *suffix) {
  if (s->file < 0) recPath(out, outSize, folder, s->a, s->b, suffix);
  else snprintf(out, outSize, "%s%s%s", folder, recFiles[s->file].name, suffix);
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

static void recSet(ArrayList **list, int a, int b, unsigned revision, int later) {
  ArrayList *l = recList(list, sizeof(recChunk));
  int i = recFind(l, a, b);
  if (i >= 0) {
    recChunk *c = (recChunk *)ArrayListElePtr(l, i);
    c->revision = revision;
    c->later = c->later || later;
    return;
  }
  recChunk c = {a, b, revision, later};
  arrayListAddEnd(l, &c);
}

static void recForget(ArrayList *list, int a, int b) {
  int i = list ? recFind(list, a, b) : -1;
  if (i >= 0) arrayListRemove(list, i);
}

static void recRemovePath(const char *path) {
  if (remove(path) != 0 && errno != ENOENT) printf("Recovery: cannot remove %s\n", path);
}

// Removes the recovery file of chunk (a, b), and its file in "later/" too when alsoLater, and forgets it.
static void recRemoveFile(int a, int b, int alsoLater) {
  char path[recPathMax] = {0};
  recPath(path, sizeof(path), terRecoverDir(), a, b, "");
  recRemovePath(path);
  if (alsoLater) {
    recPath(path, sizeof(path), recLaterDir(), a, b, "");
    recRemovePath(path);
  }
  recForget(recWritten, a, b);
}

static int recWrittenLater(int a, int b) {
  int i = recWritten ? recFind(recWritten, a, b) : -1;
  return i >= 0 && ((recChunk *)ArrayListElePtr(recWritten, i))->later;
}

static void recRemoveOther(int f, int alsoLater) {
  char path[recPathMax] = {0};
  snprintf(path, sizeof(path), "%s%s", terRecoverDir(), recFiles[f].name);
  recRemovePath(path);
  if (alsoLater) {
    snprintf(path, sizeof(path), "%s%s", recLaterDir(), recFiles[f].name);
    recRemovePath(path);
  }
  recFileWritten[f] = 0;
  recFileLater[f] = 0;
  recFileHash[f] = 0;
}

// The folders go when they are empty, so a world with nothing to recover has no recovery folder.
static void recTidyFolder(void) {
  rmdir(recLaterDir());
  rmdir(terRecoverDir());
}

static int recMtime(const char *path, struct timespec *out) {
  struct stat st = {};
  if (stat(path, &st) != 0) return 0;
  *out = st.st_mtim;
  return 1;
}

static int recNewer(const struct timespec &x, const struct timespec &y) {
  return x.tv_sec > y.tv_sec || (x.tv_sec == y.tv_sec && x.tv_nsec > y.tv_nsec);
}

// 1 when world/ holds a file at least as new as the recovery file rec (which is then stale).
static int recStalePath(const char *rec, const char *world) {
  struct timespec rt = {}, wt = {};
  return recMtime(rec, &rt) && recMtime(world, &wt) && !recNewer(rt, wt);
}

static int recStale(int a, int b) {
  char rec[recPathMax] = {0};
  char world[recPathMax] = {0};
  recPath(rec, sizeof(rec), terRecoverDir(), a, b, "");
  recPath(world, sizeof(world), terWorldDir(), a, b, "");
  return recStalePath(rec, world);
}

static unsigned long long recHash(const char *bytes, int size) {
  unsigned long long h = 1469598103934665603ULL;
  for (int i = 0; i < size; i++) h = (h ^ (unsigned char)bytes[i]) * 1099511628211ULL;
  return h;
}

int terCountUnsaved(ArrayList *terList) {
  int n = 0;
  for (ArrayList *block = terList; block != nullptr; block = block->next) {
    trelTerrain **chunks = (trelTerrain **)arrayListData(block);
    for (int i = 0; i < block->curEles; i++) n += chunks[i]->unsaved != 0;
  }
  return n + terHeldCount();
}

void terRecoverAddFile(const terRecoverFile *file) {
  for (int i = 0; i < recNumFiles; i++) {
    if (strcmp(recFiles[i].name, file->name) == 0) {
      recFiles[i] = *file;
      return;
    }
  }
  if (recNumFiles < terRecoverMaxFiles) recFiles[recNumFiles++] = *file;
}

int terRecoverFileCount(void) { return recNumFiles; }

const terRecoverFile *terRecoverFileAt(int i) { return i >= 0 && i < recNumFiles ? &recFiles[i] : nullptr; }

static int recFileIndex(const char *name) {
  for (int i = 0; i < recNumFiles; i++) {
    if (strcmp(recFiles[i].name, name) == 0) return i;
  }
  return -1;
}

void terRecoverFileSaved(const char *name) {
  int f = recFileIndex(name);
  if (f < 0) return;
  recRemoveOther(f, 1);
  recTidyFolder();
}

// ---- the staged autosave ----

static void recStagedDrop(recStaged *s) {
  if (s->staged) {
    char path[recPathMax] = {0};
    recEntryPath(path, sizeof(path), terRecoverDir(), s, ".stage");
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

// An entry written now by another path must not be overwritten later by its older snapshot.
static void recStageCancelWhere(int file, int a, int b) {
  int n = arrayListGetLength(recStage);
  for (int i = 0; i < n; i++) {
    recStaged *s = (recStaged *)ArrayListElePtr(recStage, i);
    if (s->file == file && (file >= 0 || (s->a == a && s->b == b))) {
      recStagedDrop(s);
      arrayListRemove(recStage, i);
      return;
    }
  }
}

static void recStageCancel(int a, int b) { recStageCancelWhere(-1, a, b); }

static unsigned recWrittenRevision(int a, int b) {
  int i = recWritten ? recFind(recWritten, a, b) : -1;
  return i >= 0 ? ((recChunk *)ArrayListElePtr(recWritten, i))->revision : 0;
}

static void recStageAdd(const recStaged *s) { arrayListAddEnd(recList(&recStage, sizeof(recStaged)), s); }

// A changed chunk not yet written at its revision joins the snapshot; a chunk this run wrote that holds no
// change any more (undone to what world/ holds) loses its recovery file, which would bring the undone edit back.
static void recSnapshotChunk(trelTerrain *t) {
  int a = t->chunkCoords[0], b = t->chunkCoords[1];
  if (!t->unsaved) {
    if (recWritten != nullptr && recFind(recWritten, a, b) >= 0) recRemoveFile(a, b, recWrittenLater(a, b));
    return;
  }
  if (recWrittenRevision(a, b) == t->revision) return;
  recStaged s = {a, b, t->revision, -1, 0, nullptr, 0, 0};
  s.bytes = terChunkBytes(t, &s.size);
  recStageAdd(&s);
}

static void recSnapshotList(ArrayList *list) {
  for (ArrayList *block = list; block != nullptr; block = block->next) {
    trelTerrain **chunks = (trelTerrain **)arrayListData(block);
    for (int i = 0; i < block->curEles; i++) recSnapshotChunk(chunks[i]);
  }
}

// The other files: their bytes join the snapshot when they changed since this run last wrote them; a file
// whose state world/ holds again loses its recovery copy.
static void recSnapshotFiles(void) {
  for (int f = 0; f < recNumFiles; f++) {
    int size = 0;
    char *bytes = recFiles[f].text ? recFiles[f].text(&size) : nullptr;
    if (bytes == nullptr) {
      if (recFileWritten[f]) recRemoveOther(f, recFileLater[f]);
      continue;
    }
    unsigned long long h = recHash(bytes, size);
    if (recFileWritten[f] && recFileHash[f] == h) {
      free(bytes);
      continue;
    }
    recStaged s = {0, 0, 0, f, h, bytes, size, 0};
    recStageAdd(&s);
  }
}

static void recSnapshot(ArrayList *terList) {
  recSnapshotList(terList);
  recSnapshotList(terHeldList());
  recSnapshotFiles();
  if (recStage != nullptr && mkdir(terRecoverDir(), 0755) != 0 && errno != EEXIST) {
    printf("Recovery: cannot create the folder %s\n", terRecoverDir());
  }
  // The copy is taken: what changes from now on waits for the next autosave.
  if (recStage != nullptr) printf("Recovery: autosave begun, %d chunks\n", arrayListGetLength(recStage));
}

static int recWriteStage(recStaged *s) {
  char path[recPathMax] = {0};
  recEntryPath(path, sizeof(path), terRecoverDir(), s, ".stage");
  // The durable write's steps (trelFile.h) without the flush to the disk: a power cut may lose the last
  // autosave, which a flush per file in every autosave would cost each time.
  int fd = -1;
  int ok = trelFileCreateTemp(path, &fd) == trelFileOk && trelFileWriteAll(fd, s->bytes, (size_t)s->size);
  // Starts the write-out now, in a tic whose budget counts it: otherwise the file system does it inside the
  // rename that replaces the old file, and the commit's tic pays for every file at once.
  if (ok) trelFileStartWriteBack(fd);
  ok = (fd < 0 || trelFileFinish(fd, 0)) && ok;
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
    recEntryPath(from, sizeof(from), terRecoverDir(), s, ".stage");
    recEntryPath(to, sizeof(to), terRecoverDir(), s, "");
    int old = recHoldOld(to);
    if (rename(from, to) == 0) {
      s->staged = 0;
      if (s->file < 0) {
        recSet(&recWritten, s->a, s->b, s->revision, 0);
        done++;
      } else {
        recFileHash[s->file] = s->hash;
        recFileWritten[s->file] = 1;
      }
    } else {
      printf("Recovery: cannot replace %s\n", to);
    }
    if (old >= 0) arrayListAddEnd(recList(&recClosing, sizeof(int)), &old);
  }
  int files = 0;
  for (int i = 0; i < n; i++) files += ((recStaged *)ArrayListElePtr(recStage, i))->file >= 0;
  recStageAbort();
  if (done > 0) printf("Recovery: %d chunks written to %s\n", done, terRecoverDir());
  if (files > 0) printf("Recovery: %d other files written to %s\n", files, terRecoverDir());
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
  return (trelTerrain **)trelAlloc((size_t)(capacity > 0 ? capacity : 1) * sizeof(trelTerrain *), "Recovery");
}

void terRecoverStreamOut(ArrayList *terList, const int centre[2], int radius, int saving) {
  if (saving != 1) return;  // the changed chunks are held: nothing to write now
  for (ArrayList *block = terList; block != nullptr; block = block->next) {
    trelTerrain **chunks = (trelTerrain **)arrayListData(block);
    for (int i = 0; i < block->curEles; i++) {
      int a = chunks[i]->chunkCoords[0], b = chunks[i]->chunkCoords[1];
      if (terInHexagon(a, b, centre, radius - 1)) continue;  // stays loaded
      recStageCancel(a, b);
      recSet(&recDropping, a, b, 0, 0);
    }
  }
}

void terRecoverStreamDone(void) {
  int n = arrayListGetLength(recDropping);
  for (int i = 0; i < n; i++) {
    recChunk *c = (recChunk *)ArrayListElePtr(recDropping, i);
    if (recStale(c->a, c->b)) recRemoveFile(c->a, c->b, recWrittenLater(c->a, c->b));
  }
  freeArrayList(recDropping);
  recDropping = nullptr;
}

static void recAppendList(ArrayList *list, trelTerrain **chunks, int *n) {
  for (ArrayList *block = list; block != nullptr; block = block->next) {
    for (int i = 0; i < block->curEles; i++) chunks[(*n)++] = ((trelTerrain **)arrayListData(block))[i];
  }
}

int terRecoverSaveWorld(ArrayList *terList) {
  recStageAbort();  // the save supersedes the snapshot; what stays unsaved is snapshotted again
  int loaded = arrayListGetLength(terList);
  trelTerrain **chunks = recChunkArray(loaded + terHeldCount());
  int n = 0;
  recAppendList(terList, chunks, &n);
  recAppendList(terHeldList(), chunks, &n);
  for (int i = 0; i < n; i++) chunks[i]->saveWarned = 0;  // the player asked: every failure is told again
  int *saved = (int *)calloc((size_t)(n > 0 ? n : 1), sizeof(int));
  int written = terSaveChunks(chunks, n, terWorldDir(), saved);  // clears the mark of every chunk saved
  terSaveTell(chunks, n, saved, 1);
  for (int i = 0; i < n; i++) {
    int a = chunks[i]->chunkCoords[0], b = chunks[i]->chunkCoords[1];
    if (!saved[i]) continue;
    recRemoveFile(a, b, 1);  // both copies are older than the file just written
    if (i >= loaded) freeTerrain(terHeldTake(a, b));  // a held chunk written is let go of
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
    recRemoveFile(c->a, c->b, c->later);
  }
  for (int f = 0; f < recNumFiles; f++) {
    if (recFileWritten[f]) recRemoveOther(f, recFileLater[f]);
  }
  recTidyFolder();
}

// ---- start-up ----

static int recEndsWith(const char *name, const char *suffix) {
  size_t n = strlen(name), k = strlen(suffix);
  return n > k && strcmp(name + n - k, suffix) == 0;
}

// The folder's entry names, listed before anything is removed from it.
static ArrayList *recListFolder(const char *folder) {
  DIR *dir = opendir(folder);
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

// An entry of a folder that may be offered: its path, its time, and whether it is still newer than world/'s.
struct recCandidate {
  char path[recPathMax];
  struct timespec mtime;
  int present;
};

// Looks at folder + name: removes it when world/ + name is as new (stale), else notes it as a candidate.
static void recLookAt(recCandidate *c, const char *folder, const char *name) {
  snprintf(c->path, sizeof(c->path), "%s%s", folder, name);
  c->present = 0;
  if (!recMtime(c->path, &c->mtime)) return;
  char world[recPathMax] = {0};
  snprintf(world, sizeof(world), "%s%s", terWorldDir(), name);
  if (recStalePath(c->path, world)) {
    remove(c->path);
    printf("Recovery: %s is not newer than %s; removed\n", c->path, world);
    return;
  }
  c->present = 1;
}

static void recNoteNewest(terRecoverOffer *offer, const struct timespec &t) {
  if (t.tv_sec > offer->newest) offer->newest = t.tv_sec;
}

// The candidates of one name, newest first: the folder's own file and the one left in "later/".
static int recCandidates(const char *name, recCandidate c[2], int order[2]) {
  recLookAt(&c[0], terRecoverDir(), name);
  recLookAt(&c[1], recLaterDir(), name);
  int n = 0;
  if (c[0].present && c[1].present) {
    int laterFirst = recNewer(c[1].mtime, c[0].mtime);
    order[0] = laterFirst ? 1 : 0;
    order[1] = laterFirst ? 0 : 1;
    n = 2;
  } else if (c[0].present || c[1].present) {
    order[0] = c[0].present ? 0 : 1;
    n = 1;
  }
  return n;
}

// One chunk name: the newest of its files that loads is offered; a damaged one is reported and left alone.
static void recScanChunk(terRecoverOffer *offer, const char *name, int a, int b) {
  recCandidate c[2];
  int order[2] = {0, 1};
  int n = recCandidates(name, c, order);
  int coords[2] = {a, b};
  for (int k = 0; k < n; k++) {
    int from = order[k];
    int got = loadTerrainOneFilesCoords(offer->chunks, from ? recLaterDir() : terRecoverDir(), coords);
    if (got == 1) {
      offer->count++;
      arrayListAddEnd(offer->later, &from);
      recNoteNewest(offer, c[from].mtime);
      return;
    }
    if (got == -1) {
      offer->damaged++;
      printf("Recovery: %s failed the chunk file checks; it is left as it is and not offered\n", c[from].path);
      logNoticeFault("%s %s: left as it is, not offered for recovery", c[from].path, terLastRefusal());
    }
  }
}

static void recScanOther(terRecoverOffer *offer, int f) {
  recCandidate c[2];
  int order[2] = {0, 1};
  int n = recCandidates(recFiles[f].name, c, order);
  for (int k = 0; k < n; k++) {
    int from = order[k];
    if (recFiles[f].check && recFiles[f].check(c[from].path)) {
      offer->files |= 1 << f;
      if (from) offer->filesLater |= 1 << f;
      recNoteNewest(offer, c[from].mtime);
      return;
    }
    offer->damaged++;
    printf("Recovery: %s could not be read; it is left as it is and not offered\n", c[from].path);
  }
}

// Unfinished files go; chunk names of either folder are gathered once.
static void recScanFolder(const char *folder, ArrayList *chunkNames) {
  ArrayList *names = recListFolder(folder);
  int n = arrayListGetLength(names);
  for (int i = 0; i < n; i++) {
    const char *name = (const char *)ArrayListElePtr(names, i);
    int a = 0, b = 0;
    if (recEndsWith(name, ".stage") || recEndsWith(name, ".tmp")) {
      char path[recPathMax] = {0};
      snprintf(path, sizeof(path), "%s%s", folder, name);
      remove(path);
      printf("Recovery: removed the unfinished file %s\n", path);
      continue;
    }
    if (terChunkName(name, &a, &b) != 1) continue;  // not a chunk's: the other files are looked at by name
    int seen = 0;
    for (int k = 0; k < arrayListGetLength(chunkNames) && !seen; k++) {
      seen = strcmp((const char *)ArrayListElePtr(chunkNames, k), name) == 0;
    }
    if (!seen) arrayListAddEnd(chunkNames, name);
  }
  freeArrayList(names);
}

void terRecoverScan(terRecoverOffer *offer) {
  offer->chunks = initArrayList(10, sizeof(trelTerrain *), 10);
  offer->later = initArrayList(10, sizeof(int), 10);
  offer->count = 0;
  offer->damaged = 0;
  offer->newest = 0;
  offer->files = 0;
  offer->filesLater = 0;
  ArrayList *chunkNames = initArrayList(64, recNameMax, 64);
  recScanFolder(terRecoverDir(), chunkNames);
  recScanFolder(recLaterDir(), chunkNames);
  int n = arrayListGetLength(chunkNames);
  for (int i = 0; i < n; i++) {
    const char *name = (const char *)ArrayListElePtr(chunkNames, i);
    int a = 0, b = 0;
    terChunkName(name, &a, &b);
    recScanChunk(offer, name, a, b);
  }
  freeArrayList(chunkNames);
  for (int f = 0; f < recNumFiles; f++) recScanOther(offer, f);
  recTidyFolder();
}

int terRecoverOffered(const terRecoverOffer *offer) { return offer->count > 0 || offer->files != 0; }

static void recOfferRelease(terRecoverOffer *offer, int freeChunks) {
  for (ArrayList *block = offer->chunks; freeChunks && block != nullptr; block = block->next) {
    trelTerrain **chunks = (trelTerrain **)arrayListData(block);
    for (int i = 0; i < block->curEles; i++) freeTerrain(chunks[i]);
  }
  freeArrayList(offer->chunks);
  freeArrayList(offer->later);
  offer->chunks = nullptr;
  offer->later = nullptr;
  offer->count = 0;
  offer->files = 0;
  offer->filesLater = 0;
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

static int recOfferLater(const terRecoverOffer *offer, int i) { return *(int *)ArrayListElePtr(offer->later, i); }

void terRecoverRestore(terRecoverOffer *offer, ArrayList *terList) {
  int n = arrayListGetLength(offer->chunks);
  for (int i = 0; i < n; i++) {
    trelTerrain *t = (trelTerrain *)arrayListGetPointer(offer->chunks, i);
    int a = t->chunkCoords[0], b = t->chunkCoords[1];
    terMarkEdited(t);
    recSet(&recWritten, a, b, t->revision, recOfferLater(offer, i));  // its recovery file holds this state
    trelTerrain *held = terHeldTake(a, b);
    if (held) freeTerrain(held);
    trelTerrain **slot = recSlotOf(terList, a, b);
    if (slot != nullptr) {
      freeTerrain(*slot);
      *slot = t;
    } else {
      arrayListAddEndPointer(terList, t);
    }
  }
  for (int f = 0; f < recNumFiles; f++) {
    if (!(offer->files & (1 << f))) continue;
    int later = (offer->filesLater >> f) & 1;
    if (!recFiles[f].apply || !recFiles[f].apply(later ? recLaterDir() : terRecoverDir())) continue;
    // The state now is the file's: the autosave need not write it again.
    int size = 0;
    char *bytes = recFiles[f].text ? recFiles[f].text(&size) : nullptr;
    recFileHash[f] = bytes ? recHash(bytes, size) : 0;
    recFileWritten[f] = 1;
    recFileLater[f] = later;
    free(bytes);
  }
  recOfferRelease(offer, 0);
}

void terRecoverDiscard(terRecoverOffer *offer) {
  int n = arrayListGetLength(offer->chunks);
  for (int i = 0; i < n; i++) {
    trelTerrain *t = (trelTerrain *)arrayListGetPointer(offer->chunks, i);
    recRemoveFile(t->chunkCoords[0], t->chunkCoords[1], 1);
  }
  for (int f = 0; f < recNumFiles; f++) {
    if (offer->files & (1 << f)) recRemoveOther(f, 1);
  }
  recOfferRelease(offer, 1);
  recTidyFolder();
}

static void recMoveToLater(const char *name) {
  char from[recPathMax] = {0};
  char to[recPathMax] = {0};
  snprintf(from, sizeof(from), "%s%s", terRecoverDir(), name);
  snprintf(to, sizeof(to), "%s%s", recLaterDir(), name);
  if (mkdir(recLaterDir(), 0755) != 0 && errno != EEXIST) {
    printf("Recovery: cannot create the folder %s; %s stays where it is\n", recLaterDir(), from);
    return;
  }
  if (rename(from, to) != 0) printf("Recovery: cannot move %s to %s\n", from, to);
}

void terRecoverLater(terRecoverOffer *offer) {
  int n = arrayListGetLength(offer->chunks);
  for (int i = 0; i < n; i++) {
    if (recOfferLater(offer, i)) continue;  // already there
    trelTerrain *t = (trelTerrain *)arrayListGetPointer(offer->chunks, i);
    char name[recNameMax] = {0};
    terrainFileName(name, sizeof(name), "", t->chunkCoords[0], t->chunkCoords[1]);
    recMoveToLater(name);
  }
  for (int f = 0; f < recNumFiles; f++) {
    if ((offer->files & (1 << f)) && !((offer->filesLater >> f) & 1)) recMoveToLater(recFiles[f].name);
  }
  recOfferRelease(offer, 1);
  recTidyFolder();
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

void terRecoverReset(void) {
  recStageAbort();
  while (arrayListGetLength(recClosing) > 0) recCloseSome(recNowMs());
  freeArrayList(recClosing);
  recClosing = nullptr;
  freeArrayList(recWritten);
  freeArrayList(recDropping);
  recWritten = recDropping = nullptr;
  recNextMs = 0;
  recDue = 0;
  recNumFiles = 0;
  for (int f = 0; f < terRecoverMaxFiles; f++) {
    recFileWritten[f] = recFileLater[f] = 0;
    recFileHash[f] = 0;
  }
}
