// Canvas drawing: sprite kinds, fills, clips, alpha groups, batching, and shaped text on the glyph atlas.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/engine/draw2d.h"

using namespace hl;

namespace {

// Without this file the fixture's tests are skipped. The line-break test at the end loads its
// fonts from the resource folder instead, so it runs either way.
constexpr const char* kLatinFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Optional: when it is missing the fixture leaves `cjk` null, and the Hangul checks are skipped
// while the Latin ones still count.
constexpr const char* kCjkFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// The sprite covers its whole texture, so uv values run from 0 to 1. The border is given as left,
// bottom, right, top, with y growing upwards, as the sliced test's coordinates show.
std::shared_ptr<Sprite> MakeSprite(int w, int h, Vector4 border = {0, 0, 0, 0}) {
    auto s = std::make_shared<Sprite>();
    s->texture = std::make_shared<Texture2D>(w, h);
    s->rect = {0, 0, static_cast<float>(w), static_cast<float>(h)};
    s->border = border;
    return s;
}

// Adds half the absolute cross product of two edges per triangle, so winding does not matter.
// Overlapping triangles count twice: a total equal to the rect's area therefore speaks against
// both gaps and overlaps. A 2 by 1 quad gives two triangles of area 1, so 2.
float TriangleArea(const CanvasDrawList& list) {
    float area = 0;
    const auto& v = list.vertices();
    const auto& ix = list.indices();
    // Written as i + 2 < size so that an empty list ends the loop at once; size() - 2 would wrap
    // around, being unsigned.
    for (std::size_t i = 0; i + 2 < ix.size(); i += 3) {
        const Vector2 a = v[ix[i]].position, b = v[ix[i + 1]].position, c = v[ix[i + 2]].position;
        area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return area;
}

// Distinct values of one vertex field, merged within a small tolerance.
template <typename F>
std::vector<float> Distinct(const CanvasDrawList& list, F field) {
    std::vector<float> all;
    for (const auto& v : list.vertices()) all.push_back(field(v));
    std::sort(all.begin(), all.end());
    std::vector<float> out;
    // Compares with the last value kept, which the sort makes the nearest one. Corners at 0, 0,
    // 10, 10 become {0, 10}, so a grid of quads shrinks to its column or row edges.
    for (float x : all)
        if (out.empty() || std::abs(x - out.back()) > 1e-4f) out.push_back(x);
    return out;
}
std::vector<float> Xs(const CanvasDrawList& list) {
    return Distinct(list, [](const CanvasVertex& v) { return v.position.x; });
}

void ExpectValues(const std::vector<float>& got, const std::vector<float>& want) {
    // A failed ASSERT leaves this helper but not the calling test; it keeps the loop below from
    // indexing past the shorter vector.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-4f);
}

}  // namespace

TEST(Draw2dImage, SlicedSpriteMakesNineQuadsOnTheBorders) {
    auto sprite = MakeSprite(100, 100, {10, 20, 30, 40});
    CanvasDrawList list;
    list.AddImage(sprite.get(), {0, 0, 300, 200}, Color::White(), ImageType::Sliced);
    // Quads share no vertices, so a 3 by 3 grid has 36 of them and two triangles per quad.
    ASSERT_EQ(list.vertices().size(), 9u * 4u);
    EXPECT_EQ(list.triangleCount(), 18u);
    // Borders keep their pixel size in the rect while the middle stretches: the right column
    // starts at 300 - 30 = 270, the top row at 200 - 40 = 160. In the texture the same borders are
    // fractions of 100 pixels, hence 1 - 0.3 = 0.7 and 1 - 0.4 = 0.6.
    ExpectValues(Xs(list), {0, 10, 270, 300});
    ExpectValues(Distinct(list, [](const CanvasVertex& v) { return v.position.y; }), {0, 20, 160, 200});
    ExpectValues(Distinct(list, [](const CanvasVertex& v) { return v.uv.x; }), {0, 0.1f, 0.7f, 1});
    ExpectValues(Distinct(list, [](const CanvasVertex& v) { return v.uv.y; }), {0, 0.2f, 0.6f, 1});
    // The corners keep their size: the top-right quad spans exactly the top and right borders.
    EXPECT_FLOAT_EQ(TriangleArea(list), 300.0f * 200.0f);

    // Without its centre the middle quad goes; in a rect narrower than the borders they shrink together.
    CanvasDrawList hollow;
    // Left and right borders need 10 + 30 = 40 units but the rect has 20, so both are halved to 5
    // and 15 and meet at x = 5. Two columns of three rows remain.
    hollow.AddImage(sprite.get(), {0, 0, 20, 200}, Color::White(), ImageType::Sliced, {}, false, false);
    EXPECT_EQ(hollow.vertices().size(), 6u * 4u);  // the middle column has no width left
    ExpectValues(Xs(hollow), {0, 5, 20});
}

TEST(Draw2dImage, FilledImagesCoverTheirShareOfTheRect) {
    struct Case {
        FillMethod method;
        int origin;
        float amount;
        float share;
    };
    // Radial amounts are shares of the angle, and the test compares areas, so it uses multiples of
    // an eighth turn, where the two agree on a square. An eighth of the 200 by 200 rect is a
    // triangle with legs of 100, area 5000 = 0.125 * 40000. A tenth of a turn would cover about
    // 3633, not 4000.
    const Case cases[] = {
        {FillMethod::Horizontal, 0, 0.5f, 0.5f}, {FillMethod::Horizontal, 1, 0.25f, 0.25f},
        {FillMethod::Vertical, 1, 0.5f, 0.5f},   {FillMethod::Radial360, 0, 0.125f, 0.125f},
        {FillMethod::Radial360, 2, 0.25f, 0.25f}, {FillMethod::Radial360, 1, 0.5f, 0.5f},
        {FillMethod::Radial360, 3, 0.75f, 0.75f}, {FillMethod::Radial360, 0, 1.0f, 1.0f},
        {FillMethod::Radial180, 0, 0.5f, 0.5f},  {FillMethod::Radial90, 2, 0.5f, 0.5f},
        {FillMethod::Radial360, 0, 0.0f, 0.0f},
    };
    auto sprite = MakeSprite(64, 64);
    for (const Case& c : cases) {
        CanvasDrawList list;
        ImageFill fill;
        fill.method = c.method;
        fill.origin = c.origin;
        fill.amount = c.amount;
        list.AddImage(sprite.get(), {100, 100, 200, 200}, Color::White(), ImageType::Filled, fill);
        EXPECT_NEAR(TriangleArea(list), c.share * 200.0f * 200.0f, 1.0f)
            << "method " << static_cast<int>(c.method) << " origin " << c.origin << " amount " << c.amount;
    }

    // Half a horizontal fill from the left: the left half of the rect and of the texture.
    CanvasDrawList half;
    // The braces fill ImageFill in the order method, amount, origin, clockwise, which differs from
    // `Case` above, where origin comes before amount. The uv check shows that the picture is
    // cropped and not squeezed into the smaller area.
    half.AddImage(sprite.get(), {0, 0, 200, 100}, Color::White(), ImageType::Filled, {FillMethod::Horizontal, 0.5f});
    float maxX = 0, maxU = 0;
    for (const auto& v : half.vertices()) {
        maxX = std::max(maxX, v.position.x);
        maxU = std::max(maxU, v.uv.x);
    }
    EXPECT_FLOAT_EQ(maxX, 100.0f);
    EXPECT_FLOAT_EQ(maxU, 0.5f);

    // Clockwise from the bottom, a quarter fill sweeps the bottom-left quarter.
    CanvasDrawList quarter;
    // Origin 0 is the bottom edge, where y is low. The sweep turns about the centre (50, 50), so a
    // clockwise quarter must stay at or below 50 on both axes; a counter-clockwise one would have
    // x above 50.
    quarter.AddImage(sprite.get(), {0, 0, 100, 100}, Color::White(), ImageType::Filled,
                     {FillMethod::Radial360, 0.25f, 0, true});
    for (const auto& v : quarter.vertices()) {
        EXPECT_LE(v.position.x, 50.0f + 1e-3f);
        EXPECT_LE(v.position.y, 50.0f + 1e-3f);
    }
}

TEST(Draw2dImage, TiledAndAspectPreservedImages) {
    auto sprite = MakeSprite(100, 50);
    CanvasDrawList tiled;
    // Tiles are drawn at the sprite's own 100 by 50 size: 250 / 100 gives two and a half columns
    // and 100 / 50 two rows, so six quads.
    tiled.AddImage(sprite.get(), {0, 0, 250, 100}, Color::White(), ImageType::Tiled);
    EXPECT_EQ(tiled.vertices().size(), 6u * 4u);  // 3 columns (the last one half) × 2 rows
    EXPECT_FLOAT_EQ(TriangleArea(tiled), 250.0f * 100.0f);
    // Looks at the right edge alone, because whole tiles reach u = 1. The last column is cut to
    // half a tile, so its u must stop at 0.5.
    float maxU = 0;
    for (const auto& v : tiled.vertices())
        if (v.position.x == 250.0f) maxU = std::max(maxU, v.uv.x);
    EXPECT_FLOAT_EQ(maxU, 0.5f);

    CanvasDrawList fitted;
    // A 2:1 sprite in a square of 100 keeps its full width and gets a height of 50. The spare 50
    // is split evenly, which puts it between y = 25 and 75.
    fitted.AddImage(sprite.get(), {0, 0, 100, 100}, Color::White(), ImageType::Simple, {}, true);
    ExpectValues(Xs(fitted), {0, 100});
    ExpectValues(Distinct(fitted, [](const CanvasVertex& v) { return v.position.y; }), {25, 75});
}

TEST(Draw2dClip, NestedClipsIntersectAndHiddenItemsAreSkipped) {
    CanvasDrawList list;
    // These quads have no sprite, so no texture change separates them and the batches below are
    // split by their clips alone.
    list.AddImage(nullptr, {0, 0, 10, 10}, Color::White());
    list.PushClip({0, 0, 100, 100});
    list.PushClip({50, 50, 100, 100});
    list.AddImage(nullptr, {60, 60, 10, 10}, Color::White());
    list.AddImage(nullptr, {0, 0, 10, 10}, Color::White());  // outside the intersection: dropped
    list.PopClip();
    list.AddImage(nullptr, {0, 0, 10, 10}, Color::White());
    list.PopClip();
    list.PopClip();  // one pop too many is harmless
    list.AddImage(nullptr, {0, 0, 10, 10}, Color::White());

    const auto& b = list.batches();
    // One batch per stretch of equal clipping: none, both clips, the outer clip, none. The first
    // and last have the same state but stay apart, since joining them would change the drawing
    // order.
    ASSERT_EQ(b.size(), 4u);
    EXPECT_FALSE(b[0].clipped);
    ASSERT_TRUE(b[1].clipped);
    EXPECT_FLOAT_EQ(b[1].clip.x, 50);
    EXPECT_FLOAT_EQ(b[1].clip.y, 50);
    // The inner clip was pushed 100 wide, from 50 to 150; the outer one ends at 100, so 50 is
    // left. Popping it must bring back the outer clip's full width, checked on the next batch.
    EXPECT_FLOAT_EQ(b[1].clip.width, 50);
    EXPECT_FLOAT_EQ(b[1].clip.height, 50);
    EXPECT_EQ(b[1].indexCount, 6u);
    EXPECT_TRUE(b[2].clipped);
    EXPECT_FLOAT_EQ(b[2].clip.width, 100);
    EXPECT_FALSE(b[3].clipped);
    EXPECT_EQ(list.vertices().size(), 4u * 4u);
}

TEST(Draw2dAlpha, GroupAlphaMultipliesAndBatchesFollowTexturesInOrder) {
    auto a = MakeSprite(8, 8), b = MakeSprite(8, 8);
    CanvasDrawList list;
    list.PushAlpha(0.5f);
    // Nested groups multiply, so the first image is drawn at 0.5 * 0.5 = 0.25. The second sits in
    // one group and brings an alpha of 0.5 itself, which must come to the same value.
    list.PushAlpha(0.5f);
    list.AddImage(a.get(), {0, 0, 1, 1}, Color(1, 1, 1, 1));
    list.PopAlpha();
    list.AddImage(a.get(), {0, 0, 1, 1}, Color(1, 1, 1, 0.5f));
    list.PopAlpha();
    list.AddImage(b.get(), {0, 0, 1, 1}, Color::White());
    list.PushAlpha(0.0f);
    list.AddImage(a.get(), {0, 0, 1, 1}, Color::White());  // invisible group: nothing emitted
    list.PopAlpha();
    list.AddImage(a.get(), {0, 0, 1, 1}, Color::White());

    const auto& v = list.vertices();
    ASSERT_EQ(v.size(), 16u);
    // 0.25 * 255 = 63.75, stored rounded as 64. With four vertices per quad, indices 0, 4, 8 and
    // 12 are the first corners of the four visible images.
    EXPECT_EQ(v[0].color[3], 64);
    EXPECT_EQ(v[4].color[3], 64);
    EXPECT_EQ(v[8].color[3], 255);
    EXPECT_EQ(v[12].color[3], 255);
    // a, a share a batch; b, then a again keep the drawing order.
    ASSERT_EQ(list.batches().size(), 3u);
    EXPECT_EQ(list.batches()[0].texture, a->texture.get());
    // Two quads of six indices. Alpha is stored per vertex, so a different colour does not break
    // the batch.
    EXPECT_EQ(list.batches()[0].indexCount, 12u);
    EXPECT_EQ(list.batches()[1].texture, b->texture.get());
    EXPECT_EQ(list.batches()[2].texture, a->texture.get());

    // BeginFrame empties the previous frame's geometry and puts alpha back to 1; its argument is
    // the number of drawable pixels per canvas unit.
    list.BeginFrame(2.0f);
    EXPECT_TRUE(list.vertices().empty());
    EXPECT_TRUE(list.batches().empty());
    EXPECT_FLOAT_EQ(list.currentAlpha(), 1.0f);
}

class Draw2dText : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so the tests can use `latin`
        // without checking it for null.
        if (!std::filesystem::exists(kLatinFont)) GTEST_SKIP() << "DejaVu Sans is not installed";
        latin = Font::FromFile(kLatinFont);
        ASSERT_NE(latin, nullptr);
        if (std::filesystem::exists(kCjkFont)) {
            cjk = Font::FromFile(kCjkFont);
            latin->SetFallbacks({cjk});
        }
    }
    std::shared_ptr<Font> latin, cjk;
    // Layout replaces the contents and does not append, so one object serves several calls; the
    // glyph counts after a second call rely on that.
    TextLayout layout;
};

