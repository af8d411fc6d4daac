// logToFile: trace log files with a fixed-offset local time stamp, and numbered log names.
#include "logToFile.h"

#include <dirent.h>
#include <sys/stat.h>

#include <climits>
#include <cstring>
#include <ctime>
#include <string>

char logtoFileFileDir[257] = "";

// Local time is UTC less a fixed four hours, less one more hour outside the yearly window.
static const int kLocalShiftSeconds = 14400;
static const int kSecondsPerDay = 86400;
static const int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// ---- calendar ----

// Gregorian leap years (every fourth from 1972 within 1970 to 2099), so 64-bit times past 2099 stay right.
static int yearDays(int yearOffset) {
  int y = 1970 + yearOffset;
  return (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0)) ? 366 : 365;
}

void produceCalendar(int dayNum, int *year, int *month, int *day) {
  int y = 0;
  while (dayNum < 0) {  // days before 1970 walk back whole years
    y--;
    dayNum += yearDays(y);
  }
  while (dayNum >= yearDays(y)) {
    dayNum -= yearDays(y);
    y++;
  }
  int m = 0;
  while (m < 11) {
    int len = kMonthDays[m] + ((m == 1 && yearDays(y) == 366) ? 1 : 0);
    if (dayNum < len) {
      break;
    }
    dayNum -= len;
    m++;
  }
  *year = y;
  *month = m;
  *day = dayNum;
}

// The extra hour applies outside the window from 10 February 03:00 to 4 October 02:00.
static bool outsideWindow(int month, int day, int hour) {
  if (month == 1 || month == 11 || month == 12) {
    return true;
  }
  if (month == 2) {
    return day <= 9 || (day == 10 && hour <= 2);
  }
  if (month == 10) {
    return day >= 5 || (day == 4 && hour >= 2);
  }
  return false;
}

void secondsToTimeFile(long long seconds, FILE *file) {
  long long s = seconds - kLocalShiftSeconds;
  long long d = s / kSecondsPerDay;
  if (s % kSecondsPerDay < 0) {
    d--;  // floor, so times before the epoch still get a time of day from 0
  }
  s -= d * kSecondsPerDay;
  printf("seconds: %d\n", (int)s);
  int y = 0, m = 0, dd = 0;
  produceCalendar((int)d, &y, &m, &dd);
  int year = 1970 + y, month = m + 1, day = dd + 1;
  int hour = (int)(s / 3600);
  s -= hour * 3600;
  if (outsideWindow(month, day, hour)) {
    if (hour == 0) {
      // The hour before midnight belongs to the previous day, so the date moves with it.
      produceCalendar((int)d - 1, &y, &m, &dd);
      year = 1970 + y, month = m + 1, day = dd + 1;
      hour = 23;
    } else {
      hour--;
    }
  }
  int minute = (int)(s / 60);
  int second = (int)(s - minute * 60);
  fprintf(file, "%04d-%02d-%02d %02d:%02d:%02d\n\n", year, month, day, hour, minute, second);
}

// ---- starting logs ----

// The path becomes the current log only once its stamp is written and closed, so a failed start leaves
// the previous log current.
int logToFileInit(const char *path) {
  if (strlen(path) >= sizeof logtoFileFileDir) {
    printf("logToFileInit(): path longer than %d characters: %s\n", (int)sizeof logtoFileFileDir - 1, path);
    return 0;
  }
  FILE *file = fopen(path, "w");
  if (!file) {
    printf("error opening file\n");
    return 0;
  }
  long long secondsSinceEpoch = (long long)time(nullptr);
  printf("secondsSinceEpoch: %lld\n", secondsSinceEpoch);
  secondsToTimeFile(secondsSinceEpoch, file);
  if (fclose(file) != 0) {
    printf("logToFileInit(): error writing %s\n", path);
    return 0;
  }
  logtoFileFileDir[copyCount(path, logtoFileFileDir)] = '\0';
  return 1;
}

int logToFileInitIterate(const char *filePrefix, const char *dirStr) {
  int number = fileNameIterator(filePrefix, dirStr);
  printf("number: %d\n", number);
  char name[sizeof logtoFileFileDir] = "";
  int len = snprintf(name, sizeof name, "%s%02d", filePrefix, number);
  if (len < 0 || len >= (int)sizeof name) {
    printf("logToFileInitIterate(): log name for prefix %s is too long\n", filePrefix);
    return 0;
  }
  printf("sprintf: %s\n", name);
  return logToFileInit(name);
}

// The number a name carries after the prefix: -1 when it is not prefix + digits
// (or too large to have a successor).
static int numberAfterPrefix(const char *name, const char *prefix) {
  size_t prefixLen = strlen(prefix);
  if (strncmp(name, prefix, prefixLen) != 0) {
    return -1;
  }
  long long number = 0;
  for (const char *c = name + prefixLen; *c; c++) {
    if (*c < '0' || *c > '9') {
      return -1;
    }
    number = number * 10 + (*c - '0');
    if (number >= INT_MAX) {
      return -1;
    }
  }
  return (int)number;
}

int fileNameIterator(const char *strPrefix, const char *dirStr) {
  printf("fileNameIterator(): %s\n", dirStr);
  DIR *dir = opendir(dirStr);
  if (!dir) {
    printf("fileNameIterator(): cannot list folder %s\n", dirStr);
    return 0;
  }
  int best = -1;
  for (struct dirent *ent = readdir(dir); ent; ent = readdir(dir)) {
    int number = numberAfterPrefix(ent->d_name, strPrefix);
    if (number <= best) {
      continue;
    }
    std::string full = std::string(dirStr) + "/" + ent->d_name;
    if (!isDirectory(full.c_str())) {
      best = number;
    }
  }
  closedir(dir);
  return best + 1;
}

int isDirectory(const char *path) {
  struct stat st = {};
  if (stat(path, &st) != 0) {
    return 0;
  }
  return S_ISDIR(st.st_mode) ? 1 : 0;
}

int copyCount(const char *src, char *des) {
  int count = 0;
  while (src[count]) {
    des[count] = src[count];
    count++;
  }
  return count;
}

// ---- appending ----

void logStrFile(const char *str, FILE *file) {
  fwrite(str, 1, strlen(str), file);
}

void logStr(const char *str) {
  FILE *file = fopen(logtoFileFileDir, "a");
  if (!file) {
    return;
  }
  logStrFile(str, file);
  fclose(file);
}

void logInt(int value) {
  FILE *file = fopen(logtoFileFileDir, "a");
  if (!file) {
    return;
  }
  fprintf(file, "%d", value);
  fclose(file);
}

void logFloat(float value) {
  FILE *file = fopen(logtoFileFileDir, "a");
  printf("file: %p\n", (void *)file);
  if (!file) {
    return;
  }
  fprintf(file, "%f", (double)value);
  fclose(file);
}

void logPtr(const void *ptr) {
  FILE *file = fopen(logtoFileFileDir, "a");
  if (!file) {
    return;
  }
  fprintf(file, "%p", ptr);
  fclose(file);
}
