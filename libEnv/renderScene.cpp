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

// The entity pass's batches, owned by this module: the entities of one model in one chunk, their vertices
// placed in the chunk's frame and drawn at once. Rebuilt when the entities differ from the copy they were
// built from (a placement, an undo, a reload); freed by renderSceneRelease. A chunk's offset from the
// followed chunk goes into each batch's matrix, so walking into another chunk rebuilds nothing.
struct sceneBatch {
  const trelModel *model;
  int chunk[2];
  unsigned int numIndexes;
  int hasUVs;
  GLuint pos, uv, index;
  float centre[3], radius;  // a sphere holding every vertex, in the chunk's frame
};
static std::vector<sceneBatch> sceneBatches;
static std::vector<trelEntity> sceneBatchedFrom;  // the entity records the batches were built from
static int sceneBatchesMade = 0;
static int sceneDrawn = 0;                         // entities in the batches the last pass drew
static std::vector<int> batchEntities;             // entities per batch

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

// T(loc) . Rx . Ry . Rz . S: an entity's vertices into its chunk's frame.
static void entityMatrix(const trelEntity *e, float *m) {
  float step[16];
  translateMat4(m, e->loc[0], e->loc[1], e->loc[2]);
  xRotMatrix4(step, e->rots[0]);
  matMatMult(m, step);
  yRotMatrix4(step, e->rots[1]);
  matMatMult(m, step);
  zRotMatrix4(step, e->rots[2]);
  matMatMult(m, step);
  scaleMat4(step, e->scale);
  matMatMult(m, step);
}

// Field by field: the record's padding holds whatever malloc left there.
static int entitySame(const trelEntity *a, const trelEntity *b) {
  return a->model == b->model && memcmp(&a->scale, &b->scale, sizeof a->scale) == 0 &&
         memcmp(a->loc, b->loc, sizeof a->loc) == 0 && memcmp(a->rots, b->rots, sizeof a->rots) == 0 &&
         a->chunkCoord[0] == b->chunkCoord[0] && a->chunkCoord[1] == b->chunkCoord[1];
}

static int entitiesChanged(const std::vector<const trelEntity *> &all) {
  if (!sceneBatchesMade || all.size() != sceneBatchedFrom.size()) return 1;
  for (size_t i = 0; i < all.size(); i++)
    if (!all[i] || !entitySame(all[i], &sceneBatchedFrom[i])) return 1;
  return 0;
}

static void freeBatches(void) {
  for (sceneBatch &b : sceneBatches) {
    glDeleteBuffers(1, &b.pos);
    glDeleteBuffers(1, &b.uv);
    glDeleteBuffers(1, &b.index);
  }
  sceneBatches.clear();
}

// Vertex data of one batch while it is built.
struct batchData {
  std::vector<float> pos, uv;
  std::vector<unsigned int> index;
  int entities;
};

static void appendEntity(batchData *d, const trelEntity *e) {
  const trelModel *m = e->model;
  float mat[16];
  entityMatrix(e, mat);
  unsigned int base = (unsigned int)(d->pos.size() / 3);
  for (unsigned int v = 0; v < m->numVerts; v++) {
    const float *p = m->verts + 3 * v;
    for (int r = 0; r < 3; r++) d->pos.push_back(mat[4 * r] * p[0] + mat[4 * r + 1] * p[1] + mat[4 * r + 2] * p[2] + mat[4 * r + 3]);
    if (m->dimensions > 1 && m->UVs) {
      d->uv.push_back(m->UVs[2 * v]);
      d->uv.push_back(m->UVs[2 * v + 1]);
    }
  }
  for (unsigned int i = 0; i < 3 * m->numFaces; i++) d->index.push_back(base + m->faces[i]);
  d->entities++;
}

static void uploadBatch(sceneBatch *b, const batchData &d) {
  glGenBuffers(1, &b->pos);
  glGenBuffers(1, &b->uv);
  glGenBuffers(1, &b->index);
  glBindBuffer(GL_ARRAY_BUFFER, b->pos);
  glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(d.pos.size() * sizeof(float)), d.pos.data(), GL_STATIC_DRAW);
  if (b->hasUVs) {
    glBindBuffer(GL_ARRAY_BUFFER, b->uv);
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(d.uv.size() * sizeof(float)), d.uv.data(), GL_STATIC_DRAW);
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b->index);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)(d.index.size() * sizeof(unsigned int)), d.index.data(),
               GL_STATIC_DRAW);
  b->numIndexes = (unsigned int)d.index.size();
  float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  for (size_t i = 0; i < d.pos.size(); i += 3) {
    for (int c = 0; c < 3; c++) {
      if (i == 0 || d.pos[i + c] < lo[c]) lo[c] = d.pos[i + c];
      if (i == 0 || d.pos[i + c] > hi[c]) hi[c] = d.pos[i + c];
    }
  }
  float r2 = 0.0f;
  for (int c = 0; c < 3; c++) b->centre[c] = 0.5f * (lo[c] + hi[c]);
  for (size_t i = 0; i < d.pos.size(); i += 3) {
    float dx = d.pos[i] - b->centre[0], dy = d.pos[i + 1] - b->centre[1], dz = d.pos[i + 2] - b->centre[2];
    float q = dx * dx + dy * dy + dz * dz;
    if (q > r2) r2 = q;
  }
  b->radius = sqrtf(r2);
}