TEST_F(Draw2dText, ShapedGlyphsAdvanceLeftToRight) {
    // The arguments after the text are the font size, the wrapping width and the line spacing. A
    // width of 0 sets no limit.
    latin->Layout("Hello", 40, 0, 1, layout);
    ASSERT_EQ(layout.glyphs.size(), 5u);
    for (std::size_t i = 1; i < layout.glyphs.size(); ++i) EXPECT_GT(layout.glyphs[i].x, layout.glyphs[i - 1].x);
    for (const auto& g : layout.glyphs) {
        EXPECT_EQ(g.font, latin.get());
        // Glyph 0 is what a font uses for characters it lacks, so a nonzero id means the letter
        // was really found.
        EXPECT_NE(g.glyph, 0u);
    }
    EXPECT_GT(layout.size.x, 40.0f);
    EXPECT_FLOAT_EQ(layout.size.y, latin->LineHeight(40));

    if (!cjk) GTEST_SKIP() << "Noto Sans CJK is not installed";
    latin->Layout("안녕하세요", 40, 0, 1, layout);
    ASSERT_EQ(layout.glyphs.size(), 5u);
    for (std::size_t i = 0; i < layout.glyphs.size(); ++i) {
        EXPECT_EQ(layout.glyphs[i].font, cjk.get()) << "Hangul comes from the fallback";
        EXPECT_NE(layout.glyphs[i].glyph, 0u);
        if (i > 0) {
            EXPECT_GT(layout.glyphs[i].x, layout.glyphs[i - 1].x);
        }
    }
    // Mixed scripts switch fonts per run and keep advancing.
    latin->Layout("Score 점수", 40, 0, 1, layout);
    // Five Latin letters, the space and two Hangul syllables.
    ASSERT_EQ(layout.glyphs.size(), 8u);
    EXPECT_EQ(layout.glyphs.front().font, latin.get());
    EXPECT_EQ(layout.glyphs.back().font, cjk.get());
    // Glyph 4 is the "e" that ends the Latin word. Comparing with it shows that the Hangul run
    // continues from there and does not start again at x = 0.
    EXPECT_GT(layout.glyphs.back().x, layout.glyphs[4].x);
}

