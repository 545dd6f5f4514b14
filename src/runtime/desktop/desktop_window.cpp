/*
 * Works out where the game's window opens, applies and tracks that placement, copies the finished
 * picture into the window and holds the open controllers. StartingWindowState merges stored state
 * and options before a window exists; the DesktopWindow constructor applies the result,
 * ToggleFullscreen and NoteGeometry keep it current, and Save writes it out. A successful
 * fullscreen switch also starts a settling time, in which HoldsFocusChange records a focus loss
 * that FocusChangeSettled later confirms or drops.
 */
#include "runtime/desktop/desktop_window.h"

#include <algorithm>
#include <cstdlib>

#include <epoxy/gl.h>

#include "platform/engine.h"

namespace hl {

namespace {
// Window managers take a few frames to hand focus back after a fullscreen switch.
constexpr Uint64 FullscreenSettleMs = 700;
constexpr const char* AppId = "com.hoplark.game";
constexpr const char* IconPath = "Textures/App/hoplark_256";

// Usable bounds leave out panels and docks; the full bounds are the fallback. A display that
// reports neither is skipped, so positions here need not match SDL's display indices.
std::vector<SDL_Rect> Displays() {
    std::vector<SDL_Rect> out;
    const int n = SDL_GetNumVideoDisplays();
    for (int i = 0; i < n; ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayUsableBounds(i, &r) == 0 || SDL_GetDisplayBounds(i, &r) == 0) out.push_back(r);
    }
    return out;
}

void SetIcon(SDL_Window* window) {
    auto icon = Resources::Load<Texture2D>(IconPath);
    if (!icon || icon->width <= 0 || !icon->LoadPixels()) return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, icon->width, icon->height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;
    // Textures keep their first row at the bottom; the window icon wants it on top.
    const std::size_t row = static_cast<std::size_t>(icon->width) * 4;
    auto* dst = static_cast<std::uint8_t*>(surface->pixels);
    for (int y = 0; y < icon->height; ++y)
        std::copy_n(icon->pixels.data() + static_cast<std::size_t>(icon->height - 1 - y) * row, row,
                    dst + static_cast<std::size_t>(y) * static_cast<std::size_t>(surface->pitch));
    // SDL keeps its own copy of the icon, so the surface can be freed straight away.
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}
}  // namespace

// The final 0 in both setenv calls lets a value already in the environment win.
void NameTheAppForTheDesktop() {
    // X11 and Wayland tell windows apart by class / app id; the menu entry names the same one.
    setenv("SDL_VIDEO_X11_WMCLASS", AppId, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", AppId, 0);
    SDL_SetHint(SDL_HINT_APP_NAME, "Hop Lark");
}

WindowState StartingWindowState(const RunOptions& options) {
    WindowState defaults;
    defaults.width = std::max(MinWindowWidth, options.windowWidth);
    defaults.height = std::max(MinWindowHeight, options.windowHeight);
    WindowState s = LoadWindowState(defaults);
    if (options.windowSizeGiven) {
        s.width = defaults.width;
        s.height = defaults.height;
        // A stored maximised state would hide the size that was asked for.
        s.maximized = false;
    }
    if (options.fullscreen) s.fullscreen = true;
    // Read before KeepOnDisplays, which may change the state; with no stored position there is
    // nothing to report.
    const bool hadPosition = s.hasPosition;
    // A size asked for on the command line is taken as it is, even larger than the screen.
    if (KeepOnDisplays(s, Displays(), !options.windowSizeGiven) && hadPosition)
        LogInfo("The window was left where no screen shows it now, or larger than it; it opens on the primary screen.");
    return s;
}

DesktopWindow::DesktopWindow(SDL_Window* window, const WindowState& state) : window_(window), state_(state) {
    SDL_SetWindowMinimumSize(window_, MinWindowWidth, MinWindowHeight);
    SetIcon(window_);
    if (state_.hasPosition) SDL_SetWindowPosition(window_, state_.x, state_.y);
    if (state_.maximized) SDL_MaximizeWindow(window_);
    if (state_.fullscreen) {
        // ToggleFullscreen flips the current value, so it has to start from false. If the switch
        // fails, the state stays windowed, as the window really is.
        state_.fullscreen = false;
        ToggleFullscreen();
    }
}

void DesktopWindow::ToggleFullscreen() {
    const bool want = !state_.fullscreen;
    if (SDL_SetWindowFullscreen(window_, want ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        LogWarning("Cannot switch fullscreen {}: {}", want ? "on" : "off", SDL_GetError());
        return;
    }
    state_.fullscreen = want;
    settleUntil_ = SDL_GetTicks64() + FullscreenSettleMs;
}

// The maximised flag is refreshed even when the geometry is not, so the last windowed size and
// position survive beside it.
void DesktopWindow::NoteGeometry() {
    const Uint32 flags = SDL_GetWindowFlags(window_);
    state_.maximized = (flags & SDL_WINDOW_MAXIMIZED) != 0;
    if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))
        return;
    SDL_GetWindowSize(window_, &state_.width, &state_.height);
    SDL_GetWindowPosition(window_, &state_.x, &state_.y);
    state_.hasPosition = true;
}

// Meant for a focus loss, because the call itself records one. After a switch at 10000 ms, a loss
// at 10699 is held and one at 10700 is not.
bool DesktopWindow::HoldsFocusChange() {
    if (SDL_GetTicks64() >= settleUntil_) return false;
    heldLoss_ = true;
    return true;
}

bool DesktopWindow::FocusChangeSettled() {
    if (!heldLoss_ || SDL_GetTicks64() < settleUntil_) return false;
    heldLoss_ = false;
    // Focus that came back in the meantime makes the held loss a flicker, and the answer is false.
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) == 0;
}

void DesktopWindow::ShowCursor(bool show) {
    // The initial -1 equals neither 0 nor 1, so the first call reaches SDL.
    if (cursorShown_ == static_cast<int>(show)) return;
    cursorShown_ = show;
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void DesktopWindow::Save() { SaveWindowState(state_); }

void PresentLetterboxed(unsigned gameFbo, const Viewport& game, int drawableWidth, int drawableHeight) {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, drawableWidth, drawableHeight);
    // A scissor left on would clip both the clear and the blit.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gameFbo);
    glBlitFramebuffer(0, 0, game.width, game.height, game.x, game.y, game.x + game.width, game.y + game.height,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GamePads::Open(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) {
        LogWarning("Cannot open the game controller {}: {}", deviceIndex, SDL_GetError());
        return;
    }
    open_.push_back(pad);
    LogInfo("Game controller connected: {}.", SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "unnamed");
}

// SDL reports removal by instance id, not by the device index that Open takes, so each pad is
// asked for its own id.
void GamePads::Close(SDL_JoystickID instance) {
    for (auto it = open_.begin(); it != open_.end(); ++it) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) != instance) continue;
        LogInfo("Game controller disconnected.");
        SDL_GameControllerClose(*it);
        open_.erase(it);
        return;
    }
}

void GamePads::CloseAll() {
    for (SDL_GameController* pad : open_) SDL_GameControllerClose(pad);
    open_.clear();
}

}  // namespace hl
