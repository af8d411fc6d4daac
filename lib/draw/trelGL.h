// trelGL: building GL shader programs from source files.
#ifndef TREL_GL_H
#define TREL_GL_H

#include <GL/glew.h>

// Stateless: nothing here keeps anything between calls.

// Compiles the two source files and links them into a program. Prints "Compiling shader : <path>"
// per source and "Linking program". A missing or empty source, a compile error or a link error is
// reported with the GL's log and gives 0, so no pass ever draws with a half-built program.
GLuint loadShaders(const char *vertex_file_path, const char *fragment_file_path);

#endif
