// terrain: the tile's texture, lit by the face's slope.
#version 430 core
in vec2 UV;
in float shade;
uniform sampler2D tex0;
out vec4 color;
void main() {
  vec4 tile = texture(tex0, UV);
  color = vec4(tile.rgb * shade, 1.0);
}
