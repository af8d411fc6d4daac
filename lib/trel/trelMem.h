// trelMem: memory a caller cannot go on without: when there is none, the process says who asked and ends.
#ifndef TREL_MEM_H
#define TREL_MEM_H

#include <cstddef>

// Stateless. Both print "<who>: out of memory for N bytes" and exit with status 1 when the memory cannot be
// had; a request for 0 bytes asks for 1, so it never reads as a failure.
void *trelAlloc(size_t bytes, const char *who);
// count elements of size bytes, zeroed.
void *trelAllocZero(size_t count, size_t size, const char *who);
// p (from one of these, or null) grown or shrunk to bytes, its contents kept.
void *trelRealloc(void *p, size_t bytes, const char *who);

#endif
