/*
 * Draws the report picture of one play mode from the per-difficulty GroupStats and writes it as a
 * PNG. WriteModeChart first adds up the picture's height, because Painter fixes its canvas size on
 * construction, then works down the page with a running y that each section moves on. The panel
 * helpers get a Box in top-left pixel coordinates and send rectangles and texts through Painter,
 * which queues them in a draw list. Nothing is painted until Painter::Png, so that call has to
 * come last; its bytes then go to the file in one write.
 */
#include "tools/balance/chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include <stb_image_write.h>

#include "platform/engine/draw2d.h"
#include "platform/engine/resources.h"
#include "tools/balance/software_canvas.h"

namespace balance {

namespace {

// ---- look ----
constexpr float Width = 1600;
// Horizontal space is split as (1600 - 2 × 40 - gaps) / columns, so five columns give panels of
// (1520 - 80) / 5 = 288 pixels.
constexpr float Margin = 40;
constexpr float Gap = 20;
// The most panels in a row. Fewer groups give fewer and wider panels: two groups get 750 pixels
// each.
constexpr int GridColumns = 5;
// PlotArea takes 116 of these pixels for titles and axis numbers, which leaves 134 for the bars.
constexpr float PanelHeight = 250;
constexpr float CurveHeight = 300;
// The distance from one row to the next; the bar itself is 6 pixels shorter, which makes the gap
// between rows.
constexpr float CauseRowHeight = 30;
constexpr float LegendLineHeight = 22;
constexpr float TitleSize = 34, SubtitleSize = 20, SectionSize = 24, PanelTitleSize = 18, LabelSize = 14;

const hl::Color Background = hl::Color::FromBytes(255, 255, 255);
const hl::Color PanelFill = hl::Color::FromBytes(246, 247, 249);
const hl::Color Ink = hl::Color::FromBytes(34, 34, 34);
const hl::Color Muted = hl::Color::FromBytes(105, 110, 118);
const hl::Color Axis = hl::Color::FromBytes(70, 70, 70);
const hl::Color GridLine = hl::Color::FromBytes(222, 224, 228);
const hl::Color ScoreBar = hl::Color::FromBytes(59, 125, 216);
const hl::Color WaveBar = hl::Color::FromBytes(232, 119, 34);
const hl::Color CoinBar = hl::Color::FromBytes(214, 168, 0);
const hl::Color Whisker = hl::Color::FromBytes(40, 40, 40);
const hl::Color Warning = hl::Color::FromBytes(200, 30, 30);

// One colour per cause, in the order of GroupStats::causes (obstacle kinds in the game's order first).
struct CauseColour {
    // Compared as exact text with the cause names in GroupStats, so a renamed cause loses its
    // colour and its place in the legend until it is renamed here too.
    const char* cause;
    hl::Color colour;
};
const CauseColour CauseColours[] = {
    {"CubeStatic", hl::Color::FromBytes(78, 121, 167)},      {"BarShortStatic", hl::Color::FromBytes(160, 203, 232)},
    {"DiagonalStatic", hl::Color::FromBytes(242, 142, 43)},  {"BarShortRot", hl::Color::FromBytes(255, 190, 125)},
    {"CubeAniMoveVer", hl::Color::FromBytes(89, 161, 79)},   {"BarAniMoveHor", hl::Color::FromBytes(140, 209, 125)},
    {"BarShortAniMove", hl::Color::FromBytes(182, 153, 45)}, {"DiagonalAniMove", hl::Color::FromBytes(241, 206, 99)},
    {"DiamondRot", hl::Color::FromBytes(73, 152, 148)},      {"BarLongStatic", hl::Color::FromBytes(134, 188, 182)},
    {"BarLongAniMove", hl::Color::FromBytes(225, 87, 89)},   {"Compressor", hl::Color::FromBytes(255, 157, 154)},
    {"obstacle", hl::Color::FromBytes(121, 112, 110)},       {"dead line", hl::Color::FromBytes(176, 122, 161)},
    {"time cap", hl::Color::FromBytes(186, 176, 172)},
};
hl::Color ColourOf(const std::string& cause) {
    for (const CauseColour& c : CauseColours)
        if (cause == c.cause) return c.colour;
    // A cause without an entry still gets drawn, in dark grey; several such causes would share
    // that colour.
    return hl::Color::FromBytes(60, 60, 60);
}

// `format` must hold exactly one conversion, and one that takes a double, such as "%.1f". Results
// longer than 63 characters are cut.
std::string Format(const char* format, double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}
// Axis numbers: whole, with "k" from ten thousand.
std::string AxisNumber(double v) {
    // 9999 stays "9999", 12000 becomes "12k" and 12500 becomes "12.5k". The decimal appears only
    // when the value is not a whole number of thousands.
    if (std::fabs(v) >= 10000) return Format(std::fmod(v, 1000) == 0 ? "%.0fk" : "%.1fk", v / 1000);
    return Format("%.0f", v);
}

// A step of 1, 2 or 5 times a power of ten (at least 1) giving at most `ticks` steps up to `top`.
double TickStep(double top, int ticks) { return NiceBinWidth(top, ticks + 1); }

// Canvas drawing with the origin at the top-left of the picture, in pixels.
class Painter {
public:
    // The font is fetched here but may be missing; the caller finds out through hasFont(). The
    // background is queued first, so that everything queued later lies on top of it.
    Painter(int width, int height) : image_(width, height), height_(static_cast<float>(height)) {
        font_ = hl::Font::Default();
        list_.BeginFrame(1.0f);
        Fill(0, 0, static_cast<float>(width), height_, Background);
    }
    void Fill(float x, float y, float w, float h, hl::Color c) {
        // The draw list counts y upwards from the bottom edge, while callers count down from the
        // top. In a picture 1000 high, a box at y = 40 with h = 20 starts at 1000 - 40 - 20 = 940.
        list_.AddImage(nullptr, {x, height_ - y - h, w, h}, c);
    }
    // The box only places the text according to `align`. Overflow is set in both directions, so a
    // box that is too small is no reason for the text to be wrapped or cut, and callers have to
    // leave enough room themselves.
    void Text(const std::string& text, float x, float y, float w, float h, float size, hl::Color c,
              hl::TextAlign align = hl::TextAlign::MiddleLeft) {
        hl::TextStyle style;
        style.align = align;
        style.horizontalOverflow = hl::HorizontalOverflow::Overflow;
        style.verticalOverflow = hl::VerticalOverflow::Overflow;
        list_.AddText(font_.get(), text, {x, height_ - y - h, w, h}, size, c, style);
    }
    float TextWidth(const std::string& text, float size) const {
        // Without a font the width is estimated at 0.6 of the size per byte: 10 bytes at size 14
        // give 84 pixels.
        return font_ ? font_->Measure(text, size).x : static_cast<float>(text.size()) * size * 0.6f;
    }
    bool hasFont() const { return font_ != nullptr; }
    // The picture as PNG bytes ("" when it cannot be encoded).
    std::string Png() {
        // Painting happens here and not in Fill or Text, so whatever is queued after this call is
        // absent from the returned bytes.
        PaintDrawList(list_, image_);
        std::string png;
        stbi_flip_vertically_on_write(1);  // the first row is the bottom one
        // The encoder hands over its output through the callback, which appends it to `png`. The
        // picture has four bytes per pixel, hence the row stride of width × 4.
        const int ok = stbi_write_png_to_func(
            [](void* context, void* data, int size) {
                static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
            },
            &png, image_.width, image_.height, 4, image_.pixels.data(), image_.width * 4);
        return ok ? png : std::string();
    }

private:
    hl::CanvasDrawList list_;
    hl::Texture2D image_;
    float height_;
    // Held for the painter's whole life, because the draw list is given only a raw pointer to it.
    std::shared_ptr<hl::Font> font_;
};

// A rectangle in picture pixels: x and y are its top-left corner, and y grows downwards.
struct Box {
    float x, y, w, h;
};

// The plot area inside a panel, leaving room for the titles and the axes' numbers.
Box PlotArea(Box panel, float leftRoom = 50) {
    // The 76 pixels on top hold the title, the subtitle and the unit label that starts 26 above
    // the plot. The 40 below hold the tick numbers (5 to 21 under the axis) and the axis title (20
    // to 38).
    return {panel.x + leftRoom, panel.y + 76, panel.w - leftRoom - 14, panel.h - 76 - 40};
}

// A y axis from 0 to a nice top with grid lines and numbers; returns the top value.
double YAxis(Painter& p, Box plot, double largest) {
    // With nothing to show, `largest` is 0; treating it as at least 1 still gives a usable step.
    const double step = TickStep(std::max(1.0, largest), 4);
    // Rounds up to a whole step: with a step of 10, a largest value of 37 gives a top of 40. The
    // lower limit of one step keeps the top above zero, since callers divide by it.
    const double top = std::max(step, std::ceil(largest / step) * step);
    // The small tolerance keeps the topmost line when repeated adding of the step lands a hair
    // above `top`.
    for (double v = 0; v <= top + 1e-9; v += step) {
        const float y = plot.y + plot.h - static_cast<float>(v / top) * plot.h;
        p.Fill(plot.x, y, plot.w, 1, GridLine);
        p.Text(AxisNumber(v), plot.x - 48, y - 9, 42, 18, LabelSize, Muted, hl::TextAlign::MiddleRight);
    }
    p.Fill(plot.x, plot.y, 1, plot.h, Axis);
    p.Fill(plot.x, plot.y + plot.h, plot.w, 1, Axis);
    return top;
}

// Fills the whole panel, so it has to be called before anything is drawn inside it.
void PanelFrame(Painter& p, Box panel, const std::string& title, const std::string& subtitle) {
    p.Fill(panel.x, panel.y, panel.w, panel.h, PanelFill);
    p.Text(title, panel.x + 12, panel.y + 6, panel.w - 24, 24, PanelTitleSize, Ink);
    p.Text(subtitle, panel.x + 12, panel.y + 28, panel.w - 24, 20, LabelSize, Muted);
}

// Bars of a histogram whose bin i covers [i × width, (i + 1) × width); `labelCentres` labels bin centres
// (waves), otherwise the edges (scores).
void DrawHistogram(Painter& p, Box panel, const Histogram& h, hl::Color colour, const std::string& xLabel,
               bool labelCentres) {
    // The caller draws the frame first; this adds only the axes, the bars and their labels.
    const Box plot = PlotArea(panel);
    // Bars are scaled by the rounded top and not by the tallest bar, so their heights agree with
    // the grid lines.
    const double top = YAxis(p, plot, h.tallest());
    p.Text("runs", plot.x - 42, plot.y - 26, 60, 16, LabelSize, Muted);
    if (h.tallest() == 0)
        p.Text("no played runs", plot.x, plot.y, plot.w, plot.h, PanelTitleSize, Muted, hl::TextAlign::MiddleCenter);
    // At least one bin, so that an empty histogram still has a finite bar width and an x axis.
    const std::size_t bins = std::max<std::size_t>(1, h.counts.size());
    const float barW = plot.w / static_cast<float>(bins);
    for (std::size_t i = 0; i < h.counts.size(); ++i) {
        const float bh = static_cast<float>(h.counts[i] / top) * plot.h;
        // Leaves a 2-pixel gap between neighbours, but only where bars are wide enough to spare
        // it. In a plot 224 wide, 37 bins (6.05 pixels each) get the gap and 38 bins (5.89) touch.
        const float inset = barW > 6 ? 1.0f : 0.0f;
        p.Fill(plot.x + barW * static_cast<float>(i) + inset, plot.y + plot.h - bh, barW - 2 * inset, bh, colour);
    }
    // The range of values under the bars: 12 bins of width 100 span 1200. Mapping the edge labels
    // onto it puts the value i × binWidth exactly at the left side of bar i.
    const double span = static_cast<double>(bins) * h.binWidth;
    if (labelCentres) {
        // Whole and at least 1, so the loop below moves on. A step of 5 over 23 bins labels 0, 5,
        // 10, 15 and 20.
        const int every = static_cast<int>(TickStep(static_cast<double>(bins), 8));
        for (std::size_t i = 0; i < bins; i += static_cast<std::size_t>(every)) {
            const float x = plot.x + barW * (static_cast<float>(i) + 0.5f);
            p.Fill(x, plot.y + plot.h, 1, 4, Axis);
            p.Text(AxisNumber(static_cast<double>(i) * h.binWidth), x - 30, plot.y + plot.h + 5, 60, 16, LabelSize,
                   Muted, hl::TextAlign::MiddleCenter);
        }
    } else {
        // Never finer than one bin, since numbers between two edges would mark nothing.
        const double step = std::max(h.binWidth, TickStep(span, 4));
        for (double v = 0; v <= span + 1e-9; v += step) {
            const float x = plot.x + static_cast<float>(v / span) * plot.w;
            p.Fill(x, plot.y + plot.h, 1, 4, Axis);
            p.Text(AxisNumber(v), x - 30, plot.y + plot.h + 5, 60, 16, LabelSize, Muted, hl::TextAlign::MiddleCenter);
        }
    }
    p.Text(xLabel, plot.x, plot.y + plot.h + 20, plot.w, 18, LabelSize, Ink, hl::TextAlign::MiddleCenter);
}

// One bar per difficulty with a 10-90 % whisker.
struct SpreadBar {
    int difficulty;
    // `value` is the bar's height, `low` and `high` are the whisker's ends. For coins the bar is a
    // rate over all runs together and the ends are percentiles of single runs, so `value` need not
    // lie between them.
    double value, low, high;
    int played;  // none: no bar, a note
};
void DrawSpreadBars(Painter& p, Box panel, const std::string& title, const std::string& subtitle,
                const std::vector<SpreadBar>& bars, hl::Color colour, const char* valueFormat) {
    PanelFrame(p, panel, title, subtitle);
    const Box plot = PlotArea(panel, 56);
    double largest = 0;
    // Looks at both the bar and the whisker's upper end, because either can be the higher one and
    // both must fit under the axis top.
    for (const SpreadBar& b : bars) largest = std::max({largest, b.value, b.high});
    const double top = YAxis(p, plot, largest);
    const float slot = plot.w / static_cast<float>(std::max<std::size_t>(1, bars.size()));
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const SpreadBar& b = bars[i];
        const float cx = plot.x + slot * (static_cast<float>(i) + 0.5f);
        // Drawn before the check for played runs, so a difficulty without any keeps its slot and
        // its number on the axis.
        p.Text(std::to_string(b.difficulty), cx - slot / 2, plot.y + plot.h + 5, slot, 16, LabelSize, Muted,
               hl::TextAlign::MiddleCenter);
        if (b.played == 0) {
            p.Text("none", cx - slot / 2, plot.y + plot.h - 20, slot, 16, LabelSize - 2, Muted, hl::TextAlign::MiddleCenter);
            continue;
        }
        // The cap keeps a few difficulties from turning into slabs: a slot of 141 pixels would
        // give 85 and gets 40, while a slot of 42 gives about 25.
        const float bw = std::min(40.0f, slot * 0.6f);
        const float bh = static_cast<float>(b.value / top) * plot.h;
        p.Fill(cx - bw / 2, plot.y + plot.h - bh, bw, bh, colour);
        const float yLow = plot.y + plot.h - static_cast<float>(b.low / top) * plot.h;
        const float yHigh = plot.y + plot.h - static_cast<float>(b.high / top) * plot.h;
        // Stays at least one pixel high when both ends coincide, as with a single played run.
        p.Fill(cx - 1, yHigh, 2, std::max(1.0f, yLow - yHigh), Whisker);
        p.Fill(cx - bw / 4, yHigh, bw / 2, 2, Whisker);
        p.Fill(cx - bw / 4, yLow - 1, bw / 2, 2, Whisker);
        p.Text(Format(valueFormat, b.value), cx - slot / 2, yHigh - 20, slot, 16, LabelSize - 2, Ink,
               hl::TextAlign::MiddleCenter);
    }
    p.Text("difficulty", plot.x, plot.y + plot.h + 20, plot.w, 18, LabelSize, Ink, hl::TextAlign::MiddleCenter);
}

// What a panel's runs were beyond plain deaths: "" when every run was played to a death.
std::string RunsNote(const GroupStats& g) {
    std::string s;
    // Each part brings its own leading separator, so the note can be appended directly to a
    // subtitle. A count of zero adds nothing.
    if (const int capped = g.count(RunOutcome::TimeCap)) s += " · " + std::to_string(capped) + " at the cap";
    // Runs without a game are counted together with the failed ones: one of each gives "2 not
    // played".
    if (const int failed = g.failed() + g.count(RunOutcome::NoRun)) s += " · " + std::to_string(failed) + " not played";
    return s;
}

}  // namespace

