// logNotice: short lines for the player, shown over the scene for a while (plimbUiNotice.cpp draws them).
#ifndef LOG_NOTICE_H
#define LOG_NOTICE_H

// What a line reports: what a command did (shown briefly), or a fault of the surroundings the player must
// know about (a save that failed, a damaged file, a resource that could not be read: longer, and it stands
// out). A fault line also goes to standard error, for a player who started the program from a terminal.
enum logNoticeKind { logNoticeInfoKind = 0, logNoticeFaultKind = 1 };

enum { logNoticeChars = 160, logNoticeMax = 6, logNoticeInfoMs = 2500, logNoticeFaultMs = 8000,
       logNoticeFadeMs = 600 };

struct logNoticeLine {
  char text[logNoticeChars];
  int kind;          // logNoticeKind
  unsigned atMs;     // when it was (last) said, on logNoticeClock
  unsigned lastsMs;  // shown this long from atMs, fading over its last logNoticeFadeMs
  int repeats;       // said again while shown: 1 the first time
};

// ---- state ----
// The lines said and not yet gone, oldest first (at most logNoticeMax; when full, the oldest info line
// goes first, then the oldest fault). Owned by this module for the whole run; emptied by logNoticeReset.
// The clock (monotonic ms) is a setting: tests may replace it; logNoticeReset puts the real one back.
extern unsigned (*logNoticeClock)(void);

// printf-style; a line longer than logNoticeChars - 1 is cut. The same text said again while shown is not
// added twice: its time starts again and its repeats count up.
void logNoticeInfo(const char *format, ...) __attribute__((format(printf, 1, 2)));
void logNoticeFault(const char *format, ...) __attribute__((format(printf, 1, 2)));
void logNoticeSay(int kind, const char *text);

// The lines still shown at nowMs, oldest first, into out (at most max); returns their count.
int logNoticeShown(unsigned nowMs, const logNoticeLine **out, int max);
// 1 while a line is fully shown, falling to 0 over its last logNoticeFadeMs; 0 once gone.
float logNoticeAlpha(const logNoticeLine *line, unsigned nowMs);
void logNoticeReset(void);

#endif