TEST_F(Draw2dText, WrapsAtSpacesAndMeasures) {
    const float one = latin->Measure("Hello world", 40).x;
    // Three quarters of the full width is too little for both words but enough for either, so the
    // one possible break is at the space.
    const Vector2 wrapped = latin->Measure("Hello world", 40, one * 0.75f);
    EXPECT_LT(wrapped.x, one * 0.75f);
    EXPECT_FLOAT_EQ(wrapped.y, 2 * latin->LineHeight(40));
    latin->Layout("Hello world", 40, one * 0.75f, 1, layout);
    ASSERT_EQ(layout.lines.size(), 2u);
    EXPECT_EQ(layout.lines[0].glyphCount, 5);  // the space ends the first line and takes no room
    EXPECT_EQ(layout.lines[1].glyphCount, 5);
    EXPECT_FLOAT_EQ(layout.glyphs[layout.lines[1].firstGlyph].x, 0.0f);

    // Three newlines make four lines; the empty third one takes up height like the others.
    EXPECT_EQ(latin->Measure("a\nb\n\nc", 20).y, 4 * latin->LineHeight(20));
    EXPECT_EQ(latin->Measure("", 20).x, 0.0f);
    // Broken UTF-8 draws replacement characters, never reads past the end.
    latin->Layout(std::string_view("ab\xE2\x82", 4), 20, 0, 1, layout);
    // The explicit length of 4 passes "a", "b" and the first two bytes of a three-byte sequence.
    // The unfinished sequence becomes a single replacement, giving three glyphs.
    EXPECT_EQ(layout.glyphs.size(), 3u);
}

