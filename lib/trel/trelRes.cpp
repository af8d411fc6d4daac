// trelRes: the resource folder: the working folder's res/ or the installed share folder.
#include "trel/trelRes.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

// Turns names that start with "res/" into paths under one chosen folder, held in a static buffer
// that starts as "res/". At start-up trelResShareDir derives a candidate from the executable's
// path, and trelResChoose tests the folders and stores its pick through trelResSetDir. trelResPath
// reads the buffer on each call, so paths built before the choice keep the old folder.
enum { resDirMax = 1024 };
static char resDir[resDirMax] = "res/";

const char *trelResDir(void) { return resDir; }

int trelResSetDir(const char *dir) {
  size_t n = dir != nullptr ? strlen(dir) : 0;
  while (n > 1 && dir[n - 1] == '/') n--;
  // The 2 covers the added slash and the terminating NUL, so at most 1022 characters fit in the
  // 1024.
  if (n == 0 || n + 2 > sizeof(resDir)) return 0;
  if (n == 1 && dir[0] == '/') {
    snprintf(resDir, sizeof(resDir), "/");
  } else {
    snprintf(resDir, sizeof(resDir), "%.*s/", (int)n, dir);
  }
  return 1;
}

static int isFolder(const char *path) {
  struct stat st = {};
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

int trelResChoose(const char *shareDir) {
  if (isFolder("res")) {
    trelResSetDir("res/");
    return trelResWorking;
  }
  if (shareDir != nullptr && *shareDir != '\0' && isFolder(shareDir) && trelResSetDir(shareDir)) {
    return trelResShare;
  }
  return trelResNone;
}

int trelResShareDir(const char *exePath, char *out, int outSize) {
  const char *slash = exePath != nullptr ? strrchr(exePath, '/') : nullptr;
  if (slash == nullptr || outSize <= 0) return 0;
  int folderLen = (int)(slash - exePath);
  char joined[PATH_MAX + 64] = {0};
  int n = snprintf(joined, sizeof(joined), "%.*s/../share/vizezuz", folderLen, exePath);
  if (n < 0 || n >= (int)sizeof(joined)) return 0;
  char tidy[PATH_MAX] = {0};
  // realpath fails when the folder does not exist; the joined form, such as
  // /opt/bin/../share/vizezuz, is then used untidied.
  const char *use = realpath(joined, tidy) != nullptr ? tidy : joined;
  n = snprintf(out, (size_t)outSize, "%s/", use);
  return n > 0 && n < outSize;
}

const char *trelResPath(char *out, int outSize, const char *path) {
  if (outSize <= 0) return out;
  out[0] = '\0';
  if (path == nullptr) return out;
  int n = strncmp(path, "res/", 4) == 0 ? snprintf(out, (size_t)outSize, "%s%s", resDir, path + 4)
                                        : snprintf(out, (size_t)outSize, "%s", path);
  // A cut-off path could name some other file, so it is emptied instead.
  if (n < 0 || n >= outSize) out[0] = '\0';
  return out;
}
