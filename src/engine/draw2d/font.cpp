/*
 * Turns UTF-8 text into positioned glyphs and renders those glyphs into shared texture pages.
 * Loading a font opens the same file in FreeType, for metrics and bitmaps, and in HarfBuzz, for
 * shaping. Layout decodes the text, splits it into paragraphs and single-font runs, shapes them
 * and breaks them into lines; it touches no texture. Bitmaps are made later, when Glyph is asked
 * for an index at a pixel size, and are then cached. Scratch buffers, atlas, default font chain
 * and generation counter are function-local statics without locks, so calls must come from one
 * thread at a time.
 */
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <unordered_map>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>
#include <unicode/ubrk.h>
#include <unicode/utf16.h>

#include "platform/engine/draw2d.h"
#include "platform/engine/log.h"

namespace hl {

namespace {

// Empty pixels on each side of a glyph. The pages are sampled bilinearly, so without this border a
// glyph's edge would pick up its neighbour's coverage.
constexpr int kGlyphPadding = 1;
constexpr const char* kSystemLatinFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kSystemCjkFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// Null after a failed start, and that result is kept: there is no second attempt, and FromFile
// then returns null for every font.
FT_Library Library() {
    // Kept for the whole run: fonts held by statics are released after main returns.
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) {
            LogError("FreeType failed to start; text will not draw.");
            return static_cast<FT_Library>(nullptr);
        }
        return lib;
    }();
    return library;
}

// ---- atlas ----

struct Shelf {
    int y = 0, height = 0, x = 0;
};
// Shelves are stacked without gaps, and `nextY` is the first row that belongs to none of them.
struct Page {
    std::vector<Shelf> shelves;
    int nextY = 0;
};
// `textures` and `pages` run in parallel: the same index gives the pixels and the packing state of
// one page. Textures are held by pointer so that their addresses, which glyph images store,
// survive growth of the vector. Entries of `glyphs` likewise keep their address when the map
// rehashes, which lets Glyph hand out pointers to them.
struct AtlasState {
    int pageSize = 1024;
    std::vector<std::unique_ptr<Texture2D>> textures;
    std::vector<Page> pages;
    std::unordered_map<std::uint64_t, GlyphImage> glyphs;
    bool warnedTooLarge = false;
};
AtlasState& Atlas() {
    static AtlasState state;
    return state;
}

// Appends to both parallel vectors and returns the new page's index.
int NewPage(AtlasState& a) {
    auto tex = std::make_unique<Texture2D>(a.pageSize, a.pageSize);
    for (std::size_t i = 0; i < tex->pixels.size(); i += 4) {  // white with no coverage: filtered edges stay white
        tex->pixels[i] = tex->pixels[i + 1] = tex->pixels[i + 2] = 255;
    }
    tex->filter = Texture2D::Filter::Bilinear;
    tex->wrap = Texture2D::Wrap::Clamp;
    tex->revision = 1;
    a.textures.push_back(std::move(tex));
    a.pages.emplace_back();
    return static_cast<int>(a.pages.size()) - 1;
}

// Shelf packing: takes the lowest shelf that is tall enough without wasting much height, else
// opens a new shelf of exactly `h` rows. For h = 20, shelves of 20 to 27 rows qualify (20 + 20/4 +
// 2). Returns false with the page unchanged when neither way has room.
bool PlaceOnPage(AtlasState& a, int pageIndex, int w, int h, int& outX, int& outY) {
    Page& page = a.pages[static_cast<std::size_t>(pageIndex)];
    Shelf* best = nullptr;
    for (Shelf& s : page.shelves) {
        if (s.height >= h && s.height <= h + h / 4 + 2 && s.x + w <= a.pageSize) {
            if (!best || s.height < best->height) best = &s;
        }
    }
    if (!best) {
        if (page.nextY + h > a.pageSize || w > a.pageSize) return false;
        // Growing the vector may move its shelves, so `best` is taken again from the new last
        // element.
        page.shelves.push_back({page.nextY, h, 0});
        page.nextY += h;
        best = &page.shelves.back();
    }
    outX = best->x;
    outY = best->y;
    best->x += w;
    return true;
}

