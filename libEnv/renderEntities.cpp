// renderEntities: the entity pass: entities batched by model, chunk and cell; a cell near the eye is drawn with
// its model's full mesh, one further away with the model's far mesh, one beyond the far plane not at all.
#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "frameView.h"
#include "initGL.h"
#include "renderScene.h"
#include "settings.h"
#include "structEdit.h"
#include "trel/kolt.h"
#include "trelStruct.h"
#include "trelTerrain.h"

namespace {

// A cell is what is culled and chosen near or far at once: small enough that a chunk's cells split well
// between near and far, large enough that a crowded chunk is drawn in a few calls.
const float cellSize = 8.0f;
// A structure is drawn with its far mesh once its half-diagonal would cover fewer pixels than this.
const float farBelowPixels = 20.0f;

enum { lodNear = 0, lodFar = 1 };

struct cellRange {
  unsigned first[2], count[2];  // indexes (not bytes) into the near and the far index buffer
  float centre[3], radius;      // a sphere holding the cell's vertices, chunk frame
  float size;                   // the largest half-diagonal of a structure's box in it, scaled
  int entities;
};

struct meshBuffers {
  GLuint pos = 0, uv = 0, index = 0;
  unsigned numIndexes = 0;
  size_t bytes = 0;  // held by the three buffers
  int closed = 0;  // the faces wrap the inside whole, each wound counter-clockwise seen from outside: back faces
                   // need no drawing
};

// ---- state ----
// The batches, owned by this module: the entities of one model in one chunk, their vertices placed into the
// chunk's frame, in cell order. Each is rebuilt only when its own entities differ from the records it was
// built from (a placement, a move, the ground rising under one, an undo, a reload); freed by
// renderEntitiesRelease at shut-down. A chunk's offset from the followed chunk goes into the draw's matrix, so
// walking into another chunk rebuilds nothing.
struct sceneBatch {
  const trelModel *model = nullptr;
  const trelModel *farModel = nullptr;
  int chunk[2] = {0, 0};
  int hasUVs = 0;
  meshBuffers mesh[2];
  std::vector<cellRange> cells;
  float centre[3] = {0, 0, 0}, radius = 0;
  std::vector<trelEntity> from;
  int seen = 0;
};
std::vector<sceneBatch> batches;
int drawnEntities = 0;
int drawnFar = 0;

// Closed meshes, found once per model record (by its arrays: a record read anew is looked at again).
struct closedEntry {
  const trelModel *model;
  const float *verts;
  int closed;
};
std::vector<closedEntry> closedMeshes;

void identity(float *m, float s) {
  memset(m, 0, 16 * sizeof(float));
  m[0] = m[5] = m[10] = s;
  m[15] = 1.0f;
}

// T(loc) . Rx . Ry . Rz . S: an entity's vertices into its chunk's frame.
void entityMatrix(const trelEntity *e, float *m) {
  float step[16];
  identity(m, 1.0f);
  m[3] = e->loc[0];
  m[7] = e->loc[1];
  m[11] = e->loc[2];
  xRotMatrix4(step, e->rots[0]);
  matMatMult(m, step);
  yRotMatrix4(step, e->rots[1]);
  matMatMult(m, step);
  zRotMatrix4(step, e->rots[2]);
  matMatMult(m, step);
  identity(step, e->scale);
  matMatMult(m, step);
}

// Field by field: the record's padding holds whatever malloc left there.
int entitySame(const trelEntity *a, const trelEntity *b) {
  return a->model == b->model && memcmp(&a->scale, &b->scale, sizeof a->scale) == 0 &&
         memcmp(a->loc, b->loc, sizeof a->loc) == 0 && memcmp(a->rots, b->rots, sizeof a->rots) == 0 &&
         a->chunkCoord[0] == b->chunkCoord[0] && a->chunkCoord[1] == b->chunkCoord[1];
}

int modelDrawable(const trelModel *m) { return m && m->numFaces > 0 && m->numVerts > 0 && m->verts && m->faces; }

// Edges between positions (the texture's seams split vertices, not the surface): closed when every directed
// edge is met as often as its reverse, so the faces wrap the inside whole.
int meshClosed(const trelModel *m) {
  for (const closedEntry &c : closedMeshes)
    if (c.model == m && c.verts == m->verts) return c.closed;
  std::unordered_map<unsigned long long, unsigned> posId;
  std::vector<unsigned> idOf(m->numVerts);
  for (unsigned v = 0; v < m->numVerts; v++) {
    unsigned bits[3];
    memcpy(bits, m->verts + 3 * v, sizeof bits);
    unsigned long long key = ((unsigned long long)bits[0] * 0x9E3779B97F4A7C15ull) ^
                             ((unsigned long long)bits[1] * 0xC2B2AE3D27D4EB4Full) ^ bits[2];
    auto it = posId.find(key);
    if (it == posId.end()) it = posId.emplace(key, (unsigned)posId.size()).first;
    idOf[v] = it->second;
  }
  std::unordered_map<unsigned long long, int> edges;
  int closed = 1;
  for (unsigned f = 0; f < m->numFaces && closed; f++) {
    unsigned p[3];
    for (int k = 0; k < 3; k++) {
      unsigned ix = m->faces[3 * f + k];
      if (ix >= m->numVerts) {
        closed = 0;
        break;
      }
      p[k] = idOf[ix];
    }
    if (!closed || p[0] == p[1] || p[1] == p[2] || p[0] == p[2]) {
      closed = 0;
      break;
    }
    for (int k = 0; k < 3; k++) edges[((unsigned long long)p[k] << 32) | p[(k + 1) % 3]]++;
  }
  for (auto it = edges.begin(); closed && it != edges.end(); ++it) {
    unsigned long long back = (it->first << 32) | (it->first >> 32);
    auto b = edges.find(back);
    if (b == edges.end() || b->second != it->second) closed = 0;
  }
  closedMeshes.push_back({m, m->verts, closed});
  return closed;
}

// Half the diagonal of the model's box: its size on screen, wherever its origin sits.
float shapeSize(const trelModel *m) {
  trelShape s;
  if (!trelModelShape(m, &s)) return 0.0f;
  float r2 = 0.0f;
  for (int k = 0; k < 3; k++) {
    float h = 0.5f * (s.hi[k] - s.lo[k]);
    r2 += h * h;
  }
  return std::sqrt(r2);
}

void freeBuffers(meshBuffers *b) {
  if (b->pos) glDeleteBuffers(1, &b->pos);
  if (b->uv) glDeleteBuffers(1, &b->uv);
  if (b->index) glDeleteBuffers(1, &b->index);
  *b = meshBuffers();
}

void freeBatch(sceneBatch *b) {
  freeBuffers(&b->mesh[lodNear]);
  freeBuffers(&b->mesh[lodFar]);
}

// One level's vertices while a batch is built.
struct lodData {
  std::vector<float> pos, uv;
  std::vector<unsigned> index;
};

void appendEntity(lodData *d, const trelModel *m, const float *mat) {
  unsigned base = (unsigned)(d->pos.size() / 3);
  for (unsigned v = 0; v < m->numVerts; v++) {
    const float *p = m->verts + 3 * v;
    for (int r = 0; r < 3; r++)
      d->pos.push_back(mat[4 * r] * p[0] + mat[4 * r + 1] * p[1] + mat[4 * r + 2] * p[2] + mat[4 * r + 3]);
    if (m->dimensions > 1 && m->UVs) {
      d->uv.push_back(m->UVs[2 * v]);
      d->uv.push_back(m->UVs[2 * v + 1]);
    }
  }
  for (unsigned i = 0; i < 3 * m->numFaces; i++) d->index.push_back(base + m->faces[i]);
}

void upload(meshBuffers *b, const lodData &d, int hasUVs) {
  glGenBuffers(1, &b->pos);
  glGenBuffers(1, &b->index);
  glBindBuffer(GL_ARRAY_BUFFER, b->pos);
  glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(d.pos.size() * sizeof(float)), d.pos.data(), GL_STATIC_DRAW);
  if (hasUVs) {
    glGenBuffers(1, &b->uv);
    glBindBuffer(GL_ARRAY_BUFFER, b->uv);
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(d.uv.size() * sizeof(float)), d.uv.data(), GL_STATIC_DRAW);
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b->index);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)(d.index.size() * sizeof(unsigned)), d.index.data(),
               GL_STATIC_DRAW);
  b->numIndexes = (unsigned)d.index.size();
  b->bytes = (d.pos.size() + (hasUVs ? d.uv.size() : 0)) * sizeof(float) + d.index.size() * sizeof(unsigned);
}

