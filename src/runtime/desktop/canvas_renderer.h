#pragma once
// Draws a canvas draw list over the 3D pass: one textured × vertex-colour shader, alpha blended,
// scissor for clips. Needs a current OpenGL 3.3 core context.
#include <cstdint>

#include "platform/engine/draw2d.h"

namespace hl {

class CanvasRenderer {
public:
    CanvasRenderer() = default;
    ~CanvasRenderer();
    CanvasRenderer(const CanvasRenderer&) = delete;
    CanvasRenderer& operator=(const CanvasRenderer&) = delete;

    // Builds the shader and buffers; false with a log line when the context cannot.
    bool Init();
    void Draw(const CanvasDrawList& list, int drawableWidth, int drawableHeight);
    // The game's list (CanvasDrawList::Main()).
    void Draw(int drawableWidth, int drawableHeight) { Draw(CanvasDrawList::Main(), drawableWidth, drawableHeight); }
    // Frees the GL objects while the context is still current (the destructor cannot know).
    void Shutdown();

    // Uploads the texture when new or changed; returns the GL name (0 when it has no pixels).
    static std::uint32_t Upload(const Texture2D& texture);

private:
    std::uint32_t program_ = 0;
    std::uint32_t vao_ = 0;
    std::uint32_t vbo_ = 0;
    std::uint32_t ebo_ = 0;
    int canvasSizeLocation_ = -1;
    int textureLocation_ = -1;
    std::size_t vboCapacity_ = 0;
    std::size_t eboCapacity_ = 0;
};

// The local store's confirmation sheet above everything the game drew (nothing when it is closed).
bool StoreSheetOpen();
void DrawStoreSheet(CanvasRenderer& renderer, int drawableWidth, int drawableHeight);

}  // namespace hl
