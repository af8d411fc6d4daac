// trelModelRead: the OBJ reader, counting pass, reading pass and the merge of corners into vertices.
#include "trel.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// No module state: every read works on its own reader record and scratch arrays.

#define OBJ_TOKEN_CHARS 127

enum objKind { OBJ_OTHER, OBJ_POS, OBJ_TEX, OBJ_FACE };

struct objReader {
  FILE *f;
  const char *name;
  int line;         // 1-based line of the next character
  int tokLine;      // line the last token started on
};

// Scratch of one read: counted sizes and what the reading pass has stored so far.
struct objScratch {
  unsigned int numPos, numTex, numFaces;
  unsigned int gotPos, gotTex, gotFaces;
  float *pos;             // 3 per position
  float *tex;             // 2 per texture coordinate
  unsigned int *cornPos;  // 0-based position index per face corner
  unsigned int *cornTex;  // 0-based texture index per face corner (dimensions 2 only)
};

// Whitespace-separated token of at most 127 characters; a longer run continues as the next token.
static int objToken(objReader *r, char *tok) {
  int c = getc(r->f);
  while (c != EOF && isspace(c)) {
    if (c == '\n') r->line++;
    c = getc(r->f);
  }
  if (c == EOF) return 0;
  r->tokLine = r->line;
  int n = 0;
  while (c != EOF && !isspace(c) && n < OBJ_TOKEN_CHARS) {
    tok[n++] = (char)c;
    c = getc(r->f);
  }
  if (c != EOF) ungetc(c, r->f);  // the newline stays for skipLine and the line count
  tok[n] = '\0';
  return 1;
}

static void objSkipLine(objReader *r) {
  int c = getc(r->f);
  while (c != EOF && c != '\n') c = getc(r->f);
  if (c == '\n') r->line++;
}

// Both passes must classify alike, or the reading pass would store more than was counted.
static objKind objClassify(const char *tok) {
  if (tok[0] == 'f') return OBJ_FACE;
  if (strcmp(tok, "v") == 0) return OBJ_POS;
  if (tok[0] == 'v' && tok[1] == 't') return OBJ_TEX;
  return OBJ_OTHER;
}

static int objFail(objReader *r, const char *what, const char *tok) {
  if (tok)
    printf("trelReadModel: '%s' line %d: %s ('%s'); the model is left empty\n", r->name, r->tokLine, what, tok);
  else
    printf("trelReadModel: '%s' line %d: %s; the model is left empty\n", r->name, r->tokLine, what);
  return 0;
}

