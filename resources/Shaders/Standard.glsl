// Lit surface: one directional light plus ambient, a simple specular lobe, emission and a height fog band.
#ifdef VERTEX_SHADER
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
    vec4 world = ModelMatrix() * vec4(aPosition, 1.0);
    vWorldPos = world.xyz;
    vNormal = NormalMatrix() * aNormal;
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * world;
}
#endif
#ifdef FRAGMENT_SHADER
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _EmissionColor;
uniform float _Glossiness;
uniform float _Metallic;
uniform vec4 _HeightFogColor;
uniform float _HeightFogStart;
uniform float _HeightFogEnd;
uniform float uEmission;
uniform vec3 uLightDir;     // towards the light
uniform vec3 uLightColor;   // colour times intensity
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
void main() {
    vec4 albedo = texture(_MainTex, vUv) * _Color * vColor;
    vec3 n = normalize(vNormal);
    vec3 v = normalize(uCameraPos - vWorldPos);
    vec3 h = normalize(uLightDir + v);
    float ndl = max(dot(n, uLightDir), 0.0);
    vec3 diffuse = albedo.rgb * (1.0 - 0.9 * _Metallic);
    vec3 specColor = mix(vec3(0.04), albedo.rgb, _Metallic);
    float shininess = exp2(10.0 * _Glossiness + 1.0);
    float specular = pow(max(dot(n, h), 0.0), shininess) * _Glossiness * (shininess + 8.0) / 32.0;
    vec3 color = diffuse * (uAmbient + uLightColor * ndl) + specColor * specular * uLightColor * ndl;
    color += uEmission * _EmissionColor.rgb;
    if (_HeightFogEnd > _HeightFogStart) {
        float t = clamp((vWorldPos.y - _HeightFogStart) / (_HeightFogEnd - _HeightFogStart), 0.0, 1.0);
        color = mix(_HeightFogColor.rgb, color, t);
    }
    fragColor = vec4(color, albedo.a);
}
#endif
