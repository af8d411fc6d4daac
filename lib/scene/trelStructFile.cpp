// trelStructFile: the placed structures' file world/structures: writing it whole, reading and checking it.
#include "trelStructFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "logNotice.h"
#include "trel.h"
#include "trel/trelFile.h"
#include "trel/trelMem.h"
#include "trel/trelParse.h"

int trelStructFileRefused = 0;
int trelStructLoads = 0;

namespace {

// A placed structure as the file keeps it.
struct structRec {
  int model;
  float scale;
  float loc[3];
  float rots[3];
  int chunk[2];
};

const int structFields = 10;
const size_t structMaxLine = 512;

std::string structPath(const char *folder, const char *suffix) {
  return std::string(folder) + TREL_STRUCT_FILE_NAME + suffix;
}

int modelIndexOf(const trelModel *m) {
  int n = models ? arrayListGetLength(models) : 0;
  for (int i = 0; i < n; i++)
    if (arrayListGetPointer(models, i) == m) return i;
  return -1;
}

// ---- writing ----

// %.9g gives back the same float when read.
void appendRec(std::string *out, const structRec &r) {
  char line[structMaxLine];
  snprintf(line, sizeof line, "%d %.9g %.9g %.9g %.9g %.9g %.9g %.9g %d %d\n", r.model, (double)r.scale,
           (double)r.loc[0], (double)r.loc[1], (double)r.loc[2], (double)r.rots[0], (double)r.rots[1],
           (double)r.rots[2], r.chunk[0], r.chunk[1]);
  *out += line;
}

// The durable write (trelFile.h) through path + ".tmp"; 0, with the step that failed named, on a failure.
int writeWhole(const std::string &path, const std::string &text) {
  std::string tmp = path + ".tmp";
  errno = 0;
  int step = trelFileWriteDurably(path.c_str(), text.data(), text.size());
  const char *why = errno != 0 ? strerror(errno) : "write error";
  if (step == trelDurableCreate) {
    printf("trelStructSave: cannot write '%s'; '%s' left as it was\n", tmp.c_str(), path.c_str());
  } else if (step == trelDurableFolder) {
    printf("trelStructSave: '%s' is written, but its folder could not be flushed to the disk; it may not survive "
           "a power cut\n",
           path.c_str());
  } else if (step != trelDurableDone) {
    printf("trelStructSave: error writing '%s'; '%s' left as it was\n", tmp.c_str(), path.c_str());
  }
  if (step != trelDurableDone) {
    logNoticeFault("Cannot save %s: %s; the placed structures stay unsaved", path.c_str(), why);
  }
  return step;
}

// ---- reading ----

// What a read found: the good records, and the lines that could not be taken (reported one by one).
struct structReader {
  const char *path;
  int line;
  int badLines;   // lines skipped or refused
  int wholeFile;  // 1 when nothing of the file could be trusted (no header, not text, a newer version)
  int empty;      // 1 for a file with no bytes: nothing to keep
};

// Up to this many bad lines are also shown to the player; the rest are counted in the summary line.
const int structShownBadLines = 3;

void badLine(structReader *r, const char *why) {
  r->badLines++;
  printf("trelStructLoad: '%s' line %d: %s; %s\n", r->path, r->line, why,
         r->wholeFile ? "no structure of the file is loaded" : "the line is skipped");
  if (r->badLines <= structShownBadLines)
    logNoticeFault("%s line %d: %s%s", r->path, r->line, why, r->wholeFile ? "" : " (skipped)");
}

int wholeFileBad(structReader *r, const char *why) {
  r->wholeFile = 1;
  badLine(r, why);
  return 0;
}

int nextLine(const std::string &text, size_t *at, std::string *line) { return trelNextLine(text, at, line); }

std::vector<std::string> fieldsOf(const std::string &line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) i++;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') i++;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

int parseInt(const std::string &s, long lo, long hi, int *out) { return trelParseInt(s.c_str(), lo, hi, out); }

int parseFloat(const std::string &s, float *out) { return trelParseFloat(s.c_str(), out); }

// Why the line is not a structure, or null when rec holds it.
const char *parseRec(const std::string &line, int numModels, structRec *rec) {
  if (line.size() > structMaxLine) return "line too long";
  std::vector<std::string> f = fieldsOf(line);
  if ((int)f.size() != structFields) return "a structure line needs 10 fields";
  if (!parseInt(f[0], 0, numModels - 1, &rec->model)) return "no such model";
  if (!parseFloat(f[1], &rec->scale) || !(rec->scale > 0.0f)) return "malformed scale";
  for (int i = 0; i < 3; i++)
    if (!parseFloat(f[2 + i], &rec->loc[i])) return "malformed position";
  for (int i = 0; i < 3; i++)
    if (!parseFloat(f[5 + i], &rec->rots[i])) return "malformed rotation";
  for (int i = 0; i < 2; i++)
    if (!parseInt(f[8 + i], -2147483647L - 1, 2147483647L, &rec->chunk[i])) return "malformed chunk";
  return nullptr;
}

// Reads every line that holds a structure into recs; a bad line is reported and skipped, so one damaged line
// costs one structure. A file whose header is wrong is not read at all: it may be anything. 1 when the whole
// file was good.
int parseText(structReader *r, const std::string &text, std::vector<structRec> *recs) {
  r->line = 1;
  if (text.empty()) {
    r->empty = 1;
    return wholeFileBad(r, "the file is empty");
  }
  if (text.find('\0') != std::string::npos) return wholeFileBad(r, "not a text file");
  size_t at = 0;
  std::string line;
  nextLine(text, &at, &line);
  std::vector<std::string> head = fieldsOf(line);
  int version = 0;
  if (head.size() != 3 || head[0] != "vizezuz" || head[1] != "structures" || !parseInt(head[2], 1, 1000000, &version))
    return wholeFileBad(r, "not a structures file (the first line is not \"vizezuz structures <version>\")");
  if (version > trelStructFileVersion) return wholeFileBad(r, "written by a newer version of the program");
  r->line = 2;
  int count = -1;
  std::vector<std::string> countField;
  if (nextLine(text, &at, &line)) countField = fieldsOf(line);
  int numModels = models ? arrayListGetLength(models) : 0;
  int structLines = 0;
  if (countField.size() != 1 || !parseInt(countField[0], 0, 100000000L, &count)) {
    count = -1;
    badLine(r, "the second line must hold the count of structures");
    structRec rec = {};
    if ((int)countField.size() == structFields && !parseRec(line, numModels, &rec)) {
      recs->push_back(rec);  // the count line is lost, the first structure is there
      structLines++;
    }
  }
  while (nextLine(text, &at, &line)) {
    r->line++;
    if (fieldsOf(line).empty()) continue;  // blank lines hold nothing
    structLines++;
    structRec rec = {};
    const char *why = parseRec(line, numModels, &rec);
    if (why) badLine(r, why);
    else recs->push_back(rec);
  }
  if (count >= 0 && count != structLines) {
    char why[96] = "";
    snprintf(why, sizeof why, "the count says %d structures, the file holds %d", count, structLines);
    r->line = 2;
    badLine(r, why);
  }
  return r->badLines == 0;
}

// ---- keeping a damaged file ----

const char *const damagedPrefix = TREL_STRUCT_FILE_NAME ".damaged-";

// N of a name "structures.damaged-N" (N >= 1, digits only), else 0.
long damagedNumber(const char *name) {
  size_t plen = strlen(damagedPrefix);
  if (strncmp(name, damagedPrefix, plen) != 0) return 0;
  const char *d = name + plen;
  if (*d < '1' || *d > '9' || strlen(d) > 9) return 0;
  for (const char *c = d; *c; c++)
    if (*c < '0' || *c > '9') return 0;
  return atol(d);
}

// The whole file by the file rule (a FIFO under the name cannot stall the game): a trelFileResult.
int readWhole(const std::string &path, std::string *text) {
  size_t size = 0;
  int result = trelFileOk;
  char *bytes = trelFileReadAll(path.c_str(), &size, &result);
  if (bytes) text->assign(bytes, size);
  free(bytes);
  return result;
}

// Why a read by the file rule failed, for the player.
const char *readFault(int result, int err) {
  if (result == trelFileNotRegular) return "not a regular file";
  if (result == trelFileReadError) return "read error";
  return strerror(err != 0 ? err : EIO);
}

// The highest N among the kept copies in folder; *same gets the path of a copy that holds exactly bytes
// (when bytes is given), so reading the same damaged file again keeps no second copy.
long damagedCopies(const char *folder, const std::string *bytes, std::string *same) {
  long top = 0;
  DIR *dir = opendir(folder);
  if (!dir) return 0;
  for (struct dirent *e = readdir(dir); e != nullptr; e = readdir(dir)) {
    long n = damagedNumber(e->d_name);
    if (n == 0) continue;
    if (n > top) top = n;
    std::string p = std::string(folder) + e->d_name;
    struct stat st = {};
    std::string old;
    if (bytes && same->empty() && stat(p.c_str(), &st) == 0 && (size_t)st.st_size == bytes->size() &&
        readWhole(p, &old) == trelFileOk && old == *bytes)
      *same = p;
  }
  closedir(dir);
  return top;
}

// Writes bytes to a new "structures.damaged-N" (never over an existing file); its path, or "" when it could
// not be written.
std::string keepDamagedCopy(const char *folder, const std::string &bytes) {
  std::string same;
  long n = damagedCopies(folder, &bytes, &same) + 1;
  if (!same.empty()) return same;
  for (int tries = 0; tries < 100; tries++, n++) {
    std::string path = std::string(folder) + damagedPrefix + std::to_string(n);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0 && errno == EEXIST) continue;  // made since the scan
    if (fd < 0) return "";
    // A new name made only here (O_EXCL: never through a link), written and flushed by the durable steps.
    int ok = trelFileWriteAll(fd, bytes.data(), bytes.size());
    ok = trelFileFinish(fd, 1) && ok;
    if (!ok) {
      unlink(path.c_str());
      return "";
    }
    trelFileSyncFolder(folder);
    return path;
  }
  return "";
}

