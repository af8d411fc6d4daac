// trelFile: the file rule every module follows when it reads a file.
#ifndef TREL_FILE_H
#define TREL_FILE_H

#include <cstddef>
#include <cstdio>

// Stateless. errno tells why after a result of trelFileFailed.

// ---- reading ----
// Only a regular file is read (a link only when it leads to one), and nothing blocks: a FIFO, a device, a
// socket or a folder under a file's name is refused before it is opened, and the open itself never waits.
enum trelFileResult { trelFileOk = 1, trelFileMissing = 0, trelFileNotRegular = -1, trelFileFailed = -2,
                      trelFileReadError = -3 };
// What the rule makes of path, without opening it: trelFileMissing only when nothing has the name (a link
// that leads nowhere, or a name that cannot be looked at, is trelFileFailed).
int trelFileCheck(const char *path);
// Opens path by the rule: *out is then a binary read-only stream (the caller closes it).
int trelFileOpenRead(const char *path, FILE **out);
// The whole file by the rule, with a zero byte after it that *size does not count: a fresh buffer the caller
// frees, or null with *result saying why (trelFileReadError: it opened, but reading it failed).
char *trelFileReadAll(const char *path, size_t *size, int *result);

#endif
