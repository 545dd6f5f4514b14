// The GL canvas renderer on SDL's offscreen driver: sprites, clips, fills and text reach the pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <SDL.h>
#include <epoxy/gl.h>

#include "platform/engine/draw2d.h"
#include "runtime/desktop/canvas_renderer.h"

using namespace hl;

namespace {

// With a 1080 by 1920 canvas, one pixel covers 4 by 4 canvas units; At divides by the same 4.
constexpr int kWidth = 270, kHeight = 480;  // a quarter of the reference canvas

// Gives each test a hidden window, a GL 3.3 core context and a framebuffer of its own to draw
// into. A machine that lacks one of the first two skips the test. TearDown runs after a skip too,
// so it checks how far SetUp got.
class CanvasRendererGl : public ::testing::Test {
protected:
    void SetUp() override {
        // An empty savedDriver means the variable was unset, or empty, before the test; TearDown
        // then unsets it.
        if (const char* d = std::getenv("SDL_VIDEODRIVER")) savedDriver = d;
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no SDL video: " << SDL_GetError();
        // SDL reads these attributes when the window and context are made, so they must be set
        // before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        window = SDL_CreateWindow("canvas", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window) GTEST_SKIP() << "no GL window: " << SDL_GetError();
        context = SDL_GL_CreateContext(window);
        if (!context) GTEST_SKIP() << "no GL 3.3 context: " << SDL_GetError();
        GLuint fbo = 0, colour = 0;
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(1, &colour);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        // Eight bits per channel let the test compare bytes such as 255 exactly, whatever format
        // the window itself has.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        fbo_ = fbo;
        colour_ = colour;
    }
    void TearDown() override {
        if (context) {
            // The renderer's GL objects belong to the context, so they are released while it still
            // exists.
            renderer.Shutdown();
            GLuint fbo = fbo_, colour = colour_;
            glDeleteFramebuffers(1, &fbo);
            glDeleteRenderbuffers(1, &colour);
            SDL_GL_DeleteContext(context);
        }
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (savedDriver.empty()) ::unsetenv("SDL_VIDEODRIVER");
        else ::setenv("SDL_VIDEODRIVER", savedDriver.c_str(), 1);
    }
    // Reads the framebuffer bound at the time of the call, as tightly packed RGBA bytes with the
    // bottom row first.
    std::vector<std::uint8_t> Read() {
        std::vector<std::uint8_t> px(static_cast<std::size_t>(kWidth) * kHeight * 4);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    }
    // Pixel at canvas coordinates.
    static const std::uint8_t* At(const std::vector<std::uint8_t>& px, float cx, float cy) {
        // Canvas y grows upwards and so do the rows from glReadPixels, so no flip is needed.
        // Canvas (200, 1700) becomes pixel (50, 425), whose bytes start at (425 * 270 + 50) * 4 =
        // 459200.
        const int x = static_cast<int>(cx / 4), y = static_cast<int>(cy / 4);
        return &px[(static_cast<std::size_t>(y) * kWidth + x) * 4];
    }

    std::string savedDriver;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    unsigned fbo_ = 0, colour_ = 0;
    CanvasRenderer renderer;
};

}  // namespace

TEST_F(CanvasRendererGl, DrawsSpritesClipsFillsAndText) {
    ASSERT_TRUE(renderer.Init());
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = std::make_shared<Texture2D>(2, 1);
    sprite->texture->pixels = {0, 0, 255, 255, 0, 255, 0, 255};  // blue | green
    // Point filtering keeps the two texels from blending, so each half shows a pure colour.
    sprite->texture->filter = Texture2D::Filter::Point;
    sprite->rect = {0, 0, 2, 1};

    CanvasDrawList list;
    // The scale is drawable pixels per canvas unit: 480 / 1920 = 0.25.
    list.BeginFrame(static_cast<float>(kHeight) / kCanvasReferenceHeight);
    list.AddImage(sprite.get(), {0, 1600, 1080, 200}, Color::White());
    list.PushClip({0, 0, 540, 960});
    list.AddImage(nullptr, {0, 0, 1080, 1920}, Color(1, 1, 1, 1));  // only the clipped quarter shows
    list.PopClip();
    // The fill covers half of the 400 units from x = 600, so red ends at x = 800. The checks at
    // 700 and 900 fall on either side of that edge.
    list.AddImage(nullptr, {600, 100, 400, 400}, Color(1, 0, 0, 1), ImageType::Filled,
                  {FillMethod::Horizontal, 0.5f});
    list.PushAlpha(0.5f);
    list.AddImage(nullptr, {600, 1000, 400, 200}, Color(1, 1, 1, 1));
    list.PopAlpha();
    if (std::filesystem::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) {
        auto font = Font::FromFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        TextStyle style;
        style.align = TextAlign::MiddleCenter;
        list.AddText(font.get(), "HHHH", {0, 1300, 1080, 200}, 160, Color(1, 1, 0, 1), style);
    }

    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    renderer.Draw(list, kWidth, kHeight);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const auto px = Read();

    EXPECT_EQ(At(px, 200, 1700)[2], 255);  // the sprite's blue half
    EXPECT_EQ(At(px, 900, 1700)[1], 255);  // its green half
    EXPECT_EQ(At(px, 200, 500)[0], 255);   // inside the clip
    EXPECT_EQ(At(px, 200, 1100)[0], 0);    // above the clip
    EXPECT_EQ(At(px, 700, 300)[0], 255);   // the filled half
    EXPECT_EQ(At(px, 900, 300)[0], 0);     // the empty half
    // White at half alpha over black gives about 127.5; the tolerance of 2 leaves room for
    // rounding.
    EXPECT_NEAR(At(px, 800, 1100)[0], 128, 2);  // half alpha over black
    // Steps of 4 canvas units visit each pixel of the text's rect once, 270 by 50 samples. Nothing
    // else is drawn in that band, so bright red plus bright green can come from the glyphs alone.
    int yellow = 0;
    for (float x = 0; x < 1080; x += 4)
        for (float y = 1300; y < 1500; y += 4) yellow += At(px, x, y)[0] > 200 && At(px, x, y)[1] > 200 ? 1 : 0;
    EXPECT_GT(yellow, 100) << "the text's glyphs are drawn";

    // A texture changed on the CPU is uploaded again.
    sprite->texture->pixels = {255, 0, 0, 255, 255, 0, 0, 255};
    // The pixels are a plain vector, so writing to them signals nothing; the raised revision marks
    // the change. The draw list is not rebuilt.
    ++sprite->texture->revision;
    glClear(GL_COLOR_BUFFER_BIT);
    renderer.Draw(list, kWidth, kHeight);
    // This is the same point as canvas (200, 1700). Its red byte was 0 while the texel was blue,
    // so 255 proves that the new pixels arrived.
    EXPECT_EQ(Read()[(static_cast<std::size_t>(1700 / 4) * kWidth + 50) * 4], 255);
}