TEST_F(Draw2dText, TextQuadsAlignAndCastShadows) {
    CanvasDrawList list;
    list.BeginFrame(1.0f);
    TextStyle style;
    style.align = TextAlign::MiddleCenter;
    list.AddText(latin.get(), "Hi", {0, 0, 400, 100}, 40, Color::White(), style);
    ASSERT_EQ(list.vertices().size(), 8u);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const auto& v : list.vertices()) {
        minX = std::min(minX, v.position.x), maxX = std::max(maxX, v.position.x);
        minY = std::min(minY, v.position.y), maxY = std::max(maxY, v.position.y);
    }
    // The expected centre is that of the 400 by 100 rect. The tolerances are needed because quads
    // follow the glyph bitmaps, whereas alignment works with advances and line height.
    EXPECT_NEAR((minX + maxX) * 0.5f, 200.0f, 4.0f);
    EXPECT_NEAR((minY + maxY) * 0.5f, 50.0f, 8.0f);
    EXPECT_EQ(list.batches().size(), 1u);
    EXPECT_EQ(list.batches()[0].texture, GlyphAtlas::pages()[0].get());

    style.shadow = true;
    style.shadowColor = {0, 0, 0, 0.5f};
    list.BeginFrame(1.0f);
    list.AddText(latin.get(), "Hi", {0, 0, 400, 100}, 40, Color(1, 1, 1, 0.5f), style);
    // Two letters, each drawn once as shadow and once as text; the text's vertices start at index
    // 8.
    ASSERT_EQ(list.vertices().size(), 16u);
    EXPECT_EQ(list.vertices()[0].color[0], 0);   // the shadow comes first, under the text
    // Shadow alpha 0.5 times text alpha 0.5 is 0.25, stored as 64, so fading text fades its shadow
    // too.
    EXPECT_EQ(list.vertices()[0].color[3], 64);  // its alpha follows the text's
    EXPECT_EQ(list.vertices()[8].color[0], 255);
    // The text's corner is one unit left of the shadow's, so the default offset casts the shadow
    // to the right.
    EXPECT_NEAR(list.vertices()[8].position.x - list.vertices()[0].position.x, -1.0f, 1e-4f);

    // Lines past the rect's height are cut; best fit shrinks the size until the text fits.
    TextStyle cut;
    list.BeginFrame(1.0f);
    // Room for two and a half lines: the third would not fit whole and is left out, which leaves
    // one quad each for "A" and "B".
    list.AddText(latin.get(), "A\nB\nC", {0, 0, 400, latin->LineHeight(40) * 2.5f}, 40, Color::White(), cut);
    EXPECT_EQ(list.vertices().size(), 8u);
    TextStyle fit;
    fit.bestFit = true;
    fit.bestFitMinSize = 8;
    // With horizontal overflow the text is not wrapped, so shrinking the size is the one way to
    // get it inside 120 units.
    fit.horizontalOverflow = HorizontalOverflow::Overflow;
    list.BeginFrame(1.0f);
    list.AddText(latin.get(), "A rather long line", {0, 0, 120, 100}, 80, Color::White(), fit);
    float width = 0;
    for (const auto& v : list.vertices()) width = std::max(width, v.position.x);
    EXPECT_LE(width, 121.0f);
    // The width starts at 0, so a list with nothing in it would pass the check above.
    EXPECT_FALSE(list.vertices().empty());
}

