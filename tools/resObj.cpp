// resObj: reads the OBJ subset the program accepts and numbers its vertices the way the program's reader does.
#include "resObj.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace {

// Whitespace-separated tokens over the text, with "skip the rest of the line".
struct tokenizer {
  // Held by reference, so the text must outlive the tokenizer.
  const std::string &s;
  size_t at = 0;
  explicit tokenizer(const std::string &text) : s(text) {}
  // Line ends count as plain whitespace, so a statement can run on: after "v 1 2" the next line's
  // first word is taken as the third number and fails to parse.
  bool next(std::string &tok) {
    while (at < s.size() && isspace(static_cast<unsigned char>(s[at]))) at++;
    if (at >= s.size()) return false;
    size_t start = at;
    while (at < s.size() && !isspace(static_cast<unsigned char>(s[at]))) at++;
    tok.assign(s, start, at - start);
    return true;
  }
  // Stops on the newline without consuming it. When the last token already ended its line, nothing
  // more is dropped and the following line survives.
  void skipLine() {
    while (at < s.size() && s[at] != '\n') at++;
  }
};

bool toFloat(const std::string &t, float &v) {
  char *end = nullptr;
  v = strtof(t.c_str(), &end);
  // The whole token must be a number: "1.0x" fails because parsing stops before the end.
  return end && *end == '\0' && !t.empty();
}

bool toInt(const std::string &t, int &v) {
  char *end = nullptr;
  long l = strtol(t.c_str(), &end, 10);
  v = static_cast<int>(l);
  return end && *end == '\0' && !t.empty();
}

// "a/b" or "a"; b is -1 when absent.
bool toCorner(const std::string &t, int &a, int &b) {
  // Only the first slash splits the token, so "1/2/3" and "1//3" fail, the remainder not being a
  // plain integer.
  size_t slash = t.find('/');
  b = -1;
  if (slash == std::string::npos) return toInt(t, a);
  return toInt(t.substr(0, slash), a) && toInt(t.substr(slash + 1), b);
}

}  // namespace

bool resObjParse(const std::string &text, resObjModel &out, std::string &err) {
  out = resObjModel();
  std::vector<float> pos, tex;
  std::vector<int> corners;  // position, coordinate per corner
  tokenizer tk(text);
  std::string tok;
  while (tk.next(tok)) {
    if (tok == "v" || tok == "vt") {
      int n = tok == "v" ? 3 : 2;
      for (int i = 0; i < n; i++) {
        std::string num;
        float v = 0;
        if (!tk.next(num) || !toFloat(num, v)) {
          err = "malformed number after " + tok;
          return false;
        }
        (tok == "v" ? pos : tex).push_back(v);
      }
      continue;  // anything after the numbers is read as further tokens and skipped
    }
    if (tok[0] == 'f') {
      for (int i = 0; i < 3; i++) {
        std::string c;
        int a = 0, b = -1;
        if (!tk.next(c) || !toCorner(c, a, b)) {
          err = "malformed face corner";
          return false;
        }
        // File indices start at 1 and are stored from 0. A corner without a coordinate keeps -1,
        // and negative indices stay negative for the range check below to reject.
        corners.push_back(a - 1);
        corners.push_back(b < 0 ? -1 : b - 1);
      }
      tk.skipLine();
      continue;
    }
    tk.skipLine();
  }
  // Decided after all the text is read, as are the range checks, so faces may come before the
  // positions and coordinates they name.
  out.dimensions = tex.empty() ? 1 : 2;
  out.numFaces = static_cast<unsigned int>(corners.size() / 6);
  size_t numPos = pos.size() / 3, numTex = tex.size() / 2;
  size_t numCorners = corners.size() / 2;
  for (size_t j = 0; j < numCorners; j++) {
    int p = corners[2 * j], t = corners[2 * j + 1];
    if (p < 0 || static_cast<size_t>(p) >= numPos) {
      err = "face names position " + std::to_string(p + 1) + " of " + std::to_string(numPos);
      return false;
    }
    // Once the file has any coordinates, every corner needs one; a plain corner is rejected here.
    if (out.dimensions == 2 && (t < 0 || static_cast<size_t>(t) >= numTex)) {
      err = "face names texture coordinate " + std::to_string(t + 1) + " of " + std::to_string(numTex);
      return false;
    }
  }
  out.faces.assign(numCorners, 0);
  for (size_t j = 0; j < numCorners; j++) {
    int p = corners[2 * j], t = corners[2 * j + 1];
    long found = -1;
    // Searches backwards, so the cost grows with the square of the corner count. Corners 1/1, 2/1,
    // 1/1 give faces 0, 1, 0. Without coordinates in the file, only positions are compared.
    for (long k = static_cast<long>(j) - 1; k >= 0; k--) {
      if (corners[2 * k] == p && (out.dimensions == 1 || corners[2 * k + 1] == t)) {
        found = k;
        break;
      }
    }
    if (found >= 0) {
      out.faces[j] = out.faces[found];
      continue;
    }
    // The index is the count before this vertex. The position, coordinate and source index are
    // appended together, which keeps the arrays parallel.
    out.faces[j] = out.numVerts++;
    out.verts.insert(out.verts.end(), pos.begin() + 3 * p, pos.begin() + 3 * p + 3);
    if (out.dimensions == 2) out.UVs.insert(out.UVs.end(), tex.begin() + 2 * t, tex.begin() + 2 * t + 2);
    out.vertPos.push_back(p);
  }
  return true;
}

// If the file cannot be opened, out is left as it was; parsing resets it first.
bool resObjRead(const char *path, resObjModel &out, std::string &err) {
  FILE *f = fopen(path, "rb");
  if (!f) {
    err = std::string("cannot open ") + path;
    return false;
  }
  std::string text;
  char buf[4096] = "";
  size_t n = 0;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  fclose(f);
  return resObjParse(text, out, err);
}
