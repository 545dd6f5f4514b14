// OpenGL 3.3 core renderer. Opaque renderers are batched per (material, mesh) and drawn instanced with
// per-instance matrices; the sky draws after them so hidden sky pixels are never shaded; trails,
// particles and blended meshes follow, back to front.
#include "runtime/desktop/gl_renderer.h"

#include "runtime/desktop/picture_digest.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include <epoxy/gl.h>

namespace hl {

namespace {

// One vertex as it lies in the vertex buffers: twelve floats in the order that SetVertexLayout
// describes to GL. Meshes, trails and particles share this layout, so one set of shaders can draw
// them all.
struct Vertex {
    float position[3];
    float normal[3];
    float uv[2];
    float color[4];
};
// The stride and the buffer sizes come from sizeof, so padding or a new field must not slip in
// unnoticed.
static_assert(sizeof(Vertex) == 48);

// Per-instance data: a 4x4 model matrix (64 bytes) followed by a 3x3 normal matrix (36 bytes),
// both column by column. PointInstanceAttributes has these offsets written out as numbers, so a
// change here must be made there too.
struct InstanceData {
    float model[16];
    float normal[9];
};
static_assert(sizeof(InstanceData) == 100);

enum class UniformKind { Color, Float, Texture };
// One row of the property table. Which default counts depends on kind: defaultColor for Color,
// defaultFloat for Float, and neither for Texture, where the white texture is used.
struct UniformSpec {
    const char* name;
    UniformKind kind;
    Color defaultColor;
    float defaultFloat;
};
// Every material property a shader may read, with the value it has when the material does not set it.
const UniformSpec kUniforms[] = {
    {"_Color", UniformKind::Color, Color::White(), 0},
    {"_Color2", UniformKind::Color, Color::White(), 0},
    {"_EmissionColor", UniformKind::Color, Color::Black(), 0},
    {"_HeightFogColor", UniformKind::Color, Color::White(), 0},
    {"_Glossiness", UniformKind::Float, {}, 0.5f},
    {"_Metallic", UniformKind::Float, {}, 0.0f},
    {"_HeightFogStart", UniformKind::Float, {}, 0.0f},
    {"_HeightFogEnd", UniformKind::Float, {}, 0.0f},
    {"_MainTex", UniformKind::Texture, {}, 0},
};
constexpr int kUniformCount = static_cast<int>(sizeof(kUniforms) / sizeof(kUniforms[0]));

// A linked program with its uniform locations. A location of -1 means that the shader does not use
// that uniform; locations runs parallel to kUniforms.
struct ShaderProgram {
    std::string name;
    GLuint program = 0;
    GLint viewProjection = -1, lightDir = -1, lightColor = -1, ambient = -1, cameraPos = -1, emission = -1;
    GLint locations[kUniformCount];
};

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    bool reversedWinding = false;  // front faces wound the other way round from the builtin cube
};

// Meshes come wound either way (the builtin cube and quad differ); the normals say which side is the front.
bool HasReversedWinding(const std::vector<Vector3>& pos, const std::vector<Vector3>& normals,
                        const std::vector<std::uint32_t>& idx) {
    // Without a normal for every vertex the front side cannot be told, and the mesh counts as
    // wound the usual way.
    if (normals.size() < pos.size()) return false;
    double sum = 0;
    for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
        const Vector3 a = pos[idx[t]], b = pos[idx[t + 1]], c = pos[idx[t + 2]];
        const Vector3 n = normals[idx[t]] + normals[idx[t + 1]] + normals[idx[t + 2]];
        // Each triangle votes with its face direction against its summed normals, weighted by its
        // area. For (0,0,0), (1,0,0), (0,1,0) the cross product is (0,0,1); with normals of
        // (0,0,-1) the vote is -3, which means not reversed. Adding up the votes keeps a few odd
        // triangles from deciding.
        sum += glm::dot(glm::cross(b - a, c - a), n);
    }
    return sum > 0;
}

// The GL objects behind one RenderTexture, with the size they were allocated for. An fbo of 0
// marks a slot that is new or released.
struct Framebuffer {
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
};

// Maps a material's shader name to the file name under Shaders/. A name that is not listed gives
// null.
const char* ShaderFile(const std::string& shader) {
    if (shader == "Standard") return "Standard";
    if (shader == "Unlit/VertexColor") return "UnlitVertexColor";
    if (shader == "Sky/Gradient") return "SkyGradient";
    if (shader == "Unlit/Texture") return "UnlitTexture";
    return nullptr;
}

std::string ReadText(const std::string& file, bool& ok) {
    std::ifstream in(file, std::ios::binary);
    ok = static_cast<bool>(in);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Returns 0 on failure, a value GL does not hand out for a shader, so the caller can test the
// result directly. The name is needed just for the log.
GLuint Compile(GLenum stage, const std::string& source, const std::string& name) {
    GLuint s = glCreateShader(stage);
    const char* src = source.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        LogError("Shader {} ({}) does not compile: {}", name, stage == GL_VERTEX_SHADER ? "vertex" : "fragment", log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

void WriteMatrix(const Matrix4& m, InstanceData& out) {
    std::memcpy(out.model, &m[0][0], sizeof out.model);
    const Vector3 c0(m[0]), c1(m[1]), c2(m[2]);
    // Cofactor matrix: the inverse transpose up to scale, defined even for a flat (zero) scale.
    Vector3 n0 = glm::cross(c1, c2), n1 = glm::cross(c2, c0), n2 = glm::cross(c0, c1);
    // The dot product is the determinant. The cofactors carry its sign, so a mirrored object would
    // get its normals pointing inwards unless they are flipped back. A scale of (2,1,1) gives
    // columns of length 1, 2 and 2, which is twice the inverse transpose (0.5, 1, 1); the
    // directions are right but the lengths are not normalised.
    if (glm::dot(c0, n0) < 0) {
        n0 = -n0;
        n1 = -n1;
        n2 = -n2;
    }
    const Vector3 cols[3] = {n0, n1, n2};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out.normal[i * 3 + j] = cols[i][j];
}

void SetConstantInstance() {
    // Geometry already in world space: identity model and normal matrices as constant attributes.
    for (int i = 0; i < 4; ++i) glVertexAttrib4f(4 + i, i == 0, i == 1, i == 2, i == 3);
    // Attributes 4 to 10 are not enabled as arrays in the dynamic vertex array, so GL reads these
    // constant values for every vertex.
    for (int i = 0; i < 3; ++i) glVertexAttrib3f(8 + i, i == 0, i == 1, i == 2);
}

// Records the layout for the buffer now bound to GL_ARRAY_BUFFER in the vertex array now bound, so
// both must be bound before the call. Attributes 0 to 3 are position, normal, uv and colour; 4 to
// 10 are left to the instance matrices.
void SetVertexLayout() {
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, color)));
}