// Space for w × h pixels (padding included); the page opens a new one when full.
bool Allocate(AtlasState& a, int w, int h, int& page, int& x, int& y) {
    // The white block must be the first thing placed on page 0, because whiteUv assumes it sits in
    // the corner. A glyph allocated first would take that spot.
    if (a.pages.empty()) GlyphAtlas::whitePage();
    // Tested before any page is added, since a box larger than a page would otherwise open an
    // empty page on each attempt. Once past this test, the placement on a fresh page succeeds.
    if (w > a.pageSize || h > a.pageSize) return false;
    // Only the newest page is tried; room left on earlier pages is not used again.
    page = static_cast<int>(a.pages.size()) - 1;
    if (PlaceOnPage(a, page, w, h, x, y)) return true;
    page = NewPage(a);
    return PlaceOnPage(a, page, w, h, x, y);
}

// ---- text helpers ----

void DecodeUtf8(std::string_view s, std::vector<std::uint32_t>& out) {
    out.clear();
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::uint32_t cp = 0xFFFD;
        int extra = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        if (i + static_cast<std::size_t>(extra) >= s.size()) {  // cut off mid-character
            out.push_back(0xFFFD);
            break;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Only the lead byte is skipped. The byte that broke the sequence may itself start a
            // character and is decoded afresh.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
}

bool IsSpace(std::uint32_t cp) { return cp == ' ' || cp == '\t' || cp == 0x3000 || cp == 0xA0; }

// Korean is written in words separated by spaces and is broken between words, not inside them.
bool IsHangul(std::uint32_t cp) {
    return (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0x1100 && cp <= 0x11FF) || (cp >= 0x3130 && cp <= 0x318F);
}

// Marks and joiners stay with the font of the character they attach to.
bool KeepsRunFont(std::uint32_t cp) {
    return IsSpace(cp) || (cp >= 0x0300 && cp <= 0x036F) || cp == 0x200D || cp == 0x200C ||
           (cp >= 0xFE00 && cp <= 0xFE0F);
}

// A glyph as shaped, before line breaking. Advance and offsets are already scaled to the font
// size; `cluster` is the index, in the whole decoded text, of the character the glyph came from.
struct ShapedGlyph {
    const Font* font;
    std::uint32_t glyph;
    float advance;
    float xOffset;
    float yOffset;
    std::uint32_t cluster;
};

// Working memory reused by every layout, so that repeated calls seldom allocate. Its contents are
// valid only until the next Layout or Measure.
struct LayoutScratch {
    std::vector<std::uint32_t> codepoints;
    std::vector<ShapedGlyph> shaped;
    // Running sum of advances, one entry longer than `shaped`. Advances 5, 7, 6 give 0, 5, 12, 18,
    // and the width of glyphs 1 to 2 is 18 - 5 = 13.
    std::vector<float> pen;
    std::vector<const Font*> chain;
    hb_buffer_t* buffer = nullptr;
    TextLayout measure;
    // Line-break opportunities of one paragraph, from ICU's line-break rules (UAX #14 with the
    // CJK no-break-before and no-break-after characters, spaces, hyphens ...).
    std::vector<UChar> utf16;
    std::vector<std::uint32_t> utf16ToCodepoint;
    std::vector<std::uint8_t> breakBefore;  // per codepoint of the paragraph: a line may start here
    UBreakIterator* lineBreaks = nullptr;
    LayoutScratch() {
        codepoints.reserve(256);
        shaped.reserve(256);
        pen.reserve(257);
        chain.reserve(8);
        utf16.reserve(512);
        utf16ToCodepoint.reserve(513);
        breakBefore.reserve(257);
        buffer = hb_buffer_create();
        UErrorCode status = U_ZERO_ERROR;
        lineBreaks = ubrk_open(UBRK_LINE, "", nullptr, 0, &status);
        if (U_FAILURE(status)) {
            LogWarning("No line-break rules ({}): long texts break at spaces only.", u_errorName(status));
            lineBreaks = nullptr;
        }
    }
    ~LayoutScratch() {
        if (lineBreaks) ubrk_close(lineBreaks);
        hb_buffer_destroy(buffer);
    }
    LayoutScratch(const LayoutScratch&) = delete;
    LayoutScratch& operator=(const LayoutScratch&) = delete;

    // Fills `breakBefore` for codepoints [from, to) of `codepoints`, indexed from `from`.
    void FindBreaks(std::size_t from, std::size_t to) {
        // One entry more than there are codepoints, so an empty paragraph still has a valid array.
        // Entries stay 0 unless a break is found below.
        breakBefore.assign(to - from + 1, 0);
        utf16.clear();
        utf16ToCodepoint.clear();
        for (std::size_t i = from; i < to; ++i) {
            const UChar32 cp = static_cast<UChar32>(codepoints[i]);
            const std::uint32_t index = static_cast<std::uint32_t>(i - from);
            if (U_IS_BMP(cp)) {
                utf16.push_back(static_cast<UChar>(cp));
                utf16ToCodepoint.push_back(index);
            } else {
                utf16.push_back(U16_LEAD(cp));
                utf16.push_back(U16_TRAIL(cp));
                utf16ToCodepoint.push_back(index);
                utf16ToCodepoint.push_back(index);
            }
        }
        // ICU reports boundaries as UTF-16 offsets, and this table maps them back. U+1F600
        // followed by "a" gives 0, 0, 1 and this closing 2, so a boundary at offset 2 means
        // codepoint 1.
        utf16ToCodepoint.push_back(static_cast<std::uint32_t>(to - from));
        // Without ICU rules, a line may start at the first character after a run of spaces.
        if (!lineBreaks || utf16.empty()) {
            for (std::size_t i = from + 1; i < to; ++i)
                breakBefore[i - from] = IsSpace(codepoints[i - 1]) && !IsSpace(codepoints[i]) ? 1 : 0;
            return;
        }
        UErrorCode status = U_ZERO_ERROR;
        // The iterator reads `utf16` in place, so the vector must not change until the loop has
        // finished.
        ubrk_setText(lineBreaks, utf16.data(), static_cast<std::int32_t>(utf16.size()), &status);
        if (U_FAILURE(status)) return;
        for (std::int32_t b = ubrk_following(lineBreaks, 0); b != UBRK_DONE; b = ubrk_next(lineBreaks)) {
            // The paragraph's end is a boundary too, but no character follows it that could start
            // a line.
            if (b <= 0 || b >= static_cast<std::int32_t>(utf16.size())) continue;
            const std::uint32_t i = utf16ToCodepoint[static_cast<std::size_t>(b)];
            // ICU allows breaks between Korean syllables, and they are dropped here. A break after
            // a space survives, since the character before it is then not Hangul.
            if (IsHangul(codepoints[from + i - 1]) && IsHangul(codepoints[from + i])) continue;
            breakBefore[i] = 1;
        }
    }
};
LayoutScratch& Scratch() {
    static LayoutScratch s;
    return s;
}

// Fonts tried after a font's own fallbacks. `set` tells a list that was deliberately left empty
// from one not filled yet, which Layout fills on first use.
struct DefaultChain {
    bool set = false;
    std::vector<std::shared_ptr<Font>> fonts;
};
DefaultChain& Defaults() {
    static DefaultChain d;
    return d;
}

// Ids start at 1, so 0 remains the id of a font whose loading did not complete.
std::uint32_t NextFontId() {
    static std::uint32_t next = 0;
    return ++next;
}

std::uint64_t& LayoutGeneration() {
    static std::uint64_t generation = 1;
    return generation;
}

}  // namespace

