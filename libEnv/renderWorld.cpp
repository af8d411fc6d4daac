// renderWorld: the terrain pass: every loaded chunk pulled by the GPU from its records, and the test triangle.
#include "renderWorld.h"

#include <GL/glew.h>

#include "initGL.h"
#include "main.h"
#include "settings.h"
#include "trel/kolt.h"

int terDrawPerFace = 0;
int terMemoryBarrier = 1;

// Sample triangle inside the atlas's top-left cell (v = 1 is the image's top).
static const float terUVexamp[6] = {0.02f, 0.98f, 0.31f, 0.98f, 0.15f, 0.68f};

// Re-specifies the storage buffer at binding with byteSize bytes and fills it block by block from list.
// Never writes past byteSize, whatever the list holds.
static void uploadListToSSBO(GLuint buffer, GLuint binding, ArrayList *list, long byteSize) {
  glBindBufferBase(GL_SHADER_STORAGE_BUFFER, binding, buffer);
  glBufferData(GL_SHADER_STORAGE_BUFFER, (GLsizeiptr)byteSize, nullptr, GL_DYNAMIC_DRAW);
  long offset = 0;
  for (ArrayList *block = list; block != nullptr && offset < byteSize; block = block->next) {
    long bytes = (long)block->curEles * block->eleSize;
    if (bytes > byteSize - offset) {
      bytes = byteSize - offset;
    }
    if (bytes > 0) {
      glBufferSubData(GL_SHADER_STORAGE_BUFFER, (GLintptr)offset, (GLsizeiptr)bytes, arrayListData(block));
      offset += bytes;
    }
  }
}

void renderTerList(trelTerrain *ter, trelCamera *cam, const int chunkCoords[2]) {
  (void)cam;
  if (ter == nullptr || terProgramID == 0 || projMatrix == nullptr) {
    return;
  }
  float wx = 0.0f;
  float wz = 0.0f;
  terToWorldNew(ter->chunkCoords[0] - chunkCoords[0], ter->chunkCoords[1] - chunkCoords[1], &wx, &wz,
                terrainScale);
  if (terGap) {
    wx = (float)((double)wx * 1.005);
    wz = (float)((double)wz * 1.005);
  }
  float mvp[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (int i = 0; i < 16; i++) {
    mvp[i] = projMatrix[i];
  }
  float trans[16] = {1, 0, 0, wx, 0, 1, 0, 0, 0, 0, 1, wz, 0, 0, 0, 1};
  matMatMult(mvp, trans);

  int numVerts = ter->numVerts > 0 ? ter->numVerts : 0;
  int numFaces = ter->numFaces > 0 ? ter->numFaces : 0;
  uploadListToSSBO(ssboVerts, 2, ter->verts, (long)numVerts * (long)sizeof(vertTex));
  uploadListToSSBO(ssboIndex, 1, ter->faces, (long)numFaces * (long)sizeof(faceEle));

  glUseProgram(terProgramID);
  glUniformMatrix4fv(SSBOMatID, 1, GL_TRUE, mvp);
  glUniform2fv(SSBOUvID, 3, terUVexamp);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, tex0);
  glUniform1i(SSBOTexID, 0);

  if (terMemoryBarrier) {
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
  }
  if (terWireframe) {
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  }
  // Each face is one triangle's worth of vertex work, however it is split into instances.
  if (terDrawPerFace) {
    glDrawArraysInstancedBaseInstance(GL_TRIANGLES, 0, 3, numFaces, 0);
  } else {
    glDrawArraysInstancedBaseInstance(GL_TRIANGLES, 0, 3 * numFaces, 1, 0);
  }
  if (terWireframe) {
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  }
  glUseProgram(0);
}

void renderAllChunks(void) {
  static const int originChunk[2] = {0, 0};
  const int *unitChunk = gMem != nullptr ? gMem->chunkCoords : originChunk;
  for (ArrayList *block = teras; block != nullptr; block = block->next) {
    trelTerrain **chunks = (trelTerrain **)arrayListData(block);
    for (int i = 0; i < block->curEles; i++) {
      renderTerList(chunks[i], myCam, unitChunk);
    }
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