// Moves the instance attributes to a starting instance, because OpenGL 3.3 draw calls have no
// base-instance argument. Needs the mesh's vertex array and the instance buffer bound. For
// firstInstance 3 the base is 300: the model columns start at 300, 316, 332 and 348, the normal
// columns at 364, 376 and 388.
void PointInstanceAttributes(std::size_t firstInstance) {
    const GLsizei stride = sizeof(InstanceData);
    const std::size_t base = firstInstance * sizeof(InstanceData);
    for (int i = 0; i < 4; ++i) {
        glVertexAttribPointer(4 + i, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + 16 * i));
    }
    for (int i = 0; i < 3; ++i) {
        glVertexAttribPointer(8 + i, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + 64 + 12 * i));
    }
}

}  // namespace

// The renderer's GL objects and scratch lists. The GL objects are created by Init or on first use
// and freed in Shutdown; the scratch lists are refilled for each camera or frame, so nothing in
// them may be relied on across calls.
struct GlRenderer::Impl {
    std::unordered_map<std::string, ShaderProgram> shaders;
    // Handles carry this renderer's id in their top bits, so a mesh or target seen by two renderers
    // (a window and an offscreen context) is uploaded again rather than looked up in the wrong table.
    std::uint32_t id = 0;
    std::vector<GpuMesh> meshes;  // index = low bits of Mesh::gpuHandle - 1
    std::vector<Framebuffer> framebuffers;  // index = low bits of RenderTexture::gpuHandle - 1
    static constexpr std::uint32_t IndexBits = 20;
    // Takes the count after the push, so the first entry has 1 in its low bits. With id 3 and five
    // entries the handle is 3 * 1048576 + 5 = 3145733, and IndexOf turns it back into index 4. The
    // low 20 bits have room for 1048575 entries.
    std::uint32_t MakeHandle(std::size_t count) const { return id << IndexBits | static_cast<std::uint32_t>(count); }
    // The index for a handle of ours, or -1.
    long IndexOf(std::uint32_t handle, std::size_t size) const {
        if (handle == 0 || handle >> IndexBits != id) return -1;
        // Low bits of zero wrap round to the largest unsigned value here, which the size check
        // then rejects.
        const std::uint32_t index = (handle & ((1u << IndexBits) - 1)) - 1;
        return index < size ? static_cast<long>(index) : -1;
    }
    // GL names of the uploaded textures, kept so that Shutdown can delete them.
    // Texture2D::gpuHandle holds such a name itself, not a handle from MakeHandle.
    std::vector<GLuint> textures;
    GLuint whiteTexture = 0;
    GLuint instanceBuffer = 0;
    // Counted in instances, not bytes; quadCapacity likewise counts quads.
    std::size_t instanceCapacity = 0;
    GLuint dynamicVao = 0, dynamicVbo = 0, quadIbo = 0;
    std::size_t quadCapacity = 0;
    std::shared_ptr<Material> defaultMaterial = std::make_shared<Material>("Standard");
    std::shared_ptr<Material> defaultParticleMaterial;
    // Names already reported, so that an unknown shader is logged once and not on every frame.
    std::vector<std::string> warnedShaders;

    // Per-frame scratch, kept between frames so drawing does not allocate.
    struct Item {
        int queue;
        int sortingOrder;
        const Material* material;
        const Mesh* mesh;
        bool mirrored;
        float distance;
        Renderer* renderer;
        int kind;  // 0 mesh, 1 trail, 2 particles
        int group;  // opaque batch, numbered front to back
        Matrix4 model;
    };
    // What opaque items must share to go into one instanced draw. Mirrored is part of it because
    // the front-face winding is set per draw call.
    struct Group {
        int queue;
        const Material* material;
        const Mesh* mesh;
        bool mirrored;
    };
    std::vector<Item> items;
    std::vector<Group> groups;
    std::vector<InstanceData> instances;
    std::vector<Vertex> dynamicVertices;
    std::vector<TrailRenderer::Vertex> ribbon;
    std::vector<Camera*> cameras;

    // Unknown names fall back to Standard; null comes back just when that is not loaded either.
    // The pointers stay valid while other shaders are added, as unordered_map does not move its
    // elements, so callers may compare them to see whether the program changed.
    ShaderProgram* Program(const std::string& shader) {
        auto it = shaders.find(shader);
        if (it != shaders.end()) return &it->second;
        if (std::find(warnedShaders.begin(), warnedShaders.end(), shader) == warnedShaders.end()) {
            LogWarning("Unknown shader \"{}\"; drawing with Standard.", shader);
            warnedShaders.push_back(shader);
        }
        it = shaders.find("Standard");
        return it == shaders.end() ? nullptr : &it->second;
    }

