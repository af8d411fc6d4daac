// reader: whole-file text reading for shader sources.
#ifndef TREL_READER_H
#define TREL_READER_H

// Stateless: nothing here keeps anything between calls.

// A newly allocated, NUL-terminated copy of the text file fn (a "res/..." name is read from the resource
// folder, trelRes.h), or null when fn is null, cannot be opened, is not a regular file (the file rule of
// trelFile.h) or is empty. The caller frees it with free().
char *textFileRead(const char *fn);

#endif
