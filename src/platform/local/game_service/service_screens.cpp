/*
 * Shows the leaderboard and achievements screens over the game and takes their input. An Open
 * method clears the old rows, SetBoard or SetAchievements hands in the loaded ones, Filter acts on
 * a batch of events while a screen is up, and Draw rebuilds the overlay list. Layout is in canvas
 * units with y upwards. The close and tab rectangles serve drawing, hit tests and
 * ControlScreenPoint alike, so a change to one moves all three together. scroll_ is how far the
 * list is shifted up, and kind_ tells which screen is up.
 */
#include "platform/local/game_service/service_screens.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/engine/time.h"
#include "platform/local/game_service/service_common.h"

namespace hl::gameservice {

namespace {

constexpr float RowHeight = 96;
constexpr float Margin = 40;
constexpr float HeaderHeight = 300;  // title and tabs
constexpr float FooterHeight = 130;  // the own row when it is below the list
const Color Dim{0.02f, 0.03f, 0.08f, 0.92f};
const Color PanelColour{0.12f, 0.14f, 0.22f, 1};
const Color RowColour{0.18f, 0.2f, 0.3f, 1};
const Color OwnColour{0.988f, 0.075f, 0.408f, 1};
const Color TabOff{0.25f, 0.27f, 0.38f, 1};
const Color BarColour{1.0f, 0.8f, 0.2f, 1};

// Canvas units per screen pixel: pointer positions are multiplied by it, and ControlScreenPoint
// divides by it. A height of 0 counts as 1, so there is no division by zero.
float CanvasPerPixel() { return kCanvasReferenceHeight / static_cast<float>(std::max(1, Screen::height())); }

void Thousands(std::int64_t v, std::string& out) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(v));
    const std::string_view d(digits);
    out.clear();
    for (std::size_t i = 0; i < d.size(); ++i) {
        // A comma goes wherever a multiple of three digits is still to come: 1234567 has 6 left at
        // i = 1 and 3 left at i = 4, giving 1,234,567.
        if (i > 0 && (d.size() - i) % 3 == 0) out += ',';
        out += d[i];
    }
}

}  // namespace

void ServiceScreens::OpenLeaderboard(LeaderboardTimeScope scope, GameService::Closed onClose) {
    // A screen already up is replaced without going through Close(), so its caller is told here,
    // before onClose_ is overwritten.
    if (onClose_) onClose_(std::string());
    kind_ = Kind::Leaderboard;
    scope_ = scope;
    onClose_ = std::move(onClose);
    boards_[0] = boards_[1] = {};
    scroll_ = 0;
}

void ServiceScreens::OpenAchievements(GameService::Closed onClose) {
    if (onClose_) onClose_(std::string());
    kind_ = Kind::Achievements;
    onClose_ = std::move(onClose);
    achievements_.clear();
    achievementsLoaded_ = false;
    achievementsError_.clear();
    scroll_ = 0;
}

void ServiceScreens::Close() {
    if (!open()) return;
    kind_ = Kind::None;
    dragging_ = false;
    CanvasDrawList::ServiceOverlay().Clear();
    // The callback is moved out and kind_ reset before it runs, so it may open another screen
    // without this method wiping the new onClose_. The explicit nullptr is needed since a
    // moved-from std::function has unspecified content.
    GameService::Closed done = std::move(onClose_);
    onClose_ = nullptr;
    if (done) done(std::string());
}

void ServiceScreens::SetBoard(LeaderboardTimeScope scope, BoardRows rows) {
    rows.loaded = true;
    // Slot 0 is all time, slot 1 the week. A result goes to its own scope's slot, so one that
    // arrives after a tab change does not overwrite the other board.
    boards_[scope == LeaderboardTimeScope::Week] = std::move(rows);
}

void ServiceScreens::SetAchievements(std::vector<Achievement> rows, std::string error) {
    achievements_ = std::move(rows);
    achievementsError_ = std::move(error);
    achievementsLoaded_ = true;
}

Rect ServiceScreens::PanelRect() const {
    const Vector2 c = CanvasSize();
    const float w = std::min(c.x - 2 * Margin, 1000.0f);
    return {(c.x - w) * 0.5f, Margin * 2, w, c.y - Margin * 4};
}

