// renderScene: the entity and character passes and the per-tic bone animation step.
#include "renderScene.h"

#include <GL/glew.h>
#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>

#include "initGL.h"
#include "settings.h"
#include "trel/kolt.h"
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

static void uploadAttrib(GLuint index, GLuint buffer, const void *data, size_t bytes, GLint comps, GLenum type) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)bytes, data, GL_STATIC_DRAW);
  glEnableVertexAttribArray(index);
  glVertexAttribPointer(index, comps, type, GL_FALSE, 0, nullptr);
}

// Positions, texture coordinates when the model has them, the index buffer and the indexed draw.
static void drawModelMesh(const trelModel *m) {
  uploadAttrib(0, vertexBuffer, m->verts, 3 * (size_t)m->numVerts * sizeof(float), 3, GL_FLOAT);
  if (m->dimensions > 1 && m->UVs)
    uploadAttrib(1, uvBuffer, m->UVs, 2 * (size_t)m->numVerts * sizeof(float), 2, GL_FLOAT);
  else
    glDisableVertexAttribArray(1);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, 3 * (GLsizeiptr)m->numFaces * (GLsizeiptr)sizeof(unsigned int), m->faces,
               GL_STATIC_DRAW);
  glDrawElements(GL_TRIANGLES, 3 * (GLsizei)m->numFaces, GL_UNSIGNED_INT, nullptr);
}

void renderModelInstance(trelModel *m, trelCamera *cam, const float *loc, const float *rots, float scale,
                         const int *chunkCoord, int asLines) {
  if (!m || !cam || !projMatrix || modelProgramID == 0) return;
  if (m->numFaces == 0 || m->numVerts == 0) return;  // an unreadable model draws nothing
  glUseProgram(modelProgramID);
  int dx = chunkCoord[0] - (cam->followChunk ? cam->followChunk[0] : 0);
  int dy = chunkCoord[1] - (cam->followChunk ? cam->followChunk[1] : 0);
  float ox = 0.0f, oz = 0.0f;
  terToWorldNew(dx, dy, &ox, &oz, terrainScale);

  float mvp[16], step[16];
  memcpy(mvp, projMatrix, sizeof mvp);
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
  glUniformMatrix4fv(modelMatrixID, 1, GL_TRUE, mvp);
  bindModelTexture(m->tex, modelTexID);

  if (asLines) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  drawModelMesh(m);
  if (asLines) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glDisableVertexAttribArray(0);
  glDisableVertexAttribArray(1);
  glUseProgram(0);
}

void renderEntity(trelEntity *ent, trelCamera *cam) {
  if (!ent) return;
  renderModelInstance(ent->model, cam, ent->loc, ent->rots, ent->scale, ent->chunkCoord, 0);
}

void renderAllEntities(void) {
  int n = arrayListGetLength(entities);
  for (int i = 0; i < n; i++) renderEntity((trelEntity *)arrayListGetPointer(entities, i), myCam);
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

void renderCharacter(trelCharacter *character, trelCamera *cam, unsigned int texture, trelGravity *gravMem) {
  (void)cam;
  if (!character || !character->model || !gravMem || !projMatrix || charProgramID == 0) return;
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
  translateMat4(step, gravMem->position[0], gravMem->position[1] - 0.5f, gravMem->position[2]);
  matMatMult(mvp, step);
  yRotMatrix4(step, -gravMem->yAngle);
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
  drawModelMesh(m);
  for (GLuint a = 0; a < 4; a++) glDisableVertexAttribArray(a);
  free(weights);
  free(ownPairs);
  glUseProgram(0);
}

void animBones(void) {
  animBonesAt(SDL_GetTicks());
}
