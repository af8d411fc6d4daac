// initGL: the GL resources every pass draws with: programs, uniform locations, shared buffers, textures.
#include "initGL.h"

#include <SDL2/SDL.h>
#include <SOIL/SOIL.h>

#include <cstdio>

#include "logNotice.h"
#include "renderWorld.h"
#include "settings.h"
#include "trel/trelFile.h"
#include "trelDraw.h"
#include "trelDrawText.h"
#include "trelGL.h"
#include "trel/trelRes.h"

GLuint modelProgramID = 0;
GLint modelMatrixID = -1;
GLint modelTexID = -1;
GLuint charProgramID = 0;
GLint charMatrixID = -1;
GLint animMatsID = -1;
GLint charTexID = -1;
GLuint terProgramID = 0;
GLint SSBOMatID = -1;
GLint SSBOUvID = -1;
GLint SSBOTexID = -1;
GLuint SSBO1 = 0;

GLuint vertexBuffer = 0;
GLuint indexBuffer = 0;
GLuint uvBuffer = 0;
GLuint uvBuffer1 = 0;
GLuint uvBuffer2 = 0;
GLuint ssboVerts = 0;
GLuint ssboIndex = 0;

GLuint tex0 = 0;
GLuint Tree1Tex = 0;
GLuint girlTex = 0;
GLuint PSS1Tex = 0;
GLuint wall1Tex = 0;
GLuint furnaceTex = 0;

int glResourcesMade = 0;

// The passes set attribute pointers on whatever vertex array is bound; a core context needs one bound.
static GLuint sharedVertexArray = 0;

// SOIL: automatic channels, a new texture name, mipmaps | flip vertically | NTSC-safe RGB. Not DXT-compressed:
// the software renderer decodes compressed texels on every sample, and 4x4 blocks that straddle two atlas
// cells would tint each with the other's colours.
static const unsigned int texLoadFlags = SOIL_FLAG_MIPMAPS | SOIL_FLAG_INVERT_Y | SOIL_FLAG_NTSC_SAFE_RGB;
static_assert(texLoadFlags == 146, "image load flags");

const char *missingGLFeature(void) {
  if (!(GLEW_VERSION_4_3 || GLEW_ARB_shader_storage_buffer_object) || glBindBufferBase == nullptr) {
    return "shader storage buffers (OpenGL 4.3), which the terrain drawing needs";
  }
  if (!(GLEW_VERSION_4_2 || GLEW_ARB_shader_image_load_store) || glMemoryBarrier == nullptr) {
    return "memory barriers (OpenGL 4.2), which the terrain drawing needs";
  }
  if (!(GLEW_VERSION_4_2 || GLEW_ARB_base_instance) || glDrawArraysInstancedBaseInstance == nullptr) {
    return "instanced draws with a base instance (OpenGL 4.2), which the terrain drawing needs";
  }
  if (!GLEW_VERSION_4_3) {
    return "GLSL 4.30 shaders (OpenGL 4.3), which the terrain drawing needs";
  }
  if (glGetString(GL_EXTENSIONS) == nullptr) {
    // The image loader scans this string and crashes on null, which a pure core profile gives.
    return "the extension string of a compatibility context, which the image loader reads";
  }
  return nullptr;
}

void checkSDLError(void) {
  const char *error = SDL_GetError();
  if (error != nullptr && *error != '\0') {
    printf("SDL Error: %s\n", error);
    SDL_ClearError();
  }
}

void initUniformLocations(void) {
  checkSDLError();
  modelMatrixID = glGetUniformLocation(modelProgramID, "MVP");
  modelTexID = glGetUniformLocation(modelProgramID, "myTextureSampler");

  charMatrixID = glGetUniformLocation(charProgramID, "MVP");
  checkSDLError();
  animMatsID = glGetUniformLocation(charProgramID, "Bone");
  checkSDLError();
  charTexID = glGetUniformLocation(charProgramID, "myTextureSampler");
  printf("charProgramID: %u, MVP: %d, Bone: %d\n", charProgramID, charMatrixID, animMatsID);

  SSBOMatID = glGetUniformLocation(terProgramID, "MVP");
  SSBOUvID = glGetUniformLocation(terProgramID, "UVexamp");
  SSBOTexID = glGetUniformLocation(terProgramID, "tex0");
}

// Loads one image (a "res/..." name, found in the resource folder); a failure is traced for the terrain atlas
// only, with SOIL's result of this very load, and told to the player for every image.
static GLuint loadTexture(const char *name, int reportFailure) {
  char path[4096];
  trelResPath(path, sizeof(path), name);
  if (trelFileCheck(path) == trelFileNotRegular) {  // SOIL would open a FIFO and wait on it
    if (reportFailure) printf("SOIL loading error: 'cannot load %s: not a regular file'\n", path);
    return 0;
  }
  GLuint tex = SOIL_load_OGL_texture(path, SOIL_LOAD_AUTO, SOIL_CREATE_NEW_ID, texLoadFlags);
  if (tex == 0 && reportFailure) {
    printf("SOIL loading error: '%s'\n", SOIL_last_result());
  }
  if (tex == 0) logNoticeFault("Cannot read %s: %s", path, SOIL_last_result());
  return tex;
}

void initTextures(void) {
  tex0 = loadTexture(terAtlasResName, 1);
  Tree1Tex = loadTexture("res/model/Tree1UV.png", 0);
  girlTex = loadTexture("res/model/Girl1.png", 0);
  PSS1Tex = loadTexture("res/model/PSS1.png", 0);
  wall1Tex = loadTexture("res/model/wall1.png", 0);
  furnaceTex = loadTexture("res/model/furnaceTex0.png", 0);
}

void initGL(void) {
  glGenVertexArrays(1, &sharedVertexArray);
  glBindVertexArray(sharedVertexArray);

  // The 2D programs come first: panels and text draw with them.
  initFlatColorShader();
  initFlatTextureShader();
  initBmpColorShader();
  initDrawText();

  modelProgramID = loadShaders("res/shader/model.vs", "res/shader/model.fs");
  charProgramID = loadShaders("res/shader/mod1.vertexshader", "res/shader/mod1.fragmentshader");
  terProgramID = loadShaders("res/shader/terrain.vs", "res/shader/terrain.fs");
  SSBO1 = loadShaders("res/shader/SSBO1.vs", "res/shader/SSBO1.fs");
  initUniformLocations();

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);

  glGenBuffers(1, &vertexBuffer);
  glGenBuffers(1, &indexBuffer);
  glGenBuffers(1, &uvBuffer);
  glGenBuffers(1, &uvBuffer1);
  glGenBuffers(1, &uvBuffer2);
  glGenBuffers(1, &ssboVerts);
  glGenBuffers(1, &ssboIndex);

  initTextures();

  // The font atlases come last (panels).
  initFonts("res/UbuntuMono-R.ttf", screenDims);

  glResourcesMade = 1;
}

void closingGL(void) {
  if (!glResourcesMade) {
    return;
  }
  renderWorldRelease();
  glDeleteBuffers(1, &vertexBuffer);
  glDeleteBuffers(1, &uvBuffer);
  glDeleteBuffers(1, &indexBuffer);
  glDeleteProgram(charProgramID);
  glDeleteProgram(modelProgramID);
  glResourcesMade = 0;
}