// A kept layout draws what a fresh one draws, and is made again only when one of its inputs changes.
TEST_F(Draw2dText, KeptLayoutsShapeOnlyWhenTheirInputsChange) {
    // The same file loaded a second time: equal glyphs but another Font object, which the cache
    // must treat as a changed input.
    auto other = Font::FromFile(kLatinFont);
    ASSERT_NE(other, nullptr);
    struct Draw {
        const Font* font;
        std::string text;
        Rect rect;
        float size;
        TextStyle style;
        float pixelScale;
    };
    TextStyle base;
    base.align = TextAlign::MiddleCenter;
    base.shadow = true;
    // The variants copy `base` after its alignment and shadow are set, so each differs from it in
    // a single field.
    TextStyle spaced = base, fitted = base, overflowing = base;
    spaced.lineSpacing = 1.5f;
    fitted.bestFit = true;
    overflowing.horizontalOverflow = HorizontalOverflow::Overflow;
    const Draw first{latin.get(), "Best 120 coins", {10, 20, 300, 200}, 40, base, 1.0f};
    // Each differs from `first` in one input; `relaid` tells whether it needs a new layout.
    const std::pair<Draw, bool> cases[] = {
        {first, false},
        {{latin.get(), "Best 120 coins", {50, 80, 300, 200}, 40, base, 1.0f}, false},  // moved only
        {{latin.get(), "Best 120 coins", {10, 20, 300, 200}, 40, base, 2.0f}, false},  // sharper glyphs only
        {{latin.get(), "Best 121 coins", {10, 20, 300, 200}, 40, base, 1.0f}, true},
        {{latin.get(), "Best 120 coins", {10, 20, 120, 200}, 40, base, 1.0f}, true},
        {{latin.get(), "Best 120 coins", {10, 20, 300, 30}, 40, base, 1.0f}, true},
        {{latin.get(), "Best 120 coins", {10, 20, 300, 200}, 44, base, 1.0f}, true},
        {{latin.get(), "Best 120 coins", {10, 20, 300, 200}, 40, spaced, 1.0f}, true},
        {{latin.get(), "Best 120 coins", {10, 20, 300, 200}, 40, fitted, 1.0f}, true},
        {{latin.get(), "Best 120 coins", {10, 20, 300, 200}, 40, overflowing, 1.0f}, true},
        {{other.get(), "Best 120 coins", {10, 20, 300, 200}, 40, base, 1.0f}, true},
    };
    // Without a cache this takes the overload that lays the text out afresh, which serves as the
    // reference. A new draw list per call means that the cache is the one thing kept between
    // draws.
    auto draw = [](const Draw& d, TextLayoutCache* cache) {
        CanvasDrawList list;
        list.BeginFrame(d.pixelScale);
        if (cache) list.AddText(d.font, d.text, d.rect, d.size, Color::White(), d.style, *cache);
        else list.AddText(d.font, d.text, d.rect, d.size, Color::White(), d.style);
        std::vector<float> out;
        for (const auto& v : list.vertices()) out.insert(out.end(), {v.position.x, v.position.y, v.uv.x, v.uv.y});
        return out;
    };
    for (const auto& [d, relaid] : cases) {
        TextLayoutCache cache;
        const std::vector<float> once = draw(first, &cache);
        ASSERT_EQ(cache.layoutCount(), 1u);
        EXPECT_EQ(draw(first, &cache), once) << "a second frame draws the same";
        EXPECT_EQ(cache.layoutCount(), 1u);
        // Two checks are needed. Drawing from a stale layout would differ from the fresh one here,
        // while a needless new layout would draw correctly and show up only in the count below.
        EXPECT_EQ(draw(d, &cache), draw(d, nullptr)) << d.text << " at " << d.rect.width << "x" << d.rect.height;
        EXPECT_EQ(cache.layoutCount(), relaid ? 2u : 1u) << d.text << " at " << d.rect.width << "x" << d.rect.height;
    }
    // New fallbacks or a reset atlas make every kept layout stale.
    TextLayoutCache cache;
    draw(first, &cache);
    // The list set is the one already there. Setting it still makes the layout stale, so the count
    // goes from 1 to 2.
    latin->SetFallbacks(latin->fallbacks());
    EXPECT_EQ(draw(first, &cache), draw(first, nullptr));
    EXPECT_EQ(cache.layoutCount(), 2u);
    // Kept quads carry texture coordinates into atlas pages; after a reset the glyphs have to be
    // placed again, hence a third layout.
    GlyphAtlas::Reset();
    EXPECT_EQ(draw(first, &cache), draw(first, nullptr));
    EXPECT_EQ(cache.layoutCount(), 3u);
}

