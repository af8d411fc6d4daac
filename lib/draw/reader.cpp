// reader: whole-file text reading for shader sources.
#include "reader.h"

#include <cstdlib>

#include "trel/trelFile.h"
#include "trel/trelRes.h"

char *textFileRead(const char *fn) {
  if (fn == nullptr) {
    return nullptr;
  }
  char path[4096];
  size_t size = 0;
  int result = trelFileOk;
  char *content = trelFileReadAll(trelResPath(path, sizeof(path), fn), &size, &result);
  if (content != nullptr && size == 0) {
    free(content);  // an empty file has no source to give
    content = nullptr;
  }
  return content;
}
