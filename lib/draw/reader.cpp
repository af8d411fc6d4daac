// reader: whole-file text reading for shader sources.
#include "reader.h"

#include <cstdlib>

#include "trel/trelFile.h"

char *textFileRead(const char *fn) {
  size_t size = 0;
  int result = trelFileOk;
  char *content = trelFileReadAll(fn, &size, &result);
  if (content != nullptr && size == 0) {
    free(content);  // an empty file has no source to give
    content = nullptr;
  }
  return content;
}
