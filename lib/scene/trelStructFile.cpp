// trelStructFile: the placed structures' file world/structures: writing it whole, reading and checking it.
#include "trelStructFile.h"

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

int trelStructFileRefused = 0;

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

struct structReader {
  const char *path;
  int line;
};

int readFail(const structReader *r, const char *why) {
  printf("trelStructLoad: '%s' line %d: %s; the file is left as it is and the world loads without its "
         "structures\n",
         r->path, r->line, why);
  return 0;
}

// The next line without its end; 0 at the end of the text.
int nextLine(const std::string &text, size_t *at, std::string *line) {
  if (*at >= text.size()) return 0;
  size_t end = text.find('\n', *at);
  if (end == std::string::npos) end = text.size();
  *line = text.substr(*at, end - *at);
  if (!line->empty() && line->back() == '\r') line->pop_back();
  *at = end + 1;
  return 1;
}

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

int parseInt(const std::string &s, long lo, long hi, int *out) {
  if (s.empty()) return 0;
  char *end = nullptr;
  errno = 0;
  long v = strtol(s.c_str(), &end, 10);
  if (*end != '\0' || errno != 0 || v < lo || v > hi) return 0;
  *out = (int)v;
  return 1;
}

int parseFloat(const std::string &s, float *out) {
  if (s.empty()) return 0;
  char *end = nullptr;
  float v = strtof(s.c_str(), &end);
  if (*end != '\0' || !std::isfinite(v)) return 0;
  *out = v;
  return 1;
}

int parseRec(structReader *r, const std::string &line, int numModels, structRec *rec) {
  std::vector<std::string> f = fieldsOf(line);
  if ((int)f.size() != structFields) return readFail(r, "a structure line needs 10 fields");
  if (!parseInt(f[0], 0, numModels - 1, &rec->model)) return readFail(r, "no such model");
  if (!parseFloat(f[1], &rec->scale) || !(rec->scale > 0.0f)) return readFail(r, "malformed scale");
  for (int i = 0; i < 3; i++)
    if (!parseFloat(f[2 + i], &rec->loc[i])) return readFail(r, "malformed position");
  for (int i = 0; i < 3; i++)
    if (!parseFloat(f[5 + i], &rec->rots[i])) return readFail(r, "malformed rotation");
  for (int i = 0; i < 2; i++)
    if (!parseInt(f[8 + i], -2147483647L - 1, 2147483647L, &rec->chunk[i])) return readFail(r, "malformed chunk");
  return 1;
}

int parseText(structReader *r, const std::string &text, std::vector<structRec> *recs) {
  r->line = 1;
  if (text.find('\0') != std::string::npos) return readFail(r, "not a text file");
  size_t at = 0;
  std::string line;
  if (!nextLine(text, &at, &line)) return readFail(r, "the file is empty");
  std::vector<std::string> head = fieldsOf(line);
  int version = 0;
  if (head.size() != 3 || head[0] != "vizezuz" || head[1] != "structures" || !parseInt(head[2], 1, 1000000, &version))
    return readFail(r, "not a structures file (the first line is not \"vizezuz structures <version>\")");
  if (version > trelStructFileVersion) return readFail(r, "written by a newer version of the program");
  r->line = 2;
  int count = 0;
  std::vector<std::string> countField;
  if (nextLine(text, &at, &line)) countField = fieldsOf(line);
  if (countField.size() != 1 || !parseInt(countField[0], 0, 100000000L, &count))
    return readFail(r, "the second line must hold the count of structures");
  int numModels = models ? arrayListGetLength(models) : 0;
  for (int i = 0; i < count; i++) {
    r->line = 3 + i;
    if (!nextLine(text, &at, &line)) return readFail(r, "the file ends before its last structure");
    if (line.size() > structMaxLine) return readFail(r, "line too long");
    structRec rec = {};
    if (!parseRec(r, line, numModels, &rec)) return 0;
    recs->push_back(rec);
  }
  while (nextLine(text, &at, &line)) {
    r->line++;
    if (!fieldsOf(line).empty()) return readFail(r, "more lines than the count says");
  }
  return 1;
}

// Placed structures leave the list; the start-up scene's entities stay.
void clearPlaced(void) {
  if (!entities) return;
  for (int i = arrayListGetLength(entities) - 1; i >= sceneEntityCount; i--) {
    free(arrayListGetPointer(entities, i));
    arrayListRemove(entities, i);
  }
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

// The file's whole text; 0 (with the reader's message) when it cannot be read.
int readWhole(structReader *r, std::string *text) {
  size_t size = 0;
  int result = trelFileOk;
  char *bytes = trelFileReadAll(r->path, &size, &result);  // the file rule: a FIFO there cannot stall the game
  if (result == trelFileMissing || result == trelFileFailed) return readFail(r, "cannot be opened");
  if (result == trelFileNotRegular) return readFail(r, "not a regular file");
  if (result != trelFileOk) return readFail(r, "read error");
  text->assign(bytes, size);
  free(bytes);
  return 1;
}

}  // namespace

int trelStructSave(const char *folder) {
  if (!entities) return 0;
  std::string text;
  int n = placedText(&text);
  std::string path = structPath(folder, "");
  struct stat st = {};
  if (n == 0 && !trelStructFileRefused && stat(path.c_str(), &st) != 0) return 1;  // nothing placed, nothing stored
  trelFileEnsureFolder(folder);  // there already in a saved world
  if (trelStructFileRefused) {
    std::string kept = structPath(folder, ".damaged");
    if (rename(path.c_str(), kept.c_str()) == 0)
      printf("trelStructSave: '%s' could not be read earlier; its bytes are kept as '%s'\n", path.c_str(),
             kept.c_str());
  }
  int step = writeWhole(path, text);
  if (step == trelDurableDone || step == trelDurableFolder) trelStructFileRefused = 0;  // the file there is ours
  return step == trelDurableDone;
}

int trelStructLoad(const char *folder) {
  std::string path = structPath(folder, "");
  structReader r = {path.c_str(), 0};
  clearPlaced();
  size_t size = 0;
  int result = trelFileOk;
  char *bytes = trelFileReadAll(path.c_str(), &size, &result);
  if (result == trelFileMissing) {
    trelStructFileRefused = 0;
    return 1;  // nothing placed was ever saved here
  }
  if (result == trelFileFailed) {
    printf("trelStructLoad: cannot open '%s'; the world loads without its structures\n", path.c_str());
    trelStructFileRefused = 1;
    return 0;
  }
  std::string text = bytes != nullptr ? std::string(bytes, size) : std::string();
  free(bytes);
  std::vector<structRec> recs;
  int ok = result == trelFileNotRegular ? readFail(&r, "not a regular file")
           : result != trelFileOk       ? readFail(&r, "read error")
                                        : parseText(&r, text, &recs);
  trelStructFileRefused = !ok;
  if (!ok) return 0;
  for (const structRec &rec : recs) {
    trelModel *m = (trelModel *)arrayListGetPointer(models, rec.model);
    arrayListAddEndPointer(entities, trelInitEntity(m, rec.scale, rec.loc, rec.rots, rec.chunk));
  }
  return 1;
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
  structReader r = {path, 0};
  std::string text;
  std::vector<structRec> recs;
  return readWhole(&r, &text) && parseText(&r, text, &recs);
}
