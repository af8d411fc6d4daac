// trelModelRead: the OBJ reader: the file into memory, a counting pass, a reading pass, the corner merge.
#include "trel.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "logNotice.h"
#include "trel/trelFile.h"
#include "trel/trelRes.h"

// No module state: every read works on its own reader record and scratch arrays.

#define OBJ_TOKEN_CHARS 127

enum objKind { OBJ_OTHER, OBJ_POS, OBJ_TEX, OBJ_NORMAL, OBJ_FACE };

// Corner shapes as written: "a", "a/b", "a/b/c", "a//c".
enum objForm { OBJ_FORM_A = 1, OBJ_FORM_AB, OBJ_FORM_ABC, OBJ_FORM_AC };

struct objReader {
  const char *buf;  // the whole file
  size_t len;
  size_t at;        // next character
  const char *name;
  int line;         // 1-based line of the next character
  int tokLine;      // line the last token started on
};

// Totals of the counting pass bound every positive index, so a face may name a later position as
// before; a negative index counts back from what the reading pass has read so far.
struct objScratch {
  unsigned int numPos, numTex, numNorm, numFaceLines;
  unsigned int gotPos, gotTex, gotNorm, gotFaceLines;
  std::vector<float> pos;             // 3 per position
  std::vector<float> tex;             // 2 per texture coordinate
  std::vector<unsigned int> cornPos;  // 0-based position per triangle corner, 3 per triangle
  std::vector<unsigned int> cornTex;  // 0-based texture coordinate per triangle corner (dimensions 2 only)
  std::vector<unsigned int> facePos, faceTex;  // the corners of the face being read
};

static int objPeek(const objReader *r) { return r->at < r->len ? (unsigned char)r->buf[r->at] : EOF; }

static int objGet(objReader *r) {
  int c = objPeek(r);
  if (c == EOF) return EOF;
  r->at++;
  if (c == '\n') r->line++;
  return c;
}

// Reads a token of at most 127 characters (a longer run continues as the next token); a token on the next
// line is taken only when crossLines is set. 0 when there is none.
static int objTokenFrom(objReader *r, char *tok, int crossLines) {
  int c = objPeek(r);
  while (c != EOF && isspace(c) && (crossLines || c != '\n')) {
    objGet(r);
    c = objPeek(r);
  }
  if (c == EOF || isspace(c)) return 0;
  r->tokLine = r->line;
  int n = 0;
  while (c != EOF && !isspace(c) && n < OBJ_TOKEN_CHARS) {
    tok[n++] = (char)objGet(r);
    c = objPeek(r);
  }
  tok[n] = '\0';
  return 1;
}

static int objToken(objReader *r, char *tok) { return objTokenFrom(r, tok, 1); }

static void objSkipLine(objReader *r) {
  int c = objGet(r);
  while (c != EOF && c != '\n') c = objGet(r);
}

// Both passes must classify alike, or the reading pass would store more than was counted.
static objKind objClassify(const char *tok) {
  if (tok[0] == 'f') return OBJ_FACE;
  if (strcmp(tok, "v") == 0) return OBJ_POS;
  if (strcmp(tok, "vn") == 0) return OBJ_NORMAL;
  if (tok[0] == 'v' && tok[1] == 't') return OBJ_TEX;
  return OBJ_OTHER;
}

// Why the last read failed, for the player's notice.
static char objWhy[160] = "";

static int objFail(objReader *r, const char *what, const char *tok) {
  if (tok)
    printf("trelReadModel: '%s' line %d: %s ('%s'); the model is left empty\n", r->name, r->tokLine, what, tok);
  else
    printf("trelReadModel: '%s' line %d: %s; the model is left empty\n", r->name, r->tokLine, what);
  snprintf(objWhy, sizeof(objWhy), "line %d: %s", r->tokLine, what);
  return 0;
}

