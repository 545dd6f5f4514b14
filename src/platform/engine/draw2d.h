#pragma once
// 2D drawing for the UI canvas: sprites, raw images and text appended in hierarchy order, built into
// vertex batches on the CPU (one batch per texture and clip run). Canvas units: the reference canvas is
// 1920 tall with the origin at the bottom left; its width follows the screen's aspect.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/resources.h"

namespace hl {

inline constexpr float kCanvasReferenceHeight = 1920.0f;

// The canvas size for a screen (or drawable) of the given pixels: height 1920, width by aspect.
Vector2 CanvasSizeFor(int pixelWidth, int pixelHeight);
// The canvas size for the current Screen.
Vector2 CanvasSize();

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

// Fill origins by method. Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
// Radial90: 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right.
// Radial180: 0 bottom, 1 left, 2 top, 3 right. Radial360: 0 bottom, 1 right, 2 top, 3 left.
struct ImageFill {
    FillMethod method = FillMethod::Horizontal;
    float amount = 1.0f;
    int origin = 0;
    bool clockwise = true;
};

enum class TextAlign {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};
enum class HorizontalOverflow { Wrap, Overflow };
enum class VerticalOverflow { Truncate, Overflow };

struct TextStyle {
    TextAlign align = TextAlign::UpperLeft;
    HorizontalOverflow horizontalOverflow = HorizontalOverflow::Wrap;
    VerticalOverflow verticalOverflow = VerticalOverflow::Truncate;
    float lineSpacing = 1.0f;
    // Largest size in [bestFitMinSize, fontSize] whose layout fits the rect.
    bool bestFit = false;
    float bestFitMinSize = 10.0f;
    bool shadow = false;
    Vector2 shadowOffset{1.0f, -1.0f};
    Color shadowColor{0.0f, 0.0f, 0.0f, 0.5f};
};

class Font;
struct GlyphImage;

// One glyph after shaping and line breaking; x/y are canvas units from the layout's top-left,
// y being the baseline (negative downwards).
struct LaidOutGlyph {
    const Font* font = nullptr;
    std::uint32_t glyph = 0;
    float x = 0;
    float y = 0;
};

struct TextLine {
    int firstGlyph = 0;
    int glyphCount = 0;
    float width = 0;
};

// Reused between calls so laying out text does not allocate once warm.
struct TextLayout {
    std::vector<LaidOutGlyph> glyphs;
    std::vector<TextLine> lines;
    float fontSize = 0;
    float lineHeight = 0;
    Vector2 size{0, 0};  // widest line, lines × line height
    int wordsBroken = 0;   // lines cut inside a word because the word alone is wider than the wrap width
    int linesDropped = 0;  // lines left out because the rect is too short for them
    void Clear() {
        glyphs.clear();
        lines.clear();
        size = {0, 0};
        wordsBroken = 0;
        linesDropped = 0;
    }
};

// One text's finished layout (best fit and truncation applied) kept between frames: shaping and line
// breaking run again only when the string, font, size, rect size or layout style differ from the last
// draw's, or fonts' fallbacks or the glyph atlas were reset. Owned by whoever draws the same text each
// frame (a Text component); the glyph bitmaps looked up for the last pixel size are kept beside it.
class TextLayoutCache {
public:
    TextLayoutCache();
    // Forgets the kept layout: the next draw lays the text out again.
    void Invalidate() { valid_ = false; }
    // Layouts made since the start (tests and stats).
    std::uint64_t layoutCount() const { return layouts_; }

private:
    friend class CanvasDrawList;
    bool Matches(const Font* font, std::string_view utf8, Rect rect, float fontSize, const TextStyle& style) const;
    void Remember(const Font* font, std::string_view utf8, Rect rect, float fontSize, const TextStyle& style);

    bool valid_ = false;
    std::uint64_t generation_ = 0;
    const Font* font_ = nullptr;
    std::uint32_t fontId_ = 0;
    std::string text_;
    float fontSize_ = 0, width_ = 0, height_ = 0;
    HorizontalOverflow horizontal_ = HorizontalOverflow::Wrap;
    VerticalOverflow vertical_ = VerticalOverflow::Truncate;
    float lineSpacing_ = 1.0f;
    bool bestFit_ = false;
    float bestFitMinSize_ = 0;
    TextLayout layout_;
    int imagesPixelSize_ = 0;  // pixel size `images_` were looked up at; 0: none yet
    std::vector<const GlyphImage*> images_;  // per glyph of layout_
    std::uint64_t layouts_ = 0;
};

// A glyph rasterised into a page of the shared glyph atlas (pixels, first row at the bottom).
struct GlyphImage {
    const Texture2D* page = nullptr;
    int x = 0, y = 0, width = 0, height = 0;
    int bearingX = 0;  // pen to the bitmap's left edge
    int bearingY = 0;  // baseline to the bitmap's top edge
};

// A font face (FreeType rasterising, HarfBuzz shaping). Loaded from "Fonts/<name>" (.ttf, .otf).
class Font : public Asset {
public:
    Font();
    ~Font() override;
    // nullptr with a log line when the file is not a usable font.
    static std::shared_ptr<Font> FromFile(const std::string& filePath, int faceIndex = 0);
    // "Fonts/Default" when shipped, else the system's DejaVu Sans; falls back through the default chain.
    static std::shared_ptr<Font> Default();

    // Fonts tried, in order, for characters this face lacks.
    void SetFallbacks(std::vector<std::shared_ptr<Font>> fallbacks);
    const std::vector<std::shared_ptr<Font>>& fallbacks() const;
    // Tried after every font's own fallbacks (e.g. every shipped font); when never set, the fonts in
    // "Fonts/" and the system's CJK font when present.
    static void SetDefaultFallbacks(std::vector<std::shared_ptr<Font>> fallbacks);