    // Returns the GPU copy of a mesh, creating it on first use and filling it again when the
    // mesh's revision has moved on. The pointer leads into the meshes vector, so it holds just
    // until the next Upload, which may grow that vector.
    GpuMesh* Upload(const Mesh& mesh) {
        if (mesh.positions.empty()) return nullptr;
        if (IndexOf(mesh.gpuHandle, meshes.size()) < 0) {
            GpuMesh m;
            glGenVertexArrays(1, &m.vao);
            glGenBuffers(1, &m.vbo);
            glGenBuffers(1, &m.ibo);
            glBindVertexArray(m.vao);
            glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
            SetVertexLayout();
            // The element buffer binding is part of the vertex array, so binding this vertex array
            // later brings the indices along.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
            glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
            for (int i = 4; i <= 10; ++i) {
                glEnableVertexAttribArray(i);
                // A divisor of 1 advances these attributes once per instance instead of once per
                // vertex.
                glVertexAttribDivisor(i, 1);
            }
            PointInstanceAttributes(0);
            glBindVertexArray(0);
            meshes.push_back(m);
            mesh.gpuHandle = MakeHandle(meshes.size());
            mesh.gpuRevision = mesh.revision + 1;  // force the first fill
        }
        GpuMesh& m = meshes[static_cast<std::size_t>(IndexOf(mesh.gpuHandle, meshes.size()))];
        if (mesh.gpuRevision != mesh.revision) {
            std::vector<Vertex> verts(mesh.positions.size());
            for (std::size_t i = 0; i < verts.size(); ++i) {
                Vertex& v = verts[i];
                const Vector3 p = mesh.positions[i];
                // Normals, uvs and colours may be shorter than the positions; the vertices past
                // their end get fixed defaults.
                const Vector3 n = i < mesh.normals.size() ? mesh.normals[i] : Vector3(0, 0, -1);
                const Vector2 uv = i < mesh.uvs.size() ? mesh.uvs[i] : Vector2(0);
                const Color c = i < mesh.colors.size() ? mesh.colors[i] : Color::White();
                v = {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}, {c.r, c.g, c.b, c.a}};
            }
            std::vector<std::uint32_t> idx;
            idx.reserve(mesh.indices.size());
            // Copies whole triangles and drops those that point past the vertices, which would
            // make GL read outside the buffer. One or two leftover indices are ignored.
            for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
                const std::uint32_t a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
                if (a < verts.size() && b < verts.size() && c < verts.size()) idx.insert(idx.end(), {a, b, c});
            }
            // Dividing and multiplying by 3 rounds down to whole triangles: 7 indices count as 6,
            // so a leftover index alone gives no warning.
            if (idx.size() != mesh.indices.size() / 3 * 3)
                LogWarning("Mesh {} has indices past its vertices; those triangles are dropped.", mesh.name());
            // A mesh without indices is read as a plain list, three vertices to a triangle.
            if (mesh.indices.empty())
                for (std::uint32_t i = 0; i + 2 < verts.size(); i += 3) idx.insert(idx.end(), {i, i + 1, i + 2});
            // Unbound first, so that the element buffer bindings below are not recorded in
            // whichever vertex array happens to be current.
            glBindVertexArray(0);
            glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(Vertex)), verts.data(), GL_STATIC_DRAW);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
            m.indexCount = static_cast<GLsizei>(idx.size());
            m.reversedWinding = HasReversedWinding(mesh.positions, mesh.normals, idx);
            mesh.gpuRevision = mesh.revision;
        }
        return &m;
    }

    // Gives the GL name for a texture and uploads it when it is new or its revision has changed.
    // Missing, empty or unreadable textures give the white one. It may bind the texture on the
    // active unit along the way, so the caller has to choose the unit first.
    GLuint Texture(const Texture2D* tex) {
        if (!tex || tex->width <= 0 || tex->height <= 0) return whiteTexture;
        if (tex->gpuHandle != 0 && tex->gpuRevision == tex->revision) {
            glBindTexture(GL_TEXTURE_2D, tex->gpuHandle);
            return tex->gpuHandle;
        }
        if (!tex->LoadPixels()) return whiteTexture;
        if (tex->gpuHandle == 0) {
            GLuint id = 0;
            glGenTextures(1, &id);
            textures.push_back(id);
            tex->gpuHandle = id;
            tex->gpuRevision = tex->revision + 1;
        }
        glBindTexture(GL_TEXTURE_2D, tex->gpuHandle);
        if (tex->gpuRevision != tex->revision) {
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex->width, tex->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, tex->pixels.data());
            const GLint filter = tex->filter == Texture2D::Filter::Point ? GL_NEAREST : GL_LINEAR;
            const GLint wrap = tex->wrap == Texture2D::Wrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
            // Both filters avoid mipmaps, as only level 0 is uploaded. GL's default minifying
            // filter expects a full mipmap chain and would treat the texture as incomplete.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
            tex->gpuRevision = tex->revision;
            tex->ReleaseDecodedPixels();  // on the GPU now; a file texture can decode again if need be
        }
        return tex->gpuHandle;
    }

    // Sets every property that the program uses, including those the material leaves out. Uniform
    // values stay in the program between draws, so a skipped one would keep the value of the
    // material drawn before. The program must already be in use.
    void ApplyMaterial(const ShaderProgram& p, const Material& m) {
        for (int i = 0; i < kUniformCount; ++i) {
            const GLint loc = p.locations[i];
            if (loc < 0) continue;
            const UniformSpec& u = kUniforms[i];
            switch (u.kind) {
                case UniformKind::Color: {
                    auto it = m.colors().find(u.name);
                    const Color c = it == m.colors().end() ? u.defaultColor : it->second;
                    glUniform4f(loc, c.r, c.g, c.b, c.a);
                    break;
                }
                case UniformKind::Float: {
                    auto it = m.floats().find(u.name);
                    glUniform1f(loc, it == m.floats().end() ? u.defaultFloat : it->second);
                    break;
                }
                case UniformKind::Texture: {
                    auto it = m.textures().find(u.name);
                    // Chosen before the call to Texture, which binds on the active unit. The table
                    // has a single texture property, so unit 0 is enough; a second one would need
                    // a unit of its own.
                    glActiveTexture(GL_TEXTURE0);
                    glBindTexture(GL_TEXTURE_2D, Texture(it == m.textures().end() ? nullptr : it->second.get()));
                    glUniform1i(loc, 0);
                    break;
                }
            }
        }
        if (p.emission >= 0) glUniform1f(p.emission, m.IsKeywordEnabled("_EMISSION") ? 1.0f : 0.0f);
    }

    // Grows to at least twice the old size so that a slowly rising count does not reallocate each
    // time: from 1024, a need of 1100 gives 2048 and a need of 3000 gives 3000. New storage drops
    // the old contents, so this must come before the instance data is written. The buffer keeps
    // its name, so existing vertex arrays still refer to it.
    void EnsureInstanceCapacity(std::size_t count) {
        if (count <= instanceCapacity) return;
        instanceCapacity = std::max<std::size_t>(count, instanceCapacity * 2);
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity * sizeof(InstanceData)), nullptr, GL_STREAM_DRAW);
    }

    // Makes sure the shared index buffer covers this many quads, each of four vertices in a row
    // split into two triangles. Quad 1 gets 4, 5, 6 and 4, 6, 7. When it grows the buffer it
    // leaves no vertex array bound, so the caller has to bind its own again.
    void EnsureQuadIndices(std::size_t quads) {
        if (quads <= quadCapacity) return;
        quadCapacity = std::max<std::size_t>(quads, quadCapacity * 2);
        std::vector<std::uint32_t> idx;
        idx.reserve(quadCapacity * 6);
        for (std::uint32_t q = 0; q < quadCapacity; ++q) {
            const std::uint32_t b = q * 4;
            idx.insert(idx.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
        }
        glBindVertexArray(dynamicVao);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
        glBindVertexArray(0);
    }

    // Builds one program from a file that holds both stages, told apart by a define. The name must
    // be one that ShaderFile knows, since its result is used without a check. The program enters
    // the table after it has linked, so a failure leaves no entry.
    bool LoadShader(const std::string& shaderName, const std::string& common) {
        const char* file = ShaderFile(shaderName);
        bool ok = false;
        const std::string path = Resources::FilePath(std::string("Shaders/") + file, ".glsl");
        const std::string body = ReadText(path, ok);
        if (!ok) {
            LogError("Missing shader file {}.", path);
            return false;
        }
        auto source = [&](const char* stage) {
            // The version line has to come first in GLSL. The #line directive restarts the count
            // after the common part, so error messages give line numbers of the shader's own file.
            return std::string("#version 330 core\n#define ") + stage + "\n" + common + "\n#line 1\n" + body;
        };
        GLuint vs = Compile(GL_VERTEX_SHADER, source("VERTEX_SHADER"), shaderName);
        GLuint fs = Compile(GL_FRAGMENT_SHADER, source("FRAGMENT_SHADER"), shaderName);
        // Both stages are compiled before this check, so one run logs the errors of both.
        if (!vs || !fs) {
            if (vs) glDeleteShader(vs);
            if (fs) glDeleteShader(fs);
            return false;
        }
        ShaderProgram p;
        p.name = shaderName;
        p.program = glCreateProgram();
        glAttachShader(p.program, vs);
        glAttachShader(p.program, fs);
        glLinkProgram(p.program);
        // The program keeps attached shaders alive; deleting them now means that they go together
        // with the program.
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint linked = 0;
        glGetProgramiv(p.program, GL_LINK_STATUS, &linked);
        if (!linked) {
            char log[2048];
            glGetProgramInfoLog(p.program, sizeof log, nullptr, log);
            LogError("Shader {} does not link: {}", shaderName, log);
            glDeleteProgram(p.program);
            return false;
        }
        p.viewProjection = glGetUniformLocation(p.program, "uViewProjection");
        p.lightDir = glGetUniformLocation(p.program, "uLightDir");
        p.lightColor = glGetUniformLocation(p.program, "uLightColor");
        p.ambient = glGetUniformLocation(p.program, "uAmbient");
        p.cameraPos = glGetUniformLocation(p.program, "uCameraPos");
        p.emission = glGetUniformLocation(p.program, "uEmission");
        for (int i = 0; i < kUniformCount; ++i) p.locations[i] = glGetUniformLocation(p.program, kUniforms[i].name);
        shaders[shaderName] = p;
        return true;
    }
};

