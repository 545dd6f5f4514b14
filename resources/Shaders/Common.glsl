// Shared by every shader: the vertex layout the renderer feeds.
// Per vertex: position, normal, uv, colour. Per instance: model matrix and normal matrix columns
// (the renderer sets them as constants for geometry that is already in world space).
#ifdef VERTEX_SHADER
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aModel0;
layout(location = 5) in vec4 aModel1;
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;
layout(location = 8) in vec3 aNormal0;
layout(location = 9) in vec3 aNormal1;
layout(location = 10) in vec3 aNormal2;
uniform mat4 uViewProjection;
mat4 ModelMatrix() { return mat4(aModel0, aModel1, aModel2, aModel3); }
mat3 NormalMatrix() { return mat3(aNormal0, aNormal1, aNormal2); }
#endif
