// logToFile: one current trace log file, started with a local time stamp and appended to call by call.
#ifndef LOG_TO_FILE_H
#define LOG_TO_FILE_H

#include <cstdio>

// ---- state ----
// Path of the current log (up to 256 characters); empty until a log is started.
// Owned by this module; set by a successful logToFileInit only, never cleared while the process runs.
extern char logtoFileFileDir[257];

// Starting a log: 1 when started, 0 when the file cannot be created (or its path is too long).
int logToFileInit(const char *path);
int logToFileInitIterate(const char *filePrefix, const char *dirStr);

// Appends to the current log; nothing happens when it cannot be opened. No separators are added.
void logStr(const char *str);
void logInt(int value);
void logFloat(float value);
void logPtr(const void *ptr);

// Helpers, usable on their own.
void logStrFile(const char *str, FILE *file);
void secondsToTimeFile(long long seconds, FILE *file);  // seconds since 1970, 64-bit past 2038
void produceCalendar(int dayNum, int *year, int *month, int *day);
int fileNameIterator(const char *strPrefix, const char *dirStr);
int isDirectory(const char *path);
int copyCount(const char *src, char *des);

#endif
