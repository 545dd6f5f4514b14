// Vertex colours times the material colour, no lighting.
#ifdef VERTEX_SHADER
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProjection * (ModelMatrix() * vec4(aPosition, 1.0));
}
#endif
#ifdef FRAGMENT_SHADER
in vec4 vColor;
out vec4 fragColor;
uniform vec4 _Color;
void main() { fragColor = vColor * _Color; }
#endif
