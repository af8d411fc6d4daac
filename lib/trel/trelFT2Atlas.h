// trelFT2Atlas: renders a run of characters of one TrueType face into a square one-channel glyph atlas.
#ifndef TREL_FT2_ATLAS_H
#define TREL_FT2_ATLAS_H

#include <ft2build.h>
#include FT_FREETYPE_H

struct trelFT2AtlasStruct {
  FT_Library ftLib;
  FT_Face ftFace;  // the one loaded face; every atlas is rendered from it
  int height;      // never set or read
};

// The seven ints an atlas is described by, in this order (a font record keeps them as atlasInfo[7]).
struct trelAtlasInfo {
  int glyphW;     // width of every character cell
  int glyphH;     // height of every character cell
  int orientX;    // smallest left bearing: cell column 0 is at this pen offset
  int orientY;    // largest top bearing: the baseline lies this many rows below the cell's top
  int atlasW;     // side of the square atlas, a power of two
  int firstChar;  // code of atlas entry 0
  int numChars;   // entries in the atlas
};

// FreeType state: allocated by trelAtlasInitFT2 at start-up, kept until the process ends. Null before.
extern trelFT2AtlasStruct *trelFT2AtlasData;

// Opens the font file dir (a "res/..." name is found in the resource folder, trelRes.h) as face 0. Returns 1; any FreeType failure prints its message and ends the process.
int trelAtlasInitFT2(const char *dir);

// New atlasW x atlasW coverage bitmap (rows top to bottom) of the codes start..last, both included;
// fills atlasInfo (7 ints). The caller owns the bitmap (free()).
unsigned char *trelAtlasMakeRowAtlas(int height, int start, int last, int *atlasInfo);

// Smallest power of two s >= 2 whose (s / glyphW) * (s / glyphH) cells hold numChars; 0 if the cells are
// degenerate (a side <= 0) or no side up to 2^15 fits. GL-free and FreeType-free.
int trelAtlasPowerOfTwo(int glyphW, int glyphH, int numChars);

#endif
