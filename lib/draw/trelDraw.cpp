// trelDraw: the flat-colour, flat-texture and bitmap-colour programs, filled and textured rectangles.
#include "trelDraw.h"

#include <cstdio>

#include "trelGL.h"

// Compiles three shader programs, keeps their ids and uniform locations in these globals, and
// draws screen rectangles with two of them. The init functions must run with a GL context current
// before anything is drawn; an id still 0 makes the rectangle functions return without touching GL
// state. Both functions upload four corners into buffers the caller owns, replacing the previous
// contents on each call.
GLuint flatColorShader = 0;
GLint flatColorMVP = -1;
GLint flatColorCol = -1;
flatTextureShader flatTextureProgram = {0, -1};
bmpColorShader bmpColorProgram = {0, -1, -1};

static const float identity4[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The return value is 1 whatever loadShaders gives, so the stored program id is what tells whether
// drawing is possible.
int initFlatColorShader(void) {
  flatColorShader = loadShaders("res/shader/flatColor.vs", "res/shader/flatColor.fs");
  flatColorMVP = glGetUniformLocation(flatColorShader, "MVP");
  flatColorCol = glGetUniformLocation(flatColorShader, "singleCol");
  printf("flatColorShader: %d (MVP: %d) (Col: %d)\n", (int)flatColorShader, flatColorMVP, flatColorCol);
  return 1;
}

int initFlatTextureShader(void) {
  flatTextureProgram.programId = loadShaders("res/shader/flatImg.vs", "res/shader/flatImg.fs");
  flatTextureProgram.bmp = glGetUniformLocation(flatTextureProgram.programId, "bmp");
  printf("flatTextureProgram.programId: %d\n", (int)flatTextureProgram.programId);
  return 1;
}

int initBmpColorShader(void) {
  bmpColorProgram.programId = loadShaders("res/shader/bmpColor.vs", "res/shader/bmpColor.fs");
  bmpColorProgram.bmp = glGetUniformLocation(bmpColorProgram.programId, "bmp");
  bmpColorProgram.color = glGetUniformLocation(bmpColorProgram.programId, "singleCol");
  printf("bmpColorProgram.programId: %d\n", (int)bmpColorProgram.programId);
  return 1;
}

// Hands out the address of the global, not a copy, so a holder sees the program id even if it is
// built later.
bmpColorShader *getBmpColorProgram(void) { return &bmpColorProgram; }

void fillRect(const int XYWH[4], const float color[4], const int SCREEN_DIMS[2], GLuint vertexBuffer) {
  // A program that did not build is 0: drawing with it would give white boxes and GL errors.
  if (flatColorShader == 0) return;
  float corners[8] = {0};
  glDepthFunc(GL_ALWAYS);
  glUseProgram(flatColorShader);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUniform4fv(flatColorCol, 1, color);
  // Corners are already in device coordinates, so the matrix must leave them unchanged.
  glUniformMatrix4fv(flatColorMVP, 1, GL_FALSE, identity4);
  // For example, {0, 0, 400, 300} on an 800 x 600 window gives x from -1 to 0 and y from 1 down to
  // 0, the top-left quarter.
  trelRectToDevice(XYWH, SCREEN_DIMS[0], SCREEN_DIMS[1], corners);
  glEnableVertexAttribArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, (void *)0);
  // The fan relies on corners running around the perimeter: it forms triangles 0-1-2 and 0-2-3.
  glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
  glDisableVertexAttribArray(0);
  glDepthFunc(GL_LESS);
  glDisable(GL_BLEND);
}

void render2dAtlasCut(GLuint tex, const int screenXYWH[4], const float atlasXYWH[8], int screenW, int screenH,
                      GLuint vertexBuffer, GLuint uvBuffer) {
  if (flatTextureProgram.programId == 0) return;
  float corners[8] = {0};
  glDepthFunc(GL_ALWAYS);
  glUseProgram(flatTextureProgram.programId);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, tex);
  glUniform1i(flatTextureProgram.bmp, 0);
  trelRectToDevice(screenXYWH, screenW, screenH, corners);
  glEnableVertexAttribArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, (void *)0);
  glEnableVertexAttribArray(1);
  glBindBuffer(GL_ARRAY_BUFFER, uvBuffer);
  // Despite its name, atlasXYWH is read as four u, v pairs, one per corner in the order
  // trelRectToDevice writes them.
  glBufferData(GL_ARRAY_BUFFER, 8 * sizeof(float), atlasXYWH, GL_STATIC_DRAW);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, (void *)0);
  glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
  glDisableVertexAttribArray(0);
  glDisableVertexAttribArray(1);
  glUseProgram(0);
  glDepthFunc(GL_LESS);
  glDisable(GL_BLEND);
}
