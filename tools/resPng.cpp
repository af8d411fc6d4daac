// resPng: writes 8-bit RGB and RGBA PNG files with zlib, byte-for-byte the same on every run.
#include "resPng.h"

#include <cstdio>
#include <cstdlib>
#include <zlib.h>

// Turns pixels in memory into a complete PNG file. filterRows converts the image into scanlines
// that each start with a filter byte, zlib compresses them into one stream, and putChunk frames
// the header, data and end marker in a single buffer. resWriteBytes opens the target only once
// that buffer is finished, so a compression failure leaves an existing file untouched.
resImage resImageMake(int w, int h, int channels) {
  resImage img;
  img.w = w;
  img.h = h;
  img.channels = channels;
  img.px.assign(static_cast<size_t>(w) * h * channels, 0);
  return img;
}

// PNG integers go most significant byte first whatever the host order: 360 (0x168) becomes 00 00
// 01 68.
static void putU32(std::vector<uint8_t> &out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

static void putChunk(std::vector<uint8_t> &out, const char *type, const std::vector<uint8_t> &data) {
  putU32(out, static_cast<uint32_t>(data.size()));
  // Taken after the length, because the checksum covers the type and data but not the length
  // field.
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
  putU32(out, static_cast<uint32_t>(crc));
}

// Picks the neighbour closest to a + b - c, with ties going to a, then b, as decoders expect. For
// a=10, b=20, c=12 the estimate is 18, the distances are 8, 2 and 6, and b wins.
static int paeth(int a, int b, int c) {
  int p = a + b - c;
  int pa = abs(p - a), pb = abs(p - b), pc = abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// Filters each row with whichever of the five PNG filters gives the smallest sum of magnitudes:
// noisy textures then compress to about half their raw size.
static std::vector<uint8_t> filterRows(const resImage &img) {
  const int bpp = img.channels;
  const size_t stride = static_cast<size_t>(img.w) * bpp;
  std::vector<uint8_t> out;
  out.reserve((stride + 1) * img.h);
  std::vector<uint8_t> zero(stride, 0), cand(stride, 0), best(stride, 0);
  for (int y = 0; y < img.h; y++) {
    const uint8_t *row = img.px.data() + stride * y;
    const uint8_t *up = y > 0 ? img.px.data() + stride * (y - 1) : zero.data();
    long bestSum = -1;
    int bestType = 0;
    for (int type = 0; type < 5; type++) {
      long sum = 0;
      for (size_t i = 0; i < stride; i++) {
        // The left neighbour is the same channel one whole pixel back; the first pixel has none
        // and uses 0.
        int a = i >= static_cast<size_t>(bpp) ? row[i - bpp] : 0;
        int b = up[i];
        int c = i >= static_cast<size_t>(bpp) ? up[i - bpp] : 0;
        int pred = 0;
        if (type == 1) pred = a;
        else if (type == 2) pred = b;
        else if (type == 3) pred = (a + b) / 2;
        else if (type == 4) pred = paeth(a, b, c);
        // The difference wraps modulo 256, which a decoder undoes by adding: 5 - 10 is stored as
        // 251.
        uint8_t v = static_cast<uint8_t>(row[i] - pred);
        cand[i] = v;
        // Residuals count as signed distances from zero, so 251 adds 5.
        sum += v < 128 ? v : 256 - v;
      }
      // The strict comparison keeps the lowest filter number on a tie; -1 lets type 0 in first.
      if (bestSum < 0 || sum < bestSum) {
        bestSum = sum;
        bestType = type;
        // cand now holds stale bytes, which the next type overwrites completely.
        best.swap(cand);
      }
    }
    out.push_back(static_cast<uint8_t>(bestType));
    out.insert(out.end(), best.begin(), best.end());
  }
  return out;
}

bool resPngWrite(const char *path, const resImage &img) {
  std::vector<uint8_t> raw = filterRows(img);
  // zlen goes in as the buffer's capacity and comes back as the compressed size, hence the resize
  // below.
  uLongf zlen = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> z(zlen, 0);
  if (compress2(z.data(), &zlen, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) {
    printf("resPngWrite: compression failed for %s\n", path);
    return false;
  }
  z.resize(zlen);

  std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> ihdr;
  putU32(ihdr, static_cast<uint32_t>(img.w));
  putU32(ihdr, static_cast<uint32_t>(img.h));
  ihdr.push_back(8);                               // bits per channel
  ihdr.push_back(img.channels == 4 ? 6 : 2);       // colour type: RGBA or RGB
  ihdr.push_back(0);                               // deflate
  ihdr.push_back(0);                               // adaptive filtering
  ihdr.push_back(0);                               // not interlaced
  putChunk(file, "IHDR", ihdr);
  putChunk(file, "IDAT", z);
  putChunk(file, "IEND", {});

  return resWriteBytes("resPngWrite", path, file.data(), file.size());
}

bool resWriteBytes(const char *who, const char *path, const void *data, size_t n) {
  FILE *f = fopen(path, "wb");
  if (!f) {
    printf("%s: cannot open %s for writing\n", who, path);
    return false;
  }
  bool ok = fwrite(data, 1, n, f) == n;
  // fclose stands first so that it runs even after a short write; it can also report a failed
  // flush.
  ok = fclose(f) == 0 && ok;
  if (!ok) printf("%s: short write to %s\n", who, path);
  return ok;
}