TEST_F(Draw2dText, GlyphsRasteriseAtTheDrawableScale) {
    latin->Layout("H", 40, 0, 1, layout);
    ASSERT_EQ(layout.glyphs.size(), 1u);
    const GlyphImage* one = latin->Glyph(layout.glyphs[0].glyph, 40);
    const GlyphImage* two = latin->Glyph(layout.glyphs[0].glyph, 80);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    // Bitmaps have whole-pixel sizes, so doubling the font size doubles the height only to within
    // a pixel or two.
    EXPECT_NEAR(two->height, one->height * 2, 2);
    // On a 2× drawable the quad keeps its canvas size while the bitmap has twice the pixels.
    CanvasDrawList list;
    list.BeginFrame(2.0f);
    list.AddText(latin.get(), "H", {0, 0, 400, 100}, 40, Color::White());
    ASSERT_EQ(list.vertices().size(), 4u);
    // Vertices 0 and 2 are opposite corners. Size 40 at scale 2 uses the 80-pixel bitmap, and the
    // quad is its height divided by 2: a bitmap 58 pixels high would be drawn 29 units high.
    const float h = list.vertices()[2].position.y - list.vertices()[0].position.y;
    EXPECT_NEAR(h, static_cast<float>(two->height) / 2.0f, 0.01f);
}