// Makes no GL calls, so a renderer can be built before there is a context; the GL work begins in
// Init.
GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {
    static std::uint32_t nextId = 0;
    // Gives ids from 1 to 4095, which fit in the 12 bits above the index. Zero is left out so that
    // a handle of ours is never 0, the value that stands for no upload yet.
    impl_->id = nextId++ % 4095u + 1u;
    auto m = std::make_shared<Material>("Unlit/Texture");
    m->SetBlend(Material::Blend::Alpha);
    m->SetRenderQueue(Material::QueueTransparent);
    impl_->defaultParticleMaterial = m;
}

// Only takes the renderer out of use as the current backend. The GL objects are freed by Shutdown,
// which needs their context to be current still.
GlRenderer::~GlRenderer() {
    if (RenderBackend::current() == this) RenderBackend::SetCurrent(nullptr);
}

// glGetString gives null when it fails, and the name is then "unknown".
std::string GlRenderer::RendererName() {
    const GLubyte* s = glGetString(GL_RENDERER);
    return s ? reinterpret_cast<const char*>(s) : "unknown";
}

// Loads the four shaders and creates the shared GL objects; the context must be current. The
// instance buffer has to exist before the first Upload, because each mesh's vertex array is
// pointed at it. Any shader that fails to load ends the set-up at once.
bool GlRenderer::Init() {
    Impl& d = *impl_;
    bool ok = false;
    const std::string common = ReadText(Resources::FilePath("Shaders/Common", ".glsl"), ok);
    if (!ok) {
        LogError("Missing shader file {}.", Resources::FilePath("Shaders/Common", ".glsl"));
        return false;
    }
    for (const char* name : {"Standard", "Unlit/VertexColor", "Sky/Gradient", "Unlit/Texture"})
        if (!d.LoadShader(name, common)) return false;

    glGenTextures(1, &d.whiteTexture);
    glBindTexture(GL_TEXTURE_2D, d.whiteTexture);
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenBuffers(1, &d.instanceBuffer);
    d.EnsureInstanceCapacity(1024);

    glGenVertexArrays(1, &d.dynamicVao);
    glGenBuffers(1, &d.dynamicVbo);
    glGenBuffers(1, &d.quadIbo);
    glBindVertexArray(d.dynamicVao);
    // glVertexAttribPointer takes its source from the buffer bound here, so every later draw with
    // this vertex array reads dynamicVbo.
    glBindBuffer(GL_ARRAY_BUFFER, d.dynamicVbo);
    SetVertexLayout();
    glBindVertexArray(0);
    d.EnsureQuadIndices(1024);

    d.items.reserve(1024);
    d.groups.reserve(64);
    d.instances.reserve(1024);
    d.dynamicVertices.reserve(4096);
    d.ribbon.reserve(512);
    // GL keeps an error until it is asked for, so this one check covers all the calls above, and
    // also picks up an error that was pending before them.
    ready_ = glGetError() == GL_NO_ERROR;
    if (!ready_) LogError("The renderer's GL set-up failed.");
    return ready_;
}