    std::string familyName() const;
    bool HasCharacter(char32_t codepoint) const;  // this face alone
    float LineHeight(float fontSize) const;
    float Ascender(float fontSize) const;

    // Size of the laid-out text; wrapWidth <= 0 means no wrapping.
    Vector2 Measure(std::string_view utf8, float fontSize, float wrapWidth = 0.0f) const;
    void Layout(std::string_view utf8, float fontSize, float wrapWidth, float lineSpacing, TextLayout& out) const;
    // Unique among the fonts loaded in this run (a freed font's address may come back; its id does not).
    std::uint32_t id() const;
    // Changes whenever a laid-out text may come out differently for the same inputs (fallbacks set,
    // glyph atlas reset): kept layouts from before are stale.
    static std::uint64_t layoutGeneration();
    // The glyph rasterised at a pixel size, built on first use; nullptr for glyphs without ink.
    const GlyphImage* Glyph(std::uint32_t glyphIndex, int pixelSize) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Pages of glyph bitmaps (white, coverage in alpha); a full page opens the next one.
struct GlyphAtlas {
    static const std::vector<std::unique_ptr<Texture2D>>& pages();
    static int pageSize();
    // A white block on page 0 for untextured quads.
    static const Texture2D* whitePage();
    static Vector2 whiteUv();
    // Drops every page and glyph (tests only: pointers from before are dangling).
    static void Reset(int pageSize = 1024);
};

struct CanvasVertex {
    Vector2 position;
    Vector2 uv;
    std::uint8_t color[4];  // RGBA8, straight alpha
};

struct CanvasBatch {
    const Texture2D* texture = nullptr;
    Rect clip;              // canvas units; meaningful when clipped
    bool clipped = false;
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
};

class CanvasDrawList {
public:
    CanvasDrawList();
    // The list the game fills each frame.
    static CanvasDrawList& Main();
    // Drawn above Main by the runtimes: what covers the game (house adverts).
    static CanvasDrawList& Overlay();
    // Drawn above Overlay: the game service's own screens (leaderboards, achievements).
    static CanvasDrawList& ServiceOverlay();

    // Clears the list for a new frame; pixelScale = drawable pixels per canvas unit, which sets the
    // size glyphs are rasterised at (pass drawableHeight / 1920).
    void BeginFrame(float pixelScale);
    void Clear();
    float pixelScale() const { return pixelScale_; }

    // A sprite (nullptr: a plain tinted rectangle).
    void AddImage(const Sprite* sprite, Rect rect, Color tint, ImageType type = ImageType::Simple,
                  const ImageFill& fill = {}, bool preserveAspect = false, bool fillCenter = true);
    void AddRawImage(const Texture2D* texture, Rect rect, Rect uv = {0, 0, 1, 1}, Color tint = Color::White());
    void AddText(const Font* font, std::string_view utf8, Rect rect, float fontSize, Color color,
                 const TextStyle& style = {});
    // The same, laid out again only when `cache` holds another text's or another size's layout.
    void AddText(const Font* font, std::string_view utf8, Rect rect, float fontSize, Color color,
                 const TextStyle& style, TextLayoutCache& cache);

    // The finished layout (best fit, truncation) of one text into `out`, as AddText draws it.
    static void LayOutText(const Font* font, std::string_view utf8, Rect rect, float fontSize, const TextStyle& style,
                           TextLayout& out);

    // Rectangular clipping; nested clips intersect.
    void PushClip(Rect rect);
    void PopClip();
    // Canvas group alpha; nested groups multiply.
    void PushAlpha(float alpha);
    void PopAlpha();
    float currentAlpha() const { return alphaStack_.empty() ? 1.0f : alphaStack_.back(); }

    const std::vector<CanvasVertex>& vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& indices() const { return indices_; }
    const std::vector<CanvasBatch>& batches() const { return batches_; }
    // Quads and triangles appended this frame (for tests and stats).
    std::size_t triangleCount() const { return indices_.size() / 3; }

private:
    void BeginGeometry(const Texture2D* texture);
    std::uint32_t PushVertex(Vector2 p, Vector2 uv, const std::uint8_t* color);
    void AddQuad(Rect r, Rect uv, const std::uint8_t* color);
    void AddSliced(const Sprite& sprite, Rect rect, Rect uvAll, const std::uint8_t* color, bool fillCenter);
    void AddTiled(const Sprite& sprite, Rect rect, Rect uvAll, const std::uint8_t* color);
    void AddFilled(Rect rect, Rect uv, const ImageFill& fill, const std::uint8_t* color);
    void AddRadial(Rect rect, Rect uv, Vector2 center, float startDeg, float sweepDeg, const std::uint8_t* color);
    bool TextVisible(std::string_view utf8, Rect rect, float fontSize, const TextStyle& style, Color color,
                     std::uint8_t* packed) const;
    void AddTextPasses(const TextLayout& layout, Rect rect, const TextStyle& style, Color color,
                       const std::uint8_t* main, const GlyphImage* const* images);
    void AddTextPass(const TextLayout& layout, Vector2 origin, Rect rect, const TextStyle& style,
                     const std::uint8_t* color, const GlyphImage* const* images);
    void PackColor(Color c, std::uint8_t* out) const;

    std::vector<CanvasVertex> vertices_;
    std::vector<std::uint32_t> indices_;
    std::vector<CanvasBatch> batches_;
    std::vector<Rect> clipStack_;
    std::vector<float> alphaStack_;
    TextLayout layout_;
    float pixelScale_ = 1.0f;
};

}  // namespace hl