// A sphere about the box of pos[from / 3 ..] (the near vertices of one cell, or of the whole batch).
void boundSphere(const std::vector<float> &pos, size_t from, size_t to, float *centre, float *radius) {
  float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  for (size_t i = from; i < to; i += 3)
    for (int c = 0; c < 3; c++) {
      if (i == from || pos[i + c] < lo[c]) lo[c] = pos[i + c];
      if (i == from || pos[i + c] > hi[c]) hi[c] = pos[i + c];
    }
  float r2 = 0.0f;
  for (int c = 0; c < 3; c++) centre[c] = 0.5f * (lo[c] + hi[c]);
  for (size_t i = from; i < to; i += 3) {
    float dx = pos[i] - centre[0], dy = pos[i + 1] - centre[1], dz = pos[i + 2] - centre[2];
    r2 = std::max(r2, dx * dx + dy * dy + dz * dz);
  }
  *radius = std::sqrt(r2);
}

// Cells in rows along x: neighbours in x are neighbours in the buffers.
long long cellKeyOf(const trelEntity *e) {
  double cx = std::floor(e->loc[0] / cellSize), cz = std::floor(e->loc[2] / cellSize);
  // Far outside any chunk (a hand-edited file) the cells only need to stay apart.
  cx = cx < -1e6 ? -1e6 : (cx > 1e6 ? 1e6 : cx);
  cz = cz < -1e6 ? -1e6 : (cz > 1e6 ? 1e6 : cz);
  return (long long)cz * 4000000LL + (long long)cx;
}

