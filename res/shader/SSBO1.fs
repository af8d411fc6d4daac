// SSBO1: a solid colour, so the triangle stands out over the wireframe terrain.
#version 430 core
out vec4 color;
void main() {
  color = vec4(1.0, 0.55, 0.1, 1.0);
}