static void objCount(objReader *r, objScratch *s) {
  char tok[OBJ_TOKEN_CHARS + 1] = "";
  while (objToken(r, tok)) {
    objKind k = objClassify(tok);
    if (k == OBJ_FACE) s->numFaceLines++;
    else if (k == OBJ_POS) s->numPos++;
    else if (k == OBJ_TEX) s->numTex++;
    else if (k == OBJ_NORMAL) s->numNorm++;
    objSkipLine(r);
  }
}

// A finite float filling the whole token.
static int objReadFloat(objReader *r, float *out) {
  char tok[OBJ_TOKEN_CHARS + 1] = "";
  if (!objToken(r, tok)) return objFail(r, "the file ends inside a number list", nullptr);
  char *end = nullptr;
  float v = strtof(tok, &end);
  if (end == tok || *end != '\0' || !std::isfinite(v)) return objFail(r, "malformed number", tok);
  *out = v;
  return 1;
}

// One index of a corner into 0-based: 1..count counts from the start; -1..-got counts back from the last
// record read so far.
static int objParseIndex(objReader *r, const char *tok, const char *num, char **end, unsigned int count,
                         unsigned int got, unsigned int *out) {
  int neg = num[0] == '-';
  if (!isdigit((unsigned char)num[neg])) return objFail(r, "malformed face corner", tok);
  unsigned long v = strtoul(num + neg, end, 10);
  if (neg) {
    if (v == 0 || v > got) return objFail(r, "relative index out of range", tok);
    *out = (unsigned int)(got - v);
    return 1;
  }
  if (v == 0 || v > count) return objFail(r, "index out of range", tok);
  *out = (unsigned int)(v - 1);
  return 1;
}

// Corner "a", "a/b", "a/b/c" or "a//c"; the normal index is checked and dropped.
static int objParseCorner(objReader *r, const char *tok, const objScratch *s, int *form, unsigned int *p,
                          unsigned int *t) {
  char *end = nullptr;
  if (!objParseIndex(r, tok, tok, &end, s->numPos, s->gotPos, p)) return 0;
  if (*end == '\0') {
    *form = OBJ_FORM_A;
    return 1;
  }
  if (*end != '/') return objFail(r, "malformed face corner", tok);
  const char *second = end + 1;
  if (*second == '/') {
    *form = OBJ_FORM_AC;
    end = (char *)second;
  } else {
    if (s->numTex == 0) return objFail(r, "texture index in a file without texture coordinates", tok);
    if (!objParseIndex(r, tok, second, &end, s->numTex, s->gotTex, t)) return 0;
    if (*end == '\0') {
      *form = OBJ_FORM_AB;
      return 1;
    }
    if (*end != '/') return objFail(r, "malformed face corner", tok);
    *form = OBJ_FORM_ABC;
  }
  unsigned int n = 0;
  if (!objParseIndex(r, tok, end + 1, &end, s->numNorm, s->gotNorm, &n)) return 0;
  if (*end != '\0') return objFail(r, "malformed face corner", tok);
  return 1;
}

// A face of n >= 3 corners on its line becomes n - 2 triangles fanned from its first corner, in file order.
static int objReadFace(objReader *r, objScratch *s, unsigned int dims) {
  if (s->gotFaceLines >= s->numFaceLines) return objFail(r, "face beyond the counted faces", nullptr);
  char tok[OBJ_TOKEN_CHARS + 1] = "";
  std::vector<unsigned int> &ps = s->facePos, &ts = s->faceTex;
  ps.clear();
  ts.clear();
  int firstForm = 0;
  int faceLine = r->tokLine;
  while (objTokenFrom(r, tok, 0)) {
    if (tok[0] == '#') {
      objSkipLine(r);
      break;
    }
    int form = 0;
    unsigned int p = 0, t = 0;
    if (!objParseCorner(r, tok, s, &form, &p, &t)) return 0;
    if (firstForm == 0) firstForm = form;
    else if (form != firstForm) return objFail(r, "face mixes corner forms", tok);
    if (dims == 2 && (form == OBJ_FORM_A || form == OBJ_FORM_AC))
      return objFail(r, "corner without a texture index", tok);
    ps.push_back(p);
    ts.push_back(t);
  }
  if (ps.size() < 3) {
    r->tokLine = faceLine;
    if (objPeek(r) == EOF) return objFail(r, "the file ends inside a face of fewer than three corners", nullptr);
    return objFail(r, "face of fewer than three corners", nullptr);
  }
  for (size_t i = 1; i + 1 < ps.size(); i++) {
    const size_t fan[3] = {0, i, i + 1};
    for (size_t c : fan) {
      s->cornPos.push_back(ps[c]);
      if (dims == 2) s->cornTex.push_back(ts[c]);
    }
  }
  s->gotFaceLines++;
  return 1;
}

