// bmpColor: glyph quads of the text pass; corners in normalised device coordinates.
#version 330 core
layout(location = 0) in vec2 corner;
layout(location = 1) in vec2 vertexUV;
out vec2 UV;
void main() {
  gl_Position = vec4(corner, 0.0, 1.0);
  UV = vertexUV;
}