TEST_F(Draw2dText, AtlasOpensPagesWithoutLosingGlyphs) {
    // Small pages, so that 26 capitals at 90 pixels overflow the first one and the test sees new
    // pages being opened.
    GlyphAtlas::Reset(256);
    // Holds the pointer the font handed out beside copies of what it said at that time. The pixels
    // are copied too, because a later glyph written over this one would change the page itself.
    struct Kept {
        const GlyphImage* image;
        const Texture2D* page;
        int x, y;
        std::vector<std::uint8_t> alpha;
    };
    std::vector<Kept> kept;
    // Copies the glyph's alpha, the fourth byte of each RGBA pixel. On a page 256 wide, the first
    // pixel of a glyph at (10, 5) has its alpha at (5 * 256 + 10) * 4 + 3 = 5163.
    auto snapshot = [](const GlyphImage& g) {
        std::vector<std::uint8_t> a;
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
                a.push_back(g.page->pixels[(static_cast<std::size_t>(g.y + y) * g.page->width + g.x + x) * 4 + 3]);
        return a;
    };
    for (char c = 'A'; c <= 'Z'; ++c) {
        latin->Layout(std::string(1, c), 90, 0, 1, layout);
        const GlyphImage* g = latin->Glyph(layout.glyphs[0].glyph, 90);
        ASSERT_NE(g, nullptr);
        ASSERT_NE(g->page, nullptr);
        kept.push_back({g, g->page, g->x, g->y, snapshot(*g)});
    }
    EXPECT_GT(GlyphAtlas::pages().size(), 1u);
    for (const Kept& k : kept) {
        // Reads through the old pointer: glyph records must neither move nor be reassigned when a
        // page is opened, since callers keep these pointers.
        EXPECT_EQ(k.image->page, k.page);
        EXPECT_EQ(k.image->x, k.x);
        EXPECT_EQ(snapshot(*k.image), k.alpha);
        // Two blank snapshots would also be equal, so this makes sure that each letter left nearly
        // opaque pixels.
        EXPECT_GT(*std::max_element(k.alpha.begin(), k.alpha.end()), 200);
    }
    // Asking again returns the same glyph, not a new copy.
    latin->Layout("A", 90, 0, 1, layout);
    EXPECT_EQ(latin->Glyph(layout.glyphs[0].glyph, 90), kept[0].image);
    // The white block stays on the first page for untextured quads.
    const Texture2D* white = GlyphAtlas::whitePage();
    EXPECT_EQ(white->pixels[(2 * static_cast<std::size_t>(white->width) + 2) * 4 + 3], 255);
    // The atlas is shared by all tests in the process, so the small page size must not stay in
    // force for those that follow.
    GlyphAtlas::Reset();
}

// Lines of Japanese and Chinese follow the no-break rules: none starts with a closing mark or
// punctuation, none ends with an opening bracket, at any width.
TEST(Draw2dLineBreaks, CjkLinesKeepPunctuationWithTheTextBeforeIt) {
    const std::string res = HOPLARK_RESOURCE_DIR;
    const std::pair<const char*, std::string> cases[] = {
        {"NotoSansCJKjp-Bold.otf",
         "ゲームの改善とあなたに合った広告のために、プレイ情報を使ってもよいですか？設定からいつでも変更できます。"
         "「スコア」（最高）を更新しました！次はもっと高く、もっと遠くへ。"},
        {"NotoSansCJKsc-Bold.otf", "为了改进游戏并向你展示合适的广告，我们可以使用你的游戏数据吗？你可以随时在设置中更改。"
                                   "「得分」（最佳）已更新！下次跳得更高，更远。"},
    };
    for (const auto& [file, text] : cases) {
        auto font = Font::FromFile(res + "/Fonts/" + file);
        ASSERT_NE(font, nullptr) << file;
        // Lines are made of glyph ids, not characters, so each mark is shaped alone to learn its
        // id in this font. The lambda returns a value, which rules out ASSERT; it falls back to 0
        // after an EXPECT has failed.
        auto glyphOf = [&](const char* ch) {
            TextLayout one;
            font->Layout(ch, 40, 0, 1, one);
            EXPECT_TRUE(!one.glyphs.empty() && one.glyphs[0].glyph != 0) << file << " lacks " << ch;
            return one.glyphs.empty() ? 0u : one.glyphs[0].glyph;
        };
        std::vector<std::uint32_t> noStart, noEnd;
        for (const char* ch : {"、", "。", "，", "）", "」", "？", "！"}) noStart.push_back(glyphOf(ch));
        for (const char* ch : {"（", "「"}) noEnd.push_back(glyphOf(ch));
        TextLayout layout;
        int multiLine = 0;
        // Tries 84 widths, from about three full-width characters up to thirty, so that breaks
        // fall at many different places in the text.
        for (float width = 120; width <= 1200; width += 13) {
            font->Layout(text, 40, width, 1, layout);
            multiLine += layout.lines.size() > 1 ? 1 : 0;
            for (std::size_t i = 0; i < layout.lines.size(); ++i) {
                const TextLine& line = layout.lines[i];
                // Must stop the test: the last glyph is found at firstGlyph + glyphCount - 1,
                // which for an empty line would point before its start.
                ASSERT_GT(line.glyphCount, 0) << file << " at " << width;
                EXPECT_LE(line.width, width + 0.01f) << file << " at " << width;
                const std::uint32_t first = layout.glyphs[static_cast<std::size_t>(line.firstGlyph)].glyph;
                const std::uint32_t last =
                    layout.glyphs[static_cast<std::size_t>(line.firstGlyph + line.glyphCount - 1)].glyph;
                // The first line begins where the text does and the last one ends where it ends;
                // neither is a chosen break, so both are left out of these checks.
                if (i > 0)
                    EXPECT_EQ(std::count(noStart.begin(), noStart.end(), first), 0)
                        << file << ": line " << i << " at width " << width << " starts with punctuation";
                if (i + 1 < layout.lines.size())
                    EXPECT_EQ(std::count(noEnd.begin(), noEnd.end(), last), 0)
                        << file << ": line " << i << " at width " << width << " ends with an opening bracket";
            }
        }
        EXPECT_GT(multiLine, 50) << "the text wraps at most widths";
    }
    // Korean breaks between words only (while a word fits a line): each break then falls on a space,
    // which the line drops, so the lines hold every character but one space per break.
    auto ko = Font::FromFile(res + "/Fonts/NotoSansCJKkr-Bold.otf");
    ASSERT_NE(ko, nullptr);
    const std::string korean = "게임 개선과 맞춤 광고를 위해 플레이 정보를 사용해도 될까요?";  // 34 characters
    TextLayout layout;
    // Starts at 200 because the longest words have four characters, about 160 units at size 40.
    // Below that a word might have to be split.
    for (float width = 200; width <= 1000; width += 17) {
        ko->Layout(korean, 40, width, 1, layout);
        std::size_t drawn = 0;
        for (const TextLine& line : layout.lines) drawn += static_cast<std::size_t>(line.glyphCount);
        // Three lines mean two breaks and two dropped spaces, so 34 - 2 = 32 glyphs. A break
        // inside a word drops no space and would leave 33.
        EXPECT_EQ(drawn, 34 - (layout.lines.size() - 1)) << "a word was split at width " << width;
    }
}

