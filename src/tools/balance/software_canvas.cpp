/*
 * Paints a canvas draw list into an RGBA texture in memory. PaintDrawList walks the batches in
 * order, works out a sampler and a pixel rectangle for each, and hands the triangles to
 * PaintTriangle, which tests pixel centres against the three edges and blends the covered ones.
 * Blending reads the target, so the order of batches and triangles decides what lies on top, and
 * earlier content shows through translucent parts.
 */
#include "tools/balance/software_canvas.h"

#include <algorithm>
#include <cmath>

namespace balance {

namespace {

struct Point {
    float x, y;
};

// Twice the signed area of a, b, p: positive when p lies left of the line from a to b with y up.
// For (0,0), (4,0), (0,3) it is 4 × 3 - 0 = 12.
float Edge(Point a, Point b, Point p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

// With counter-clockwise winding and y up, a left edge runs downwards and a top edge runs leftwards.
bool TopLeft(Point a, Point b) { return b.y < a.y || (b.y == a.y && b.x < a.x); }

// A centre exactly on an edge shared by two neighbouring triangles belongs to just one, since the
// edge runs in opposite directions in them and TopLeft holds for one direction. Otherwise
// translucent shapes would be blended twice along the seam.
bool Inside(float w, bool topLeft) { return w > 0 || (w == 0 && topLeft); }

struct Sampler {
    const hl::Texture2D* texture = nullptr;
    bool usable = false;
    void Fetch(float u, float v, float out[4]) const {
        // White leaves the vertex colour unchanged, so a batch without a usable texture is filled
        // plainly.
        if (!usable) {
            out[0] = out[1] = out[2] = out[3] = 1;
            return;
        }
        // Nearest texel, without filtering. The clamp is needed at the far edge: u = 1 gives x =
        // width, one past the last column.
        const int x = std::clamp(static_cast<int>(std::floor(u * texture->width)), 0, texture->width - 1);
        const int y = std::clamp(static_cast<int>(std::floor(v * texture->height)), 0, texture->height - 1);
        const std::uint8_t* p = &texture->pixels[(static_cast<std::size_t>(y) * texture->width + x) * 4];
        for (int k = 0; k < 4; ++k) out[k] = p[k] / 255.0f;
    }
};

// Half-opaque white over opaque black gives 0.5 × 255 = 127.5, rounded to 128, and alpha stays
// 255.
void Blend(std::uint8_t* dst, const float src[4]) {
    const float a = src[3];
    if (a <= 0) return;
    for (int k = 0; k < 3; ++k) {
        const float d = dst[k] / 255.0f;
        dst[k] = static_cast<std::uint8_t>(std::lround(std::clamp(src[k] * a + d * (1 - a), 0.0f, 1.0f) * 255));
    }
    const float da = dst[3] / 255.0f;
    dst[3] = static_cast<std::uint8_t>(std::lround(std::clamp(a + da * (1 - a), 0.0f, 1.0f) * 255));
}

void PaintTriangle(const hl::CanvasVertex* v[3], const Sampler& sampler, int x0, int y0, int x1, int y1,
                   hl::Texture2D& target) {
    Point p[3] = {{v[0]->position.x, v[0]->position.y}, {v[1]->position.x, v[1]->position.y},
                  {v[2]->position.x, v[2]->position.y}};
    float area = Edge(p[0], p[1], p[2]);
    if (area == 0) return;
    if (area < 0) {
        // Points and vertices are swapped together so that each weight still belongs to its
        // vertex; this also reorders the caller's array.
        std::swap(p[1], p[2]);
        std::swap(v[1], v[2]);
        area = -area;
    }
    const float minX = std::min({p[0].x, p[1].x, p[2].x}), maxX = std::max({p[0].x, p[1].x, p[2].x});
    const float minY = std::min({p[0].y, p[1].y, p[2].y}), maxY = std::max({p[0].y, p[1].y, p[2].y});
    x0 = std::max(x0, static_cast<int>(std::floor(minX)));
    x1 = std::min(x1, static_cast<int>(std::ceil(maxX)));
    y0 = std::max(y0, static_cast<int>(std::floor(minY)));
    y1 = std::min(y1, static_cast<int>(std::ceil(maxY)));
    const bool tl[3] = {TopLeft(p[1], p[2]), TopLeft(p[2], p[0]), TopLeft(p[0], p[1])};
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Point c{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
            const float w0 = Edge(p[1], p[2], c), w1 = Edge(p[2], p[0], c), w2 = Edge(p[0], p[1], c);
            if (!Inside(w0, tl[0]) || !Inside(w1, tl[1]) || !Inside(w2, tl[2])) continue;
            // A weight belongs to the vertex opposite its edge, and the three add up to 1 apart
            // from rounding.
            const float b0 = w0 / area, b1 = w1 / area, b2 = w2 / area;
            const float u = b0 * v[0]->uv.x + b1 * v[1]->uv.x + b2 * v[2]->uv.x;
            const float t = b0 * v[0]->uv.y + b1 * v[1]->uv.y + b2 * v[2]->uv.y;
            float texel[4];
            sampler.Fetch(u, t, texel);
            float src[4];
            for (int k = 0; k < 4; ++k)
                src[k] = texel[k] * (b0 * v[0]->color[k] + b1 * v[1]->color[k] + b2 * v[2]->color[k]) / 255.0f;
            Blend(&target.pixels[(static_cast<std::size_t>(y) * target.width + x) * 4], src);
        }
    }
}

}  // namespace

void PaintDrawList(const hl::CanvasDrawList& list, hl::Texture2D& target) {
    // Blend writes without bounds checks, so a pixel store smaller than the stated size has to be
    // turned away here.
    if (target.width <= 0 || target.height <= 0 ||
        target.pixels.size() < static_cast<std::size_t>(target.width) * target.height * 4)
        return;
    const auto& vertices = list.vertices();
    const auto& indices = list.indices();
    for (const hl::CanvasBatch& batch : list.batches()) {
        Sampler sampler;
        sampler.texture = batch.texture;
        sampler.usable = batch.texture && batch.texture->width > 0 && batch.texture->height > 0 &&
                         batch.texture->LoadPixels();
        int x0 = 0, y0 = 0, x1 = target.width, y1 = target.height;
        if (batch.clipped) {
            // Rounded outwards: a clip from 10.4 with width 5 covers pixels 10 to 15.
            x0 = std::max(x0, static_cast<int>(std::floor(batch.clip.x)));
            y0 = std::max(y0, static_cast<int>(std::floor(batch.clip.y)));
            x1 = std::min(x1, static_cast<int>(std::ceil(batch.clip.x + batch.clip.width)));
            y1 = std::min(y1, static_cast<int>(std::ceil(batch.clip.y + batch.clip.height)));
        }
        const std::uint32_t end = std::min<std::uint32_t>(batch.firstIndex + batch.indexCount,
                                                          static_cast<std::uint32_t>(indices.size()));
        for (std::uint32_t i = batch.firstIndex; i + 3 <= end; i += 3) {
            if (indices[i] >= vertices.size() || indices[i + 1] >= vertices.size() || indices[i + 2] >= vertices.size())
                continue;
            const hl::CanvasVertex* v[3] = {&vertices[indices[i]], &vertices[indices[i + 1]], &vertices[indices[i + 2]]};
            PaintTriangle(v, sampler, x0, y0, x1, y1, target);
        }
    }
    ++target.revision;
}

}  // namespace balance