void GlRenderer::Shutdown() {
    Impl& d = *impl_;
    for (auto& [name, p] : d.shaders) glDeleteProgram(p.program);
    d.shaders.clear();
    for (GpuMesh& m : d.meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    // Meshes and textures that outlive the context must upload again in a new one.
    for (Renderer* r : Renderer::all())
        if (auto* mr = dynamic_cast<MeshRenderer*>(r); mr && mr->mesh) mr->mesh->gpuHandle = 0;
    // The builtin shapes may be in use by no renderer at the moment, so the loop above would miss
    // them.
    for (const char* shape : {"Cube", "Quad"}) MeshRenderer::BuiltinMesh(shape)->gpuHandle = 0;
    d.meshes.clear();
    for (Framebuffer& f : d.framebuffers) {
        glDeleteFramebuffers(1, &f.fbo);
        glDeleteTextures(1, &f.color);
        glDeleteRenderbuffers(1, &f.depth);
    }
    d.framebuffers.clear();
    if (!d.textures.empty()) glDeleteTextures(static_cast<GLsizei>(d.textures.size()), d.textures.data());
    d.textures.clear();
    glDeleteTextures(1, &d.whiteTexture);
    glDeleteBuffers(1, &d.instanceBuffer);
    glDeleteVertexArrays(1, &d.dynamicVao);
    glDeleteBuffers(1, &d.dynamicVbo);
    glDeleteBuffers(1, &d.quadIbo);
    // With the old capacities left in place, another Init would skip allocating storage for its
    // new, empty buffers.
    d.instanceCapacity = d.quadCapacity = 0;
    ready_ = false;
}

// Hashes the cameras, the main light, the ambient colour and the enabled renderers, so that an
// unchanged scene gives the same value again. Trails and particles are not hashed by content; they
// are reported through moving instead. That flag is raised but not cleared here, so the caller
// must start it at false.
std::uint64_t GlRenderer::SceneDigest(bool& moving) {
    PictureDigest h;
    Camera::ActiveCameras(impl_->cameras);
    for (const Camera* c : impl_->cameras) {
        h.Add(c);
        h.Add(c->worldToCameraMatrix());
        h.Add(c->clearColor);
        h.Add(c->rect);
        h.Add(c->orthographic, c->orthographicSize, c->fieldOfView, c->nearClipPlane, c->farClipPlane);
        h.Add(c->cullingMask, c->clearFlags);
    }
    if (const Light* light = Light::main()) {
        h.Add(light->transform().rotation());
        h.Add(light->color, light->intensity);
    }
    h.Add(RenderSettings::ambientLight);
    for (const Renderer* r : Renderer::all()) {
        if (!r->isActiveAndEnabled()) continue;
        h.Add(r, r->gameObject().layer(), r->sortingOrder);
        if (const auto* mr = dynamic_cast<const MeshRenderer*>(r)) {
            h.Add(mr->mesh.get(), mr->mesh ? mr->mesh->revision : 0u);
            h.Add(r->transform().localToWorldMatrix());
            if (const Material* m = mr->sharedMaterial.get()) {
                h.Add(m, m->revision);
                // A texture has a revision of its own, so new pixels under an unchanged material
                // still change the digest.
                for (const auto& [name, tex] : m->textures()) h.Add(tex.get(), tex ? tex->revision : 0u);
            }
        } else if (const auto* tr = dynamic_cast<const TrailRenderer*>(r)) {
            // A trail whose points all lie on its head (an idle emitter) has no length and draws nothing.
            const auto& pts = tr->points();
            moving = moving || std::any_of(pts.begin(), pts.end(),
                                           [&](const TrailRenderer::Point& p) { return p.position != pts.back().position; });
        } else if (const auto* ps = dynamic_cast<const ParticleSystem*>(r)) {
            moving = moving || ps->particleCount() > 0;
        }
    }
    return h.value();
}

// Draws all active cameras into one framebuffer, in the order ActiveCameras gives them. The
// statistics are reset here and not in RenderCamera, so they add up over the cameras of a frame.
// With no camera the target is cleared to black rather than left with its old picture.
void GlRenderer::RenderCameras(unsigned fbo, int width, int height) {
    stats_ = {};
    Camera::ActiveCameras(impl_->cameras);
    if (impl_->cameras.empty()) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, width, height);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    for (Camera* c : impl_->cameras) RenderCamera(*c, fbo, width, height);
}

