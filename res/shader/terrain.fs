// terrain: the tile's texture, lit by the face's slope.
// Mip levels above 2 are never sampled: the atlas's levels are 2x2 box averages of a 512 px image whose
// cells are 170.67 px, so from level 3 on a sample reaches the neighbouring cells and distant ground turns
// into a mix of all tiles. A level-2 sample reaches at most 6 px from its point (texels of 4 px, bilinear),
// and the sample triangle stays at least 6.8 px inside its cell.
#version 430 core
in vec2 UV;
in float shade;
uniform sampler2D tex0;
out vec4 color;

const float terMaxLod = 2.0;

void main() {
  float lod = textureQueryLod(tex0, UV).y;
  vec4 tile = textureLod(tex0, UV, min(lod, terMaxLod));
  color = vec4(tile.rgb * shade, 1.0);
}