// Moves the stored file, which could not be read, aside under a new "structures.damaged-N"; its path, or "".
std::string moveDamagedAside(const char *folder, const std::string &path) {
  long n = damagedCopies(folder, nullptr, nullptr) + 1;
  for (int tries = 0; tries < 100; tries++, n++) {
    std::string kept = std::string(folder) + damagedPrefix + std::to_string(n);
    if (link(path.c_str(), kept.c_str()) == 0) {
      if (unlink(path.c_str()) != 0) return "";
      trelFileSyncFolder(folder);
      return kept;
    }
    if (errno == EEXIST) continue;
    // No hard links here (or a folder under the name): a rename, once the name is seen to be free.
    struct stat st = {};
    if (lstat(kept.c_str(), &st) == 0) continue;
    if (rename(path.c_str(), kept.c_str()) != 0) return "";
    trelFileSyncFolder(folder);
    return kept;
  }
  return "";
}

// Placed structures leave the list; the start-up scene's entities stay.
void clearPlaced(void) {
  if (!entities) return;
  for (int i = arrayListGetLength(entities) - 1; i >= sceneEntityCount; i--) {
    free(arrayListGetPointer(entities, i));
    arrayListRemove(entities, i);
  }
}

// A file that cannot be read at all: nothing of it stands, and the next save moves it aside first.
int unreadable(const std::string &path, const char *why) {
  printf("trelStructLoad: cannot read '%s': %s; the world loads without its structures\n", path.c_str(), why);
  logNoticeFault("Cannot read %s: %s", path.c_str(), why);
  trelStructFileRefused = 1;
  return 0;
}