Rect ServiceScreens::CloseRect() const {
    const Rect p = PanelRect();
    return {p.x + p.width - 150, p.y + p.height - 150, 130, 130};
}

Rect ServiceScreens::TabRect(int index) const {
    const Rect p = PanelRect();
    // Three margins: left, between and right. A panel 1000 wide gives tabs of 440, at 40 and 520
    // from its left edge.
    const float w = (p.width - 3 * Margin) * 0.5f;
    return {p.x + Margin + index * (w + Margin), p.y + p.height - HeaderHeight, w, 110};
}

Rect ServiceScreens::ListRect() const {
    const Rect p = PanelRect();
    const float top = p.y + p.height - HeaderHeight - Margin;
    // The list ends higher on a leaderboard to leave room for the own row that DrawBoard puts
    // below it.
    const float bottom = p.y + Margin + (kind_ == Kind::Leaderboard ? FooterHeight : 0);
    return {p.x + Margin, bottom, p.width - 2 * Margin, top - bottom};
}

float ServiceScreens::ContentHeight() const {
    const std::size_t n = kind_ == Kind::Leaderboard ? board(scope_).top.size() : achievements_.size();
    // These row heights must match the ones DrawBoard and DrawAchievements use, or the last rows
    // could not be scrolled into view or would leave a gap.
    return static_cast<float>(n) * (kind_ == Kind::Leaderboard ? RowHeight : RowHeight * 1.6f);
}

void ServiceScreens::Scroll(float by) {
    // Only the part that does not fit can be scrolled: 20 leaderboard rows are 1920 high, so a
    // list area of 1250 gives at most 670. A list that fits gives 0, as std::clamp needs an upper
    // bound that is not below the lower one.
    const float most = std::max(0.0f, ContentHeight() - ListRect().height);
    scroll_ = std::clamp(scroll_ + by, 0.0f, most);
}

void ServiceScreens::Filter(std::vector<InputEvent>& events) {
    if (!open()) {
        // The release of the Escape that closed a screen is the screen's too.
        if (swallowEscapeUp_)
            std::erase_if(events, [this](const InputEvent& e) {
                if (e.type == InputEventType::KeyUp && e.key == KeyCode::Escape && swallowEscapeUp_) {
                    swallowEscapeUp_ = false;
                    return true;
                }
                return false;
            });
        return;
    }
    const float k = CanvasPerPixel();
    for (const InputEvent& e : events) {
        // Close() may run in this loop; the events after it must not act on a closed screen.
        if (!open()) break;
        const Vector2 p{e.position.x * k, e.position.y * k};
        switch (e.type) {
            case InputEventType::KeyDown:
                if (e.key == KeyCode::Escape) {
                    // Set before Close(), since the release may come in a later batch, when no
                    // screen is up.
                    swallowEscapeUp_ = true;
                    Close();
                } else if (e.key == KeyCode::Up) {
                    Scroll(-RowHeight * 3);
                } else if (e.key == KeyCode::Down) {
                    Scroll(RowHeight * 3);
                }
                break;
            case InputEventType::PointerDown:
                dragging_ = true;
                dragLastY_ = p.y;
                dragMoved_ = 0;
                break;
            case InputEventType::PointerMove:
                if (dragging_) {
                    Scroll(p.y - dragLastY_);  // dragging up shows rows further down
                    // The path is summed, not the distance from the start: 15 units up and 15 back
                    // make 30, a drag and no tap.
                    dragMoved_ += std::fabs(p.y - dragLastY_);
                    dragLastY_ = p.y;
                }
                break;
            case InputEventType::PointerUp:
                if (dragging_ && dragMoved_ < 20) {
                    if (CloseRect().Contains(p)) {
                        Close();
                    } else if (kind_ == Kind::Leaderboard) {
                        for (int i = 0; i < 2; ++i) {
                            const auto s = i == 0 ? LeaderboardTimeScope::AllTime : LeaderboardTimeScope::Week;
                            // Tapping the tab already shown does nothing. A change starts at the
                            // top, since scroll_ was clamped for the other board's length.
                            if (TabRect(i).Contains(p) && s != scope_) {
                                scope_ = s;
                                scroll_ = 0;
                                if (onScopeChosen) onScopeChosen(s);
                            }
                        }
                    }
                }
                dragging_ = false;
                break;
            default: break;
        }
    }
    // Every event while a screen is up is the screen's, also the ones after the close.
    std::erase_if(events, [this](const InputEvent& e) {
        if (e.type == InputEventType::KeyUp && e.key == KeyCode::Escape && swallowEscapeUp_) {
            swallowEscapeUp_ = false;
            return true;
        }
        // Other key releases pass through, so a key held down when the screen opened is still seen
        // to go up.
        return e.type != InputEventType::KeyUp;
    });
}