// Draws the scene for one camera: it clears the camera's rectangle, collects the visible
// renderers, sorts them into batches, uploads the instance matrices once and then walks the sorted
// list. The lists in Impl are shared by all calls, so one call must end before another begins. The
// framebuffer stays bound afterwards.
void GlRenderer::RenderCamera(Camera& camera, unsigned fbo, int width, int height) {
    if (!ready_) return;
    Impl& d = *impl_;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    // The camera's rect is in fractions of the target: on a width of 1280, an x of 0.25 and a
    // width of 0.5 give a viewport from 320 that is 640 wide.
    const int vx = static_cast<int>(camera.rect.x * width), vy = static_cast<int>(camera.rect.y * height);
    // At least one pixel, because the aspect ratio below divides by the height.
    const int vw = std::max(1, static_cast<int>(camera.rect.width * width));
    const int vh = std::max(1, static_cast<int>(camera.rect.height * height));
    glViewport(vx, vy, vw, vh);
    glEnable(GL_SCISSOR_TEST);
    // glClear ignores the viewport but obeys the scissor, so this keeps one camera's clear from
    // wiping another's part of the picture.
    glScissor(vx, vy, vw, vh);
    // Clears obey the write masks as well; with depth writes off, the old depth would stay.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (camera.clearFlags == CameraClearFlags::SolidColor) {
        const Color c = camera.clearColor;
        glClearColor(c.r, c.g, c.b, c.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (camera.clearFlags == CameraClearFlags::Depth) {
        glClear(GL_DEPTH_BUFFER_BIT);
    }

    // The camera's aspect must follow this target even when it has no target texture of its own.
    Matrix4 projection;
    {
        const float aspect = static_cast<float>(vw) / static_cast<float>(vh);
        projection = camera.orthographic
                         ? glm::ortho(-camera.orthographicSize * aspect, camera.orthographicSize * aspect,
                                      -camera.orthographicSize, camera.orthographicSize, camera.nearClipPlane,
                                      camera.farClipPlane)
                         : glm::perspective(glm::radians(camera.fieldOfView), aspect, camera.nearClipPlane,
                                            camera.farClipPlane);
    }
    const Matrix4 viewProjection = projection * camera.worldToCameraMatrix();
    const Vector3 camPos = camera.transform().position();
    const Quaternion camRot = camera.transform().rotation();
    const Vector3 camForward = camRot * Vector3(0, 0, 1);

    // Collect what this camera sees.
    d.items.clear();
    for (Renderer* r : Renderer::all()) {
        if (!r->isActiveAndEnabled()) continue;
        // The low five bits of the layer select a bit of the mask, which keeps the shift between 0
        // and 31. Layer 5 is visible when the mask contains 32.
        if (((camera.cullingMask >> (r->gameObject().layer() & 31)) & 1u) == 0) continue;
        Impl::Item it{};
        it.renderer = r;
        it.sortingOrder = r->sortingOrder;
        const Transform& t = r->transform();
        if (auto* mr = dynamic_cast<MeshRenderer*>(r)) {
            if (!mr->mesh || mr->mesh->positions.empty()) continue;
            it.kind = 0;
            it.mesh = mr->mesh.get();
            it.material = mr->sharedMaterial ? mr->sharedMaterial.get() : d.defaultMaterial.get();
            it.model = t.localToWorldMatrix();
            // A negative determinant, as from a scale of (-1,1,1), turns the triangles' winding
            // round; the draw loop makes up for it.
            it.mirrored = glm::determinant(glm::mat3(it.model)) < 0;
        } else if (auto* tr = dynamic_cast<TrailRenderer*>(r)) {
            if (tr->positionCount() < 2) continue;
            it.kind = 1;
            it.material = tr->sharedMaterial ? tr->sharedMaterial.get() : d.defaultParticleMaterial.get();
        } else if (auto* ps = dynamic_cast<ParticleSystem*>(r)) {
            if (ps->particleCount() == 0) continue;
            it.kind = 2;
            it.material = ps->sharedMaterial ? ps->sharedMaterial.get() : d.defaultParticleMaterial.get();
        } else {
            continue;
        }
        it.queue = it.material->renderQueue();
        // Trails and particles are drawn blended whatever their material says, so they are moved
        // up to the transparent queue at least. That also keeps them out of the opaque grouping
        // below, which looks at meshes.
        if (it.kind != 0) it.queue = std::max(it.queue, Material::QueueTransparent);
        // Depth along the viewing direction rather than straight-line distance. It is negative for
        // what lies behind the camera.
        it.distance = glm::dot(t.position() - camPos, camForward);
        d.items.push_back(it);
    }
    // Opaque batches go front to back by their nearest member, so the software rasteriser's early depth
    // test rejects what lies behind (the deeper wall blocks, mostly). Transparent ones go back to front.
    std::sort(d.items.begin(), d.items.end(), [](const Impl::Item& a, const Impl::Item& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        return a.queue >= Material::QueueTransparent ? a.distance > b.distance : a.distance < b.distance;
    });
    // Numbers the batches in the order their nearest members appear. With wall A at 2, B at 3 and
    // a second A at 9, A becomes group 0 and B group 1, so the next sort gives A, A, B: two draw
    // calls instead of three.
    d.groups.clear();
    for (Impl::Item& it : d.items) {
        if (it.queue >= Material::QueueTransparent) {
            it.group = 0;
            continue;
        }
        auto same = [&it](const Impl::Group& g) {
            return g.queue == it.queue && g.material == it.material && g.mesh == it.mesh && g.mirrored == it.mirrored;
        };
        auto found = std::find_if(d.groups.begin(), d.groups.end(), same);
        if (found == d.groups.end()) {
            d.groups.push_back({it.queue, it.material, it.mesh, it.mirrored});
            it.group = static_cast<int>(d.groups.size()) - 1;
        } else {
            it.group = static_cast<int>(found - d.groups.begin());
        }
    }
    // (std::sort with the full key: stable_sort would take a heap buffer every frame.)
    std::sort(d.items.begin(), d.items.end(), [](const Impl::Item& a, const Impl::Item& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.queue >= Material::QueueTransparent) {
            // For blended items the sorting order comes before distance; it plays no part for
            // opaque ones.
            if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
            return a.distance > b.distance;
        }
        if (a.group != b.group) return a.group < b.group;
        return a.distance < b.distance;
    });

    // Instance data for every mesh item, in draw order.
    d.instances.resize(d.items.size());
    for (std::size_t i = 0; i < d.items.size(); ++i)
        if (d.items[i].kind == 0) WriteMatrix(d.items[i].model, d.instances[i]);
    d.EnsureInstanceCapacity(d.instances.size());
    glBindBuffer(GL_ARRAY_BUFFER, d.instanceBuffer);
    if (!d.instances.empty())
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(d.instances.size() * sizeof(InstanceData)), d.instances.data());

    Light* light = Light::main();
    // Without a main light the light colour stays zero, which leaves the ambient colour as the
    // scene's lighting.
    Vector3 lightDir(0, 1, 0), lightColor(0);
    if (light) {
        // The light shines along its forward axis; the shaders get the opposite direction, towards
        // the light.
        lightDir = -(light->transform().rotation() * Vector3(0, 0, 1));
        lightColor = Vector3(light->color.r, light->color.g, light->color.b) * light->intensity;
    }
    const Color amb = RenderSettings::ambientLight;

    glEnable(GL_DEPTH_TEST);
    // LEQUAL also lets through fragments exactly at the cleared depth of 1, on the far plane.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glDisable(GL_BLEND);

    // These remember what is set so that repeated state is not sent again. They start empty for
    // each camera, because the programs still hold the previous camera's matrix.
    const ShaderProgram* bound = nullptr;
    const Material* applied = nullptr;
    std::uint32_t appliedRevision = 0;
    // Makes the material's program current and sends what has changed; false means that there is
    // no program to draw with. Camera and light values are sent on a change of program, material
    // values on a change of program, material or revision.
    auto useProgram = [&](const Material& m) {
        const ShaderProgram* p = d.Program(m.shader());
        if (!p) return false;
        if (p != bound) {
            glUseProgram(p->program);
            glUniformMatrix4fv(p->viewProjection, 1, GL_FALSE, &viewProjection[0][0]);
            if (p->lightDir >= 0) glUniform3f(p->lightDir, lightDir.x, lightDir.y, lightDir.z);
            if (p->lightColor >= 0) glUniform3f(p->lightColor, lightColor.x, lightColor.y, lightColor.z);
            if (p->ambient >= 0) glUniform3f(p->ambient, amb.r, amb.g, amb.b);
            if (p->cameraPos >= 0) glUniform3f(p->cameraPos, camPos.x, camPos.y, camPos.z);
            bound = p;
            // Material values live in the program, so another program needs them again even for
            // the same material.
            applied = nullptr;
        }
        if (applied != &m || appliedRevision != m.revision) {
            d.ApplyMaterial(*p, m);
            applied = &m;
            appliedRevision = m.revision;
        }
        return true;
    };
    // Sets blending and depth writes together. Blended surfaces are still tested against the depth
    // buffer but do not write to it, so they cannot hide what is drawn after them. With forceBlend
    // an Opaque material is treated as Alpha.
    auto setBlend = [](const Material& m, bool forceBlend) {
        Material::Blend b = m.blend();
        if (forceBlend && b == Material::Blend::Opaque) b = Material::Blend::Alpha;
        if (b == Material::Blend::Opaque) {
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        } else {
            glEnable(GL_BLEND);
            // Alpha has its own factors so that the target keeps its coverage: 0.5 drawn over 1
            // gives 0.5 + 0.5 * 1 = 1. The additive mode below adds colour and leaves the target's
            // alpha as it was.
            if (b == Material::Blend::Alpha) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            glDepthMask(GL_FALSE);
        }
    };

    const std::size_t n = d.items.size();
    for (std::size_t i = 0; i < n;) {
        const Impl::Item& first = d.items[i];
        if (first.kind == 0) {
            std::size_t j = i + 1;
            // Extends the run over neighbours that can share a draw call. Opaque groups are
            // already together; blended items join just when they are next to each other, which
            // keeps their back-to-front order.
            while (j < n && d.items[j].kind == 0 && d.items[j].material == first.material &&
                   d.items[j].mesh == first.mesh && d.items[j].mirrored == first.mirrored &&
                   d.items[j].queue == first.queue)
                ++j;
            GpuMesh* gm = d.Upload(*first.mesh);
            if (gm && useProgram(*first.material)) {
                setBlend(*first.material, false);
                glEnable(GL_CULL_FACE);
                // Mirroring and reversed winding each turn the front face round, so both together
                // cancel out and one alone selects GL_CW.
                glFrontFace(first.mirrored != gm->reversedWinding ? GL_CW : GL_CCW);
                glBindVertexArray(gm->vao);
                // Upload and the trail or particle draws bind other buffers, and the attribute
                // pointers take whichever one is bound.
                glBindBuffer(GL_ARRAY_BUFFER, d.instanceBuffer);
                PointInstanceAttributes(i);
                glDrawElementsInstanced(GL_TRIANGLES, gm->indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(j - i));
                ++stats_.drawCalls;
                stats_.instances += static_cast<int>(j - i);
            }
            i = j;
            continue;
        }
        // Trails and particles: world-space geometry built for this camera.
        d.dynamicVertices.clear();
        GLenum mode = GL_TRIANGLES;
        if (first.kind == 1) {
            auto* tr = static_cast<TrailRenderer*>(first.renderer);
            // The ribbon is rebuilt for each camera because it depends on the camera's position.
            // Its vertices come in triangle-strip order.
            tr->BuildRibbon(camPos, d.ribbon);
            for (const auto& v : d.ribbon)
                d.dynamicVertices.push_back({{v.position.x, v.position.y, v.position.z}, {0, 0, -1}, {v.uv.x, v.uv.y},
                                             {v.color.r, v.color.g, v.color.b, v.color.a}});
            mode = GL_TRIANGLE_STRIP;
        } else {
            auto* ps = static_cast<ParticleSystem*>(first.renderer);
            // The camera's own right and up axes make each particle a square that faces the view.
            const Vector3 right = camRot * Vector3(1, 0, 0), up = camRot * Vector3(0, 1, 0);
            for (const auto& p : ps->particles()) {
                const Vector3 c = ps->WorldPosition(p);
                const float h = ps->CurrentSize(p) * 0.5f;
                const Color col = ps->CurrentColor(p);
                // Goes round the square from bottom left, in the order that the indices from
                // EnsureQuadIndices expect. A size of 2 puts the corners 1 unit from the centre
                // along both axes.
                const Vector3 corners[4] = {c - right * h - up * h, c + right * h - up * h, c + right * h + up * h,
                                            c - right * h + up * h};
                const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                for (int k = 0; k < 4; ++k)
                    d.dynamicVertices.push_back({{corners[k].x, corners[k].y, corners[k].z}, {0, 0, -1},
                                                 {uvs[k][0], uvs[k][1]}, {col.r, col.g, col.b, col.a}});
            }
            stats_.particles += ps->particleCount();
        }
        if (!d.dynamicVertices.empty() && useProgram(*first.material)) {
            setBlend(*first.material, true);
            // Ribbons and particles are flat and have no back side to hide, so both faces are
            // drawn.
            glDisable(GL_CULL_FACE);
            glBindVertexArray(d.dynamicVao);
            // Constant attribute values belong to the context and not to the vertex array, so they
            // are set again for each draw.
            SetConstantInstance();
            glBindBuffer(GL_ARRAY_BUFFER, d.dynamicVbo);
            // Specifying the whole buffer anew gives it fresh storage, so earlier draws that still
            // read the old contents are not disturbed.
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.dynamicVertices.size() * sizeof(Vertex)),
                         d.dynamicVertices.data(), GL_STREAM_DRAW);
            if (mode == GL_TRIANGLE_STRIP) {
                glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(d.dynamicVertices.size()));
            } else {
                const std::size_t quads = d.dynamicVertices.size() / 4;
                d.EnsureQuadIndices(quads);
                // EnsureQuadIndices unbinds the vertex array when it has to grow the buffer.
                glBindVertexArray(d.dynamicVao);
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, nullptr);
            }
            ++stats_.drawCalls;
        }
        ++i;
    }
    glBindVertexArray(0);
    // Puts back the state that a later clear, blit or camera would trip over, above all the
    // scissor and the depth mask.
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    glFrontFace(GL_CCW);
}

