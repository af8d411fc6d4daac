// resPng: writes 8-bit RGB and RGBA PNG files with zlib, byte-for-byte the same on every run.
#ifndef RES_PNG_H
#define RES_PNG_H

#include <cstddef>
#include <cstdint>
#include <vector>

// No state: every call works on its arguments only.

// An image in PNG row order: row 0 is the top; channels is 3 (RGB) or 4 (RGBA).
struct resImage {
  int w = 0;
  int h = 0;
  int channels = 3;
  std::vector<uint8_t> px;
};

resImage resImageMake(int w, int h, int channels);
// Encodes the image; returns false and prints why when the file cannot be written.
bool resPngWrite(const char *path, const resImage &img);
// Writes n bytes as the whole file; false, with a message starting with who, when it cannot be written.
bool resWriteBytes(const char *who, const char *path, const void *data, size_t n);

#endif
