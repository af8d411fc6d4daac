// trelGL: building GL shader programs from source files.
#include "trelGL.h"

#include <cstdio>
#include <cstdlib>

#include "logNotice.h"
#include "reader.h"
#include "trel/trelRes.h"

// Prints the info log of a shader (isProgram 0) or a program (isProgram 1), if it has one.
static void sayGLLog(GLuint obj, int isProgram) {
  GLint len = 0;
  if (isProgram) {
    glGetProgramiv(obj, GL_INFO_LOG_LENGTH, &len);
  } else {
    glGetShaderiv(obj, GL_INFO_LOG_LENGTH, &len);
  }
  // The length includes the terminator, so 1 means an empty log and 0 means none.
  if (len <= 1) {
    return;
  }
  char *log = (char *)malloc((size_t)len + 1);
  GLsizei got = 0;
  if (isProgram) {
    glGetProgramInfoLog(obj, len, &got, log);
  } else {
    glGetShaderInfoLog(obj, len, &got, log);
  }
  // got leaves out the terminator and stays below len, so this write is inside the buffer.
  log[got] = '\0';
  printf("%s\n", log);
  free(log);
}

// Compiles one stage; 1 when it compiled. A null text (missing or empty file) is not handed to the GL.
static int compileStage(GLuint shader, const char *name, const char *text) {
  char path[4096];
  trelResPath(path, sizeof(path), name);  // the file textFileRead read, named as the player finds it
  printf("Compiling shader : %s\n", path);
  if (text == nullptr) {
    printf("loadShaders: cannot read shader source '%s' (missing or empty file)\n", path);
    logNoticeFault("Cannot read %s (missing or empty): what it draws is left out", path);
    return 0;
  }
  // The null length array makes the GL read text up to its terminating zero, so the source must be
  // a C string.
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  // glCompileShader returns nothing; whether it worked has to be asked for here.
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    printf("loadShaders: compiling '%s' failed:\n", path);
    sayGLLog(shader, 0);
    logNoticeFault("%s does not compile: what it draws is left out", path);
    return 0;
  }
  return 1;
}

// Needs a current GL context. The caller owns the returned program and deletes it.
GLuint loadShaders(const char *vertex_file_path, const char *fragment_file_path) {
  GLuint vertexShaderID = glCreateShader(GL_VERTEX_SHADER);
  GLuint fragmentShaderID = glCreateShader(GL_FRAGMENT_SHADER);
  char *vertexText = textFileRead(vertex_file_path);
  char *fragmentText = textFileRead(fragment_file_path);

  int compiled = compileStage(vertexShaderID, vertex_file_path, vertexText);
  // Uses &= and not a short-circuit, so the fragment stage is compiled and its errors are reported
  // even when the vertex stage failed.
  compiled &= compileStage(fragmentShaderID, fragment_file_path, fragmentText);

  printf("Linking program\n");
  GLuint programID = glCreateProgram();
  glAttachShader(programID, vertexShaderID);
  glAttachShader(programID, fragmentShaderID);
  // Stays GL_FALSE when a stage failed and the link is skipped, so both kinds of failure reach the
  // same exit below.
  GLint linked = GL_FALSE;
  if (compiled) {
    glLinkProgram(programID);
    glGetProgramiv(programID, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
      printf("loadShaders: linking '%s' with '%s' failed:\n", vertex_file_path, fragment_file_path);
      sayGLLog(programID, 1);
      logNoticeFault("%s and %s do not link: what they draw is left out", vertex_file_path, fragment_file_path);
    }
  }

  // Both shaders are still attached, so the GL only marks them for deletion; they go when the
  // program is deleted.
  glDeleteShader(vertexShaderID);
  glDeleteShader(fragmentShaderID);
  // The GL copied the sources in glShaderSource, so the texts can go now; free accepts the null of
  // an unread file.
  free(vertexText);
  free(fragmentText);
  if (linked != GL_TRUE) {
    printf("loadShaders: the program of '%s' and '%s' is not usable (program 0)\n",
           vertex_file_path, fragment_file_path);
    glDeleteProgram(programID);
    return 0;
  }
  return programID;
}