// Reads the n floats of the next record of a counted table (positions or texture coordinates).
static int objReadRecord(objReader *r, std::vector<float> *table, int n, unsigned int *got, unsigned int count,
                         const char *beyond, const char *tok) {
  if (*got >= count) return objFail(r, beyond, tok);
  for (int i = 0; i < n; i++) {
    float v = 0.0f;
    if (!objReadFloat(r, &v)) return 0;
    table->push_back(v);
  }
  (*got)++;
  return 1;
}

static int objReadAll(objReader *r, objScratch *s, unsigned int dims) {
  char tok[OBJ_TOKEN_CHARS + 1] = "";
  s->pos.reserve(3 * (size_t)s->numPos);
  s->tex.reserve(2 * (size_t)s->numTex);
  while (objToken(r, tok)) {
    objKind k = objClassify(tok);
    if (k == OBJ_POS) {
      if (!objReadRecord(r, &s->pos, 3, &s->gotPos, s->numPos, "position beyond the counted positions", tok))
        return 0;
    } else if (k == OBJ_TEX) {
      if (!objReadRecord(r, &s->tex, 2, &s->gotTex, s->numTex, "texture coordinate beyond the counted ones", tok))
        return 0;
    } else if (k == OBJ_FACE) {
      if (!objReadFace(r, s, dims)) return 0;
    } else {
      if (k == OBJ_NORMAL) s->gotNorm++;
      objSkipLine(r);
    }
  }
  return 1;
}

// Corners become vertices in order of first use; a corner equal to an earlier one takes its vertex. A map
// from the position (and texture coordinate) to its vertex keeps this linear.
static void objMerge(const objScratch *s, unsigned int dims, trelModel *model) {
  size_t nc = s->cornPos.size();
  if (nc == 0) return;
  unsigned int *faces = (unsigned int *)malloc(nc * sizeof(unsigned int));
  float *verts = (float *)malloc(3 * nc * sizeof(float));
  float *uvs = dims == 2 ? (float *)malloc(2 * nc * sizeof(float)) : nullptr;
  const unsigned int none = 0xFFFFFFFFu;
  std::vector<unsigned int> byPos(dims == 1 ? s->numPos : 0, none);
  std::unordered_map<uint64_t, unsigned int> byPair;
  if (dims == 2) byPair.reserve(nc);
  unsigned int nv = 0;
  for (size_t j = 0; j < nc; j++) {
    unsigned int p = s->cornPos[j];
    unsigned int *slot = nullptr;
    if (dims == 1) {
      slot = &byPos[p];
    } else {
      uint64_t key = ((uint64_t)p << 32) | s->cornTex[j];
      slot = &byPair.emplace(key, none).first->second;
    }
    if (*slot != none) {
      faces[j] = *slot;
      continue;
    }
    *slot = nv;
    faces[j] = nv;
    memcpy(verts + 3 * (size_t)nv, &s->pos[3 * (size_t)p], 3 * sizeof(float));
    if (uvs) memcpy(uvs + 2 * (size_t)nv, &s->tex[2 * (size_t)s->cornTex[j]], 2 * sizeof(float));
    nv++;
  }
  model->faces = faces;
  model->verts = (float *)realloc(verts, 3 * (size_t)nv * sizeof(float));
  model->UVs = uvs ? (float *)realloc(uvs, 2 * (size_t)nv * sizeof(float)) : nullptr;
  model->numVerts = nv;
  model->numFaces = (unsigned int)(nc / 3);
}

