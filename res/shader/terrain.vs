// terrain: chunk faces from the chunk's vertex buffer: three vertices per face in corner order, each with
// the face's light and tile, so the corner is the vertex index mod 3.
#version 430 core
layout(location = 0) in vec3 loc;
layout(location = 1) in float faceShade;
layout(location = 2) in float faceTile;
uniform mat4 MVP;
uniform vec2 UVexamp[3];  // a sample triangle inside the atlas's top-left cell
out vec2 UV;
out float shade;

void main() {
  int corner = gl_VertexID % 3;
  int tile = int(faceTile);
  // Tile k lives in cell (k mod 3, k div 3) counted from the atlas's top-left; cells are a third wide.
  UV = UVexamp[corner] + vec2(float(tile % 3), -float(tile / 3)) / 3.0;
  shade = faceShade;
  gl_Position = MVP * vec4(loc, 1.0);
}
