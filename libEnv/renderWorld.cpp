// renderWorld: the terrain pass: every loaded chunk from a vertex buffer of its own, and the test triangle.
#include "renderWorld.h"

#include <GL/glew.h>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "initGL.h"
#include "main.h"
#include "settings.h"
#include "trel/kolt.h"

int renderWorldDrawn = 0;
int renderWorldCulled = 0;
int renderWorldBuilt = 0;

// Normalised (2, 4, 3): the light the faces are shaded by.
static const float terToLight[3] = {0.3713907f, 0.7427814f, 0.5570860f};

// One drawn vertex: position in the chunk's frame, the face's light and tile. Three per face, in corner
// order, so the shader takes the corner from the vertex index.
struct terDrawVert {
  float loc[3];
  float shade;
  float tile;
};
static_assert(sizeof(terDrawVert) == 20, "drawn vertex layout");

struct terDrawCopy {
  const trelTerrain *ter;
  unsigned revision;
  GLuint buffer;
  int numDrawVerts;
  float lo[3];  // bounds of the drawn vertices, chunk frame
  float hi[3];
  int seen;     // 1 once drawn (or culled) in this renderAllChunks
};

// Drawn copies: see the header. The scratch arrays are reused by every rebuild and freed with the copies.
static terDrawCopy *terCopies = nullptr;
static int terNumCopies = 0;
static int terCopyCap = 0;
static void *terScratch[3] = {nullptr, nullptr, nullptr};  // vertex records, face records, drawn vertices
static long terScratchBytes[3] = {0, 0, 0};

static void *scratchFor(int which, long bytes) {
  if (bytes > terScratchBytes[which]) {
    void *grown = realloc(terScratch[which], (size_t)bytes);
    if (grown == nullptr) return nullptr;
    terScratch[which] = grown;
    terScratchBytes[which] = bytes;
  }
  return terScratch[which];
}

// Copies the first count elements of list into out; returns how many the list held (at most count).
static int gatherList(ArrayList *list, char *out, int count, int eleSize) {
  int got = 0;
  for (ArrayList *block = list; block != nullptr && got < count; block = block->next) {
    int n = block->curEles < count - got ? block->curEles : count - got;
    if (n > 0) memcpy(out + (long)got * eleSize, arrayListData(block), (size_t)n * (size_t)eleSize);
    got += n > 0 ? n : 0;
  }
  return got;
}

// The face's light from its slope; a face with no area is drawn unlit.
static float faceShade(const float *p0, const float *p1, const float *p2) {
  float n[3] = {0.0f, 0.0f, 0.0f};
  faceNorm(p0, p1, p2, n);
  float len = sqrtf(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (!(len > 0.0f)) return 1.0f;
  float lit = (n[0] / len) * terToLight[0] + (n[1] / len) * terToLight[1] + (n[2] / len) * terToLight[2];
  return 0.45f + 0.55f * (lit > 0.0f ? lit : 0.0f);
}

// Fills copy's buffer from the chunk's records. A face that names a vertex outside the list or a retired
// vertex is left out.
static void buildCopy(terDrawCopy *copy, trelTerrain *ter) {
  int numVerts = ter->numVerts > 0 ? ter->numVerts : 0;
  int numFaces = ter->numFaces > 0 ? ter->numFaces : 0;
  vertTex *verts = (vertTex *)scratchFor(0, (long)numVerts * (long)sizeof(vertTex) + 1);
  faceEle *faces = (faceEle *)scratchFor(1, (long)numFaces * (long)sizeof(faceEle) + 1);
  terDrawVert *out = (terDrawVert *)scratchFor(2, 3L * numFaces * (long)sizeof(terDrawVert) + 1);
  int n = 0;
  if (verts != nullptr && faces != nullptr && out != nullptr) {
    numVerts = gatherList(ter->verts, (char *)verts, numVerts, (int)sizeof(vertTex));
    numFaces = gatherList(ter->faces, (char *)faces, numFaces, (int)sizeof(faceEle));
    for (int f = 0; f < numFaces; f++) {
      const int *vi = faces[f].indexes;
      int bad = 0;
      for (int k = 0; k < 3; k++) bad |= vi[k] < 0 || vi[k] >= numVerts || verts[vi[k]].exists == 0;
      if (bad) continue;
      const vertTex *c[3] = {&verts[vi[0]], &verts[vi[1]], &verts[vi[2]]};
      float shade = faceShade(c[0]->loc, c[1]->loc, c[2]->loc);
      float tile = (float)terFaceTile(c[0]->texi, c[1]->texi, c[2]->texi);
      for (int k = 0; k < 3; k++) {
        terDrawVert *v = &out[n++];
        memcpy(v->loc, c[k]->loc, sizeof v->loc);
        v->shade = shade;
        v->tile = tile;
      }
    }
  }
  for (int a = 0; a < 3; a++) {
    copy->lo[a] = n > 0 ? out[0].loc[a] : 0.0f;
    copy->hi[a] = copy->lo[a];
  }
  for (int i = 1; i < n; i++) {
    for (int a = 0; a < 3; a++) {
      copy->lo[a] = out[i].loc[a] < copy->lo[a] ? out[i].loc[a] : copy->lo[a];
      copy->hi[a] = out[i].loc[a] > copy->hi[a] ? out[i].loc[a] : copy->hi[a];
    }
  }
  if (copy->buffer == 0) glGenBuffers(1, &copy->buffer);
  glBindBuffer(GL_ARRAY_BUFFER, copy->buffer);
  glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)n * (GLsizeiptr)sizeof(terDrawVert), n > 0 ? out : nullptr,
               GL_STATIC_DRAW);
  copy->numDrawVerts = n;
  copy->revision = ter->revision;
  copy->ter = ter;
  renderWorldBuilt++;
}

