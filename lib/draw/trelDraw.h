// trelDraw: the 2D programs and the two rectangle primitives the panels are built from.
#ifndef TREL_DRAW_H
#define TREL_DRAW_H

#include <GL/glew.h>

struct flatTextureShader {
  GLuint programId;
  GLint bmp;    // sampler "bmp"
};

struct bmpColorShader {
  GLuint programId;
  GLint bmp;    // sampler "bmp"
  GLint color;  // "singleCol"
};

// Program objects: built once by the init functions during GL start-up, kept until the process ends.
extern GLuint flatColorShader;
extern GLint flatColorMVP;
extern GLint flatColorCol;
extern flatTextureShader flatTextureProgram;
extern bmpColorShader bmpColorProgram;

int initFlatColorShader(void);
int initFlatTextureShader(void);
int initBmpColorShader(void);
bmpColorShader *getBmpColorProgram(void);

// Pixel rectangle X, Y, W, H (top-left origin, y down) on a SW x SH window -> 4 device corners
// (x, y pairs: top-left, top-right, bottom-right, bottom-left). GL-free.
void trelRectToDevice(const int XYWH[4], int SW, int SH, float corners[8]);

// Both primitives bypass the depth test while they draw and leave GL_LESS and blending off behind them.
void fillRect(const int XYWH[4], const float color[4], const int SCREEN_DIMS[2], GLuint vertexBuffer);
void render2dAtlasCut(GLuint tex, const int screenXYWH[4], const float atlasXYWH[8], int screenW, int screenH,
                      GLuint vertexBuffer, GLuint uvBuffer);

#endif
