// flatColor: filled 2D rectangles; the corners arrive in normalised device coordinates.
#version 330 core
layout(location = 0) in vec2 corner;
uniform mat4 MVP;
void main() {
  gl_Position = MVP * vec4(corner, 0.0, 1.0);
}
