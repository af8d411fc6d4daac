// renderScene: single models (an entity, the highlight, the form's picture), the character pass and the per-tic
// bone animation step; the pass over every entity is renderEntities.cpp.
#include "renderScene.h"

#include <GL/glew.h>
#include <SDL2/SDL.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frameView.h"
#include "initGL.h"
#include "settings.h"
#include "trel/kolt.h"
#include "trelStruct.h"
#include "trelTerrain.h"

static void scaleMat4(float *m, float s) {
  memset(m, 0, 16 * sizeof(float));
  m[0] = m[5] = m[10] = s;
  m[15] = 1.0f;
}

static void translateMat4(float *m, float x, float y, float z) {
  scaleMat4(m, 1.0f);
  m[3] = x;
  m[7] = y;
  m[11] = z;
}

// A model without a texture binds none rather than an invalid name.
static void bindModelTexture(unsigned int tex, GLint samplerLoc) {
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, tex == TREL_NO_TEX ? 0 : tex);
  glUniform1i(samplerLoc, 0);
}

// ---- state ----
// GPU copies of the models' meshes, owned by this module: made on a model's first draw and kept until
// renderSceneRelease at shut-down. A record whose arrays or counts changed is uploaded again, so a model
// read anew can never draw with another's buffers.
struct sceneMesh {
  const trelModel *model;
  const float *verts;
  const float *uvs;
  const unsigned int *faces;
  unsigned int numVerts, numFaces, dimensions;
  GLuint pos, uv, index;
};
static std::vector<sceneMesh> sceneMeshes;

static void uploadAttrib(GLuint index, GLuint buffer, const void *data, size_t bytes, GLint comps, GLenum type) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)bytes, data, GL_STATIC_DRAW);
  glEnableVertexAttribArray(index);
  glVertexAttribPointer(index, comps, type, GL_FALSE, 0, nullptr);
}

static int meshIsCurrent(const sceneMesh *g, const trelModel *m) {
  return g->verts == m->verts && g->uvs == m->UVs && g->faces == m->faces && g->numVerts == m->numVerts &&
         g->numFaces == m->numFaces && g->dimensions == m->dimensions;
}

static void meshUpload(sceneMesh *g, const trelModel *m) {
  g->model = m;
  g->verts = m->verts;
  g->uvs = m->UVs;
  g->faces = m->faces;
  g->numVerts = m->numVerts;
  g->numFaces = m->numFaces;
  g->dimensions = m->dimensions;
  if (g->pos == 0) glGenBuffers(1, &g->pos);
  if (g->uv == 0) glGenBuffers(1, &g->uv);
  if (g->index == 0) glGenBuffers(1, &g->index);
  glBindBuffer(GL_ARRAY_BUFFER, g->pos);
  glBufferData(GL_ARRAY_BUFFER, 3 * (GLsizeiptr)m->numVerts * (GLsizeiptr)sizeof(float), m->verts, GL_STATIC_DRAW);
  if (m->dimensions > 1 && m->UVs) {
    glBindBuffer(GL_ARRAY_BUFFER, g->uv);
    glBufferData(GL_ARRAY_BUFFER, 2 * (GLsizeiptr)m->numVerts * (GLsizeiptr)sizeof(float), m->UVs, GL_STATIC_DRAW);
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->index);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, 3 * (GLsizeiptr)m->numFaces * (GLsizeiptr)sizeof(unsigned int), m->faces,
               GL_STATIC_DRAW);
}

// The model's GPU copy, uploaded on first use; null for a model with nothing to draw.
static const sceneMesh *sceneMeshFor(const trelModel *m) {
  if (!m || m->numFaces == 0 || m->numVerts == 0 || !m->verts || !m->faces) return nullptr;
  for (sceneMesh &g : sceneMeshes) {
    if (g.model != m) continue;
    if (!meshIsCurrent(&g, m)) meshUpload(&g, m);
    return &g;
  }
  sceneMesh g = {};
  meshUpload(&g, m);
  sceneMeshes.push_back(g);
  return &sceneMeshes.back();
}

// Points attributes 0 and 1 and the element binding at the mesh's buffers.
static void bindMesh(const sceneMesh *g) {
  glBindBuffer(GL_ARRAY_BUFFER, g->pos);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
  if (g->dimensions > 1 && g->uvs) {
    glBindBuffer(GL_ARRAY_BUFFER, g->uv);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  } else {
    glDisableVertexAttribArray(1);
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->index);
}

