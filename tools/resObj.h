// resObj: reads the OBJ subset the program accepts and numbers its vertices the way the program's reader does.
#ifndef RES_OBJ_H
#define RES_OBJ_H

#include <string>
#include <vector>

// No globals: the result lives in the caller's record.

struct resObjModel {
  unsigned int dimensions = 1;      // 2 when the file has texture coordinates
  unsigned int numVerts = 0;
  unsigned int numFaces = 0;
  std::vector<unsigned int> faces;  // 3 per triangle
  std::vector<float> verts;         // 3 per vertex
  std::vector<float> UVs;           // 2 per vertex, empty when dimensions is 1
  std::vector<int> vertPos;         // the file's position index (0-based) behind each vertex
};

// Parses OBJ text: "v", "vt", faces of three "a/b" or plain corners (a fourth corner is dropped with its line);
// other statements are skipped. Vertices are the distinct (position, coordinate) corners in order of first
// use, each corner matched against the nearest earlier equal corner. Returns false with `err` set when a face
// names a position or coordinate the file does not have.
bool resObjParse(const std::string &text, resObjModel &out, std::string &err);
bool resObjRead(const char *path, resObjModel &out, std::string &err);

#endif