// Copies a framebuffer into out as RGBA, four bytes a pixel, with the bottom row first as GL
// delivers it. The framebuffer is left bound.
void GlRenderer::ReadFramebuffer(unsigned fbo, int width, int height, std::vector<std::uint8_t>& out) {
    out.resize(static_cast<std::size_t>(width) * height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    // The window's back buffer holds the new picture until the swap, after which its contents are
    // undefined, so the read has to come first.
    if (fbo == 0) glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
}

// Returns the framebuffer for a render texture, creating it on first use and giving it new storage
// when the size has changed. The GL names stay the same over a resize. It leaves the default
// framebuffer bound whenever it had to allocate.
unsigned GlRenderer::FramebufferFor(RenderTexture& texture) {
    Impl& d = *impl_;
    if (d.IndexOf(texture.gpuHandle, d.framebuffers.size()) < 0) {
        // An empty slot; its fbo of 0 makes the code below create the GL objects.
        d.framebuffers.push_back({});
        texture.gpuHandle = d.MakeHandle(d.framebuffers.size());
    }
    Framebuffer& f = d.framebuffers[static_cast<std::size_t>(d.IndexOf(texture.gpuHandle, d.framebuffers.size()))];
    if (f.fbo && f.width == texture.width() && f.height == texture.height()) return f.fbo;
    if (!f.fbo) {
        glGenFramebuffers(1, &f.fbo);
        glGenTextures(1, &f.color);
        glGenRenderbuffers(1, &f.depth);
    }
    f.width = texture.width();
    f.height = texture.height();
    glBindTexture(GL_TEXTURE_2D, f.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, f.width, f.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindRenderbuffer(GL_RENDERBUFFER, f.depth);
    // A depth buffer always: a camera pass without one would draw the walls in submission order.
    glRenderbufferStorage(GL_RENDERBUFFER, texture.depthBits() > 16 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16,
                          f.width, f.height);
    glBindFramebuffer(GL_FRAMEBUFFER, f.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, f.color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, f.depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        LogError("A render texture of {}x{} cannot be drawn into.", f.width, f.height);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return f.fbo;
}

// Draws one camera outside the normal frame and copies the result into target.pixels. The
// framebuffer bound before is put back, since both the set-up and the drawing change it and the
// caller may be in the middle of its own work. The draws count towards the current statistics.
bool GlRenderer::RenderCameraToTexture(Camera& camera, RenderTexture& target) {
    if (!ready_) return false;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    const unsigned fbo = FramebufferFor(target);
    RenderCamera(camera, fbo, target.width(), target.height());
    ReadFramebuffer(fbo, target.width(), target.height(), target.pixels);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return true;
}

// Reads back the screen's framebuffer. Before the renderer is ready or the screen size is known it
// returns false and leaves the outputs untouched.
bool GlRenderer::ReadScreen(int& width, int& height, std::vector<std::uint8_t>& out) {
    if (!ready_ || screenWidth_ <= 0 || screenHeight_ <= 0) return false;
    width = screenWidth_;
    height = screenHeight_;
    ReadFramebuffer(screenFbo_, width, height, out);
    return true;
}

// Frees the GL objects of a render texture. A handle that is 0 or belongs to another renderer is
// ignored, as its objects are not in this table.
void GlRenderer::ReleaseTexture(RenderTexture& texture) {
    const long index = impl_->IndexOf(texture.gpuHandle, impl_->framebuffers.size());
    if (index < 0) return;
    Framebuffer& f = impl_->framebuffers[static_cast<std::size_t>(index)];
    if (f.fbo) {
        glDeleteFramebuffers(1, &f.fbo);
        glDeleteTextures(1, &f.color);
        glDeleteRenderbuffers(1, &f.depth);
    }
    // The slot is emptied but not removed, because removing it would shift the entries behind it
    // and break their handles.
    f = {};
    texture.gpuHandle = 0;
}

}  // namespace hl
