// renderScene: the entity and character passes and the per-tic bone animation step.
#include "renderScene.h"

#include <GL/glew.h>
#include <SDL2/SDL.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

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
  float radius;  // of the sphere about the model's origin that holds every vertex
};
static std::vector<sceneMesh> sceneMeshes;

// The entity pass's per-instance matrices, owned by this module: refilled every tic with the entities in view,
// grouped by model; the buffer is made on first use and freed by renderSceneRelease.
static GLuint sceneInstanceBuffer = 0;
static GLint sceneInstancedLoc = -1;  // the model program's "instanced" switch; -1 before the first pass
static std::vector<float> sceneInstances;              // 16 floats per instance, column-major
static std::vector<std::vector<int>> sceneVisible;     // per mesh record: entity indexes in view, list order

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
  float r2 = 0.0f;
  for (unsigned int v = 0; v < m->numVerts; v++) {
    const float *p = m->verts + 3 * v;
    float d = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
    if (d > r2) r2 = d;
  }
  g->radius = sqrtf(r2);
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
                           const int *chunkCoord, float *mvp, float *centre) {
  int dx = chunkCoord[0] - (cam->followChunk ? cam->followChunk[0] : 0);
  int dy = chunkCoord[1] - (cam->followChunk ? cam->followChunk[1] : 0);
  float ox = 0.0f, oz = 0.0f;
  terToWorldNew(dx, dy, &ox, &oz, terrainScale);
  centre[0] = loc[0] + ox;
  centre[1] = loc[1];
  centre[2] = loc[2] + oz;
  if (!mvp) return;
  float step[16];
  memcpy(mvp, projMatrix, 16 * sizeof(float));
  translateMat4(step, centre[0], centre[1], centre[2]);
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

// The four side planes of the view (rows of projMatrix: w + x, w - x, w + y, w - y >= 0 inside), scaled to
// unit normals so a sphere's radius compares directly. No far plane clips, and the near plane is left to
// the GL.
struct sceneFrustum {
  float plane[4][4];
};

static void frustumFromProj(sceneFrustum *f) {
  const float *p = projMatrix;
  const int rowOf[4] = {0, 0, 1, 1};
  const float sign[4] = {1.0f, -1.0f, 1.0f, -1.0f};
  for (int i = 0; i < 4; i++) {
    float *q = f->plane[i];
    for (int c = 0; c < 4; c++) q[c] = p[12 + c] + sign[i] * p[4 * rowOf[i] + c];
    float len = sqrtf(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
    if (len > 0.0f)
      for (int c = 0; c < 4; c++) q[c] /= len;
  }
}

static int sphereOutside(const sceneFrustum *f, const float *centre, float radius) {
  for (int i = 0; i < 4; i++) {
    const float *q = f->plane[i];
    if (q[0] * centre[0] + q[1] * centre[1] + q[2] * centre[2] + q[3] < -radius) return 1;
  }
  return 0;
}

void renderModelInstance(trelModel *m, trelCamera *cam, const float *loc, const float *rots, float scale,
                         const int *chunkCoord, int asLines) {
  if (!m || !cam || !projMatrix || modelProgramID == 0) return;
  const sceneMesh *g = sceneMeshFor(m);
  if (!g) return;  // an unreadable model draws nothing
  glUseProgram(modelProgramID);
  float mvp[16], centre[3];
  instanceMatrix(cam, loc, rots, scale, chunkCoord, mvp, centre);
  glUniformMatrix4fv(modelMatrixID, 1, GL_TRUE, mvp);
  bindModelTexture(m->tex, modelTexID);
  bindMesh(g);
  if (asLines) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  drawMesh(g);
  if (asLines) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  unbindMeshes();
  glUseProgram(0);
}

void renderEntity(trelEntity *ent, trelCamera *cam) {
  if (!ent) return;
  renderModelInstance(ent->model, cam, ent->loc, ent->rots, ent->scale, ent->chunkCoord, 0);
}

// Column-major, as a mat4 attribute takes it.
static void appendTransposed(const float *m) {
  for (int c = 0; c < 4; c++)
    for (int r = 0; r < 4; r++) sceneInstances.push_back(m[4 * r + c]);
}

// One instanced draw per model for the entities in view: each instance brings its own matrix, the same one
// the single draw would use; an entity whose bounding sphere lies wholly outside the view is left out.
void renderAllEntities(void) {
  if (!entities || !myCam || !projMatrix || modelProgramID == 0) return;
  sceneFrustum frustum = {};
  frustumFromProj(&frustum);
  std::vector<const trelEntity *> all;
  all.reserve((size_t)arrayListGetLength(entities));
  for (ArrayList *block = entities; block; block = block->next) {
    trelEntity **ents = (trelEntity **)arrayListData(block);
    for (int i = 0; i < block->curEles; i++) all.push_back(ents[i]);
  }
  for (std::vector<int> &v : sceneVisible) v.clear();
  for (size_t i = 0; i < all.size(); i++) {
    const sceneMesh *g = all[i] ? sceneMeshFor(all[i]->model) : nullptr;
    if (!g) continue;
    float centre[3];
    instanceMatrix(myCam, all[i]->loc, all[i]->rots, all[i]->scale, all[i]->chunkCoord, nullptr, centre);
    if (sphereOutside(&frustum, centre, g->radius * fabsf(all[i]->scale))) continue;
    size_t k = (size_t)(g - sceneMeshes.data());
    if (sceneVisible.size() <= k) sceneVisible.resize(k + 1);
    sceneVisible[k].push_back((int)i);
  }
  sceneInstances.clear();
  for (const std::vector<int> &v : sceneVisible) {
    for (int i : v) {
      float mvp[16], centre[3];
      instanceMatrix(myCam, all[i]->loc, all[i]->rots, all[i]->scale, all[i]->chunkCoord, mvp, centre);
      appendTransposed(mvp);
    }
  }
  if (sceneInstances.empty()) return;

  glUseProgram(modelProgramID);
  if (sceneInstancedLoc == -1) sceneInstancedLoc = glGetUniformLocation(modelProgramID, "instanced");
  if (sceneInstanceBuffer == 0) glGenBuffers(1, &sceneInstanceBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, sceneInstanceBuffer);
  glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(sceneInstances.size() * sizeof(float)), sceneInstances.data(),
               GL_STREAM_DRAW);
  glUniform1i(sceneInstancedLoc, 1);
  size_t first = 0;
  for (size_t k = 0; k < sceneVisible.size(); k++) {
    GLsizei n = (GLsizei)sceneVisible[k].size();
    if (n == 0) continue;
    const sceneMesh *g = &sceneMeshes[k];
    bindModelTexture(g->model->tex, modelTexID);
    bindMesh(g);
    glBindBuffer(GL_ARRAY_BUFFER, sceneInstanceBuffer);
    for (GLuint c = 0; c < 4; c++) {
      glEnableVertexAttribArray(4 + c);
      glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, 16 * sizeof(float),
                            (const void *)((first * 16 + 4 * c) * sizeof(float)));
      glVertexAttribDivisor(4 + c, 1);
    }
    glDrawElementsInstanced(GL_TRIANGLES, 3 * (GLsizei)g->numFaces, GL_UNSIGNED_INT, nullptr, n);
    first += (size_t)n;
  }
  for (GLuint c = 0; c < 4; c++) {
    glVertexAttribDivisor(4 + c, 0);
    glDisableVertexAttribArray(4 + c);
  }
  glUniform1i(sceneInstancedLoc, 0);
  unbindMeshes();
  glUseProgram(0);
}

int renderSceneDrawnEntities(void) { return (int)(sceneInstances.size() / 16); }

void renderSceneRelease(void) {
  for (sceneMesh &g : sceneMeshes) {
    glDeleteBuffers(1, &g.pos);
    glDeleteBuffers(1, &g.uv);
    glDeleteBuffers(1, &g.index);
  }
  sceneMeshes.clear();
  sceneVisible.clear();
  if (sceneInstanceBuffer != 0) glDeleteBuffers(1, &sceneInstanceBuffer);
  sceneInstanceBuffer = 0;
  sceneInstancedLoc = -1;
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
  animBonesAt(SDL_GetTicks());
}
