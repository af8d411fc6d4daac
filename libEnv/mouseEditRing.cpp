// mouseEditRing: the outline of the chosen brush, a band on the ground around the point under the pointer.
#include <GL/glew.h>
#include <SDL2/SDL.h>

#include <cfloat>
#include <cmath>
#include <cstring>

#include "initGL.h"
#include "main.h"
#include "mouseEdit.h"
#include "settings.h"
#include "terEdit.h"
#include "trel.h"
#include "trelTerrain.h"

// GL state, owned by this file: the one-texel colours the band is drawn with (gold within the reach, red beyond
// it), made at the first draw and kept for the run (the shell releases the context at shut-down).
static GLuint ringTex = 0;
static GLuint ringFarTex = 0;

enum { ringSteps = 64, ringMaxNear = 2048 };
static const float ringHalfWidth = 0.15f;
static const float ringLift = 0.06f;  // above the ground, so the band does not fight the terrain's depth

// Faces near the ring, as their corners in the centre frame: one pass over the loaded slots per tic, then every
// ring point is tested against these few only.
struct ringFace {
  float p[3][3];
};
static ringFace ringNear[ringMaxNear];

static int gatherNearFaces(trelTerrain **terArray, const float *c, float reach) {
  int n = 0;
  float ox = 0.0f, oz = 0.0f;  // the offset of the walked slot's frame from the centre frame
  auto enter = [&](int, trelTerrain *, float x, float z) {
    ox = x;
    oz = z;
    return n < ringMaxNear;
  };
  auto face = [&](int, int, const float *f0, const float *f1, const float *f2) {
    if (n >= ringMaxNear) return;
    const float *g[3] = {f0, f1, f2};
    float lo[2] = {FLT_MAX, FLT_MAX}, hi[2] = {-FLT_MAX, -FLT_MAX};
    for (int k = 0; k < 3; k++) {
      float x = g[k][0] + ox, z = g[k][2] + oz;
      lo[0] = fminf(lo[0], x);
      hi[0] = fmaxf(hi[0], x);
      lo[1] = fminf(lo[1], z);
      hi[1] = fmaxf(hi[1], z);
    }
    if (lo[0] > c[0] + reach || hi[0] < c[0] - reach || lo[1] > c[2] + reach || hi[1] < c[2] - reach) return;
    for (int k = 0; k < 3; k++) {
      ringNear[n].p[k][0] = g[k][0] + ox;
      ringNear[n].p[k][1] = g[k][1];
      ringNear[n].p[k][2] = g[k][2] + oz;
    }
    n++;
  };
  terForEachSlotFace(terArray, enter, face);
  return n;
}

// Height of the highest face over (x, z), or fallback when none is.
static float groundHeight(int n, float x, float z, float fallback) {
  float best = -FLT_MAX;
  for (int i = 0; i < n; i++) {
    const float(*p)[3] = ringNear[i].p;
    float d = (p[1][0] - p[0][0]) * (p[2][2] - p[0][2]) - (p[2][0] - p[0][0]) * (p[1][2] - p[0][2]);
    if (fabsf(d) < 1e-9f) continue;
    float u = ((x - p[0][0]) * (p[2][2] - p[0][2]) - (p[2][0] - p[0][0]) * (z - p[0][2])) / d;
    float v = ((p[1][0] - p[0][0]) * (z - p[0][2]) - (x - p[0][0]) * (p[1][2] - p[0][2])) / d;
    if (u < -1e-4f || v < -1e-4f || u + v > 1.0001f) continue;
    float y = p[0][1] + u * (p[1][1] - p[0][1]) + v * (p[2][1] - p[0][1]);
    best = fmaxf(best, y);
  }
  return best == -FLT_MAX ? fallback : best;
}

static GLuint makeTexel(const unsigned char *texel) {
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);  // no mipmaps: a complete texture
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return tex;
}

static void ensureRingTex(void) {
  if (ringTex != 0) return;
  const unsigned char gold[4] = {255, 214, 40, 255};
  const unsigned char red[4] = {230, 40, 30, 255};
  ringTex = makeTexel(gold);
  ringFarTex = makeTexel(red);
}

void renderBrushRing(void) {
  if (!mouseEditBrushChosen() || gMem == nullptr || myCam == nullptr || projMatrix == nullptr || modelProgramID == 0)
    return;
  if (SDL_GetMouseFocus() == nullptr) return;  // the pointer is not over the window: it points at no ground
  int mx = 0, my = 0;
  SDL_GetMouseState(&mx, &my);
  float hit[3] = {0.0f, 0.0f, 0.0f};
  int slot = mouseEditPick(mx, my, hit);
  if (slot < 0) return;  // over the sky
  float ox = 0.0f, oz = 0.0f;
  terSlotDelta(slot, 0, &ox, &oz);
  float c[3] = {hit[0] + ox, hit[1], hit[2] + oz};
  // Beyond the reach a stroke changes nothing: the ring says so, red and dashed (still readable without colour).
  int far = !terEditInReach(gMem, c);
  float r = editBrushSize;
  int n = gatherNearFaces(gMem->terArray, c, r + 2.0f * ringHalfWidth + 0.5f);
  static float band[2 * (ringSteps + 1) * 3];
  for (int i = 0; i <= ringSteps; i++) {
    double a = 2.0 * M_PI * (double)(i % ringSteps) / (double)ringSteps;
    for (int side = 0; side < 2; side++) {
      float rr = r + (side == 0 ? -ringHalfWidth : ringHalfWidth);
      float x = c[0] + rr * (float)cos(a), z = c[2] + rr * (float)sin(a);
      float *o = band + 3 * (2 * i + side);
      o[0] = x;
      o[1] = groundHeight(n, x, z, c[1]) + ringLift;
      o[2] = z;
    }
  }
  // The dashes: every other step of the band as two triangles of its own.
  static float dashes[(ringSteps / 2) * 6 * 3];
  int dashVerts = 0;
  if (far) {
    for (int i = 0; i < ringSteps; i += 2) {
      const int corner[6] = {2 * i, 2 * i + 1, 2 * i + 2, 2 * i + 2, 2 * i + 1, 2 * i + 3};
      for (int k = 0; k < 6; k++, dashVerts++) memcpy(dashes + 3 * dashVerts, band + 3 * corner[k], 3 * sizeof(float));
    }
  }
  ensureRingTex();
  glUseProgram(modelProgramID);
  glUniformMatrix4fv(modelMatrixID, 1, GL_TRUE, projMatrix);  // the band is in the frame of the camera's chunk
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, far ? ringFarTex : ringTex);
  glUniform1i(modelTexID, 0);
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
  if (far) {
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(dashVerts * 3 * sizeof(float)), dashes, GL_STREAM_DRAW);
  } else {
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)sizeof(band), band, GL_STREAM_DRAW);
  }
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
  glDisableVertexAttribArray(1);
  if (far) {
    glDrawArrays(GL_TRIANGLES, 0, dashVerts);
  } else {
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 2 * (ringSteps + 1));
  }
  glDisableVertexAttribArray(0);
  glUseProgram(0);
}