// Panels and rows follow the order of `groups`. Returns false with `error` set when there is no
// font, the picture cannot be encoded or the file cannot be written; the first two are found
// before the file is touched.
bool WriteModeChart(const std::string& file, const ChartCaption& caption, const std::vector<GroupStats>& groups,
                    std::string& error) {
    const int n = static_cast<int>(groups.size());
    const int columns = std::clamp(n, 1, GridColumns);
    // Rounded up, so that a last row that is only partly filled still counts: 7 groups in 5
    // columns make (7 + 4) / 5 = 2 rows.
    const int gridRows = (n + columns - 1) / columns;
    const float panelW = (Width - 2 * Margin - Gap * static_cast<float>(columns - 1)) / static_cast<float>(columns);
    const float gridH = static_cast<float>(gridRows) * PanelHeight + static_cast<float>(std::max(0, gridRows - 1)) * Gap;
    const float sectionH = 44;
    const float headerH = 110;
    // Different causes over all groups, counted ahead of drawing because the legend's length can
    // decide the height of its section.
    std::size_t causeKinds = 0;
    {
        std::vector<std::string> all;
        for (const GroupStats& g : groups)
            for (const auto& c : g.causes)
                if (std::find(all.begin(), all.end(), c.first) == all.end()) all.push_back(c.first);
        causeKinds = all.size();
    }
    // The taller of the rows with their share axis and the legend. Seven difficulties need 60 +
    // 210 + 40 = 310 and fifteen causes need 40 + 330 = 370, so the section gets 370.
    const float causesH = std::max(60 + static_cast<float>(n) * CauseRowHeight + 40,
                                   40 + static_cast<float>(causeKinds) * LegendLineHeight);
    // Must add up the same steps by which y moves below, or the end of the picture is cut off or
    // left blank. The final 60 are the gap after the causes plus 40 for the closing line. Seven
    // groups with a causes section of 370 give 2116.
    const float height = headerH + 2 * (sectionH + gridH + Gap) + sectionH + CurveHeight + Gap + sectionH + causesH + 60;

    Painter p(static_cast<int>(Width), static_cast<int>(std::ceil(height)));
    if (!p.hasFont()) {
        error = "no font to write the chart's texts with";
        return false;
    }
    float y = Margin;
    p.Text(caption.title, Margin, y, Width - 2 * Margin, 40, TitleSize, Ink);
    p.Text(caption.subtitle, Margin, y + 44, Width - 2 * Margin, 26, SubtitleSize, Muted);
    // The subtitle ends exactly here: 40 + 44 + 26 = 110. Changing the header's sizes means
    // changing `headerH` as well.
    y = headerH;

    // Captures y by reference and moves it past the heading, so call it before drawing what
    // belongs under it.
    auto section = [&](const std::string& title, const std::string& note) {
        p.Text(title, Margin, y + 6, Width - 2 * Margin, 30, SectionSize, Ink);
        if (!note.empty()) {
            // The note starts 16 pixels after the measured end of the title, so titles of any
            // length can carry one.
            const float w = p.TextWidth(title, SectionSize);
            p.Text(note, Margin + w + 16, y + 10, Width - 2 * Margin - w - 16, 26, LabelSize + 2, Muted);
        }
        y += sectionH;
    };
    auto grid = [&](auto&& drawPanel) {
        for (int i = 0; i < n; ++i) {
            // Fills row by row: with 5 columns, group 6 lands in row 1, column 1, at x = 40 + 308
            // = 348 and 270 below the first row.
            const int row = i / columns, col = i % columns;
            drawPanel(groups[static_cast<std::size_t>(i)],
                      Box{Margin + static_cast<float>(col) * (panelW + Gap), y + static_cast<float>(row) * (PanelHeight + Gap),
                          panelW, PanelHeight});
        }
        // Moves on once for the whole grid, after the last panel, since the panels' positions are
        // all reckoned from the same y.
        y += gridH + Gap;
    };

    section("Score per run", "one panel per difficulty, each on its own scales");
    grid([&](const GroupStats& g, Box box) {
        PanelFrame(p, box, "Difficulty " + std::to_string(g.difficulty),
                   "median " + AxisNumber(g.score.median) + " · best " + AxisNumber(g.score.max) + RunsNote(g));
        DrawHistogram(p, box, g.scores, ScoreBar, "score", false);
    });

    section("Wave reached", "the wave in play when the run ended");
    grid([&](const GroupStats& g, Box box) {
        // The wave counts are a plain list indexed by wave. Wrapped as a histogram with bins of
        // width 1, bar i stands for wave i, which is why its label belongs at the bar's centre.
        Histogram waves;
        waves.binWidth = 1;
        waves.counts = g.waves;
        PanelFrame(p, box, "Difficulty " + std::to_string(g.difficulty),
                   "median " + Format("%.1f", g.wave.median) + " · furthest " + Format("%.0f", g.wave.max));
        DrawHistogram(p, box, waves, WaveBar, "wave", true);
    });

    section("Difficulty curve", "bars: median (coins: all coins over all minutes); whiskers: 10 to 90 % of the runs");
    {
        std::vector<SpreadBar> score, wave, coins;
        for (const GroupStats& g : groups) {
            // `played` goes along so that a difficulty without played runs shows a note and not a
            // bar of height zero.
            score.push_back({g.difficulty, g.score.median, g.score.p10, g.score.p90, g.played});
            wave.push_back({g.difficulty, g.wave.median, g.wave.p10, g.wave.p90, g.played});
            coins.push_back({g.difficulty, g.coinsPerMinute, g.coinsPerMinuteByRun.p10, g.coinsPerMinuteByRun.p90,
                             g.played});
        }
        const float w = (Width - 2 * Margin - 2 * Gap) / 3;
        DrawSpreadBars(p, {Margin, y, w, CurveHeight}, "Score", "median score per difficulty", score, ScoreBar, "%.0f");
        DrawSpreadBars(p, {Margin + w + Gap, y, w, CurveHeight}, "Wave reached", "median wave per difficulty", wave,
                   WaveBar, "%.1f");
        DrawSpreadBars(p, {Margin + 2 * (w + Gap), y, w, CurveHeight}, "Coins per minute", "coins taken per minute of play",
                   coins, CoinBar, "%.1f");
        y += CurveHeight + Gap;
    }

    section("What ended the runs", "share of the played runs per difficulty");
    {
        const float labelW = 120, legendW = 260;
        // With the present sizes the shares start at x = 160 and are 1600 - 80 - 120 - 260 - 20 =
        // 1120 pixels wide in total.
        const float barX = Margin + labelW, barW = Width - 2 * Margin - labelW - legendW - Gap;
        p.Fill(Margin, y, Width - 2 * Margin, causesH, PanelFill);
        float rowY = y + 20;
        std::vector<std::string> seen;
        for (const GroupStats& g : groups) {
            p.Text("Difficulty " + std::to_string(g.difficulty), Margin + 12, rowY, labelW - 12, CauseRowHeight - 6,
                   LabelSize + 1, Ink);
            float x = barX;
            for (const auto& [cause, count] : g.causes) {
                if (std::find(seen.begin(), seen.end(), cause) == seen.end()) seen.push_back(cause);
                // A cause behind 5 of 20 played runs gets 1120 × 5 / 20 = 280 pixels. With no
                // played runs the width is 0, which also suppresses the label below.
                const float w = g.played > 0 ? barW * static_cast<float>(count) / static_cast<float>(g.played) : 0;
                p.Fill(x, rowY, w, CauseRowHeight - 6, ColourOf(cause));
                const std::string pct = Format("%.0f%%", 100.0 * count / std::max(1, g.played));
                // The percentage is left out where it would not fit with 6 pixels to spare; the
                // colour and the legend still identify the segment.
                if (w > p.TextWidth(pct, LabelSize - 1) + 6)
                    p.Text(pct, x, rowY, w, CauseRowHeight - 6, LabelSize - 1, Ink, hl::TextAlign::MiddleCenter);
                // The next segment starts where this one ends, so the segments fill the bar when
                // the counts add up to `played`.
                x += w;
            }
            rowY += CauseRowHeight;
        }
        // Share axis under the bars.
        for (int pct = 0; pct <= 100; pct += 25) {
            // Uses the bars' own start and width, so the 25 % mark lies at 160 + 280 = 440, right
            // below a first segment of that share.
            const float x = barX + barW * static_cast<float>(pct) / 100.0f;
            p.Fill(x, rowY, 1, 5, Axis);
            p.Text(std::to_string(pct) + "%", x - 30, rowY + 6, 60, 16, LabelSize, Muted, hl::TextAlign::MiddleCenter);
        }
        // Legend, in the order the causes first appear (the game's order of obstacle kinds).
        std::sort(seen.begin(), seen.end(), [](const std::string& a, const std::string& b) {
            // Position in CauseColours decides the order, whatever order `seen` was filled in.
            // Causes missing from the table rank past its end and come last, in no fixed order
            // among themselves.
            auto rank = [](const std::string& c) {
                for (std::size_t i = 0; i < std::size(CauseColours); ++i)
                    if (c == CauseColours[i].cause) return i;
                return std::size(CauseColours);
            };
            return rank(a) < rank(b);
        });
        float ly = y + 20;
        const float lx = Width - Margin - legendW + 10;
        const float lineH = LegendLineHeight;
        for (const std::string& cause : seen) {
            p.Fill(lx, ly + 3, 16, lineH - 6, ColourOf(cause));
            p.Text(cause, lx + 24, ly, legendW - 34, lineH, LabelSize, Ink);
            ly += lineH;
        }
        y += causesH + Gap;
    }

    // Runs that were not played, by outcome.
    std::string notPlayed;
    int failed = 0;
    // Runs stopped by the time cap are not in this list, because they count as played.
    for (const RunOutcome o : {RunOutcome::Crashed, RunOutcome::Hung, RunOutcome::ErrorExit, RunOutcome::NoRun}) {
        int count = 0;
        for (const GroupStats& g : groups) count += g.count(o);
        if (count == 0) continue;
        failed += count;
        // The comma goes in front of each entry but the first; outcomes that did not occur were
        // skipped above.
        notPlayed += (notPlayed.empty() ? "" : ", ") + std::to_string(count) + " " + std::string(ToString(o));
    }
    p.Text(failed == 0 ? std::string("Every run was played to its end or to the time cap.")
                       : std::to_string(failed) + " runs were not played (" + notPlayed +
                             "): see runs.csv and failures/.",
           Margin, y, Width - 2 * Margin, 24, LabelSize + 3, failed == 0 ? Muted : Warning);

    // Encoded in memory and written whole, so a full disk is an error and never an empty picture.
    const std::string png = p.Png();
    // An empty string is how Png reports failure, so it must not reach the file.
    if (png.empty()) {
        error = "cannot encode the chart " + file;
        return false;
    }
    if (!WriteFileWhole(file, png, error)) return false;
    return true;
}

}  // namespace balance