// The whole file for the structures placed now; returns how many it holds.
int placedText(std::string *text) {
  *text = "vizezuz structures " + std::to_string(trelStructFileVersion) + "\n";
  std::string body;
  int n = 0;
  for (int i = sceneEntityCount; i < arrayListGetLength(entities); i++) {
    const trelEntity *e = (const trelEntity *)arrayListGetPointer(entities, i);
    structRec r = {modelIndexOf(e->model), e->scale, {e->loc[0], e->loc[1], e->loc[2]},
                   {e->rots[0], e->rots[1], e->rots[2]}, {e->chunkCoord[0], e->chunkCoord[1]}};
    if (r.model < 0) {
      printf("BUG trelStructSave: a placed structure's model is not in the model list; it is not saved\n");
      continue;
    }
    appendRec(&body, r);
    n++;
  }
  *text += std::to_string(n) + "\n" + body;
  return n;
}

}  // namespace

int trelStructSave(const char *folder) {
  if (!entities) return 0;
  std::string text;
  int n = placedText(&text);
  std::string path = structPath(folder, "");
  struct stat st = {};
  if (n == 0 && !trelStructFileRefused && lstat(path.c_str(), &st) != 0) return 1;  // nothing placed, nothing stored
  trelFileEnsureFolder(folder);  // there already in a saved world
  if (trelStructFileRefused && lstat(path.c_str(), &st) == 0) {
    // The stored file could not be read, so no copy of it is kept yet: it goes aside before it is replaced.
    std::string kept = moveDamagedAside(folder, path);
    if (kept.empty()) {
      printf("trelStructSave: '%s' could not be read earlier and cannot be kept aside (%s); it is not replaced\n",
             path.c_str(), strerror(errno));
      logNoticeFault("Cannot save %s: the unreadable file there cannot be kept aside", path.c_str());
      return 0;
    }
    printf("trelStructSave: '%s' could not be read earlier; it is kept as '%s'\n", path.c_str(), kept.c_str());
  }
  trelStructFileRefused = 0;  // what stands there now, if anything, is ours
  return writeWhole(path, text) == trelDurableDone;
}

