// initGL: the GL resources every pass draws with: programs, uniform locations, shared buffers, textures.
#ifndef VIZ_INIT_GL_H
#define VIZ_INIT_GL_H

#include <GL/glew.h>

// Scene programs and their uniform locations: built by initGL, the programs are 0 when their sources
// did not build. Live until the process ends (closingGL deletes the model and character programs).
extern GLuint modelProgramID;
extern GLint modelMatrixID;   // "MVP"
extern GLint modelTexID;      // "myTextureSampler"
extern GLuint charProgramID;
extern GLint charMatrixID;    // "MVP"
extern GLint animMatsID;      // "Bone"
extern GLint charTexID;       // "myTextureSampler"
extern GLuint terProgramID;
extern GLint SSBOMatID;       // "MVP"
extern GLint SSBOUvID;        // "UVexamp"
extern GLint SSBOTexID;       // "tex0"
extern GLuint SSBO1;          // the storage-buffer test triangle; no uniforms

// Shared buffer names: generated once by initGL and re-filled by every pass that uses them.
extern GLuint vertexBuffer;
extern GLuint indexBuffer;
extern GLuint uvBuffer;
extern GLuint uvBuffer1;      // the character's bone indexes
extern GLuint uvBuffer2;      // the character's bone weights
extern GLuint ssboVerts;      // storage binding 2: a chunk's vertex records
extern GLuint ssboIndex;      // storage binding 1: a chunk's face records

// Image textures: loaded by initTextures; 0 when the image could not be loaded.
extern GLuint tex0;           // the terrain tile atlas
extern GLuint Tree1Tex;
extern GLuint girlTex;
extern GLuint PSS1Tex;
extern GLuint wall1Tex;
extern GLuint furnaceTex;

// 1 once initGL has run, so shut-down touches GL only when it was set up.
extern int glResourcesMade;

// Null when the current context offers what the storage-buffer programs and the image loader need;
// otherwise the first missing feature, in words.
const char *missingGLFeature(void);

void initGL(void);
void initUniformLocations(void);
void initTextures(void);
void checkSDLError(void);
void closingGL(void);

#endif
