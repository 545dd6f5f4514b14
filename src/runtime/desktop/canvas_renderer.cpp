/*
 * Draws lists of textured, coloured 2D triangles into the framebuffer the caller has bound,
 * blending them over what is already there. Init must succeed first; it leaves a non-zero program,
 * without which Draw does nothing. Draw copies the list's vertices and indices into two shared
 * buffers, then walks the batches in order, getting each texture's GL name from Upload and setting
 * the clip. The store sheet takes the same path through a list of its own, so calling it last puts
 * it on top. Everything here needs the GL context current.
 */
#include "runtime/desktop/canvas_renderer.h"

#include "platform/local/billing/local_store.h"

#include <cmath>

#include <epoxy/gl.h>

#include "platform/engine/log.h"

namespace hl {

namespace {

// Maps canvas units to clip space: on a canvas 1000 wide, x 0, 500 and 1000 become -1, 0 and 1. Y
// is not flipped, so canvas y 0 is the bottom edge, the same origin glScissor uses in Draw.
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uCanvasSize;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uCanvasSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kFragmentShader = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vUv) * vColor;
}
)";

// Returns 0 after logging and deleting the shader on failure, so the caller only has to clean up
// the names it receives.
GLuint Compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[1024] = {};
        glGetShaderInfoLog(shader, sizeof info, nullptr, info);
        LogError("The canvas shader does not compile: {}", info);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

CanvasRenderer::~CanvasRenderer() = default;

bool CanvasRenderer::Init() {
    if (program_) return true;
    GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    // A shader deleted while attached lives on until its program is deleted, so Shutdown need not
    // track these two.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[1024] = {};
        glGetProgramInfoLog(program_, sizeof info, nullptr, info);
        LogError("The canvas shader does not link: {}", info);
        glDeleteProgram(program_);
        program_ = 0;
        return false;
    }
    canvasSizeLocation_ = glGetUniformLocation(program_, "uCanvasSize");
    textureLocation_ = glGetUniformLocation(program_, "uTexture");

    GLuint vao = 0, buffers[2] = {0, 0};
    glGenVertexArrays(1, &vao);
    glGenBuffers(2, buffers);
    vao_ = vao;
    vbo_ = buffers[0];
    ebo_ = buffers[1];
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The vertex array records this binding, so it must be bound first. The vertex buffer is
    // recorded by each glVertexAttribPointer call instead, and so has to be bound before those.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    const auto stride = static_cast<GLsizei>(sizeof(CanvasVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(CanvasVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(CanvasVertex, uv)));
    glEnableVertexAttribArray(2);
    // Colours are four bytes, normalised on fetch: 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(CanvasVertex, color)));
    glBindVertexArray(0);
    return true;
}

void CanvasRenderer::Shutdown() {
    if (vao_) {
        GLuint vao = vao_;
        glDeleteVertexArrays(1, &vao);
    }
    GLuint buffers[2] = {vbo_, ebo_};
    if (vbo_ || ebo_) glDeleteBuffers(2, buffers);
    if (program_) glDeleteProgram(program_);
    program_ = vao_ = vbo_ = ebo_ = 0;
    // The capacities must go with the buffers: after another Init, a stale size would make Draw
    // write into a buffer that has no storage.
    vboCapacity_ = eboCapacity_ = 0;
}

// The texture itself carries its GL name and the revision last uploaded, so an unchanged one
// returns early without being bound. A changed one keeps its name and gets new contents.
std::uint32_t CanvasRenderer::Upload(const Texture2D& texture) {
    if (texture.width <= 0 || texture.height <= 0) return 0;
    if (texture.gpuHandle != 0 && texture.gpuRevision == texture.revision) return texture.gpuHandle;
    if (!texture.LoadPixels()) return 0;
    GLuint name = texture.gpuHandle;
    const bool fresh = name == 0;
    if (fresh) glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // Rows are tightly packed. With an alignment of 8 left by other code, a 3-pixel row of 12
    // bytes would be read as 16 and skew the picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Rows are stored bottom first, as GL expects.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width, texture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texture.pixels.data());
    const GLint filter = texture.filter == Texture2D::Filter::Point ? GL_NEAREST : GL_LINEAR;
    const GLint wrap = texture.wrap == Texture2D::Wrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    // The default minifying filter expects mipmaps; as none are uploaded, the texture would be
    // incomplete without this.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    texture.gpuHandle = name;
    texture.gpuRevision = texture.revision;
    texture.ReleaseDecodedPixels();  // on the GPU now; a file texture can decode again if need be
    return name;
}

