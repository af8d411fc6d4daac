// SSBO0: terrain chunks pulled straight from the chunk's vertex and face records.
// Face = instance index + vertex index / 3, corner = vertex index mod 3, so the same shader serves a
// draw of 3 vertices in F instances and a draw of 3F vertices in one instance.
#version 430 core
struct VertRec {
  int exists;
  float x;
  float y;
  float z;
  int texi;
};
layout(std430, binding = 2) readonly buffer TerVerts { VertRec verts[]; };
layout(std430, binding = 1) readonly buffer TerFaces { int faceIndexes[]; };
uniform mat4 MVP;
uniform vec2 UVexamp[3];  // a sample triangle inside the atlas's top-left cell
out vec2 UV;
out float shade;

const vec3 toLight = vec3(0.3713907, 0.7427814, 0.5570860);  // normalised (2, 4, 3)

vec3 cornerLoc(int vi) {
  return vec3(verts[vi].x, verts[vi].y, verts[vi].z);
}

void main() {
  int face = gl_InstanceID + gl_VertexID / 3;
  int corner = gl_VertexID % 3;
  int numVerts = verts.length();
  int i0 = faceIndexes[3 * face];
  int i1 = faceIndexes[3 * face + 1];
  int i2 = faceIndexes[3 * face + 2];
  // A face that names a vertex outside the list or a retired vertex is not drawn: every corner
  // goes to the same point outside the view, so the triangle has no area.
  bool bad = i0 < 0 || i1 < 0 || i2 < 0 || i0 >= numVerts || i1 >= numVerts || i2 >= numVerts;
  if (bad || verts[i0].exists == 0 || verts[i1].exists == 0 || verts[i2].exists == 0) {
    gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
    UV = vec2(0.0);
    shade = 0.0;
    return;
  }
  vec3 p0 = cornerLoc(i0);
  vec3 p1 = cornerLoc(i1);
  vec3 p2 = cornerLoc(i2);
  vec3 n = cross(p1 - p0, p2 - p0);
  float len = length(n);
  shade = len > 0.0 ? 0.45 + 0.55 * max(dot(n / len, toLight), 0.0) : 1.0;
  vec3 p = corner == 0 ? p0 : (corner == 1 ? p1 : p2);

  // One tile per face, the one most of its corners carry (corner 0's when all differ): coordinates
  // interpolated between two cells would smear the atlas cells between them across the face.
  int t0 = verts[i0].texi;
  int t1 = verts[i1].texi;
  int t2 = verts[i2].texi;
  int tile = ((((t1 == t2) ? t1 : t0) % 9) + 9) % 9;
  // Tile k lives in cell (k mod 3, k div 3) counted from the atlas's top-left; cells are a third wide.
  UV = UVexamp[corner] + vec2(float(tile % 3), -float(tile / 3)) / 3.0;
  gl_Position = MVP * vec4(p, 1.0);
}