// Empty model: draws nothing and frees cleanly.
static void objEmpty(trelModel *model) {
  free(model->verts);
  free(model->faces);
  free(model->UVs);
  model->verts = nullptr;
  model->faces = nullptr;
  model->UVs = nullptr;
  model->numVerts = 0;
  model->numFaces = 0;
  model->dimensions = 1;
}

// The whole file, or null with the reason printed. An empty file and a binary one are refused here, so a
// model never vanishes from the scene without a word.
static char *objLoadFile(const char *filename, size_t *len) {
  size_t n = 0;
  int result = trelFileOk;
  char path[4096];
  char *buf = filename ? trelFileReadAll(trelResPath(path, sizeof(path), filename), &n, &result) : nullptr;
  if (filename == nullptr || result == trelFileMissing || result == trelFileFailed) {
    snprintf(objWhy, sizeof(objWhy), "%s", filename == nullptr ? "no file named" : strerror(errno));
    printf("trelReadModel: cannot open '%s'; the model is left empty\n", filename ? filename : "(null)");
    return nullptr;
  }
  const char *why = result == trelFileNotRegular ? "not a regular file"
                    : result != trelFileOk       ? "read error"
                    : n == 0                     ? "the file is empty"
                                                 : nullptr;
  for (size_t i = 0; !why && i < n; i++) {
    unsigned char c = (unsigned char)buf[i];
    if ((c < 32 && !isspace(c)) || c == 127) why = "not a text file (it holds control bytes)";
  }
  if (why) {
    snprintf(objWhy, sizeof(objWhy), "%s", why);
    printf("trelReadModel: '%s': %s; the model is left empty\n", filename, why);
    free(buf);
    return nullptr;
  }
  *len = n;
  return buf;
}

// Returns 1 when the file was read; otherwise prints why, naming the file, and leaves the model empty.
int trelReadModel(const char *filename, trelModel *model) {
  if (!model) return 0;
  objEmpty(model);
  size_t len = 0;
  char *buf = objLoadFile(filename, &len);
  if (!buf) {
    logNoticeFault("Cannot read %s: %s; it is not drawn", filename ? filename : "(no model file)", objWhy);
    return 0;
  }
  objReader r = {buf, len, 0, filename, 1, 1};
  objScratch s;
  s.numPos = s.numTex = s.numNorm = s.numFaceLines = 0;
  s.gotPos = s.gotTex = s.gotNorm = s.gotFaceLines = 0;
  objCount(&r, &s);
  unsigned int dims = s.numTex > 0 ? 2 : 1;
  r.at = 0;
  r.line = 1;
  int ok = objReadAll(&r, &s, dims);
  if (ok && s.cornPos.empty()) {
    printf("trelReadModel: '%s': no faces; the model is left empty\n", filename);
    snprintf(objWhy, sizeof(objWhy), "%s", "no faces");
    ok = 0;
  }
  if (!ok) logNoticeFault("Cannot read %s: %s; it is not drawn", filename, objWhy);
  free(buf);
  if (ok) {
    model->dimensions = dims;
    objMerge(&s, dims, model);
  }
  return ok;
}

trelModel *trelInitModel(void) {
  trelModel *m = (trelModel *)malloc(sizeof(trelModel));
  m->dimensions = 0;
  m->numVerts = 0;
  m->numFaces = 0;
  m->faces = nullptr;
  m->verts = nullptr;
  m->UVs = nullptr;
  m->tex = 0;
  return m;
}

trelModel *trelMakeModel(const char *filename, unsigned int tex) {
  trelModel *m = trelInitModel();
  trelReadModel(filename, m);
  m->tex = tex;
  return m;
}

void trelFreeModel(trelModel *model) {
  if (!model) return;
  free(model->verts);
  if (model->faces) free(model->faces);
  if (model->UVs) free(model->UVs);
  free(model);
}
