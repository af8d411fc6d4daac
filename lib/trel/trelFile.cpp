// trelFile: reading only regular files, without blocking.
#include "trel/trelFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "trel/trelMem.h"

// ---- reading ----

int trelFileCheck(const char *path) {
  struct stat st = {};
  if (path == nullptr || lstat(path, &st) != 0) {
    return (path != nullptr && (errno == ENOENT || errno == ENOTDIR)) ? trelFileMissing : trelFileFailed;
  }
  if (S_ISLNK(st.st_mode) && stat(path, &st) != 0) {
    return trelFileFailed;
  }
  return S_ISREG(st.st_mode) ? trelFileOk : trelFileNotRegular;
}

int trelFileOpenRead(const char *path, FILE **out) {
  *out = nullptr;
  int checked = trelFileCheck(path);
  if (checked != trelFileOk) {
    return checked;
  }
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return errno == ENOENT ? trelFileMissing : trelFileFailed;
  }
  // The name may have been given to a FIFO since the check: the open did not wait, and the file is refused.
  struct stat st = {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return trelFileNotRegular;
  }
  *out = fdopen(fd, "rb");
  if (*out == nullptr) {
    int e = errno;
    close(fd);
    errno = e;
    return trelFileFailed;
  }
  return trelFileOk;
}

char *trelFileReadAll(const char *path, size_t *size, int *result) {
  *size = 0;
  FILE *f = nullptr;
  *result = trelFileOpenRead(path, &f);
  if (*result != trelFileOk) {
    return nullptr;
  }
  size_t cap = 1 << 16, n = 0;
  char *buf = (char *)trelAlloc(cap, "trelFileReadAll()");
  size_t got = 0;
  while ((got = fread(buf + n, 1, cap - n - 1, f)) > 0) {
    n += got;
    if (n == cap - 1) {
      cap *= 2;
      buf = (char *)trelRealloc(buf, cap, "trelFileReadAll()");
    }
  }
  int readError = ferror(f);
  fclose(f);
  if (readError) {
    free(buf);
    *result = trelFileReadError;
    return nullptr;
  }
  buf[n] = '\0';
  *size = n;
  return buf;
}
