// bmpColor: one colour whose alpha is scaled by the glyph coverage held in the atlas's red channel.
#version 330 core
in vec2 UV;
uniform sampler2D bmp;
uniform vec4 singleCol;
out vec4 color;
void main() {
  color = vec4(singleCol.rgb, singleCol.a * texture(bmp, UV).r);
}
