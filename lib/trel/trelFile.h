// trelFile: the two file rules every module follows: how a file is opened for reading, and how one is written
// so that it survives a crash or a power cut.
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

// ---- durable writing ----
// The bytes go to a temporary file beside the target, which is flushed to the disk and closed, then takes the
// target's name in one rename; last, the folder is flushed, so the rename survives a power cut too. Every
// step's result counts. A batch does each step for all its files before the next (one folder flush for all).
// Creates (or empties) tmpPath for writing: never through a link, never blocking, a regular file only.
int trelFileCreateTemp(const char *tmpPath, int *fd);
// 1 when every byte was written (interrupted writes go on).
int trelFileWriteAll(int fd, const void *data, size_t size);
// Starts writing fd's bytes to the disk without waiting, so the flushes of a batch overlap.
void trelFileStartWriteBack(int fd);
// Flushes fd to the disk (when toDisk is 1) and closes it: 1 when both succeeded.
int trelFileFinish(int fd, int toDisk);
// Makes a folder's entries (renames, new files) durable: 1 when they are on the disk.
int trelFileSyncFolder(const char *folder);
// The folder a file path lies in: "world/00" -> "world", "00" -> ".", "/00" -> "/".
void trelFileFolderOf(const char *path, char *out, int outSize);
// The folder dir (its last level only) when it is missing, with its own entry flushed: 1 when it is there.
int trelFileEnsureFolder(const char *dir);
// Every step for one file, through path + ".tmp": trelDurableDone, or the step that failed (errno says why). On a
// failure before the rename the temporary file is removed and the target is as it was; a failed folder flush
// comes after the rename: the new file is in place but may not survive a power cut.
enum trelDurableStep { trelDurableDone, trelDurableCreate, trelDurableWrite, trelDurableFlush, trelDurableRename,
                       trelDurableFolder };
int trelFileWriteDurably(const char *path, const void *data, size_t size);

#endif