// Places the group's entities (in cell order) into the batch's buffers, cell by cell.
void buildBatch(sceneBatch *b, const std::vector<const trelEntity *> &group) {
  freeBatch(b);
  const trelModel *m = b->model;
  b->farModel = trelFarModel(m);
  b->hasUVs = m->dimensions > 1 && m->UVs;
  if (b->farModel && (b->farModel->dimensions > 1 && b->farModel->UVs) != (b->hasUVs != 0)) b->farModel = nullptr;
  lodData d[2];
  b->cells.clear();
  float size = shapeSize(m);
  size_t i = 0;
  while (i < group.size()) {
    long long key = cellKeyOf(group[i]);
    cellRange c = {};
    size_t posFrom = d[lodNear].pos.size();
    for (int l = 0; l < 2; l++) c.first[l] = (unsigned)d[l].index.size();
    for (; i < group.size() && cellKeyOf(group[i]) == key; i++) {
      float mat[16];
      entityMatrix(group[i], mat);
      appendEntity(&d[lodNear], m, mat);
      if (b->farModel) appendEntity(&d[lodFar], b->farModel, mat);
      c.size = std::max(c.size, size * std::fabs(group[i]->scale));
      c.entities++;
    }
    for (int l = 0; l < 2; l++) c.count[l] = (unsigned)d[l].index.size() - c.first[l];
    boundSphere(d[lodNear].pos, posFrom, d[lodNear].pos.size(), c.centre, &c.radius);
    b->cells.push_back(c);
  }
  boundSphere(d[lodNear].pos, 0, d[lodNear].pos.size(), b->centre, &b->radius);
  upload(&b->mesh[lodNear], d[lodNear], b->hasUVs);
  b->mesh[lodNear].closed = meshClosed(m);
  if (b->farModel) {
    upload(&b->mesh[lodFar], d[lodFar], b->hasUVs);
    // Made from the near mesh's faces, turned as they were: where that one is closed, so is the look of this
    // one (two faces it folds together are both kept or both seen from the same side).
    b->mesh[lodFar].closed = b->mesh[lodNear].closed;
  }
  b->from.clear();
  for (const trelEntity *e : group) b->from.push_back(*e);
}

int batchCurrent(const sceneBatch &b, const std::vector<const trelEntity *> &group) {
  if (b.from.size() != group.size()) return 0;
  // Both in cell order: the group is sorted the same way before the comparison.
  for (size_t i = 0; i < group.size(); i++)
    if (!entitySame(group[i], &b.from[i])) return 0;
  return 1;
}

// The four side planes of the view (rows of projMatrix: w + x, w - x, w + y, w - y >= 0 inside), scaled to
// unit normals so a sphere's radius compares directly; the near plane is left to the GL.
struct sceneFrustum {
  float plane[4][4];
};

void frustumFromProj(sceneFrustum *f) {
  const float *p = projMatrix;
  const int rowOf[4] = {0, 0, 1, 1};
  const float sign[4] = {1.0f, -1.0f, 1.0f, -1.0f};
  for (int i = 0; i < 4; i++) {
    float *q = f->plane[i];
    for (int c = 0; c < 4; c++) q[c] = p[12 + c] + sign[i] * p[4 * rowOf[i] + c];
    float len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
    if (len > 0.0f)
      for (int c = 0; c < 4; c++) q[c] /= len;
  }
}

