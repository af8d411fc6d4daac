// logNotice: the lines shown to the player for a while, with their times; GL-free.
#include "logNotice.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

static unsigned realClockMs(void) {
  // A failed clock_gettime leaves the zeros in place, so the function then returns 0 instead of
  // garbage.
  timespec t = {0, 0};
  clock_gettime(CLOCK_MONOTONIC, &t);
  // The cast keeps only the low bits: with a 32-bit unsigned the count starts again from 0 after
  // about 49.7 days.
  return (unsigned)((unsigned long long)t.tv_sec * 1000ull + (unsigned long long)t.tv_nsec / 1000000ull);
}

unsigned (*logNoticeClock)(void) = realClockMs;

static logNoticeLine lines[logNoticeMax];
static int numLines = 0;

// Unsigned ms arithmetic, so a clock that wraps keeps its order.
static int stillShown(const logNoticeLine *l, unsigned nowMs) { return nowMs - l->atMs < l->lastsMs; }

// Closes the gap by shifting later lines down, which keeps the array oldest first. For the last
// line the size is 0 and only the count changes.
static void dropAt(int i) {
  memmove(&lines[i], &lines[i + 1], sizeof(lines[0]) * (size_t)(numLines - i - 1));
  numLines--;
}

// Room for one more line: gone lines first, then the oldest info line, then the oldest line of all.
static void makeRoom(unsigned nowMs) {
  // Walks backwards because dropAt shifts the later lines down, and those have been checked
  // already.
  for (int i = numLines - 1; i >= 0; i--)
    if (!stillShown(&lines[i], nowMs)) dropAt(i);
  if (numLines < logNoticeMax) return;
  for (int i = 0; i < numLines; i++) {
    if (lines[i].kind == logNoticeInfoKind) {
      dropAt(i);
      return;
    }
  }
  // Reached only when every slot holds a fault that is still shown.
  dropAt(0);
}

void logNoticeSay(int kind, const char *text) {
  unsigned now = logNoticeClock();
  if (kind == logNoticeFaultKind) fprintf(stderr, "%s\n", text);
  for (int i = 0; i < numLines; i++) {
    logNoticeLine *l = &lines[i];
    // The stored text was cut to fit, so only that many characters are compared; a longer message
    // still matches its own cut copy.
    if (l->kind == kind && stillShown(l, now) && strncmp(l->text, text, sizeof(l->text) - 1) == 0) {
      l->atMs = now;
      l->repeats++;
      // Copied first, since dropAt overwrites or abandons the slot that l points to.
      logNoticeLine again = *l;  // the newest goes last
      dropAt(i);
      lines[numLines++] = again;
      return;
    }
  }
  makeRoom(now);
  logNoticeLine *l = &lines[numLines++];
  snprintf(l->text, sizeof(l->text), "%s", text);
  l->kind = kind;
  l->atMs = now;
  l->lastsMs = kind == logNoticeFaultKind ? logNoticeFaultMs : logNoticeInfoMs;
  l->repeats = 1;
}

static void sayV(int kind, const char *format, va_list args) {
  char text[logNoticeChars] = "";
  vsnprintf(text, sizeof(text), format, args);
  logNoticeSay(kind, text);
}

void logNoticeInfo(const char *format, ...) {
  va_list args;
  va_start(args, format);
  sayV(logNoticeInfoKind, format, args);
  va_end(args);
}

void logNoticeFault(const char *format, ...) {
  va_list args;
  va_start(args, format);
  sayV(logNoticeFaultKind, format, args);
  va_end(args);
}

// The pointers lead into the module's own array, so a later say or reset can change what they
// show.
int logNoticeShown(unsigned nowMs, const logNoticeLine **out, int max) {
  int n = 0;
  for (int i = 0; i < numLines && n < max; i++)
    if (stillShown(&lines[i], nowMs)) out[n++] = &lines[i];
  return n;
}

float logNoticeAlpha(const logNoticeLine *line, unsigned nowMs) {
  unsigned age = nowMs - line->atMs;
  if (age >= line->lastsMs) return 0.0f;
  unsigned left = line->lastsMs - age;
  // An info line of 2500 ms at age 2200 has 300 left, giving 300 / 600 = 0.5.
  return left >= (unsigned)logNoticeFadeMs ? 1.0f : (float)left / (float)logNoticeFadeMs;
}

void logNoticeReset(void) {
  numLines = 0;
  logNoticeClock = realClockMs;
}
