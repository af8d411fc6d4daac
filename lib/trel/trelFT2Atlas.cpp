// trelFT2Atlas: FreeType start-up and the fixed-cell glyph atlas builder.
#include "trel/trelFT2Atlas.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "logNotice.h"
#include "trel/trelFile.h"
#include "trel/trelRes.h"

trelFT2AtlasStruct *trelFT2AtlasData = nullptr;

// A font problem at start-up leaves nothing to draw text with, so the process ends; with a failure status,
// so a script that starts the program sees that it did not run.
static void trelAtlasFail(const char *message, const char *detail, int ftError) {
  printf("%s\n", message);
  printf("trelFT2Atlas: %s (FreeType error %d)\n", detail, ftError);
  logNoticeFault("%s: %s (FreeType error %d)", message, detail, ftError);  // standard error too (--quiet)
  fflush(stdout);
  exit(1);
}

int trelAtlasInitFT2(const char *dir) {
  trelFT2AtlasData = (trelFT2AtlasStruct *)calloc(1, sizeof(trelFT2AtlasStruct));
  FT_Error err = FT_Init_FreeType(&trelFT2AtlasData->ftLib);
  if (err) trelAtlasFail("Free Type Init Error.", "the FreeType library could not start", err);
  char path[4096];
  trelResPath(path, sizeof(path), dir);
  if (trelFileCheck(path) == trelFileNotRegular) {  // FreeType would open a FIFO and wait on it
    char detail[4200] = {0};
    snprintf(detail, sizeof(detail), "the font file '%s' is not a regular file", path);
    trelAtlasFail("FontError", detail, 0);
  }
  err = FT_New_Face(trelFT2AtlasData->ftLib, path, 0, &trelFT2AtlasData->ftFace);
  if (err) {
    char detail[4200] = {0};
    snprintf(detail, sizeof(detail), "cannot open the font file '%s'", path);
    trelAtlasFail("FontError", detail, err);
  }
  return 1;
}

int trelAtlasPowerOfTwo(int glyphW, int glyphH, int numChars) {
  if (glyphW <= 0 || glyphH <= 0) return 0;
  for (int s = 2; s <= (1 << 15); s *= 2) {
    long long cells = (long long)(s / glyphW) * (long long)(s / glyphH);
    if (cells >= numChars) return s;
  }
  return 0;
}

// Loads and renders code c into the face's glyph slot (8-bit anti-aliased coverage).
static FT_Bitmap *trelAtlasRender(FT_Face face, int c) {
  FT_UInt glyphIndex = FT_Get_Char_Index(face, (FT_ULong)c);
  FT_Error err = FT_Load_Glyph(face, glyphIndex, FT_LOAD_DEFAULT);
  if (err) trelAtlasFail("loadGlyphError", "a glyph could not be loaded", err);
  err = FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
  if (err) trelAtlasFail("ftError Render_Glyph", "a glyph could not be rendered", err);
  return &face->glyph->bitmap;
}

// First pass: the extents of all glyphs around one shared pen position and baseline.
static void trelAtlasMeasure(FT_Face face, int start, int last, int *atlasInfo) {
  int maxRight = INT_MIN, maxTop = INT_MIN, minLeft = INT_MAX, minBottom = INT_MAX;
  for (int c = start; c <= last; c++) {
    FT_Bitmap *bmp = trelAtlasRender(face, c);
    int left = face->glyph->bitmap_left, top = face->glyph->bitmap_top;
    int width = (int)bmp->width, rows = (int)bmp->rows;
    if (left + width > maxRight) maxRight = left + width;
    if (top > maxTop) maxTop = top;
    if (left < minLeft) minLeft = left;
    if (top - rows < minBottom) minBottom = top - rows;
  }
  atlasInfo[0] = maxRight - minLeft;
  atlasInfo[1] = maxTop - minBottom;
  atlasInfo[2] = minLeft;
  atlasInfo[3] = maxTop;
}

// Second pass: copies glyph k into its cell so that every glyph sits on the shared baseline and left edge.
static void trelAtlasBlit(FT_Face face, int c, int k, const int *atlasInfo, unsigned char *atlas) {
  int gw = atlasInfo[0], gh = atlasInfo[1], minLeft = atlasInfo[2], maxTop = atlasInfo[3], s = atlasInfo[4];
  int cols = s / gw;
  int cellX = (k % cols) * gw, cellY = (k / cols) * gh;
  FT_Bitmap *bmp = trelAtlasRender(face, c);
  int left = face->glyph->bitmap_left, top = face->glyph->bitmap_top;
  // Rows of the rendered image are pitch bytes apart (width, unless FreeType pads them).
  int pitch = bmp->pitch < 0 ? -bmp->pitch : bmp->pitch;
  for (int y = 0; y < (int)bmp->rows; y++) {
    for (int x = 0; x < (int)bmp->width; x++) {
      int ax = cellX + x + left - minLeft, ay = cellY + y + maxTop - top;
      if (ax < 0 || ay < 0 || ax >= s || ay >= s) continue;  // a glyph that renders differently the second time
      atlas[ay * s + ax] = bmp->buffer[y * pitch + x];
    }
  }
}

unsigned char *trelAtlasMakeRowAtlas(int height, int start, int last, int *atlasInfo) {
  FT_Face face = trelFT2AtlasData->ftFace;
  atlasInfo[5] = start;
  atlasInfo[6] = last - start + 1;
  FT_Error err = FT_Set_Pixel_Sizes(face, 0, (FT_UInt)height);
  if (err) trelAtlasFail("setPixelSizeError", "the pixel size could not be set", err);
  trelAtlasMeasure(face, start, last, atlasInfo);
  int s = trelAtlasPowerOfTwo(atlasInfo[0], atlasInfo[1], atlasInfo[6]);
  if (s == 0) trelAtlasFail("FontError", "the font's glyphs give no usable cell size", 0);
  atlasInfo[4] = s;
  unsigned char *atlas = (unsigned char *)calloc((size_t)s * (size_t)s, 1);
  for (int k = 0; k < atlasInfo[6]; k++) trelAtlasBlit(face, start + k, k, atlasInfo, atlas);
  return atlas;
}