int sphereOutside(const sceneFrustum *f, const float *centre, float radius) {
  for (int i = 0; i < 4; i++) {
    const float *q = f->plane[i];
    if (q[0] * centre[0] + q[1] * centre[1] + q[2] * centre[2] + q[3] < -radius) return 1;
  }
  return 0;
}

// The draws of one level of one batch: ranges of its index buffer, neighbours joined.
struct rangeList {
  std::vector<GLsizei> counts;
  std::vector<const void *> offsets;
  unsigned lastEnd = 0;
  void add(unsigned first, unsigned count) {
    if (count == 0) return;
    if (!counts.empty() && first == lastEnd) {
      counts.back() += (GLsizei)count;
    } else {
      counts.push_back((GLsizei)count);
      offsets.push_back((const void *)(size_t)(first * sizeof(unsigned)));
    }
    lastEnd = first + count;
  }
  void clear() {
    counts.clear();
    offsets.clear();
    lastEnd = 0;
  }
};

void drawRanges(const sceneBatch &b, int lod, const rangeList &r) {
  if (r.counts.empty()) return;
  const meshBuffers &mb = b.mesh[lod];
  glBindBuffer(GL_ARRAY_BUFFER, mb.pos);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
  if (b.hasUVs) {
    glBindBuffer(GL_ARRAY_BUFFER, mb.uv);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  } else {
    glDisableVertexAttribArray(1);
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mb.index);
  // A closed mesh's back faces are always behind its front faces: the GL may skip them. Seen through this
  // projection (x to the right, looking along +z) a face wound counter-clockwise from outside turns clockwise.
  if (mb.closed) {
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
  }
  glMultiDrawElements(GL_TRIANGLES, r.counts.data(), GL_UNSIGNED_INT, r.offsets.data(), (GLsizei)r.counts.size());
  if (mb.closed) {
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
  }
}

float distanceTo(const float *eye, const float *centre, float radius) {
  float dx = centre[0] - eye[0], dy = centre[1] - eye[1], dz = centre[2] - eye[2];
  float d = std::sqrt(dx * dx + dy * dy + dz * dz) - radius;
  return d > 0.0f ? d : 0.0f;
}

struct groupKey {
  const trelModel *model;
  int a, b;
  bool operator==(const groupKey &o) const { return model == o.model && a == o.a && b == o.b; }
};
struct groupHash {
  size_t operator()(const groupKey &k) const {
    return std::hash<const void *>()(k.model) ^ ((size_t)(unsigned)k.a * 0x9E3779B1u) ^ ((size_t)(unsigned)k.b << 17);
  }
};

// Groups the entities by model and chunk and rebuilds the batches whose entities changed.
void refreshBatches(void) {
  std::unordered_map<groupKey, std::vector<const trelEntity *>, groupHash> groups;
  for (ArrayList *block = entities; block; block = block->next) {
    trelEntity **ents = (trelEntity **)arrayListData(block);
    for (int i = 0; i < block->curEles; i++) {
      const trelEntity *e = ents[i];
      if (!e || e == structCarried || !modelDrawable(e->model)) continue;  // the carried one is drawn alone
      groups[{e->model, e->chunkCoord[0], e->chunkCoord[1]}].push_back(e);
    }
  }
  for (sceneBatch &b : batches) b.seen = 0;
  std::unordered_map<groupKey, size_t, groupHash> where;
  for (size_t i = 0; i < batches.size(); i++) where[{batches[i].model, batches[i].chunk[0], batches[i].chunk[1]}] = i;
  for (auto &g : groups) {
    std::stable_sort(g.second.begin(), g.second.end(),
                     [](const trelEntity *x, const trelEntity *y) { return cellKeyOf(x) < cellKeyOf(y); });
    auto at = where.find(g.first);
    if (at == where.end()) {
      sceneBatch b;
      b.model = g.first.model;
      b.chunk[0] = g.first.a;
      b.chunk[1] = g.first.b;
      batches.push_back(b);
      buildBatch(&batches.back(), g.second);
      batches.back().seen = 1;
      continue;
    }
    sceneBatch &b = batches[at->second];
    if (!batchCurrent(b, g.second)) buildBatch(&b, g.second);
    b.seen = 1;
  }
  for (size_t i = 0; i < batches.size();) {
    if (batches[i].seen) {
      i++;
      continue;
    }
    freeBatch(&batches[i]);
    batches[i] = batches.back();
    batches.pop_back();
  }
}

