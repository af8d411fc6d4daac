// trelDrawText: font textures and the text-line pass drawn with the bitmap-colour program.
#include "trelDrawText.h"

#include <cstdlib>

#include "trel/trelFT2Atlas.h"

// Turns a font file into one glyph atlas texture per size and draws text lines as a row of
// textured quads. initFonts fills myFonts; initDrawText supplies the shared program, without which
// drawTextLineHorCut returns at once. That function sets the GL state and the first quad, then
// drawChar draws each cell and moves the quad along.
trelFont myFonts[numFonts] = {};
int myFontHeights[numFonts] = {16, 32};
bmpColorShader *trelDrawTextBCP = nullptr;

void initDrawText(void) { trelDrawTextBCP = getBmpColorProgram(); }

// One-channel texture of a font's atlas; atlas row 0 lands on texture row v = 0.
static GLuint trelFontTexture(const unsigned char *atlas, int side) {
  GLuint tex = 0;
  GLint oldAlign = 4;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  // Only level 0 is uploaded, and GL's default minifying filter expects mipmaps, so without this
  // the texture would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &oldAlign);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);  // rows are tightly packed bytes
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, side, side, 0, GL_RED, GL_UNSIGNED_BYTE, atlas);
  glPixelStorei(GL_UNPACK_ALIGNMENT, oldAlign);
  return tex;
}

void initFonts(const char *fontPath, const int SCREEN_DIMS[2]) {
  trelAtlasInitFT2(fontPath);
  for (int i = ubu16; i < numFonts; i++) {
    trelFont *font = &myFonts[i];
    // Must come first in the loop body: it fills atlasInfo, which the texture upload and the
    // ratios below read.
    font->alphabetAtlas = trelAtlasMakeRowAtlas(myFontHeights[i], ' ', '~', font->atlasInfo);
    font->alphabetTex = trelFontTexture(font->alphabetAtlas, font->atlasInfo[4]);
    // Device space is 2 units across, hence the factor: an 8 pixel cell on an 800 pixel window is
    // 0.02.
    font->gDivScreen[0] = 2.0f * (float)font->atlasInfo[0] / (float)SCREEN_DIMS[0];
    font->gDivScreen[1] = 2.0f * (float)font->atlasInfo[1] / (float)SCREEN_DIMS[1];
    font->gDivAtlas[0] = (float)font->atlasInfo[0] / (float)font->atlasInfo[4];
    font->gDivAtlas[1] = (float)font->atlasInfo[1] / (float)font->atlasInfo[4];
  }
}

void drawChar(float verts[8], float UVs[8], char c, const int *atlasInfo, const float glyphDivAtlas[2],
              float addX, GLuint vertexBuffer, GLuint uvBuffer) {
  if (trelCharInAtlas(c, atlasInfo)) {
    // Entries count from the first character, so 'A' (65) in an atlas starting at ' ' (32) is
    // entry 33.
    computeUVs(UVs, (int)(signed char)c - atlasInfo[5], atlasInfo, glyphDivAtlas);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, 8 * sizeof(float), verts, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, (void *)0);
    glBindBuffer(GL_ARRAY_BUFFER, uvBuffer);
    glBufferData(GL_ARRAY_BUFFER, 8 * sizeof(float), UVs, GL_STATIC_DRAW);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, (void *)0);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
  }
  // A character outside the atlas leaves a blank cell: the quad moves on either way.
  for (int k = 0; k < 4; k++) verts[2 * k] += addX;
}

void drawTextLineHorCut(const int *atlasInfo, GLuint atlasTex, const float glyphDivAtlas[2], GLuint vertexBuffer,
                        GLuint uvBuffer, const char *str, const float color[4], int maxChars, int maxWidth,
                        const int XY[2], const int SCREEN_DIMS[2]) {
  if (trelDrawTextBCP == nullptr || trelDrawTextBCP->programId == 0) return;  // its program did not build
  int gw = atlasInfo[0], gh = atlasInfo[1];
  int cell[4] = {XY[0], XY[1], gw, gh};
  float quad[8] = {0};
  float UVs[8] = {0};
  float sw = (float)gw / (float)SCREEN_DIMS[0];
  // Formed like the width in trelRectToDevice, from the window size passed now: 8 pixels of 800
  // give 0.01 + 0.01 = 0.02.
  float step = sw + sw;
  // With gw 8 and maxWidth 100, at most 12 cells are drawn, however long the string is.
  int cells = trelTextCells(str, maxChars, maxWidth, gw);
  glDepthFunc(GL_ALWAYS);
  glUseProgram(trelDrawTextBCP->programId);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, atlasTex);
  glUniform1i(trelDrawTextBCP->bmp, 0);
  glUniform4fv(trelDrawTextBCP->color, 1, color);
  trelRectToDevice(cell, SCREEN_DIMS[0], SCREEN_DIMS[1], quad);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  // quad carries the pen position between calls, each one shifting it by step, while drawChar
  // relies on the program, texture and enabled attributes set above.
  for (int i = 0; i < cells; i++) drawChar(quad, UVs, str[i], atlasInfo, glyphDivAtlas, step, vertexBuffer, uvBuffer);
  glUseProgram(0);
  glDepthFunc(GL_LESS);
  glDisable(GL_BLEND);
}
