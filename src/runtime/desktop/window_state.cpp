/*
 * Reads, writes and repairs the window's remembered size, place and mode. Loading starts from the
 * caller's defaults and lays each usable stored field over them, so a damaged value does not spoil
 * the others. It does not look at the displays: KeepOnDisplays does that on a loaded state, so it
 * belongs between loading and placing the window.
 */
#include "runtime/desktop/window_state.h"

#include <algorithm>
#include <string>

#include "platform/config_store.h"
#include "platform/engine/log.h"

namespace hl {

namespace {
constexpr const char* WindowFile = "window";
constexpr int MaxWindowSide = 16384;
// How much of the title strip must show on a display for the player to grab the window.
constexpr int GrabWidth = 64, GrabHeight = 24;
}  // namespace

WindowState LoadWindowState(const WindowState& defaults) {
    WindowState s = defaults;
    const auto stored = ConfigStore::Read(WindowFile);
    if (!stored) return s;
    std::string unusable;
    auto note = [&](const char* field) { unusable += (unusable.empty() ? "" : ", ") + std::string(field); };
    auto integer = [&](const char* field, int lo, int hi, int& out) {
        const auto it = stored->find(field);
        if (it == stored->end()) return false;
        // The type test comes first because get would cut 540.5 to 540 and throw on a string.
        // Comparing as long long refuses 5000000000 before it is narrowed to int.
        if (!it->is_number_integer() || it->get<long long>() < lo || it->get<long long>() > hi) {
            note(field);
            return false;
        }
        out = it->get<int>();
        return true;
    };
    auto flag = [&](const char* field, bool& out) {
        const auto it = stored->find(field);
        if (it == stored->end()) return;
        if (it->is_boolean()) out = it->get<bool>();
        else note(field);
    };
    int w = s.width, h = s.height;
    const bool hasW = integer("width", MinWindowWidth, MaxWindowSide, w);
    const bool hasH = integer("height", MinWindowHeight, MaxWindowSide, h);
    if (hasW && hasH) {
        s.width = w;
        s.height = h;
    } else if (hasW != hasH) {
        note(hasW ? "height" : "width");  // half a size is no size
    }
    // Negative values are valid: displays left of or above the primary one have them. One
    // coordinate without the other is ignored.
    int x = 0, y = 0;
    const bool hasX = integer("x", -MaxWindowSide, MaxWindowSide, x);
    const bool hasY = integer("y", -MaxWindowSide, MaxWindowSide, y);
    if (hasX && hasY) {
        s.hasPosition = true;
        s.x = x;
        s.y = y;
    }
    flag("fullscreen", s.fullscreen);
    flag("maximized", s.maximized);
    if (!unusable.empty())
        LogWarning("Window settings in {} cannot be used for {}; those keep their defaults.",
                   ConfigStore::PathOf(WindowFile), unusable);
    return s;
}

void SaveWindowState(const WindowState& s) {
    nlohmann::json out = {{"width", s.width}, {"height", s.height}, {"fullscreen", s.fullscreen},
                          {"maximized", s.maximized}};
    // Left out when unknown, so the next load does not take 0, 0 for a real place.
    if (s.hasPosition) {
        out["x"] = s.x;
        out["y"] = s.y;
    }
    ConfigStore::Write(WindowFile, out);
}

bool KeepOnDisplays(WindowState& s, const std::vector<SDL_Rect>& displays, bool fitSize) {
    if (displays.empty()) return false;
    const SDL_Rect* home = nullptr;
    if (s.hasPosition) {
        const SDL_Rect strip{s.x, s.y, s.width, GrabHeight};
        for (const SDL_Rect& d : displays) {
            SDL_Rect seen;
            // A strip at y = -12 on a display starting at 0 still shows 12 of its 24 units and
            // passes; at -13 the window is moved.
            if (SDL_IntersectRect(&strip, &d, &seen) && seen.w >= std::min(GrabWidth, s.width) && seen.h >= GrabHeight / 2) {
                home = &d;
                break;
            }
        }
    }
    bool changed = false;
    if (!home) {
        home = &displays[0];
        if (s.hasPosition) changed = true;
        s.x = home->x + (home->w - std::min(s.width, home->w)) / 2;
        s.y = home->y + (home->h - std::min(s.height, home->h)) / 2;
        s.hasPosition = true;
    }
    // A window taller than its display (a smaller monitor than last time) keeps its shape and fits.
    if (fitSize && (s.height > home->h || s.width > home->w)) {
        // One factor for both sides: 540 x 960 on a 1280 x 720 display gives k = 0.75, so 405 x
        // 720 at an x offset of 437. The minimum size wins over the fit, and max(0, ...) then pins
        // the corner to the display's.
        const float k = std::min(static_cast<float>(home->w) / s.width, static_cast<float>(home->h) / s.height);
        s.width = std::max(MinWindowWidth, static_cast<int>(s.width * k));
        s.height = std::max(MinWindowHeight, static_cast<int>(s.height * k));
        s.x = home->x + std::max(0, (home->w - s.width) / 2);
        s.y = home->y + std::max(0, (home->h - s.height) / 2);
        changed = true;
    }
    return changed;
}

}  // namespace hl
