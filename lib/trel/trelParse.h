// trelParse: lines and whole-field numbers of the program's text files (structures, items).
#ifndef TREL_PARSE_H
#define TREL_PARSE_H

#include <cstddef>
#include <string>

// Stateless. Each takes the whole of text or nothing: an empty field, trailing characters, a value out of
// [lo, hi] or out of range for the type, and a non-finite float all return 0 and leave *out as it was.
int trelParseInt(const char *text, long lo, long hi, int *out);
int trelParseFloat(const char *text, float *out);
// The line of text that starts at *at, without its end ("\n" or "\r\n"), and *at moved past it; 0 at the end
// of the text.
int trelNextLine(const std::string &text, size_t *at, std::string *line);

#endif
