// flatColor: one colour for the whole rectangle.
#version 330 core
uniform vec4 singleCol;
out vec4 color;
void main() {
  color = singleCol;
}