// Owns the FreeType face and the HarfBuzz font. Either may still be null when FromFile gives up
// halfway, hence the checks in the destructor.
struct Font::Impl {
    FT_Face face = nullptr;
    hb_font_t* hbFont = nullptr;
    float unitsPerEm = 1000.0f;
    std::uint32_t id = 0;
    std::vector<std::shared_ptr<Font>> fallbacks;
    std::string family;
    ~Impl() {
        if (hbFont) hb_font_destroy(hbFont);
        if (face) FT_Done_Face(face);
    }
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

std::shared_ptr<Font> Font::FromFile(const std::string& filePath, int faceIndex) {
    FT_Library lib = Library();
    if (!lib) return nullptr;
    auto font = std::make_shared<Font>();
    Impl& im = *font->impl_;
    if (FT_New_Face(lib, filePath.c_str(), faceIndex, &im.face) != 0 || !im.face) {
        LogError("Cannot read the font {}; text in it will not draw.", filePath);
        // Keeps the destructor from releasing a face that was never opened.
        im.face = nullptr;
        return nullptr;
    }
    if (!FT_IS_SCALABLE(im.face)) {
        LogError("The font {} has no outlines; text in it will not draw.", filePath);
        return nullptr;
    }
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(filePath.c_str());
    if (!blob) {
        LogError("Cannot map the font {} for shaping.", filePath);
        return nullptr;
    }
    hb_face_t* hbFace = hb_face_create(blob, static_cast<unsigned>(faceIndex));
    // The face holds its own reference to the blob, and the font below one to the face. Dropping
    // the local references leaves `hbFont` as the only thing to release.
    hb_blob_destroy(blob);
    im.hbFont = hb_font_create(hbFace);
    hb_face_destroy(hbFace);
    im.unitsPerEm = static_cast<float>(im.face->units_per_EM > 0 ? im.face->units_per_EM : 1000);
    // With the scale equal to the em size, HarfBuzz answers in font units. Layout multiplies by
    // fontSize / unitsPerEm: an advance of 512 at 2048 units per em and size 32 becomes 8.
    hb_font_set_scale(im.hbFont, static_cast<int>(im.unitsPerEm), static_cast<int>(im.unitsPerEm));
    im.id = NextFontId();
    im.family = im.face->family_name ? im.face->family_name : "";
    return font;
}

namespace {
// The value is unimportant; its initialiser registers the loader. Collections (.ttc) are not
// registered, so the system CJK font goes through FromFile directly.
const bool kFontLoaderRegistered = [] {
    Resources::RegisterLoader(typeid(Font), {".ttf", ".otf"},
                              [](const std::string& file) -> std::shared_ptr<Asset> { return Font::FromFile(file); });
    return true;
}();
}  // namespace

std::shared_ptr<Font> Font::Default() {
    // Looked up once. A null result is kept as well, so a font that appears later is not noticed.
    static std::shared_ptr<Font> font = [] {
        (void)kFontLoaderRegistered;
        std::shared_ptr<Font> f = Resources::Load<Font>("Fonts/Default");
        if (!f) {
            f = FromFile(kSystemLatinFont);
            if (f) LogWarning("The font Fonts/Default is missing from the resources; texts use {}.", kSystemLatinFont);
            else LogWarning("The font Fonts/Default is missing from the resources and {} too; texts will not draw.",
                            kSystemLatinFont);
        }
        return f;
    }();
    return font;
}

void Font::SetFallbacks(std::vector<std::shared_ptr<Font>> fallbacks) {
    impl_->fallbacks = std::move(fallbacks);
    // Other fallbacks can change which font a character takes, and with it widths and line breaks.
    // The new generation lets holders of older layouts notice.
    ++LayoutGeneration();
}
const std::vector<std::shared_ptr<Font>>& Font::fallbacks() const { return impl_->fallbacks; }

void Font::SetDefaultFallbacks(std::vector<std::shared_ptr<Font>> fallbacks) {
    DefaultChain& d = Defaults();
    d.fonts = std::move(fallbacks);
    // From here on Layout no longer loads the automatic chain, even if the given list is empty.
    d.set = true;
    ++LayoutGeneration();
}

std::uint32_t Font::id() const { return impl_->id; }
std::uint64_t Font::layoutGeneration() { return LayoutGeneration(); }

std::string Font::familyName() const { return impl_->family; }

bool Font::HasCharacter(char32_t codepoint) const {
    // FreeType returns index 0 for a character the face does not map.
    return impl_->face && FT_Get_Char_Index(impl_->face, codepoint) != 0;
}

float Font::LineHeight(float fontSize) const {
    if (!impl_->face) return fontSize * 1.2f;
    // The face's own line distance, in font units: 2384 at 2048 units per em and size 32 gives
    // 37.25.
    return static_cast<float>(impl_->face->height) / impl_->unitsPerEm * fontSize;
}

float Font::Ascender(float fontSize) const {
    if (!impl_->face) return fontSize;
    return static_cast<float>(impl_->face->ascender) / impl_->unitsPerEm * fontSize;
}

Vector2 Font::Measure(std::string_view utf8, float fontSize, float wrapWidth) const {
    // Lays out into a shared scratch result and copies only the size out, so measuring reuses the
    // same vectors.
    TextLayout& l = Scratch().measure;
    Layout(utf8, fontSize, wrapWidth, 1.0f, l);
    return l.size;
}

void Font::Layout(std::string_view utf8, float fontSize, float wrapWidth, float lineSpacing, TextLayout& out) const {
    out.Clear();
    out.fontSize = fontSize;
    out.lineHeight = LineHeight(fontSize) * lineSpacing;
    // Leaves a result without lines and with the line height already set.
    if (!impl_->face || fontSize <= 0) return;
    LayoutScratch& s = Scratch();
    DecodeUtf8(utf8, s.codepoints);

    // This face, its own fallbacks, then the shared chain.
    s.chain.clear();
    s.chain.push_back(this);
    // Adds each usable font once, in order of preference. Fallbacks of fallbacks are not followed.
    auto addChain = [&s](const std::vector<std::shared_ptr<Font>>& list) {
        for (const auto& f : list)
            if (f && f->impl_->face && std::find(s.chain.begin(), s.chain.end(), f.get()) == s.chain.end())
                s.chain.push_back(f.get());
    };
    addChain(impl_->fallbacks);
    DefaultChain& d = Defaults();
    if (!d.set) {
        // Set before loading, so the folder is searched once even when it yields nothing.
        d.set = true;
        d.fonts = Resources::LoadAll<Font>("Fonts");
        if (std::filesystem::exists(kSystemCjkFont))
            if (auto cjk = FromFile(kSystemCjkFont)) d.fonts.push_back(cjk);
    }
    addChain(d.fonts);

    // Picks the font for a character. Within a run the current font is kept as long as it can draw
    // the character, even if an earlier font in the chain could too; this keeps runs long. A
    // character no font has stays in the run, or takes the first font at a run's start, and shows
    // as that font's missing glyph.
    auto fontFor = [&s](std::uint32_t cp, const Font* current) -> const Font* {
        if (current && (KeepsRunFont(cp) || current->HasCharacter(cp))) return current;
        for (const Font* f : s.chain)
            if (f->HasCharacter(cp)) return f;
        return current ? current : s.chain.front();
    };

    const float ascender = Ascender(fontSize);
    const auto& cps = s.codepoints;
    std::size_t paraStart = 0;
    int lineIndex = 0;
    // The `<=` gives empty text one empty line, and text ending in a newline an empty last line.
    while (paraStart <= cps.size()) {
        std::size_t paraEnd = paraStart;
        while (paraEnd < cps.size() && cps[paraEnd] != '\n') ++paraEnd;

        // Shape the paragraph in runs of one font each.
        s.shaped.clear();
        std::size_t i = paraStart;
        while (i < paraEnd) {
            const Font* f = fontFor(cps[i], nullptr);
            std::size_t j = i + 1;
            while (j < paraEnd && fontFor(cps[j], f) == f) ++j;
            hb_buffer_clear_contents(s.buffer);
            // The whole text is passed with the run as a window into it. HarfBuzz thus sees the
            // neighbouring characters as context, and clusters come back as indices into `cps`
            // rather than into the run.
            hb_buffer_add_codepoints(s.buffer, cps.data(), static_cast<int>(cps.size()), static_cast<unsigned>(i),
                                     static_cast<int>(j - i));
            hb_buffer_guess_segment_properties(s.buffer);
            hb_shape(f->impl_->hbFont, s.buffer, nullptr, 0);
            unsigned count = 0;
            const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(s.buffer, &count);
            const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(s.buffer, &count);
            const float scale = fontSize / f->impl_->unitsPerEm;
            for (unsigned k = 0; k < count; ++k)
                s.shaped.push_back({f, info[k].codepoint, static_cast<float>(pos[k].x_advance) * scale,
                                    static_cast<float>(pos[k].x_offset) * scale,
                                    static_cast<float>(pos[k].y_offset) * scale, info[k].cluster});
            i = j;
        }
        s.FindBreaks(paraStart, paraEnd);
        s.pen.resize(s.shaped.size() + 1);
        s.pen[0] = 0;
        for (std::size_t k = 0; k < s.shaped.size(); ++k) s.pen[k + 1] = s.pen[k] + s.shaped[k].advance;

        // Appends glyphs [from, to) as one line with x starting at 0. An empty range still makes a
        // line and takes up height.
        auto emitLine = [&](std::size_t from, std::size_t to) {
            // Trailing spaces take no width.
            std::size_t visibleEnd = to;
            while (visibleEnd > from && IsSpace(cps[s.shaped[visibleEnd - 1].cluster])) --visibleEnd;
            TextLine line;
            line.firstGlyph = static_cast<int>(out.glyphs.size());
            line.width = s.pen[visibleEnd] - s.pen[from];
            // Y points up and the top of the text is 0, so baselines are negative: with ascender
            // 30 and line height 40 the second line sits at -70. `lineIndex` runs on across
            // paragraphs.
            const float baseline = -ascender - static_cast<float>(lineIndex) * out.lineHeight;
            for (std::size_t k = from; k < visibleEnd; ++k) {
                const ShapedGlyph& g = s.shaped[k];
                out.glyphs.push_back({g.font, g.glyph, s.pen[k] - s.pen[from] + g.xOffset, baseline + g.yOffset});
            }
            line.glyphCount = static_cast<int>(out.glyphs.size()) - line.firstGlyph;
            out.lines.push_back(line);
            out.size.x = std::max(out.size.x, line.width);
            ++lineIndex;
        };

        std::size_t lineStart = 0;
        std::ptrdiff_t lastBreak = -1;  // a line may end after this glyph
        const std::size_t n = s.shaped.size();
        for (std::size_t k = 0; k < n; ++k) {
            const std::uint32_t cp = cps[s.shaped[k].cluster];
            // Spaces never cause a wrap; they may hang past the edge, where emitLine trims them.
            // `k > lineStart` leaves at least one glyph on each line, however narrow the width.
            // The 0.01 absorbs float rounding, so a line still fits its own measured width.
            if (wrapWidth > 0 && !IsSpace(cp) && k > lineStart && s.pen[k + 1] - s.pen[lineStart] > wrapWidth + 0.01f) {
                const bool canBreak = lastBreak >= static_cast<std::ptrdiff_t>(lineStart);
                // With nine glyphs of 12 in "aaaa bbbb" and a width of 100, glyph 8 ends at 108.
                // The last break is after glyph 4, the space, so the next line starts at glyph 5
                // and the first is 48 wide after trimming.
                const std::size_t breakAt = canBreak ? static_cast<std::size_t>(lastBreak) + 1 : k;
                if (!canBreak) ++out.wordsBroken;  // no break opportunity on this line: the word is cut
                emitLine(lineStart, breakAt);
                lineStart = breakAt;
                // `lastBreak` was the latest opportunity before this glyph, so none between the
                // new line start and here is lost.
                lastBreak = -1;
            }
            // A line may end after this glyph when the next one may start a line.
            if (k + 1 < n && s.breakBefore[s.shaped[k + 1].cluster - paraStart])
                lastBreak = static_cast<std::ptrdiff_t>(k);
        }
        emitLine(lineStart, n);
        if (paraEnd >= cps.size()) break;
        paraStart = paraEnd + 1;
    }
    out.size.y = static_cast<float>(out.lines.size()) * out.lineHeight;
}

const GlyphImage* Font::Glyph(std::uint32_t glyphIndex, int pixelSize) const {
    if (!impl_->face || pixelSize <= 0) return nullptr;
    AtlasState& a = Atlas();
    // Font id, pixel size and glyph index packed into one number: id 3, size 32, glyph 65 give
    // 0x0003002000000041. The returned pointer stays valid until GlyphAtlas::Reset.
    const std::uint64_t key = (static_cast<std::uint64_t>(impl_->id & 0xFFFF) << 48) |
                              (static_cast<std::uint64_t>(pixelSize & 0xFFFF) << 32) | glyphIndex;
    if (auto it = a.glyphs.find(key); it != a.glyphs.end()) return &it->second;

    GlyphImage img;
    FT_Face face = impl_->face;
    // The size is a state of the face, shared by all requests for this font, so it is set again
    // before each glyph is loaded.
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0 ||
        FT_Load_Glyph(face, glyphIndex, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) != 0 ||
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
        return &a.glyphs.emplace(key, img).first->second;  // drawn as nothing from now on
    }
    const FT_Bitmap& bm = face->glyph->bitmap;
    const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
    // Stored even for glyphs without pixels, such as a space, which take no room in the atlas.
    img.bearingX = face->glyph->bitmap_left;
    img.bearingY = face->glyph->bitmap_top;
    if (w > 0 && h > 0) {
        int page = 0, x = 0, y = 0;
        // The cell includes the border on both sides: a 12 × 16 bitmap takes 14 × 18, and the
        // image starts one pixel inside it.
        if (!Allocate(a, w + 2 * kGlyphPadding, h + 2 * kGlyphPadding, page, x, y)) {
            if (!a.warnedTooLarge) {
                LogWarning("A glyph of {} px does not fit the glyph atlas; it is left out.", pixelSize);
                a.warnedTooLarge = true;
            }
            // Cached as well, so a glyph that is too large is not rendered again on each request.
            return &a.glyphs.emplace(key, img).first->second;
        }
        Texture2D& tex = *a.textures[static_cast<std::size_t>(page)];
        img.page = &tex;
        img.x = x + kGlyphPadding;
        img.y = y + kGlyphPadding;
        img.width = w;
        img.height = h;
        // FreeType rows run top-down; texture rows bottom-up.
        for (int row = 0; row < h; ++row) {
            const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch;
            // For a bitmap of 10 rows, source row 0 lands on img.y + 9. Only alpha is written
            // afterwards, because NewPage has already made the colour white.
            const int ty = img.y + (h - 1 - row);
            std::uint8_t* dst = &tex.pixels[(static_cast<std::size_t>(ty) * tex.width + img.x) * 4];
            for (int col = 0; col < w; ++col) dst[col * 4 + 3] = src[col];
        }
        // Marks the page's pixels as changed.
        ++tex.revision;
    }
    return &a.glyphs.emplace(key, img).first->second;
}

