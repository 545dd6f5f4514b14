/*
 * Collects the 2D canvas of a frame as one vertex array, one index array and a list of batches
 * that each cover a run of indices with one texture and clip. BeginFrame empties the list; the
 * clip and alpha stacks then affect whatever is added while they are pushed. The Add functions
 * pack the colour, let BeginGeometry choose the batch, and append quads or radial fans to it. Text
 * is laid out by the font first and then becomes one quad per visible glyph, with TextLayoutCache
 * sparing the layout when nothing relevant changed. Y grows upwards, and later geometry lies later
 * in the index array.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "platform/engine/draw2d.h"
#include "platform/engine/time.h"

namespace hl {

namespace {

// A sprite with this many pixels per unit maps one texture pixel to one canvas unit in borders and
// tiles; one with 200 comes out at half that size.
constexpr float kReferencePixelsPerUnit = 100.0f;
constexpr int kMaxTiles = 4096;

// The comparisons are strict, so rects that only share an edge do not intersect.
bool Intersects(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Disjoint rects give a zero size, never a negative one, so nested clips stay well formed.
Rect Intersection(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Exact comparison is enough for batching: an unequal clip merely starts another batch.
bool SameRect(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

Rect SpriteUv(const Sprite& s) {
    const Texture2D* t = s.texture.get();
    // Without a usable texture size the division is impossible, so the full 0 to 1 range is
    // returned.
    if (!t || t->width <= 0 || t->height <= 0) return {0, 0, 1, 1};
    const float w = static_cast<float>(t->width), h = static_cast<float>(t->height);
    return {s.rect.x / w, s.rect.y / h, s.rect.width / w, s.rect.height / h};
}

// Shrinks one side and centres the result. A 200 by 100 rect with aspect 1 becomes 100 by 100,
// moved right by 50; with aspect 4 it becomes 200 by 50, moved up by 25.
Rect FitAspect(Rect rect, float aspect) {
    if (aspect <= 0 || rect.width <= 0 || rect.height <= 0) return rect;
    const float rectAspect = rect.width / rect.height;
    if (aspect > rectAspect) {
        const float h = rect.width / aspect;
        return {rect.x, rect.y + (rect.height - h) * 0.5f, rect.width, h};
    }
    const float w = rect.height * aspect;
    return {rect.x + (rect.width - w) * 0.5f, rect.y, w, rect.height};
}

// Maps a point to the same relative place in the uv rect, which keeps the picture undistorted when
// only part of a rect is drawn.
Vector2 MapUv(const Rect& rect, const Rect& uv, Vector2 p) {
    const float fx = rect.width != 0 ? (p.x - rect.x) / rect.width : 0.0f;
    const float fy = rect.height != 0 ? (p.y - rect.y) / rect.height : 0.0f;
    return {uv.x + uv.width * fx, uv.y + uv.height * fy};
}

// Where a ray from a point inside (or on the edge of) the rect leaves it.
Vector2 RayExit(const Rect& r, Vector2 c, float degrees) {
    const float a = degrees * Mathf::Deg2Rad;
    const Vector2 d{std::cos(a), std::sin(a)};
    // Direction parts below this count as parallel to a side, so the tiny sine of 180 degrees in
    // floats is not divided by. It also skips the side the start point lies on, whose distance is
    // zero.
    constexpr float eps = 1e-5f;
    float t = INFINITY;
    auto consider = [&](float v) {
        if (v > eps && v < t) t = v;
    };
    if (d.x > eps) consider((r.x + r.width - c.x) / d.x);
    if (d.x < -eps) consider((r.x - c.x) / d.x);
    if (d.y > eps) consider((r.y + r.height - c.y) / d.y);
    if (d.y < -eps) consider((r.y - c.y) / d.y);
    // No side lies ahead, as when the point is on the left edge and the ray runs straight left;
    // the point itself is then the exit.
    if (!std::isfinite(t)) return c;
    Vector2 p = c + d * t;
    // Removes the rounding error of the multiplication, so the point cannot end up just outside
    // the rect.
    p.x = Mathf::Clamp(p.x, r.x, r.x + r.width);
    p.y = Mathf::Clamp(p.y, r.y, r.y + r.height);
    return p;
}

}  // namespace

// The height is fixed and the width follows the pixel aspect ratio. Until the screen has a real
// size, a 9:16 portrait shape stands in and avoids a division by zero.
Vector2 CanvasSizeFor(int pixelWidth, int pixelHeight) {
    if (pixelWidth <= 0 || pixelHeight <= 0) return {kCanvasReferenceHeight * 9.0f / 16.0f, kCanvasReferenceHeight};
    return {kCanvasReferenceHeight * static_cast<float>(pixelWidth) / static_cast<float>(pixelHeight),
            kCanvasReferenceHeight};
}

Vector2 CanvasSize() { return CanvasSizeFor(Screen::width(), Screen::height()); }

// Room for 2048 quads, at 4 vertices and 6 indices each, before the arrays have to grow.
CanvasDrawList::CanvasDrawList() {
    vertices_.reserve(8192);
    indices_.reserve(12288);
    batches_.reserve(256);
    clipStack_.reserve(16);
    alphaStack_.reserve(16);
    layout_.glyphs.reserve(512);
    layout_.lines.reserve(32);
}

// Main, Overlay and ServiceOverlay each hold their own static list, built on first use, so their
// stacks and batches never mix.
CanvasDrawList& CanvasDrawList::Main() {
    static CanvasDrawList list;
    return list;
}

CanvasDrawList& CanvasDrawList::Overlay() {
    static CanvasDrawList list;
    return list;
}

CanvasDrawList& CanvasDrawList::ServiceOverlay() {
    static CanvasDrawList list;
    return list;
}

void CanvasDrawList::BeginFrame(float pixelScale) {
    Clear();
    pixelScale_ = pixelScale > 0 ? pixelScale : 1.0f;
}

// The vectors keep their memory for the next frame. Emptying the stacks as well stops an unmatched
// push from leaking into that frame.
void CanvasDrawList::Clear() {
    vertices_.clear();
    indices_.clear();
    batches_.clear();
    clipStack_.clear();
    alphaStack_.clear();
}

void CanvasDrawList::PushClip(Rect rect) {
    // Stores the intersection with the enclosing clip, so a nested clip can only narrow the area
    // and the top entry alone is enough for the tests.
    clipStack_.push_back(clipStack_.empty() ? rect : Intersection(clipStack_.back(), rect));
}

void CanvasDrawList::PopClip() {
    if (!clipStack_.empty()) clipStack_.pop_back();
}

// Stores the running product, not the single factor: pushing 0.5 twice leaves 0.25 on top, and a
// pop restores 0.5.
void CanvasDrawList::PushAlpha(float alpha) { alphaStack_.push_back(currentAlpha() * Mathf::Clamp01(alpha)); }

void CanvasDrawList::PopAlpha() {
    if (!alphaStack_.empty()) alphaStack_.pop_back();
}

// The stacked alpha scales only the alpha byte; red, green and blue are not premultiplied.
// Rounding is to nearest, so 0.5 becomes 128.
void CanvasDrawList::PackColor(Color c, std::uint8_t* out) const {
    const float a = c.a * currentAlpha();
    out[0] = static_cast<std::uint8_t>(std::lround(Mathf::Clamp01(c.r) * 255.0f));
    out[1] = static_cast<std::uint8_t>(std::lround(Mathf::Clamp01(c.g) * 255.0f));
    out[2] = static_cast<std::uint8_t>(std::lround(Mathf::Clamp01(c.b) * 255.0f));
    out[3] = static_cast<std::uint8_t>(std::lround(Mathf::Clamp01(a) * 255.0f));
}

// Must run before anything is appended, because AddQuad and AddRadial add their counts to the last
// batch. Only the last batch is considered for reuse: joining an earlier one would change the
// drawing order.
void CanvasDrawList::BeginGeometry(const Texture2D* texture) {
    const bool clipped = !clipStack_.empty();
    const Rect clip = clipped ? clipStack_.back() : Rect{};
    if (!batches_.empty()) {
        const CanvasBatch& last = batches_.back();
        if (last.texture == texture && last.clipped == clipped && (!clipped || SameRect(last.clip, clip))) return;
        // The last batch got no indices, for instance because its quad was clipped away. It is
        // retargeted instead of leaving an empty draw behind, and its firstIndex is still right.
        if (last.indexCount == 0) {
            batches_.back() = {texture, clip, clipped, last.firstIndex, 0};
            return;
        }
    }
    batches_.push_back({texture, clip, clipped, static_cast<std::uint32_t>(indices_.size()), 0});
}

std::uint32_t CanvasDrawList::PushVertex(Vector2 p, Vector2 uv, const std::uint8_t* color) {
    CanvasVertex v;
    v.position = p;
    v.uv = uv;
    std::copy(color, color + 4, v.color);
    vertices_.push_back(v);
    return static_cast<std::uint32_t>(vertices_.size() - 1);
}

// Expects a batch chosen by BeginGeometry. Quads wholly outside the clip are dropped here, while
// partly visible ones go in uncut and rely on the clip stored in the batch.
void CanvasDrawList::AddQuad(Rect r, Rect uv, const std::uint8_t* color) {
    if (r.width <= 0 || r.height <= 0) return;
    if (!clipStack_.empty() && !Intersects(r, clipStack_.back())) return;  // scrolled out of view
    const std::size_t base = vertices_.size();
    vertices_.resize(base + 4);
    // Valid only until vertices_ grows again, so the four corners are filled in before anything
    // else is added.
    CanvasVertex* v = &vertices_[base];
    const float x1 = r.x + r.width, y1 = r.y + r.height, u1 = uv.x + uv.width, v1 = uv.y + uv.height;
    v[0].position = {r.x, r.y};
    v[0].uv = {uv.x, uv.y};
    v[1].position = {x1, r.y};
    v[1].uv = {u1, uv.y};
    v[2].position = {x1, y1};
    v[2].uv = {u1, v1};
    v[3].position = {r.x, y1};
    v[3].uv = {uv.x, v1};
    for (int k = 0; k < 4; ++k) std::memcpy(v[k].color, color, 4);
    const auto i0 = static_cast<std::uint32_t>(base);
    const std::size_t ib = indices_.size();
    indices_.resize(ib + 6);
    std::uint32_t* ix = &indices_[ib];
    // Two triangles share the diagonal from corner 0 to corner 2, both counter-clockwise with y
    // up. Indices are absolute positions in the shared vertex array, not relative to the batch.
    ix[0] = i0;
    ix[1] = i0 + 1;
    ix[2] = i0 + 2;
    ix[3] = i0;
    ix[4] = i0 + 2;
    ix[5] = i0 + 3;
    batches_.back().indexCount += 6;
}

void CanvasDrawList::AddImage(const Sprite* sprite, Rect rect, Color tint, ImageType type, const ImageFill& fill,
                              bool preserveAspect, bool fillCenter) {
    if (rect.width <= 0 || rect.height <= 0) return;
    std::uint8_t color[4];
    PackColor(tint, color);
    // Fully transparent images leave before a batch is opened, so they cannot split the batch
    // around them.
    if (color[3] == 0) return;

    const Texture2D* texture = sprite ? sprite->texture.get() : nullptr;
    Rect uv = sprite && texture ? SpriteUv(*sprite) : Rect{};
    if (!texture) {
        texture = GlyphAtlas::whitePage();
        const Vector2 w = GlyphAtlas::whiteUv();
        // A uv rect of zero size makes the corners sample the same white spot, so the tint appears
        // as a flat colour.
        uv = {w.x, w.y, 0, 0};
    }
    BeginGeometry(texture);

    const bool hasSprite = sprite && sprite->texture;
    // Sliced and tiled images adapt to any rect by their own means, so only the other two types
    // are fitted. The height check guards the division.
    if (preserveAspect && hasSprite && (type == ImageType::Simple || type == ImageType::Filled) &&
        sprite->rect.height > 0)
        rect = FitAspect(rect, sprite->rect.width / sprite->rect.height);

    switch (type) {
        case ImageType::Sliced:
            // Without a border there is nothing to slice, and the plain quad at the end draws the
            // image.
            if (hasSprite && (sprite->border.x > 0 || sprite->border.y > 0 || sprite->border.z > 0 || sprite->border.w > 0)) {
                AddSliced(*sprite, rect, uv, color, fillCenter);
                return;
            }
            break;
        case ImageType::Tiled:
            if (hasSprite) {
                AddTiled(*sprite, rect, uv, color);
                return;
            }
            break;
        case ImageType::Filled:
            AddFilled(rect, uv, fill, color);
            return;
        case ImageType::Simple:
            break;
    }
    AddQuad(rect, uv, color);
}

void CanvasDrawList::AddRawImage(const Texture2D* texture, Rect rect, Rect uv, Color tint) {
    std::uint8_t color[4];
    PackColor(tint, color);
    if (color[3] == 0) return;
    if (!texture) {
        texture = GlyphAtlas::whitePage();
        const Vector2 w = GlyphAtlas::whiteUv();
        uv = {w.x, w.y, 0, 0};
    }
    BeginGeometry(texture);
    AddQuad(rect, uv, color);
}

// Cuts rect and texture at the same four lines per axis and draws up to nine quads. Border x, y, z
// and w are left, bottom, right and top in texture pixels.
void CanvasDrawList::AddSliced(const Sprite& sprite, Rect rect, Rect uvAll, const std::uint8_t* color,
                               bool fillCenter) {
    // Borders keep their size on the canvas; when the rect is too small for them they shrink together.
    const float unit = kReferencePixelsPerUnit / (sprite.pixelsPerUnit > 0 ? sprite.pixelsPerUnit : 100.0f);
    float left = sprite.border.x * unit, bottom = sprite.border.y * unit;
    float right = sprite.border.z * unit, top = sprite.border.w * unit;
    // With left 30, right 10 and a width of 20, the factor is 0.5 and the borders become 15 and 5.
    // The middle column is then 0 wide, and AddQuad drops it.
    if (left + right > rect.width && left + right > 0) {
        const float k = rect.width / (left + right);
        left *= k;
        right *= k;
    }
    if (bottom + top > rect.height && bottom + top > 0) {
        const float k = rect.height / (bottom + top);
        bottom *= k;
        top *= k;
    }
    const float xs[4] = {rect.x, rect.x + left, rect.x + rect.width - right, rect.x + rect.width};
    const float ys[4] = {rect.y, rect.y + bottom, rect.y + rect.height - top, rect.y + rect.height};
    const float sw = sprite.rect.width > 0 ? sprite.rect.width : 1.0f;
    const float sh = sprite.rect.height > 0 ? sprite.rect.height : 1.0f;
    // The uv cuts use the unscaled borders, so a shrunken border still shows its whole strip of
    // the texture.
    const float us[4] = {uvAll.x, uvAll.x + uvAll.width * (sprite.border.x / sw),
                         uvAll.x + uvAll.width * (1.0f - sprite.border.z / sw), uvAll.x + uvAll.width};
    const float vs[4] = {uvAll.y, uvAll.y + uvAll.height * (sprite.border.y / sh),
                         uvAll.y + uvAll.height * (1.0f - sprite.border.w / sh), uvAll.y + uvAll.height};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            if (row == 1 && col == 1 && !fillCenter) continue;
            AddQuad({xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]},
                    {us[col], vs[row], us[col + 1] - us[col], vs[row + 1] - vs[row]}, color);
        }
    }
}

// Repeats the sprite with separate quads, since its uv rect may be just a part of the texture.
// Tiles start at the lower left corner, and those at the far edges are cut.
void CanvasDrawList::AddTiled(const Sprite& sprite, Rect rect, Rect uvAll, const std::uint8_t* color) {
    const float unit = kReferencePixelsPerUnit / (sprite.pixelsPerUnit > 0 ? sprite.pixelsPerUnit : 100.0f);
    float tw = sprite.rect.width * unit, th = sprite.rect.height * unit;
    if (tw <= 0 || th <= 0) return;
    // A tile too small for the rect would explode into quads; grow tiles to keep the count bounded.
    while ((rect.width / tw) * (rect.height / th) > kMaxTiles) {
        tw *= 2;
        th *= 2;
    }
    // The small margin keeps rounding in the repeated addition from producing a sliver of an extra
    // tile.
    for (float y = rect.y; y < rect.y + rect.height - 1e-4f; y += th) {
        const float h = std::min(th, rect.y + rect.height - y);
        for (float x = rect.x; x < rect.x + rect.width - 1e-4f; x += tw) {
            const float w = std::min(tw, rect.x + rect.width - x);
            // A cut tile takes the same share of the uv: in a width of 250 with tiles of 100, the
            // third is 50 wide and shows the left half of the sprite.
            AddQuad({x, y, w, h}, {uvAll.x, uvAll.y, uvAll.width * (w / tw), uvAll.height * (h / th)}, color);
        }
    }
}

// Rect and uv are cut by the same share, so a filling image is uncovered, not stretched. An amount
// of zero or less draws nothing.
void CanvasDrawList::AddFilled(Rect rect, Rect uv, const ImageFill& fill, const std::uint8_t* color) {
    const float amount = Mathf::Clamp01(fill.amount);
    if (amount <= 0) return;
    switch (fill.method) {
        case FillMethod::Horizontal: {
            Rect r = rect, u = uv;
            r.width *= amount;
            u.width *= amount;
            // Origin 1 fills from the right: at width 200 and amount 0.25 the visible part starts
            // at 150 and is 50 wide. Other origins fill from the left.
            if (fill.origin == 1) {
                r.x = rect.x + rect.width - r.width;
                u.x = uv.x + uv.width - u.width;
            }
            AddQuad(r, u, color);
            return;
        }
        case FillMethod::Vertical: {
            Rect r = rect, u = uv;
            r.height *= amount;
            u.height *= amount;
            // Origin 1 hangs the filled part from the top edge; other origins grow it from the
            // bottom.
            if (fill.origin == 1) {
                r.y = rect.y + rect.height - r.height;
                u.y = uv.y + uv.height - u.height;
            }
            AddQuad(r, u, color);
            return;
        }
        case FillMethod::Radial90: {
            // The lowest angle of the quarter turn that faces into the rect, for the corners in
            // the order bottom left, top left, top right, bottom right.
            static constexpr float lo[4] = {0, -90, 180, 90};
            const int o = Mathf::Clamp(fill.origin, 0, 3);
            const Vector2 corners[4] = {{rect.x, rect.y},
                                        {rect.x, rect.y + rect.height},
                                        {rect.x + rect.width, rect.y + rect.height},
                                        {rect.x + rect.width, rect.y}};
            const float sweep = 90.0f * amount;
            // A clockwise fill begins at the other end of the quarter and runs back: bottom left
            // at amount 0.5 starts at 90 degrees and sweeps by -45.
            AddRadial(rect, uv, corners[o], fill.clockwise ? lo[o] + 90 : lo[o], fill.clockwise ? -sweep : sweep, color);
            return;
        }
        case FillMethod::Radial180: {
            static constexpr float lo[4] = {0, -90, 180, 90};
            const int o = Mathf::Clamp(fill.origin, 0, 3);
            const Vector2 c = rect.Center();
            // Middles of the bottom, left, top and right edges, in step with lo, which gives the
            // lowest angle of the half turn facing inwards.
            const Vector2 centers[4] = {{c.x, rect.y}, {rect.x, c.y}, {c.x, rect.y + rect.height}, {rect.x + rect.width, c.y}};
            const float sweep = 180.0f * amount;
            AddRadial(rect, uv, centers[o], fill.clockwise ? lo[o] + 180 : lo[o], fill.clockwise ? -sweep : sweep,
                      color);
            return;
        }
        case FillMethod::Radial360: {
            // Start directions for origins 0 to 3: down, right, up and left.
            static constexpr float start[4] = {-90, 0, 90, 180};
            const int o = Mathf::Clamp(fill.origin, 0, 3);
            // A full turn covers the whole rect, so one quad replaces the fan.
            if (amount >= 1.0f) {
                AddQuad(rect, uv, color);
                return;
            }
            const float sweep = 360.0f * amount;
            AddRadial(rect, uv, rect.Center(), start[o], fill.clockwise ? -sweep : sweep, color);
            return;
        }
    }
}

// A fan from `center` over the part of the rect swept from startDeg by sweepDeg (negative = clockwise).
void CanvasDrawList::AddRadial(Rect rect, Rect uv, Vector2 center, float startDeg, float sweepDeg,
                               const std::uint8_t* color) {
    if (!clipStack_.empty() && !Intersects(rect, clipStack_.back())) return;
    // Positions along the sweep are kept as positive degrees from the start, and sign turns them
    // back into angles, so both directions share the code below.
    const float sign = sweepDeg < 0 ? -1.0f : 1.0f;
    const float span = std::abs(sweepDeg);
    // Corners strictly inside the sweep, by how far along it they lie.
    std::array<float, 4> along{};
    int count = 0;
    const Vector2 corners[4] = {{rect.x, rect.y},
                                {rect.x + rect.width, rect.y},
                                {rect.x + rect.width, rect.y + rect.height},
                                {rect.x, rect.y + rect.height}};
    for (const Vector2& k : corners) {
        const Vector2 d = k - center;
        // A centre sitting on this corner, as in Radial90, has no direction to it and needs no
        // extra vertex.
        if (std::abs(d.x) < 1e-4f && std::abs(d.y) < 1e-4f) continue;
        const float deg = std::atan2(d.y, d.x) * Mathf::Rad2Deg;
        // Example for a centred sweep from 90 by -180: the top right corner at 45 degrees gives 45
        // and the bottom right one at -45 gives 135, both inside. The top left one gives -45,
        // wraps to 315 and is left out.
        const float delta = Mathf::Repeat((deg - startDeg) * sign, 360.0f);
        if (delta > 1e-3f && delta < span - 1e-3f) along[static_cast<std::size_t>(count++)] = delta;
    }
    // The corners are visited in a fixed order, but the fan has to advance along the sweep, or its
    // triangles would overlap.
    for (int i = 1; i < count; ++i)  // at most four: a plain insertion sort
        for (int j = i; j > 0 && along[static_cast<std::size_t>(j)] < along[static_cast<std::size_t>(j - 1)]; --j)
            std::swap(along[static_cast<std::size_t>(j)], along[static_cast<std::size_t>(j - 1)]);

    const std::uint32_t ic = PushVertex(center, MapUv(rect, uv, center), color);
    auto boundary = [&](float delta) {
        const Vector2 p = RayExit(rect, center, startDeg + sign * delta);
        return PushVertex(p, MapUv(rect, uv, p), color);
    };
    std::uint32_t prev = boundary(0.0f);
    // Each triangle joins the centre, the previous boundary point and the new one, so neighbours
    // share vertices. Negative sweeps wind the opposite way from AddQuad, so drawing must not cull
    // by facing.
    auto fan = [&](std::uint32_t next) {
        const std::uint32_t tri[3] = {ic, prev, next};
        indices_.insert(indices_.end(), tri, tri + 3);
        batches_.back().indexCount += 3;
        prev = next;
    };
    for (int i = 0; i < count; ++i) fan(boundary(along[static_cast<std::size_t>(i)]));
    // Closes the fan at the end angle; with no corner in between, this is its only triangle.
    fan(boundary(span));
}

TextLayoutCache::TextLayoutCache() {
    text_.reserve(32);
}

// Compares just what affects the layout. Rect position, colour, alignment and shadow are missing
// on purpose: they are applied at drawing time, so moving or recolouring text keeps the cache. The
// id is checked besides the pointer because a later font could reuse an address. `font` must not
// be null.
bool TextLayoutCache::Matches(const Font* font, std::string_view utf8, Rect rect, float fontSize,
                              const TextStyle& style) const {
    return valid_ && generation_ == Font::layoutGeneration() && font_ == font && fontId_ == font->id() &&
           fontSize_ == fontSize && width_ == rect.width && height_ == rect.height &&
           horizontal_ == style.horizontalOverflow && vertical_ == style.verticalOverflow &&
           lineSpacing_ == style.lineSpacing && bestFit_ == style.bestFit &&
           bestFitMinSize_ == style.bestFitMinSize && std::string_view(text_) == utf8;
}

// Call it right after layout_ was filled with the same arguments, since it records only the key.
// The text is copied because the view may not outlive the call.
void TextLayoutCache::Remember(const Font* font, std::string_view utf8, Rect rect, float fontSize,
                               const TextStyle& style) {
    valid_ = true;
    generation_ = Font::layoutGeneration();
    font_ = font;
    fontId_ = font->id();
    text_.assign(utf8.data(), utf8.size());
    fontSize_ = fontSize;
    width_ = rect.width;
    height_ = rect.height;
    horizontal_ = style.horizontalOverflow;
    vertical_ = style.verticalOverflow;
    lineSpacing_ = style.lineSpacing;
    bestFit_ = style.bestFit;
    bestFitMinSize_ = style.bestFitMinSize;
    // Pixel sizes are at least 1, so zero forces AddText to look up the glyph images again for the
    // new layout.
    imagesPixelSize_ = 0;
    ++layouts_;
}

// A true result also means that `packed` has been filled. The rect can rule text out only when
// wrapping and truncation both apply; otherwise glyphs may reach beyond it into the clip.
bool CanvasDrawList::TextVisible(std::string_view utf8, Rect rect, float fontSize, const TextStyle& style,
                                 Color color, std::uint8_t* packed) const {
    if (utf8.empty() || fontSize <= 0) return false;
    PackColor(color, packed);
    if (packed[3] == 0) return false;
    return clipStack_.empty() || Intersects(rect, clipStack_.back()) ||
           style.horizontalOverflow != HorizontalOverflow::Wrap ||
           style.verticalOverflow != VerticalOverflow::Truncate;
}

void CanvasDrawList::LayOutText(const Font* font, std::string_view utf8, Rect rect, float fontSize,
                            const TextStyle& style, TextLayout& out) {
    // Zero is passed as the wrap width when lines may overflow sideways.
    const float wrap = style.horizontalOverflow == HorizontalOverflow::Wrap ? rect.width : 0.0f;
    float size = fontSize;
    font->Layout(utf8, size, wrap, style.lineSpacing, out);
    if (style.bestFit) {
        auto fits = [&](const TextLayout& l) {
            // A size that has to cut a word in two does not fit: a smaller one keeps words whole.
            return l.size.y <= rect.height + 0.01f && l.size.x <= rect.width + 0.01f && l.wordsBroken == 0;
        };
        // The asked size is tried first, so text that already fits costs a single layout.
        if (!fits(out)) {
            // Largest whole size that fits, searched between the minimum and the asked size.
            int lo = std::max(1, static_cast<int>(std::floor(style.bestFitMinSize)));
            int hi = static_cast<int>(std::floor(fontSize)) - 1;
            // If no size fits, this stays at the minimum and the text is laid out at that size
            // anyway.
            int best = lo;
            // Binary search: with minimum 10 and asked size 40 it probes 24 in the range 10 to 39,
            // then 32 if 24 fits or 16 if not. It relies on smaller sizes fitting whenever a
            // larger one does.
            while (lo <= hi) {
                const int mid = (lo + hi) / 2;
                font->Layout(utf8, static_cast<float>(mid), wrap, style.lineSpacing, out);
                if (fits(out)) {
                    best = mid;
                    lo = mid + 1;
                } else {
                    hi = mid - 1;
                }
            }
            size = static_cast<float>(best);
            // Laid out again because the last probe left its own result in `out`, and that need
            // not be the best size.
            font->Layout(utf8, size, wrap, style.lineSpacing, out);
        }
    }
    if (style.verticalOverflow == VerticalOverflow::Truncate && out.lineHeight > 0) {
        // Only whole lines that fit the rect's height are kept.
        const int fitting = static_cast<int>(std::floor((rect.height + 0.01f) / out.lineHeight));
        // At a height of 50 and a line height of 20, two lines fit, so a third is dropped and the
        // text height becomes 40, which the vertical alignment uses. Glyphs of dropped lines
        // remain in the glyph array, but no line refers to them.
        if (fitting < static_cast<int>(out.lines.size())) {
            out.linesDropped = static_cast<int>(out.lines.size()) - std::max(0, fitting);
            out.lines.resize(static_cast<std::size_t>(std::max(0, fitting)));
            out.size.y = static_cast<float>(out.lines.size()) * out.lineHeight;
        }
    }
}

// Lays the text out on every call into the shared scratch layout_, whose content lasts only until
// the next uncached text.
void CanvasDrawList::AddText(const Font* font, std::string_view utf8, Rect rect, float fontSize, Color color,
                             const TextStyle& style) {
    std::uint8_t main[4];
    if (!font || !TextVisible(utf8, rect, fontSize, style, color, main)) return;
    LayOutText(font, utf8, rect, fontSize, style, layout_);
    AddTextPasses(layout_, rect, style, color, main, nullptr);
}

void CanvasDrawList::AddText(const Font* font, std::string_view utf8, Rect rect, float fontSize, Color color,
                             const TextStyle& style, TextLayoutCache& cache) {
    std::uint8_t main[4];
    if (!font || !TextVisible(utf8, rect, fontSize, style, color, main)) return;
    // Layout and key are renewed together; the cache keeps its glyph images as well when nothing
    // has changed.
    if (!cache.Matches(font, utf8, rect, fontSize, style)) {
        LayOutText(font, utf8, rect, fontSize, style, cache.layout_);
        cache.Remember(font, utf8, rect, fontSize, style);
    }
    const TextLayout& layout = cache.layout_;
    if (layout.lines.empty()) return;
    // The glyph bitmaps of this pixel size, looked up once per layout and size.
    const int pixelSize = std::max(1, static_cast<int>(std::lround(layout.fontSize * pixelScale_)));
    if (cache.imagesPixelSize_ != pixelSize) {
        // images_ runs parallel to the glyph array, so a glyph index serves both.
        cache.images_.resize(layout.glyphs.size());
        for (std::size_t i = 0; i < layout.glyphs.size(); ++i)
            cache.images_[i] = layout.glyphs[i].font->Glyph(layout.glyphs[i].glyph, pixelSize);
        cache.imagesPixelSize_ = pixelSize;
    }
    AddTextPasses(layout, rect, style, color, main, cache.images_.data());
}

void CanvasDrawList::AddTextPasses(const TextLayout& layout, Rect rect, const TextStyle& style, Color color,
                                   const std::uint8_t* main, const GlyphImage* const* images) {
    if (layout.lines.empty()) return;
    if (style.shadow) {
        std::uint8_t shadow[4];
        Color sc = style.shadowColor;
        // Ties the shadow to the text's own alpha, so they fade together: text at 0.5 with a
        // shadow at 0.5 gives 0.25 before the alpha stack.
        sc.a *= color.a;
        PackColor(sc, shadow);
        // The shadow goes in before the main pass so that the text covers it.
        if (shadow[3] > 0) AddTextPass(layout, style.shadowOffset, rect, style, shadow, images);
    }
    AddTextPass(layout, {0, 0}, rect, style, main, images);
}

void CanvasDrawList::AddTextPass(const TextLayout& layout, Vector2 offset, Rect rect, const TextStyle& style,
                                 const std::uint8_t* color, const GlyphImage* const* images) {
    const int a = static_cast<int>(style.align);
    // Alignment values form a 3 by 3 grid: columns left, centre, right and rows top, middle,
    // bottom. Value 5 gives column 2 and row 1, the middle right.
    const int column = a % 3, row = a / 3;
    float top = rect.y + rect.height;
    // `top` is the upper edge of the text block, and glyph offsets are added to it. In the middle
    // row it lies half the text height above the rect's centre.
    if (row == 1) top = rect.y + rect.height * 0.5f + layout.size.y * 0.5f;
    if (row == 2) top = rect.y + layout.size.y;
    const float ps = pixelScale_;
    const int pixelSize = std::max(1, static_cast<int>(std::lround(layout.fontSize * ps)));
    for (const TextLine& line : layout.lines) {
        float x0 = rect.x;
        if (column == 1) x0 = rect.x + (rect.width - line.width) * 0.5f;
        if (column == 2) x0 = rect.x + rect.width - line.width;
        for (int i = line.firstGlyph; i < line.firstGlyph + line.glyphCount; ++i) {
            const LaidOutGlyph& g = layout.glyphs[static_cast<std::size_t>(i)];
            const GlyphImage* img = images ? images[i] : g.font->Glyph(g.glyph, pixelSize);
            // Glyphs without pixels, such as spaces, need no quad; their advance is already in the
            // positions of the glyphs that follow.
            if (!img || img->width == 0 || img->height == 0) continue;
            // Snap to the drawable's pixel grid so glyphs stay crisp.
            const float left = std::round((x0 + offset.x + g.x) * ps + static_cast<float>(img->bearingX)) / ps;
            const float topY = std::round((top + offset.y + g.y) * ps + static_cast<float>(img->bearingY)) / ps;
            const float w = static_cast<float>(img->width) / ps, h = static_cast<float>(img->height) / ps;
            const float pw = static_cast<float>(img->page->width), ph = static_cast<float>(img->page->height);
            // Asked for each glyph because neighbours may lie on different atlas pages; glyphs in
            // a row on one page stay in one batch.
            BeginGeometry(img->page);
            // AddQuad takes the lower left corner, so the glyph height is subtracted from its top
            // edge.
            AddQuad({left, topY - h, w, h},
                    {static_cast<float>(img->x) / pw, static_cast<float>(img->y) / ph,
                     static_cast<float>(img->width) / pw, static_cast<float>(img->height) / ph},
                    color);
        }
    }
}

}  // namespace hl