int trelStructLoad(const char *folder) {
  std::string path = structPath(folder, "");
  clearPlaced();
  trelStructLoads++;
  std::string text;
  int result = readWhole(path, &text);
  if (result == trelFileMissing) {
    trelStructFileRefused = 0;
    return 1;  // nothing placed was ever saved here
  }
  if (result != trelFileOk) return unreadable(path, readFault(result, errno));
  structReader r = {path.c_str(), 0, 0, 0, 0};
  std::vector<structRec> recs;
  int ok = parseText(&r, text, &recs);
  for (const structRec &rec : recs) {
    trelModel *m = (trelModel *)arrayListGetPointer(models, rec.model);
    arrayListAddEndPointer(entities, trelInitEntity(m, rec.scale, rec.loc, rec.rots, rec.chunk));
  }
  trelStructFileRefused = 0;
  if (ok) return 1;
  if (r.empty) return 0;  // no bytes to keep: the next save writes the structures standing then
  std::string kept = keepDamagedCopy(folder, text);
  if (kept.empty()) {
    // Not kept yet: the next save moves the file aside before it writes (or does not write).
    trelStructFileRefused = 1;
    printf("trelStructLoad: '%s': no copy of it can be written (%s); it stays as it is\n", path.c_str(),
           strerror(errno));
    logNoticeFault("%s is damaged and no copy of it can be kept", path.c_str());
    return 0;
  }
  char what[96] = "";
  if (r.wholeFile) snprintf(what, sizeof what, "not read");
  else
    snprintf(what, sizeof what, "%d bad line%s skipped, %d structure%s loaded", r.badLines,
             r.badLines == 1 ? "" : "s", (int)recs.size(), recs.size() == 1 ? "" : "s");
  printf("trelStructLoad: '%s': %s; its bytes are kept as '%s'\n", path.c_str(), what, kept.c_str());
  logNoticeFault("%s: %s; kept as %s", path.c_str(), what, kept.c_str());
  return 0;
}

char *trelStructFileText(int *size) {
  *size = 0;
  if (!entities) return nullptr;
  std::string text;
  placedText(&text);
  char *out = (char *)trelAlloc(text.size() + 1, "trelStructFileText()");
  memcpy(out, text.data(), text.size() + 1);
  *size = (int)text.size();
  return out;
}

int trelStructFileCheck(const char *path) {
  structReader r = {path, 0, 0, 0, 0};
  std::string text;
  std::vector<structRec> recs;
  int result = readWhole(std::string(path), &text);
  if (result != trelFileOk) {
    printf("trelStructLoad: cannot read '%s': %s\n", path, readFault(result, errno));
    return 0;
  }
  return parseText(&r, text, &recs);
}
