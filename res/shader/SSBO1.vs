// SSBO1: the storage-buffer test triangle; its stored positions are clip positions as they are.
#version 430 core
struct VertRec {
  int exists;
  float x;
  float y;
  float z;
  int texi;
};
layout(std430, binding = 2) readonly buffer TestVerts { VertRec verts[]; };
layout(std430, binding = 1) readonly buffer TestFaces { int faceIndexes[]; };
void main() {
  int vi = faceIndexes[gl_InstanceID * 3 + gl_VertexID % 3];
  gl_Position = vec4(verts[vi].x, verts[vi].y, verts[vi].z, 1.0);
}
