// trelMem: allocation that ends the process with a message instead of handing back null.
#include "trel/trelMem.h"

#include <cstdio>
#include <cstdlib>

// Every allocation here passes through this one check, so callers never test for null.
static void *trelMemCheck(void *p, size_t bytes, const char *who) {
  if (!p) {
    printf("%s: out of memory for %zu bytes\n", who, bytes);
    fflush(stdout);
    exit(EXIT_FAILURE);
  }
  return p;
}

void *trelAlloc(size_t bytes, const char *who) {
  size_t n = bytes > 0 ? bytes : 1;
  return trelMemCheck(malloc(n), n, who);
}

void *trelRealloc(void *p, size_t bytes, const char *who) {
  // realloc to 0 bytes may free p and return null, which the check would take for exhausted
  // memory.
  size_t n = bytes > 0 ? bytes : 1;
  return trelMemCheck(realloc(p, n), n, who);
}

void *trelAllocZero(size_t count, size_t size, const char *who) {
  size_t c = count > 0 ? count : 1;
  size_t s = size > 0 ? size : 1;
  return trelMemCheck(calloc(c, s), c * s, who);
}