// The offset of a chunk's frame from the followed chunk's; 0 for a chunk so far away (a hand-edited file) that
// the difference of their coordinates would not even be an int.
int chunkOffset(const int chunk[2], float *ox, float *oz) {
  const trelCamera *cam = frameViewCamera();
  long long da = (long long)chunk[0] - (cam->followChunk ? cam->followChunk[0] : 0);
  long long db = (long long)chunk[1] - (cam->followChunk ? cam->followChunk[1] : 0);
  if (da < -1000000 || da > 1000000 || db < -1000000 || db > 1000000) return 0;
  terToWorldNew((int)da, (int)db, ox, oz, terrainScale);
  return 1;
}

}  // namespace

void renderAllEntities(void) {
  drawnEntities = 0;
  drawnFar = 0;
  trelCamera *cam = frameViewCamera();  // the picture's, between two tics
  if (!entities || !cam || !projMatrix || modelProgramID == 0) return;
  refreshBatches();
  sceneFrustum frustum = {};
  frustumFromProj(&frustum);
  float eye[3] = {0.0f, 0.0f, 0.0f};
  genCamTransVect3rd(cam, eye);
  // Pixels per unit of size at distance 1 (the focal length is 1, half the picture's height spans it).
  float pixelsAt1 = 0.5f * (float)screenDims[1];
  glUseProgram(modelProgramID);
  // Nearest batches first: what they hide is then rejected by the depth test before it is shaded.
  std::vector<std::pair<float, size_t>> order;
  order.reserve(batches.size());
  for (size_t i = 0; i < batches.size(); i++) {
    const sceneBatch &b = batches[i];
    float ox = 0.0f, oz = 0.0f;
    if (!chunkOffset(b.chunk, &ox, &oz)) continue;
    float centre[3] = {b.centre[0] + ox, b.centre[1], b.centre[2] + oz};
    float d = distanceTo(eye, centre, b.radius);
    if (!sphereOutside(&frustum, centre, b.radius) && d <= far) order.push_back({d, i});
  }
  std::sort(order.begin(), order.end());
  rangeList ranges[2];
  for (const auto &o : order) {
    const sceneBatch &b = batches[o.second];
    float ox = 0.0f, oz = 0.0f;
    chunkOffset(b.chunk, &ox, &oz);
    int hasFar = b.mesh[lodFar].numIndexes > 0;
    ranges[lodNear].clear();
    ranges[lodFar].clear();
    for (const cellRange &c : b.cells) {
      float cc[3] = {c.centre[0] + ox, c.centre[1], c.centre[2] + oz};
      if (sphereOutside(&frustum, cc, c.radius)) continue;
      float d = distanceTo(eye, cc, c.radius);
      if (d > far) continue;  // beyond the far plane: too small to see
      int lod = hasFar && c.size * pixelsAt1 < farBelowPixels * d ? lodFar : lodNear;
      ranges[lod].add(c.first[lod], c.count[lod]);
      drawnEntities += c.entities;
      if (lod == lodFar) drawnFar += c.entities;
    }
    if (ranges[lodNear].counts.empty() && ranges[lodFar].counts.empty()) continue;
    float mvp[16], step[16];
    memcpy(mvp, projMatrix, sizeof mvp);
    identity(step, 1.0f);
    step[3] = ox;
    step[11] = oz;
    matMatMult(mvp, step);
    glUniformMatrix4fv(modelMatrixID, 1, GL_TRUE, mvp);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, b.model->tex == TREL_NO_TEX ? 0 : b.model->tex);
    glUniform1i(modelTexID, 0);
    drawRanges(b, lodNear, ranges[lodNear]);
    drawRanges(b, lodFar, ranges[lodFar]);
  }
  for (GLuint a = 0; a < 4; a++) glDisableVertexAttribArray(a);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glUseProgram(0);
  if (structCarried) renderEntity(structCarried, cam);
}

int renderSceneDrawnEntities(void) { return drawnEntities; }
int renderSceneDrawnFar(void) { return drawnFar; }

size_t renderSceneBatchBytes(void) {
  size_t n = 0;
  for (const sceneBatch &b : batches)
    n += b.mesh[lodNear].bytes + b.mesh[lodFar].bytes + b.from.capacity() * sizeof(trelEntity) +
         b.cells.capacity() * sizeof(cellRange) + sizeof(sceneBatch);
  return n;
}

void renderEntitiesRelease(void) {
  for (sceneBatch &b : batches) freeBatch(&b);
  batches.clear();
  closedMeshes.clear();
}
