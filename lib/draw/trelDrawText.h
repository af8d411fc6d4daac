// trelDrawText: the two fonts built from glyph atlases, and lines of text drawn one quad per character.
#ifndef TREL_DRAW_TEXT_H
#define TREL_DRAW_TEXT_H

#include <GL/glew.h>

#include "trelDraw.h"

enum { ubu16 = 0, ubu32 = 1, numFonts = 2 };

struct trelFont {
  unsigned char *alphabetAtlas;  // atlasW * atlasW coverage bytes, rows top to bottom
  int atlasInfo[7];              // glyphW, glyphH, orientX, orientY, atlasW, firstChar, numChars
  GLuint alphabetTex;            // the atlas as a one-channel texture; atlas row 0 is v = 0
  float gDivScreen[2];           // cell size in device units at start-up; nothing reads it later
  float gDivAtlas[2];            // cell size in texture coordinates
};

// Fonts: built once by initFonts at the end of GL start-up, never rebuilt (not even on a resize);
// kept until the process ends. Their pixel heights are a setting of this module, fixed for the run.
extern trelFont myFonts[numFonts];
extern int myFontHeights[numFonts];  // 16 and 32
// The program text is drawn with: set by initDrawText during GL start-up.
extern bmpColorShader *trelDrawTextBCP;

void initDrawText(void);
// Opens fontPath with FreeType and builds myFonts[ubu16] and myFonts[ubu32] (codes ' '..'~') and their
// textures for a SCREEN_DIMS window. A font that cannot be read ends the process (trelFT2Atlas).
void initFonts(const char *fontPath, const int SCREEN_DIMS[2]);

// Texture corners (top-left, top-right, bottom-right, bottom-left) of atlas entry c (counted from firstChar).
void computeUVs(float UVs[8], int c, const int *atlasInfo, const float gDivAtlas[2]);
// 1 when byte c (taken as a signed byte) has an atlas entry.
int trelCharInAtlas(char c, const int *atlasInfo);
// How many leading character cells of str a cut line fills: at most maxChars bytes, up to the NUL, and only
// as many cells of width gw as fit in maxWidth. A byte outside the atlas still fills its (blank) cell.
int trelTextCells(const char *str, int maxChars, int maxWidth, int gw);

void drawChar(float verts[8], float UVs[8], char c, const int *atlasInfo, const float glyphDivAtlas[2],
              float addX, GLuint vertexBuffer, GLuint uvBuffer);
void drawTextLineHorCut(const int *atlasInfo, GLuint atlasTex, const float glyphDivAtlas[2], GLuint vertexBuffer,
                        GLuint uvBuffer, const char *str, const float color[4], int maxChars, int maxWidth,
                        const int XY[2], const int SCREEN_DIMS[2]);

#endif