// The chunk's drawn copy, made or rebuilt when the chunk is new or changed; hint is where to look first.
// Null when no memory is left for one more.
static terDrawCopy *copyFor(trelTerrain *ter, int hint) {
  terDrawCopy *copy = nullptr;
  if (hint >= 0 && hint < terNumCopies && terCopies[hint].ter == ter) copy = &terCopies[hint];
  for (int i = 0; copy == nullptr && i < terNumCopies; i++) {
    if (terCopies[i].ter == ter) copy = &terCopies[i];
  }
  if (copy == nullptr) {
    if (terNumCopies == terCopyCap) {
      int cap = terCopyCap > 0 ? 2 * terCopyCap : 128;
      terDrawCopy *grown = (terDrawCopy *)realloc(terCopies, (size_t)cap * sizeof(terDrawCopy));
      if (grown == nullptr) return nullptr;
      terCopies = grown;
      terCopyCap = cap;
    }
    copy = &terCopies[terNumCopies++];
    memset(copy, 0, sizeof *copy);
    buildCopy(copy, ter);
  } else if (copy->revision != ter->revision) {
    buildCopy(copy, ter);
  }
  copy->seen = 1;
  return copy;
}

// 1 when the box lo..hi (chunk frame) lies wholly outside one clip plane of mvp (row-major, column vectors).
static int boxOutsideView(const float *mvp, const float *lo, const float *hi) {
  int outside[6] = {1, 1, 1, 1, 1, 1};
  for (int corner = 0; corner < 8; corner++) {
    float p[3] = {(corner & 1) ? hi[0] : lo[0], (corner & 2) ? hi[1] : lo[1], (corner & 4) ? hi[2] : lo[2]};
    float clip[4] = {0, 0, 0, 0};
    for (int r = 0; r < 4; r++) {
      clip[r] = mvp[4 * r] * p[0] + mvp[4 * r + 1] * p[1] + mvp[4 * r + 2] * p[2] + mvp[4 * r + 3];
    }
    for (int a = 0; a < 3; a++) {
      outside[2 * a] &= clip[a] < -clip[3];
      outside[2 * a + 1] &= clip[a] > clip[3];
    }
  }
  for (int i = 0; i < 6; i++) {
    if (outside[i]) return 1;
  }
  return 0;
}

// Program, tile uniforms, atlas and attribute arrays for a run of chunk draws.
static void beginChunkDraws(void) {
  glUseProgram(terProgramID);
  glUniform2fv(SSBOUvID, 3, terTileSampleUV);  // the shader moves it to each face's tile (terTileUV)
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, tex0);
  glUniform1i(SSBOTexID, 0);
  for (GLuint a = 0; a < 3; a++) glEnableVertexAttribArray(a);
  if (terWireframe) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
}

static void endChunkDraws(void) {
  if (terWireframe) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  for (GLuint a = 0; a < 3; a++) glDisableVertexAttribArray(a);
  glUseProgram(0);
}

