// flatImg: the image as it is, alpha included (blending is on while it draws).
#version 330 core
in vec2 UV;
uniform sampler2D bmp;
out vec4 color;
void main() {
  color = texture(bmp, UV);
}
