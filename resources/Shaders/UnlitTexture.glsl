// Texture times material colour times vertex colour; trails and particles use it with blending.
#ifdef VERTEX_SHADER
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * (ModelMatrix() * vec4(aPosition, 1.0));
}
#endif
#ifdef FRAGMENT_SHADER
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D _MainTex;
uniform vec4 _Color;
void main() { fragColor = texture(_MainTex, vUv) * _Color * vColor; }
#endif
