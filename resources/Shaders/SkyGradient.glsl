// Two-colour vertical gradient over the mesh's uv: _Color at the bottom, _Color2 at the top.
#ifdef VERTEX_SHADER
out float vT;
void main() {
    vT = aUv.y;
    gl_Position = uViewProjection * (ModelMatrix() * vec4(aPosition, 1.0));
}
#endif
#ifdef FRAGMENT_SHADER
in float vT;
out vec4 fragColor;
uniform vec4 _Color;
uniform vec4 _Color2;
void main() { fragColor = mix(_Color, _Color2, clamp(vT, 0.0, 1.0)); }
#endif