bool ServiceScreens::ControlScreenPoint(std::string_view path, float& x, float& y) const {
    if (!open()) return false;
    Rect r;
    if (path == "GameService/Close Btn") r = CloseRect();
    else if (path == "GameService/All Tab" && kind_ == Kind::Leaderboard) r = TabRect(0);
    else if (path == "GameService/Week Tab" && kind_ == Kind::Leaderboard) r = TabRect(1);
    else return false;
    // Undoes Filter's scaling, so a click at the returned pixel lands in the same rectangle.
    const float k = CanvasPerPixel();
    x = r.Center().x / k;
    y = r.Center().y / k;
    return true;
}

void ServiceScreens::DrawRow(CanvasDrawList& list, Rect r, const LeaderboardScore& s, bool own) {
    list.AddImage(nullptr, r, own ? OwnColour : RowColour);
    TextStyle left;
    left.align = TextAlign::MiddleLeft;
    left.horizontalOverflow = HorizontalOverflow::Overflow;
    TextStyle right = left;
    right.align = TextAlign::MiddleRight;
    if (!font_) return;
    // scratch_ is filled again for the score below, so AddText must be done with the text when it
    // returns.
    scratch_ = std::to_string(s.rank);
    list.AddText(font_.get(), scratch_, {r.x + 20, r.y, 160, r.height}, 44, Color::White(), left);
    list.AddText(font_.get(), s.alias, {r.x + 190, r.y, r.width - 500, r.height}, 44, Color::White(), left);
    Thousands(s.value, scratch_);
    list.AddText(font_.get(), scratch_, {r.x + r.width - 300, r.y, 280, r.height}, 44, Color::White(), right);
}

void ServiceScreens::DrawBoard(CanvasDrawList& list, const Rect& area) {
    const BoardRows& b = board(scope_);
    TextStyle centred;
    centred.align = TextAlign::MiddleCenter;
    // An error shows only when there are no rows; rows that came with an error are still drawn.
    if (!b.loaded || (b.top.empty() && !b.error.empty()) || b.top.empty()) {
        const char* msg = !b.loaded ? "Loading..." : !b.error.empty() ? "The leaderboard cannot be reached now."
                                                                        : "No scores yet this time.";
        if (font_) list.AddText(font_.get(), msg, area, 48, Color::White(), centred);
        return;
    }
    bool ownShown = false;
    list.PushClip(area);
    const float top = area.y + area.height + scroll_;
    for (std::size_t i = 0; i < b.top.size(); ++i) {
        // Row 0 starts at the list's top edge and each later row is 96 lower; scroll_ raises them
        // all. Rows wholly outside are skipped, and the clip trims those partly in view.
        const float y = top - static_cast<float>(i + 1) * RowHeight;
        if (y > area.y + area.height || y + RowHeight < area.y) continue;
        const bool own = b.own && b.top[i].userId == b.own->userId;
        ownShown = ownShown || own;
        DrawRow(list, {area.x, y + 4, area.width, RowHeight - 8}, b.top[i], own);
    }
    list.PopClip();
    // An own entry anywhere in the loaded rows counts as shown, even when scrolled out of view, so
    // the row below the list is for a player who is not among them.
    for (const auto& s : b.top)
        if (b.own && s.userId == b.own->userId) ownShown = true;
    if (b.own && !ownShown) DrawRow(list, {area.x, area.y - FooterHeight + 10, area.width, RowHeight}, *b.own, true);
}