const std::vector<std::unique_ptr<Texture2D>>& GlyphAtlas::pages() { return Atlas().textures; }
int GlyphAtlas::pageSize() { return Atlas().pageSize; }

// Creates page 0 on first use, with a 4 × 4 opaque block in its corner, so solid shapes can share
// a texture with text.
const Texture2D* GlyphAtlas::whitePage() {
    AtlasState& a = Atlas();
    if (a.pages.empty()) {
        NewPage(a);
        int x = 0, y = 0;
        PlaceOnPage(a, 0, 4, 4, x, y);
        Texture2D& t = *a.textures[0];
        for (int yy = 0; yy < 4; ++yy)
            for (int xx = 0; xx < 4; ++xx) t.pixels[(static_cast<std::size_t>(yy) * t.width + xx) * 4 + 3] = 255;
        ++t.revision;
    }
    return a.textures[0].get();
}

Vector2 GlyphAtlas::whiteUv() {
    const float size = static_cast<float>(Atlas().pageSize);
    // The middle of the 4 × 4 block. Bilinear filtering there reads only texels 1 and 2 in each
    // direction, all of them opaque white.
    return {2.0f / size, 2.0f / size};
}

// Drops every page and cached glyph, which ends the life of all pointers obtained from Glyph and
// whitePage. Pages are built again on the next request.
void GlyphAtlas::Reset(int pageSize) {
    AtlasState& a = Atlas();
    a.textures.clear();
    a.pages.clear();
    a.glyphs.clear();
    // The lower limit guarantees room for the white block, whose placement in whitePage is not
    // checked.
    a.pageSize = std::max(16, pageSize);
    a.warnedTooLarge = false;
    ++LayoutGeneration();
}

}  // namespace hl