// Groups the entities by model and chunk, in list order within each group.
static void buildBatches(const std::vector<const trelEntity *> &all) {
  freeBatches();
  std::vector<batchData> data;
  for (const trelEntity *e : all) {
    const trelModel *m = e ? e->model : nullptr;
    if (!m || m->numFaces == 0 || m->numVerts == 0 || !m->verts || !m->faces) continue;
    size_t k = 0;
    while (k < sceneBatches.size() && !(sceneBatches[k].model == m && sceneBatches[k].chunk[0] == e->chunkCoord[0] &&
                                         sceneBatches[k].chunk[1] == e->chunkCoord[1]))
      k++;
    if (k == sceneBatches.size()) {
      sceneBatch b = {};
      b.model = m;
      b.chunk[0] = e->chunkCoord[0];
      b.chunk[1] = e->chunkCoord[1];
      b.hasUVs = m->dimensions > 1 && m->UVs;
      sceneBatches.push_back(b);
      data.push_back(batchData{});
    }
    appendEntity(&data[k], e);
  }
  for (size_t k = 0; k < sceneBatches.size(); k++) uploadBatch(&sceneBatches[k], data[k]);
  sceneBatchedFrom.clear();
  for (const trelEntity *e : all) {
    trelEntity copy = {};
    if (e) copy = *e;
    sceneBatchedFrom.push_back(copy);
  }
  sceneBatchesMade = 1;
  batchEntities.assign(data.size(), 0);
  for (size_t k = 0; k < data.size(); k++) batchEntities[k] = data[k].entities;
}

// Every entity drawn with its own transform over its model's vertices, one draw per model and chunk; a
// batch whose bounding sphere lies wholly outside the view is left out.
void renderAllEntities(void) {
  sceneDrawn = 0;
  if (!entities || !myCam || !projMatrix || modelProgramID == 0) return;
  std::vector<const trelEntity *> all;
  all.reserve((size_t)arrayListGetLength(entities));
  for (ArrayList *block = entities; block; block = block->next) {
    trelEntity **ents = (trelEntity **)arrayListData(block);
    for (int i = 0; i < block->curEles; i++) all.push_back(ents[i]);
  }
  if (entitiesChanged(all)) buildBatches(all);
  sceneFrustum frustum = {};
  frustumFromProj(&frustum);
  glUseProgram(modelProgramID);
  for (size_t k = 0; k < sceneBatches.size(); k++) {
    const sceneBatch &b = sceneBatches[k];
    int dx = b.chunk[0] - (myCam->followChunk ? myCam->followChunk[0] : 0);
    int dy = b.chunk[1] - (myCam->followChunk ? myCam->followChunk[1] : 0);
    float ox = 0.0f, oz = 0.0f;
    terToWorldNew(dx, dy, &ox, &oz, terrainScale);
    float centre[3] = {b.centre[0] + ox, b.centre[1], b.centre[2] + oz};
    if (sphereOutside(&frustum, centre, b.radius)) continue;
    float mvp[16], step[16];
    memcpy(mvp, projMatrix, sizeof mvp);
    translateMat4(step, ox, 0.0f, oz);
    matMatMult(mvp, step);
    glUniformMatrix4fv(modelMatrixID, 1, GL_TRUE, mvp);
    bindModelTexture(b.model->tex, modelTexID);
    glBindBuffer(GL_ARRAY_BUFFER, b.pos);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    if (b.hasUVs) {
      glBindBuffer(GL_ARRAY_BUFFER, b.uv);
      glEnableVertexAttribArray(1);
      glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    } else {
      glDisableVertexAttribArray(1);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.index);
    glDrawElements(GL_TRIANGLES, (GLsizei)b.numIndexes, GL_UNSIGNED_INT, nullptr);
    sceneDrawn += batchEntities[k];
  }
  unbindMeshes();
  glUseProgram(0);
}

int renderSceneDrawnEntities(void) { return sceneDrawn; }

void renderSceneRelease(void) {
  for (sceneMesh &g : sceneMeshes) {
    glDeleteBuffers(1, &g.pos);
    glDeleteBuffers(1, &g.uv);
    glDeleteBuffers(1, &g.index);
  }
  sceneMeshes.clear();
  if (highlightTex != 0) glDeleteTextures(1, &highlightTex);
  highlightTex = 0;
  freeBatches();
  sceneBatchedFrom.clear();
  batchEntities.clear();
  sceneBatchesMade = 0;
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
