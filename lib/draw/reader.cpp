// reader: whole-file text reading for shader sources.
#include "reader.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

#include "trel/trelRes.h"

char *textFileRead(const char *fn) {
  if (fn == nullptr) {
    return nullptr;
  }
  char path[4096];
  FILE *fp = fopen(trelResPath(path, sizeof(path), fn), "rt");
  if (fp == nullptr) {
    return nullptr;
  }
  // A folder opens like a file on this system but has no text to give.
  struct stat st;
  if (fstat(fileno(fp), &st) != 0 || !S_ISREG(st.st_mode)) {
    fclose(fp);
    return nullptr;
  }
  char *content = nullptr;
  long count = 0;
  if (fseek(fp, 0, SEEK_END) == 0) {
    count = ftell(fp);
    rewind(fp);
  }
  if (count > 0) {
    content = (char *)malloc((size_t)count + 1);
    if (content != nullptr) {
      size_t got = fread(content, 1, (size_t)count, fp);
      content[got] = '\0';
    }
  }
  fclose(fp);
  return content;
}
