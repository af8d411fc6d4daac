// model: placed entities and the structure preview, as indexed textured triangles.
#version 330 core
layout(location = 0) in vec3 vertexPosition;
layout(location = 1) in vec2 vertexUV;  // disabled for models without coordinates: reads (0, 0)
uniform mat4 MVP;
out vec2 UV;
void main() {
  gl_Position = MVP * vec4(vertexPosition, 1.0);
  UV = vertexUV;
}