// Best fit shrinks a long word until it fits its line whole rather than cutting it ("Confidentialit|é"):
// at the size drawn every line ends where the line-break rules allow, and no line is lost.
TEST_F(Draw2dText, BestFitShrinksLongWordsInsteadOfCuttingThem) {
    TextStyle fit;
    fit.bestFit = true;
    fit.bestFitMinSize = 10;
    fit.align = TextAlign::MiddleCenter;
    const struct {
        const char* text;
        Rect box;
        float size;
    } cases[] = {
        {"Confidentialité", {0, 0, 264, 114}, 38},  // a settings button's label, French
        {"Datenschutz", {0, 0, 200, 114}, 38},
        {"Möchtest du erinnert werden, wenn deine tägliche Belohnung bereit ist?", {0, 0, 800, 100}, 36},
    };
    for (const auto& c : cases) {
        TextLayout cut;
        // The control: the same text at its requested size without best fit, used below to show
        // that the single words really do not fit as they are.
        latin->Layout(c.text, c.size, c.box.width, 1, cut);
        CanvasDrawList::LayOutText(latin.get(), c.text, c.box, c.size, fit, layout);
        EXPECT_EQ(layout.wordsBroken, 0) << c.text << " at " << layout.fontSize;
        EXPECT_EQ(layout.linesDropped, 0) << c.text;
        EXPECT_LE(layout.size.x, c.box.width + 0.01f) << c.text;
        EXPECT_LE(layout.size.y, c.box.height + 0.01f) << c.text;
        // Texts with spaces may wrap between words and need not shrink to one line, so these two
        // checks are for single words.
        if (std::string_view(c.text).find(' ') == std::string_view::npos) {
            EXPECT_GT(cut.wordsBroken, 0) << c.text << " needs shrinking at its own size";
            EXPECT_EQ(layout.lines.size(), 1u) << c.text << " stays one word";
        }
    }
    // Too long even at the smallest size: it is cut, and the layout says so.
    TextStyle tiny = fit;
    // Twenty letters in 120 units at size 30 would have to average 6 units each, so no permitted
    // size fits. The box is 200 high, which leaves room to carry the cut word on to further lines.
    tiny.bestFitMinSize = 30;
    CanvasDrawList::LayOutText(latin.get(), "Datenschutzerklärung", {0, 0, 120, 200}, 38, tiny, layout);
    EXPECT_GT(layout.wordsBroken, 0);
}