// Leaves no buffer of ours bound, so no other pass can fill one by mistake.
static void unbindMeshes(void) {
  for (GLuint a = 0; a < 4; a++) glDisableVertexAttribArray(a);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

static void drawMesh(const sceneMesh *g) {
  glDrawElements(GL_TRIANGLES, 3 * (GLsizei)g->numFaces, GL_UNSIGNED_INT, nullptr);
}

// projMatrix . T(loc + the chunk's offset from the followed chunk) . Rx . Ry . Rz . S, the entity transform.
static void instanceMatrix(const trelCamera *cam, const float *loc, const float *rots, float scale,
                           const int *chunkCoord, float *mvp) {
  int dx = chunkCoord[0] - (cam->followChunk ? cam->followChunk[0] : 0);
  int dy = chunkCoord[1] - (cam->followChunk ? cam->followChunk[1] : 0);
  float ox = 0.0f, oz = 0.0f;
  terToWorldNew(dx, dy, &ox, &oz, terrainScale);
  float step[16];
  memcpy(mvp, projMatrix, 16 * sizeof(float));
  translateMat4(step, loc[0] + ox, loc[1], loc[2] + oz);
  matMatMult(mvp, step);
  xRotMatrix4(step, rots[0]);
  matMatMult(mvp, step);
  yRotMatrix4(step, rots[1]);
  matMatMult(mvp, step);
  zRotMatrix4(step, rots[2]);
  matMatMult(mvp, step);
  scaleMat4(step, scale);
  matMatMult(mvp, step);
}

void renderModelInstance(trelModel *m, trelCamera *cam, const float *loc, const float *rots, float scale,
                         const int *chunkCoord, int asLines) {
  if (!m || !cam || !projMatrix || modelProgramID == 0) return;
  const sceneMesh *g = sceneMeshFor(m);
  if (!g) return;  // an unreadable model draws nothing
  glUseProgram(modelProgramID);
  float mvp[16];
  instanceMatrix(cam, loc, rots, scale, chunkCoord, mvp);
  glUniformMatrix4fv(modelMatrixID, 1, GL_TRUE, mvp);
  bindModelTexture(m->tex, modelTexID);
  bindMesh(g);
  if (asLines) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  drawMesh(g);
  if (asLines) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  unbindMeshes();
  glUseProgram(0);
}

// A one-texel colour for the highlight's lines, made on first use and kept for the run (freed with the GPU
// copies at shut-down).
static GLuint highlightTex = 0;

static void ensureHighlightTex(void) {
  if (highlightTex != 0) return;
  const unsigned char texel[4] = {255, 230, 40, 255};
  glGenTextures(1, &highlightTex);
  glBindTexture(GL_TEXTURE_2D, highlightTex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

void renderEntityHighlight(const trelEntity *e, trelCamera *cam) {
  if (!e || !e->model || !cam || !projMatrix || modelProgramID == 0) return;
  const sceneMesh *g = sceneMeshFor(e->model);
  if (!g) return;
  ensureHighlightTex();
  glUseProgram(modelProgramID);
  float mvp[16];
  instanceMatrix(cam, e->loc, e->rots, e->scale, e->chunkCoord, mvp);
  glUniformMatrix4fv(modelMatrixID, 1, GL_TRUE, mvp);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, highlightTex);
  glUniform1i(modelTexID, 0);
  bindMesh(g);
  // Its edges in front of its own faces, so the outline is not lost in their depth.
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  glEnable(GL_POLYGON_OFFSET_LINE);
  glPolygonOffset(-1.0f, -2.0f);
  drawMesh(g);
  glDisable(GL_POLYGON_OFFSET_LINE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  unbindMeshes();
  glUseProgram(0);
}

void renderModelPreview(trelModel *m, const int rect[4]) {
  trelShape s;
  if (!m || !projMatrix || modelProgramID == 0 || rect[2] <= 0 || rect[3] <= 0 || !trelModelShape(m, &s)) return;
  const sceneMesh *g = sceneMeshFor(m);
  if (!g) return;
  float c[3], r2 = 0.0f;
  for (int k = 0; k < 3; k++) {
    c[k] = 0.5f * (s.lo[k] + s.hi[k]);
    float h = 0.5f * (s.hi[k] - s.lo[k]);
    r2 += h * h;
  }
  float r = sqrtf(r2) > 0.0f ? sqrtf(r2) : 1.0f;
  // Seen from the front right and a little above, filling the square: x and y to the picture, depth along -z.
  float mvp[16], step[16];
  scaleMat4(mvp, 1.0f / r);
  mvp[10] = -0.9f / r;
  xRotMatrix4(step, -0.45f);
  matMatMult(mvp, step);
  yRotMatrix4(step, -0.6f);
  matMatMult(mvp, step);
  translateMat4(step, -c[0], -c[1], -c[2]);
  matMatMult(mvp, step);
  int gy = screenDims[1] - rect[1] - rect[3];  // the GL counts rows from the bottom
  glViewport(rect[0], gy, rect[2], rect[3]);
  glEnable(GL_SCISSOR_TEST);
  glScissor(rect[0], gy, rect[2], rect[3]);
  glClear(GL_DEPTH_BUFFER_BIT);
  glDepthFunc(GL_LESS);
  glUseProgram(modelProgramID);
  glUniformMatrix4fv(modelMatrixID, 1, GL_TRUE, mvp);
  bindModelTexture(m->tex, modelTexID);
  bindMesh(g);
  drawMesh(g);
  unbindMeshes();
  glUseProgram(0);
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, screenDims[0], screenDims[1]);
}

void renderEntity(trelEntity *ent, trelCamera *cam) {
  if (!ent) return;
  renderModelInstance(ent->model, cam, ent->loc, ent->rots, ent->scale, ent->chunkCoord, 0);
}

void renderSceneRelease(void) {
  for (sceneMesh &g : sceneMeshes) {
    glDeleteBuffers(1, &g.pos);
    glDeleteBuffers(1, &g.uv);
    glDeleteBuffers(1, &g.index);
  }
  sceneMeshes.clear();
  if (highlightTex != 0) glDeleteTextures(1, &highlightTex);
  highlightTex = 0;
  renderEntitiesRelease();
}

// The GL takes column-major matrices: each row-major bone matrix goes over transposed.
static void boneMatsForGL(float *out) {
  for (int b = 0; b < numBones; b++) {
    float *o = out + 16 * b;
    if (!animMats) {
      scaleMat4(o, 1.0f);
      continue;
    }
    const float *a = animMats + 16 * b;
    for (int r = 0; r < 4; r++)
      for (int c = 0; c < 4; c++) o[4 * c + r] = a[4 * r + c];
  }
}

void renderCharacter(trelCharacter *character, unsigned int texture, trelGravity *gravMem) {
  if (gravMem) renderCharacterAt(character, texture, gravMem->position, gravMem->yAngle);
}

void renderCharacterAt(trelCharacter *character, unsigned int texture, const float *pos, float yAngle) {
  if (!character || !character->model || !pos || !projMatrix || charProgramID == 0) return;
  trelModel *m = character->model;
  unsigned int nv = m->numVerts;
  if (m->numFaces == 0 || nv == 0) return;
  glUseProgram(charProgramID);

  // Bone pairs for exactly nv vertices, whatever the table was built for.
  int *pairs = charBoneIndexs;
  int *ownPairs = nullptr;
  if (!pairs || charBoneVerts < nv) pairs = ownPairs = trelCharBoneTable(charBoneIndexs, 2 * (int)charBoneVerts, nv);
  float *weights = (float *)malloc(2 * (size_t)nv * sizeof(float));
  for (unsigned int i = 0; i < nv; i++) {
    weights[2 * i] = 1.0f;
    weights[2 * i + 1] = pairs[2 * i + 1] != -1 ? 1.0f : 0.0f;
  }

  float mvp[16], step[16];
  memcpy(mvp, projMatrix, sizeof mvp);
  translateMat4(step, pos[0], pos[1] - 0.5f, pos[2]);
  matMatMult(mvp, step);
  yRotMatrix4(step, -yAngle);
  matMatMult(mvp, step);
  scaleMat4(step, character->scale);
  matMatMult(mvp, step);
  glUniformMatrix4fv(charMatrixID, 1, GL_TRUE, mvp);
  float bones[16 * numBones];
  boneMatsForGL(bones);
  glUniformMatrix4fv(animMatsID, numBones, GL_FALSE, bones);
  bindModelTexture(texture, charTexID);

  uploadAttrib(2, uvBuffer1, pairs, 2 * (size_t)nv * sizeof(int), 2, GL_INT);
  uploadAttrib(3, uvBuffer2, weights, 2 * (size_t)nv * sizeof(float), 2, GL_FLOAT);
  const sceneMesh *g = sceneMeshFor(m);
  if (g) {
    bindMesh(g);
    drawMesh(g);
  }
  unbindMeshes();
  free(weights);
  free(ownPairs);
  glUseProgram(0);
}

void animBones(void) {
  animBonesAt(framePlayMs);
}
