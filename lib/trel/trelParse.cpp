// trelParse: lines and whole-field numbers of the program's text files (structures, items).
#include "trelParse.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

// Numbers count only when the whole field is used up and the value is acceptable; otherwise the
// result is 0 and the output stays untouched. Lines are walked by an offset the caller keeps.
int trelParseInt(const char *text, long lo, long hi, int *out) {
  if (!text || *text == '\0') return 0;
  char *end = nullptr;
  errno = 0;
  long v = strtol(text, &end, 10);
  if (*end != '\0' || errno != 0 || v < lo || v > hi) return 0;
  *out = (int)v;
  return 1;
}

int trelParseFloat(const char *text, float *out) {
  if (!text || *text == '\0') return 0;
  char *end = nullptr;
  float v = strtof(text, &end);
  if (*end != '\0' || !std::isfinite(v)) return 0;
  *out = v;
  return 1;
}

int trelNextLine(const std::string &text, size_t *at, std::string *line) {
  if (*at >= text.size()) return 0;
  size_t end = text.find('\n', *at);
  // A last line without a newline still counts; the offset then passes the end, which stops the
  // next call.
  if (end == std::string::npos) end = text.size();
  *line = text.substr(*at, end - *at);
  if (!line->empty() && line->back() == '\r') line->pop_back();
  *at = end + 1;
  return 1;
}