static void drawChunk(trelTerrain *ter, const int chunkCoords[2], int hint) {
  terDrawCopy *copy = copyFor(ter, hint);
  if (copy == nullptr || copy->numDrawVerts == 0) return;
  float wx = 0.0f;
  float wz = 0.0f;
  terToWorldNew(ter->chunkCoords[0] - chunkCoords[0], ter->chunkCoords[1] - chunkCoords[1], &wx, &wz,
                terrainScale);
  if (terGap) {
    wx = (float)((double)wx * 1.005);
    wz = (float)((double)wz * 1.005);
  }
  float mvp[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (int i = 0; i < 16; i++) mvp[i] = projMatrix[i];
  float trans[16] = {1, 0, 0, wx, 0, 1, 0, 0, 0, 0, 1, wz, 0, 0, 0, 1};
  matMatMult(mvp, trans);
  if (boxOutsideView(mvp, copy->lo, copy->hi)) {
    renderWorldCulled++;
    return;
  }
  glUniformMatrix4fv(SSBOMatID, 1, GL_TRUE, mvp);
  glBindBuffer(GL_ARRAY_BUFFER, copy->buffer);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(terDrawVert), (void *)offsetof(terDrawVert, loc));
  glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, sizeof(terDrawVert), (void *)offsetof(terDrawVert, shade));
  glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(terDrawVert), (void *)offsetof(terDrawVert, tile));
  glDrawArrays(GL_TRIANGLES, 0, copy->numDrawVerts);
  renderWorldDrawn++;
}

void renderTerList(trelTerrain *ter, const int chunkCoords[2]) {
  if (ter == nullptr || terProgramID == 0 || projMatrix == nullptr) return;
  beginChunkDraws();
  drawChunk(ter, chunkCoords, -1);
  endChunkDraws();
}

// Frees the copies of chunks that were not drawn in this pass: they have left teras.
static void dropUnseenCopies(void) {
  for (int i = 0; i < terNumCopies;) {
    if (terCopies[i].seen) {
      i++;
      continue;
    }
    glDeleteBuffers(1, &terCopies[i].buffer);
    terCopies[i] = terCopies[--terNumCopies];
  }
}

void renderAllChunks(void) {
  static const int originChunk[2] = {0, 0};
  const int *unitChunk = gMem != nullptr ? gMem->chunkCoords : originChunk;
  renderWorldDrawn = 0;
  renderWorldCulled = 0;
  renderWorldBuilt = 0;
  if (terProgramID == 0 || projMatrix == nullptr) return;
  for (int i = 0; i < terNumCopies; i++) terCopies[i].seen = 0;
  beginChunkDraws();
  int index = 0;
  for (ArrayList *block = teras; block != nullptr; block = block->next) {
    trelTerrain **chunks = (trelTerrain **)arrayListData(block);
    for (int i = 0; i < block->curEles; i++) {
      if (chunks[i] != nullptr) drawChunk(chunks[i], unitChunk, index);
      index++;
    }
  }
  endChunkDraws();
  dropUnseenCopies();
}

void renderWorldRelease(void) {
  for (int i = 0; i < terNumCopies; i++) glDeleteBuffers(1, &terCopies[i].buffer);
  free(terCopies);
  terCopies = nullptr;
  terNumCopies = 0;
  terCopyCap = 0;
  for (int i = 0; i < 3; i++) {
    free(terScratch[i]);
    terScratch[i] = nullptr;
    terScratchBytes[i] = 0;
  }
}

void renderTestSSBO(void) {
  if (SSBO1 == 0) {
    return;
  }
  static const vertTex testVerts[3] = {{0, {0.0f, 0.0f, 0.0f}, 0}, {0, {0.0f, 1.0f, 0.0f}, 0},
                                       {0, {1.0f, 0.0f, 0.0f}, 0}};
  static const faceEle testFace = {{0, 1, 2}};
  static_assert(sizeof(testVerts) == 60 && sizeof(testFace) == 12, "storage-buffer record layout");
  glUseProgram(SSBO1);
  glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 2, ssboVerts);
  glBufferData(GL_SHADER_STORAGE_BUFFER, sizeof(testVerts), testVerts, GL_DYNAMIC_DRAW);
  glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 1, ssboIndex);
  glBufferData(GL_SHADER_STORAGE_BUFFER, sizeof(testFace), &testFace, GL_DYNAMIC_DRAW);
  glMemoryBarrier(GL_ALL_BARRIER_BITS);
  glDrawArraysInstancedBaseInstance(GL_TRIANGLES, 0, 3, 1, 0);
  glUseProgram(0);
}