static void objCount(objReader *r, objScratch *s) {
  char tok[OBJ_TOKEN_CHARS + 1] = "";
  while (objToken(r, tok)) {
    objKind k = objClassify(tok);
    if (k == OBJ_FACE) s->numFaces++;
    else if (k == OBJ_POS) s->numPos++;
    else if (k == OBJ_TEX) s->numTex++;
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

// A 1-based index token into 0-based, within 1..count; relative (negative) indexes are not supported.
static int objParseIndex(objReader *r, const char *tok, const char *num, char **end, unsigned int count,
                         unsigned int *out) {
  if (!isdigit((unsigned char)num[0])) {
    if (num[0] == '-') return objFail(r, "relative (negative) index", tok);
    return objFail(r, "malformed face corner", tok);
  }
  unsigned long v = strtoul(num, end, 10);
  if (v == 0 || v > count) return objFail(r, "index out of range", tok);
  *out = (unsigned int)(v - 1);
  return 1;
}

// Corner "a" (form 1) or "a/b" (form 2); "a/b/c" and "a//c" are outside the accepted format.
static int objParseCorner(objReader *r, const char *tok, const objScratch *s, int *form, unsigned int *p,
                          unsigned int *t) {
  char *end = nullptr;
  if (!objParseIndex(r, tok, tok, &end, s->numPos, p)) return 0;
  if (*end == '\0') {
    *form = 1;
    return 1;
  }
  if (*end != '/' || end[1] == '/') return objFail(r, "unsupported face corner (only a or a/b)", tok);
  if (s->numTex == 0) return objFail(r, "texture index in a file without texture coordinates", tok);
  const char *second = end + 1;
  if (!objParseIndex(r, tok, second, &end, s->numTex, t)) return 0;
  if (*end != '\0') return objFail(r, "unsupported face corner (only a or a/b)", tok);
  *form = 2;
  return 1;
}

static int objReadFace(objReader *r, objScratch *s, unsigned int dims) {
  if (s->gotFaces >= s->numFaces) return objFail(r, "face beyond the counted faces", nullptr);
  char tok[OBJ_TOKEN_CHARS + 1] = "";
  int firstForm = 0;
  for (int c = 0; c < 3; c++) {
    if (!objToken(r, tok)) return objFail(r, "the file ends inside a face", nullptr);
    int form = 0;
    unsigned int p = 0, t = 0;
    if (!objParseCorner(r, tok, s, &form, &p, &t)) return 0;
    if (c == 0) firstForm = form;
    else if (form != firstForm) return objFail(r, "face mixes a and a/b corners", tok);
    if (dims == 2 && form == 1) return objFail(r, "corner without a texture index", tok);
    unsigned int j = 3 * s->gotFaces + (unsigned int)c;
    s->cornPos[j] = p;
    if (dims == 2) s->cornTex[j] = t;
  }
  s->gotFaces++;
  return 1;
}

// Reads the n floats of the next record of a counted table (positions or texture coordinates).
static int objReadRecord(objReader *r, float *table, int n, unsigned int *got, unsigned int count,
                         const char *beyond, const char *tok) {
  if (*got >= count) return objFail(r, beyond, tok);
  float *v = table + (size_t)n * *got;
  for (int i = 0; i < n; i++)
    if (!objReadFloat(r, v + i)) return 0;
  (*got)++;
  return 1;
}

static int objReadAll(objReader *r, objScratch *s, unsigned int dims) {
  char tok[OBJ_TOKEN_CHARS + 1] = "";
  while (objToken(r, tok)) {
    objKind k = objClassify(tok);
    if (k == OBJ_POS) {
      if (!objReadRecord(r, s->pos, 3, &s->gotPos, s->numPos, "position beyond the counted positions", tok))
        return 0;
    } else if (k == OBJ_TEX) {
      if (!objReadRecord(r, s->tex, 2, &s->gotTex, s->numTex, "texture coordinate beyond the counted ones", tok))
        return 0;
    } else if (k == OBJ_FACE) {
      if (!objReadFace(r, s, dims)) return 0;
    } else {
      objSkipLine(r);
    }
  }
  if (ferror(r->f)) return objFail(r, "read error", nullptr);
  return 1;
}

// Corners become vertices in order of first use; a corner equal to an earlier one takes its vertex,
// searching back from the nearest. Quadratic, but models are read once at start-up.
static void objMerge(const objScratch *s, unsigned int dims, trelModel *model) {
  unsigned int nc = 3 * s->numFaces;
  if (nc == 0) return;
  unsigned int *faces = (unsigned int *)malloc(nc * sizeof(unsigned int));
  float *verts = (float *)malloc(3 * (size_t)nc * sizeof(float));
  float *uvs = dims == 2 ? (float *)malloc(2 * (size_t)nc * sizeof(float)) : nullptr;
  unsigned int nv = 0;
  for (unsigned int j = 0; j < nc; j++) {
    unsigned int k = j;
    int same = 0;
    while (k > 0 && !same) {
      k--;
      same = s->cornPos[k] == s->cornPos[j] && (dims == 1 || s->cornTex[k] == s->cornTex[j]);
    }
    if (same) {
      faces[j] = faces[k];
      continue;
    }
    faces[j] = nv;
    memcpy(verts + 3 * nv, s->pos + 3 * s->cornPos[j], 3 * sizeof(float));
    if (uvs) memcpy(uvs + 2 * nv, s->tex + 2 * s->cornTex[j], 2 * sizeof(float));
    nv++;
  }
  model->faces = faces;
  model->verts = (float *)realloc(verts, 3 * (size_t)nv * sizeof(float));
  model->UVs = uvs ? (float *)realloc(uvs, 2 * (size_t)nv * sizeof(float)) : nullptr;
  model->numVerts = nv;
  model->numFaces = s->numFaces;
}

static void objFreeScratch(objScratch *s) {
  free(s->pos);
  free(s->tex);
  free(s->cornPos);
  free(s->cornTex);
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

// Returns 1 when the file was read; otherwise prints why, naming the file, and leaves the model empty.
int trelReadModel(const char *filename, trelModel *model) {
  if (!model) return 0;
  objEmpty(model);
  FILE *f = filename ? fopen(filename, "rb") : nullptr;
  if (!f) {
    printf("trelReadModel: cannot open '%s'; the model is left empty\n", filename ? filename : "(null)");
    return 0;
  }
  objReader r = {f, filename, 1, 1};
  objScratch s = {};
  objCount(&r, &s);
  unsigned int dims = s.numTex > 0 ? 2 : 1;
  // +1 keeps every allocation non-empty; the counts bound every store below.
  s.pos = (float *)malloc((3 * (size_t)s.numPos + 1) * sizeof(float));
  s.tex = (float *)malloc((2 * (size_t)s.numTex + 1) * sizeof(float));
  s.cornPos = (unsigned int *)malloc((3 * (size_t)s.numFaces + 1) * sizeof(unsigned int));
  s.cornTex = (unsigned int *)malloc((3 * (size_t)s.numFaces + 1) * sizeof(unsigned int));
  rewind(f);
  r.line = 1;
  int ok = objReadAll(&r, &s, dims);
  fclose(f);
  if (ok) {
    model->dimensions = dims;
    objMerge(&s, dims, model);
  }
  objFreeScratch(&s);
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