void ServiceScreens::DrawAchievements(CanvasDrawList& list, const Rect& area) {
    TextStyle left;
    left.align = TextAlign::MiddleLeft;
    left.horizontalOverflow = HorizontalOverflow::Overflow;
    TextStyle right = left;
    right.align = TextAlign::MiddleRight;
    if (!achievementsLoaded_) {
        TextStyle centred;
        centred.align = TextAlign::MiddleCenter;
        if (font_) list.AddText(font_.get(), "Loading...", area, 48, Color::White(), centred);
        return;
    }
    const float h = RowHeight * 1.6f;
    list.PushClip(area);
    const float top = area.y + area.height + scroll_;
    for (std::size_t i = 0; i < achievements_.size(); ++i) {
        const Achievement& a = achievements_[i];
        const float y = top - static_cast<float>(i + 1) * h;
        if (y > area.y + area.height || y + h < area.y) continue;
        const Rect r{area.x, y + 6, area.width, h - 12};
        list.AddImage(nullptr, r, a.completed ? OwnColour : RowColour);
        // Stays null for an id the catalogue does not hold: the id then stands in for the title
        // and no description is drawn.
        const AchievementInfo* info = nullptr;
        for (const auto& c : AchievementCatalogue())
            if (c.id == a.id) info = &c;
        if (font_) {
            list.AddText(font_.get(), info ? info->title : a.id, {r.x + 20, r.y + r.height * 0.45f, r.width - 240, r.height * 0.5f},
                         46, Color::White(), left);
            if (info)
                list.AddText(font_.get(), info->description, {r.x + 20, r.y + 30, r.width - 240, r.height * 0.4f}, 34,
                             Color(0.85f, 0.85f, 0.9f, 1), left);
            char pct[16];
            // Rounded down so that 100% appears only when it is reached: 99.9 shows as 99%. The
            // bar below uses the unrounded value.
            std::snprintf(pct, sizeof pct, "%d%%", static_cast<int>(std::floor(std::clamp(a.percentCompleted, 0.0, 100.0))));
            list.AddText(font_.get(), pct, {r.x + r.width - 220, r.y + r.height * 0.4f, 200, r.height * 0.5f}, 46,
                         Color::White(), right);
        }
        const float frac = static_cast<float>(std::clamp(a.percentCompleted, 0.0, 100.0) / 100.0);
        list.AddImage(nullptr, {r.x + 20, r.y + 14, (r.width - 40), 10}, Color(1, 1, 1, 0.2f));
        list.AddImage(nullptr, {r.x + 20, r.y + 14, (r.width - 40) * frac, 10}, BarColour);
    }
    list.PopClip();
}

void ServiceScreens::Draw() {
    CanvasDrawList& list = CanvasDrawList::ServiceOverlay();
    if (!open()) return;
    list.BeginFrame(static_cast<float>(std::max(1, Screen::height())) / kCanvasReferenceHeight);
    // Fetched on the first draw; while there is none, the boxes are drawn without text.
    if (!font_) font_ = Font::Default();
    const Vector2 c = CanvasSize();
    list.AddImage(nullptr, {0, 0, c.x, c.y}, Dim);
    const Rect p = PanelRect();
    list.AddImage(nullptr, p, PanelColour);
    TextStyle centred;
    centred.align = TextAlign::MiddleCenter;
    centred.horizontalOverflow = HorizontalOverflow::Overflow;
    const bool board = kind_ == Kind::Leaderboard;
    if (font_) {
        list.AddText(font_.get(), board ? "Leaderboard" : "Achievements",
                     {p.x, p.y + p.height - 160, p.width, 140}, 64, Color::White(), centred);
    }
    if (board) {
        for (int i = 0; i < 2; ++i) {
            // Two false sides match as well, so tab 0 is lit whenever the scope is not the week.
            const bool on = (i == 1) == (scope_ == LeaderboardTimeScope::Week);
            const Rect t = TabRect(i);
            list.AddImage(nullptr, t, on ? OwnColour : TabOff);
            if (font_) list.AddText(font_.get(), i == 0 ? "All time" : "This week", t, 46, Color::White(), centred);
        }
    }
    const Rect close = CloseRect();
    list.AddImage(nullptr, close, Color(0, 0, 0, 0.5f));
    if (font_) list.AddText(font_.get(), "X", close, 72, Color::White(), centred);
    if (board) DrawBoard(list, ListRect());
    else DrawAchievements(list, ListRect());
}

}  // namespace hl::gameservice