void CanvasRenderer::Draw(const CanvasDrawList& list, int drawableWidth, int drawableHeight) {
    if (!program_ || drawableWidth <= 0 || drawableHeight <= 0 || list.indices().empty()) return;
    const Vector2 canvas = CanvasSizeFor(drawableWidth, drawableHeight);
    const float scale = static_cast<float>(drawableHeight) / canvas.y;  // pixels per canvas unit

    glViewport(0, 0, drawableWidth, drawableHeight);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so an opaque target stays opaque: 0.5 over 1 gives 0.5 + 0.5 = 1,
    // where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glUniform2f(canvasSizeLocation_, canvas.x, canvas.y);
    glUniform1i(textureLocation_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);

    // Buffers grow to the largest frame and are then refilled in place.
    const std::size_t vbytes = list.vertices().size() * sizeof(CanvasVertex);
    const std::size_t ibytes = list.indices().size() * sizeof(std::uint32_t);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Growing by half spares reallocations: 1000 bytes reserve 1500, so a later 1400 fits. Each
    // Draw refills from offset 0; GL's command order keeps earlier draws intact.
    if (vbytes > vboCapacity_) {
        vboCapacity_ = vbytes * 3 / 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboCapacity_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vbytes), list.vertices().data());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    if (ibytes > eboCapacity_) {
        eboCapacity_ = ibytes * 3 / 2;
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(eboCapacity_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ibytes), list.indices().data());

    bool scissorOn = false;
    for (const CanvasBatch& b : list.batches()) {
        if (b.indexCount == 0 || !b.texture) continue;
        const GLuint tex = Upload(*b.texture);
        if (!tex) continue;
        if (b.clipped) {
            // Rounds outwards so partly covered edge pixels survive: at scale 1.5, x 10.3 and
            // width 5 span 15.45 to 22.95, giving pixels 15 to 23.
            const int x0 = static_cast<int>(std::floor(b.clip.x * scale));
            const int y0 = static_cast<int>(std::floor(b.clip.y * scale));
            const int x1 = static_cast<int>(std::ceil((b.clip.x + b.clip.width) * scale));
            const int y1 = static_cast<int>(std::ceil((b.clip.y + b.clip.height) * scale));
            // An empty clip hides the whole batch, and glScissor rejects negative sizes.
            if (x1 <= x0 || y1 <= y0) continue;
            if (!scissorOn) glEnable(GL_SCISSOR_TEST);
            scissorOn = true;
            glScissor(x0, y0, x1 - x0, y1 - y0);
        } else if (scissorOn) {
            glDisable(GL_SCISSOR_TEST);
            scissorOn = false;
        }
        glBindTexture(GL_TEXTURE_2D, tex);
        // The last argument is a byte offset into the index buffer: first index 6 means 24.
        // Indices count from the start of the whole vertex list, not of the batch.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<std::uintptr_t>(b.firstIndex) * sizeof(std::uint32_t)));
    }
    // A scissor left on would also cut later clears and framebuffer blits.
    if (scissorOn) glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    glUseProgram(0);
    // Depth clears obey this mask, so the next 3D pass needs it back on.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

bool StoreSheetOpen() {
    const LocalStore* store = LocalStore::Active();
    return store && store->sheetOpen();
}

// The scale given to the list is the same pixels-per-unit ratio Draw computes. The height check
// comes before the canvas size is worked out from it.
void DrawStoreSheet(CanvasRenderer& renderer, int drawableWidth, int drawableHeight) {
    LocalStore* store = LocalStore::Active();
    if (!store || !store->sheetOpen() || drawableHeight <= 0) return;
    static CanvasDrawList list;
    list.BeginFrame(static_cast<float>(drawableHeight) / CanvasSizeFor(drawableWidth, drawableHeight).y);
    store->DrawSheet(list, CanvasSizeFor(drawableWidth, drawableHeight));
    renderer.Draw(list, drawableWidth, drawableHeight);
}

}  // namespace hl
