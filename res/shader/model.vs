// model: placed entities and the structure preview, as indexed textured triangles.
#version 330 core
layout(location = 0) in vec3 vertexPosition;
layout(location = 1) in vec2 vertexUV;  // disabled for models without coordinates: reads (0, 0)
layout(location = 4) in mat4 instanceMVP;  // locations 4 to 7, one matrix per instance of an instanced draw
uniform mat4 MVP;
uniform int instanced;  // 1: each instance brings its own matrix; 0: MVP for the one draw
out vec2 UV;
void main() {
  gl_Position = (instanced != 0 ? instanceMVP : MVP) * vec4(vertexPosition, 1.0);
  UV = vertexUV;
}
