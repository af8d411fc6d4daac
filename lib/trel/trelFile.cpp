// trelFile: reading only regular files without blocking, and writing files durably.
#include "trel/trelFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "trel/trelMem.h"

// Reading checks a path's file type, opens it without waiting, then checks the descriptor again
// before handing out a stream. Writing is split into small steps on a descriptor, and
// trelFileWriteDurably runs them in order: create a temporary file, write, flush and close,
// rename, flush the folder. No state is kept between calls; the results tell which step failed.
enum { trelFilePathMax = 4096 };

// ---- reading ----

int trelFileCheck(const char *path) {
  struct stat st = {};
  if (path == nullptr || lstat(path, &st) != 0) {
    return (path != nullptr && (errno == ENOENT || errno == ENOTDIR)) ? trelFileMissing : trelFileFailed;
  }
  // lstat saw the link itself, so a link that leads nowhere fails here instead of counting as
  // missing.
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
    // A failed fdopen leaves fd open, and close may change errno, so the reason is kept across it.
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
  // One byte is held back for the closing zero. With cap 65536, n stops at 65535 and cap doubles
  // to 131072, so a request never shrinks to 0 bytes, which would look like the end of the file.
  while ((got = fread(buf + n, 1, cap - n - 1, f)) > 0) {
    n += got;
    if (n == cap - 1) {
      cap *= 2;
      buf = (char *)trelRealloc(buf, cap, "trelFileReadAll()");
    }
  }
  // fread returns 0 at the end and on an error alike; only the stream can tell them apart, so ask
  // before closing it.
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

// ---- durable writing ----

int trelFileCreateTemp(const char *tmpPath, int *fd) {
  *fd = open(tmpPath, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (*fd < 0) {
    return trelFileFailed;
  }
  struct stat st = {};
  if (fstat(*fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(*fd);
    *fd = -1;
    return trelFileNotRegular;
  }
  return trelFileOk;
}

int trelFileWriteAll(int fd, const void *data, size_t size) {
  const char *at = (const char *)data;
  while (size > 0) {
    ssize_t n = write(fd, at, size);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    // A write that takes nothing counts as a failure, or the loop could spin forever.
    if (n <= 0) {
      return 0;
    }
    at += n;
    size -= (size_t)n;
  }
  return 1;
}

void trelFileStartWriteBack(int fd) {
#ifdef SYNC_FILE_RANGE_WRITE
  // Length 0 means up to the end of the file. This only starts the transfer; trelFileFinish still
  // has to flush.
  sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
  (void)fd;
#endif
}

int trelFileFinish(int fd, int toDisk) {
  int ok = !toDisk || fsync(fd) == 0;
  // close comes first in the test so that fd is released even when the flush failed.
  return (close(fd) == 0) && ok;
}

int trelFileSyncFolder(const char *folder) {
  int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    return 0;
  }
  int ok = fsync(fd) == 0;
  return (close(fd) == 0) && ok;
}

void trelFileFolderOf(const char *path, char *out, int outSize) {
  snprintf(out, (size_t)outSize, "%s", path);
  char *slash = strrchr(out, '/');
  if (slash == nullptr) {
    snprintf(out, (size_t)outSize, ".");
  } else if (slash == out) {
    out[1] = '\0';  // the root
  } else {
    *slash = '\0';
  }
}

int trelFileEnsureFolder(const char *dir) {
  struct stat st = {};
  if (stat(dir, &st) == 0) {
    return S_ISDIR(st.st_mode);
  }
  if (mkdir(dir, 0755) != 0) {
    return errno == EEXIST;
  }
  // The new folder's own entry must reach the disk too, or its files vanish with it.
  char self[trelFilePathMax] = {0};
  char parent[trelFilePathMax] = {0};
  snprintf(self, sizeof(self), "%s", dir);
  size_t len = strlen(self);
  // Without this, "world/" would give "world" as its own parent instead of ".".
  while (len > 1 && self[len - 1] == '/') {
    self[--len] = '\0';
  }
  trelFileFolderOf(self, parent, sizeof(parent));
  return trelFileSyncFolder(parent);
}

int trelFileWriteDurably(const char *path, const void *data, size_t size) {
  char tmp[trelFilePathMax + 8] = {0};
  char folder[trelFilePathMax] = {0};
  snprintf(tmp, sizeof(tmp), "%s.tmp", path);
  trelFileFolderOf(path, folder, sizeof(folder));
  int fd = -1;
  if (trelFileCreateTemp(tmp, &fd) != trelFileOk) {
    return trelDurableCreate;
  }
  int step = trelDurableDone;
  if (!trelFileWriteAll(fd, data, size)) {
    step = trelDurableWrite;
  } else if (!trelFileFinish(fd, 1)) {
    step = trelDurableFlush;
    // trelFileFinish has already closed fd; -1 keeps the clean-up from closing that number again.
    fd = -1;
  } else if (rename(tmp, path) != 0) {
    step = trelDurableRename;
    fd = -1;
  } else {
    // After the rename the temporary name is gone, so the clean-up below is skipped.
    return trelFileSyncFolder(folder) ? trelDurableDone : trelDurableFolder;
  }
  int e = errno;  // the failed step's reason, not the clean-up's
  if (fd >= 0) close(fd);
  unlink(tmp);
  errno = e;
  return step;
}
