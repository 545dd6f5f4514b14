#include "runtime/desktop/desktop_runtime.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>

#include <epoxy/gl.h>
#include <malloc.h>

#include "engine/core/platform_state.h"
#include "platform/config_store.h"
#include "platform/data_folder_lock.h"
#include "platform/engine.h"
#include "platform/engine/ui.h"
#include "platform/key_bindings.h"
#include "runtime/desktop/desktop_window.h"
#include "runtime/desktop/gl_context.h"
#include "runtime/desktop/gl_renderer.h"
#include "runtime/desktop/picture_digest.h"
#include "runtime/desktop/sdl_input.h"
#include "runtime/desktop/test_scene.h"
#include "runtime/headless/script.h"
#if __has_include("runtime/desktop/canvas_renderer.h")
#include "runtime/desktop/canvas_renderer.h"
#define HL_HAS_CANVAS_RENDERER 1
#endif
#if __has_include("runtime/desktop/audio_sdl.h")
#include "runtime/desktop/audio_sdl.h"
#define HL_HAS_SDL_AUDIO 1
#endif

namespace hl {

namespace {

using WallClock = std::chrono::steady_clock;
// Frames an unchanged picture is drawn before it is left standing: enough for a double- or
// triple-buffered swap chain to hold it in every buffer, whatever the driver's swap does to them.
constexpr int SwapChainBuffers = 3;
// Frames after which start-up's loading and first shader compiles are over: the memory they freed
// (template trees, compiler scratch) goes back to the system then, rather than staying in the heap.
constexpr int TrimHeapAfterFrames = 120;

void OpenUrlInBrowser(const std::string& url) {
    // Only web links reach the system's opener: a file or custom-scheme link from data stays closed.
    const bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    if (!web) {
        LogWarning("Not opening {}: only http and https links open in the browser.", url);
        return;
    }
    if (SDL_OpenURL(url.c_str()) != 0) LogWarning("Cannot open {}: {}", url, SDL_GetError());
}

bool SetClipboard(const std::string& text) {
    if (SDL_SetClipboardText(text.c_str()) == 0) return true;
    LogWarning("The clipboard cannot take the text: {}", SDL_GetError());
    return false;
}

float DisplayDpi(SDL_Window* window, float pixelScale) {
    float ddpi = 0;
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 1.0f) return ddpi * pixelScale;
    return 96.0f * pixelScale;  // the desktop's customary density when the display does not say
}

bool WantsRenderTest() {
    const char* v = std::getenv("HOPLARK_RENDER_TEST");
    return v && std::string_view(v) == "1";
}

void ApplySwapInterval(int vSyncCount, int& applied) {
    const int want = std::clamp(vSyncCount, 0, 4);
    if (want == applied) return;
    applied = want;
    if (want == 0) {
        SDL_GL_SetSwapInterval(0);
    } else if (SDL_GL_SetSwapInterval(want) != 0) {
        SDL_GL_SetSwapInterval(1);  // the pacing sleep covers the rest of a longer interval
    }
}

bool SaveScreen(const std::string& file, unsigned fbo, int width, int height) {
    std::vector<std::uint8_t> pixels;
    GlRenderer::ReadFramebuffer(fbo, width, height, pixels);
    Texture2D image(width, height);
    image.pixels = std::move(pixels);
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
    return image.SavePng(file);
}

}  // namespace

int RunDesktop(const RunOptions& options, std::vector<ScriptAction> actions, const RuntimeHooks& hooks) {
    if (PreferOffscreenVideoWhenNoDisplay()) LogInfo("No display: rendering with SDL's offscreen video driver.");
    NameTheAppForTheDesktop();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        LogError("SDL cannot start its video: {}", SDL_GetError());
        return 1;
    }
    // Pads are welcome, not needed: a machine without the joystick layer plays on.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) LogInfo("No game controller support: {}", SDL_GetError());
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    RegisterRenderLoaders();

    ConfigStore::SetDirectory(Platform().configPath);
    KeyBindings::Load();
    WindowState placement = StartingWindowState(options);

    GlWindow gl;
    if (!CreateGlWindow("Hop Lark", placement.width, placement.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI, gl)) {
        SDL_Quit();
        return 1;
    }
    DesktopWindow window(gl.window, placement);
    GlRenderer renderer;
    if (!renderer.Init()) {
        DestroyGlWindow(gl);
        SDL_Quit();
        return 1;
    }
    LogInfo("Renderer: {} ({})", GlRenderer::RendererName(), SDL_GetCurrentVideoDriver());
    RenderBackend::SetCurrent(&renderer);
#ifdef HL_HAS_CANVAS_RENDERER
    CanvasRenderer canvas;
    const bool canvasReady = canvas.Init();
#endif
#ifdef HL_HAS_SDL_AUDIO
    InstallSdlAudio();  // the device opens on a helper thread while the first frames are made
#endif

    PlatformState& platform = Platform();
    platform.headless = false;
    platform.openUrl = OpenUrlInBrowser;
    platform.setClipboardText = SetClipboard;
    SdlInputMapper input;
    GamePads pads;
    int drawableW = 0, drawableH = 0;
    Viewport game;
    // The game draws into its own picture when bars surround it; the picture is then copied in.
    std::unique_ptr<RenderTexture> letterboxTarget;
    unsigned gameFbo = 0;
    auto updateSizes = [&]() {
        int w = 0, h = 0;
        SDL_GetWindowSize(gl.window, &w, &h);
        SDL_GL_GetDrawableSize(gl.window, &drawableW, &drawableH);
        drawableW = std::max(1, drawableW);
        drawableH = std::max(1, drawableH);
        game = LetterboxFor(drawableW, drawableH);
        input.SetSizes(w, h, drawableW, drawableH);
        input.SetViewport(game);
        // The game sees the letterboxed canvas as its screen, density included.
        platform.screenWidth = game.width;
        platform.screenHeight = game.height;
        platform.dpi = DisplayDpi(gl.window, static_cast<float>(drawableH) / std::max(1, h));
        const bool bars = game.width != drawableW || game.height != drawableH;
        if (bars && (!letterboxTarget || letterboxTarget->width() != game.width || letterboxTarget->height() != game.height))
            letterboxTarget = std::make_unique<RenderTexture>(game.width, game.height, 24);
        if (!bars) letterboxTarget.reset();
        gameFbo = letterboxTarget ? renderer.FramebufferFor(*letterboxTarget) : 0;
        renderer.SetScreenSize(game.width, game.height);
        renderer.SetScreenFramebuffer(gameFbo);
    };
    updateSizes();

    ScriptPlayer script(std::move(actions));
    // A scripted resize goes through the window, as a player's drag of its edge does.
    ScriptPlayer::SetResizeHandler([&](int w, int h) {
        SDL_SetWindowSize(gl.window, w, h);
        updateSizes();
    });

    std::vector<ScreenshotRequest> shots = options.screenshots;
    std::sort(shots.begin(), shots.end(), [](auto& a, auto& b) { return a.atSeconds < b.atSeconds; });
    std::size_t nextShot = 0;
    int exitCode = 0;
    // A picture that stays the same (an idle home or result screen) is drawn until every buffer of the
    // swap chain holds it, then not again until it changes; the swap goes on and keeps the pace.
    std::uint64_t lastPicture = 0;
    int samePictures = 0;
    bool redrawNext = true;  // the window was uncovered, resized or a screenshot is due
    std::int64_t skippedFrames = 0;
    {
        Engine engine;
        engine.SetRenderCallback([&]() {
            bool moving = false;
            PictureDigest picture;
            picture.Add(renderer.SceneDigest(moving), game.width, game.height, drawableW, drawableH);
#ifdef HL_HAS_CANVAS_RENDERER
            picture.Add(CanvasDrawList::Main());
            picture.Add(CanvasDrawList::Overlay());
            picture.Add(CanvasDrawList::ServiceOverlay());
            // The store's sheet is drawn straight from the store each frame, so an open sheet always redraws.
            if (StoreSheetOpen()) moving = true;
#endif
            const bool same = !moving && !redrawNext && picture.value() == lastPicture;
            samePictures = same ? samePictures + 1 : 0;
            lastPicture = picture.value();
            redrawNext = nextShot < shots.size();
            // In the game's own framebuffer the picture stands as drawn; drawn straight on the screen, it
            // must first be in every buffer of the swap chain.
            if (samePictures >= (gameFbo ? 1 : SwapChainBuffers)) {
                ++skippedFrames;
                if (gameFbo) PresentLetterboxed(gameFbo, game, drawableW, drawableH);
                return;
            }
            renderer.RenderCameras(gameFbo, game.width, game.height);
#ifdef HL_HAS_CANVAS_RENDERER
            if (canvasReady) {
                glBindFramebuffer(GL_FRAMEBUFFER, gameFbo);
                canvas.Draw(game.width, game.height);
                canvas.Draw(CanvasDrawList::Overlay(), game.width, game.height);
                canvas.Draw(CanvasDrawList::ServiceOverlay(), game.width, game.height);
                DrawStoreSheet(canvas, game.width, game.height);
            }
#endif
            if (gameFbo) PresentLetterboxed(gameFbo, game, drawableW, drawableH);
        });
        HL_TRACE("run_start", {{"runtime", "desktop"}, {"seed", options.seed ? nlohmann::json(*options.seed) : nlohmann::json(-1)}});
        if (WantsRenderTest()) {
            BuildRenderTestScene();
        } else {
            if (hooks.boot) hooks.boot(options);
            if (Scene::rootObjects().empty() && engine.startFailure().empty()) {
                LogInfo("No game scene to show yet: showing the render test scene.");
                BuildRenderTestScene();
            }
        }

        std::vector<InputEvent> events;
        events.reserve(32);
        int swapInterval = -1;
        bool neverSleep = false;
        std::int64_t frames = 0;
        WallClock::time_point last = WallClock::now();
        double dt = engine.DesiredFrameSeconds();
        bool running = true;
        while (running) {
            const WallClock::time_point frameStart = WallClock::now();
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
                events.clear();
                switch (input.Translate(e, events)) {
                    case AppSignal::Quit: running = false; break;
                    case AppSignal::Background:
                        if (window.HoldsFocusChange()) break;  // a fullscreen switch, not the player leaving
                        engine.SetApplicationPaused(true);
                        break;
                    case AppSignal::Foreground: engine.SetApplicationPaused(false); break;
                    case AppSignal::Resized:
                        updateSizes();
                        redrawNext = true;
                        window.NoteGeometry();
                        break;
                    case AppSignal::Moved: window.NoteGeometry(); break;
                    case AppSignal::ToggleFullscreen:
                        window.ToggleFullscreen();
                        updateSizes();
                        redrawNext = true;
                        break;
                    case AppSignal::PadAdded: pads.Open(e.cdevice.which); break;
                    case AppSignal::PadRemoved: pads.Close(e.cdevice.which); break;
                    case AppSignal::None: break;
                }
                if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) redrawNext = true;
                for (const InputEvent& ev : events) Input::Queue(ev);
            }
            if (!running) break;
            // Focus lost in a fullscreen switch and still gone once it settles: that was the player leaving.
            if (window.FocusChangeSettled()) engine.SetApplicationPaused(true);
            window.ShowCursor(!EventSystem::playTakesKeys());
            if (DataFolderLock::TakeComeForwardRequest()) {
                LogInfo("Another copy was started on this data folder; bringing the window forward.");
                SDL_RestoreWindow(gl.window);
                SDL_RaiseWindow(gl.window);
            }
            if (!script.Update(Time::unscaledTime(), engine)) break;
#ifdef HL_HAS_SDL_AUDIO
            PollSdlAudio();
#endif
            if (hooks.beforeFrame) hooks.beforeFrame();
            engine.Frame(hooks.frameStep ? hooks.frameStep(dt) : dt);
            if (hooks.afterFrame) hooks.afterFrame();
            if (++frames == TrimHeapAfterFrames) malloc_trim(0);

            const double now = Time::unscaledTime();
            while (nextShot < shots.size() && shots[nextShot].atSeconds <= now + 1e-9) {
                const auto& shot = shots[nextShot++];
                if (SaveScreen(shot.file, gameFbo, game.width, game.height)) {
                    LogInfo("Screenshot {} ({}x{}).", shot.file, game.width, game.height);
                    HL_TRACE("screenshot", {{"file", shot.file}});
                } else {
                    exitCode = 1;
                }
            }
            ApplySwapInterval(QualitySettings::vSyncCount(), swapInterval);
            if (Screen::neverSleep() != neverSleep) {
                neverSleep = Screen::neverSleep();
                if (neverSleep) SDL_DisableScreenSaver();
                else SDL_EnableScreenSaver();
            }
            SDL_GL_SwapWindow(gl.window);
            if (frames == 1)  // for launch-time measurements (bench/report.py reads this line)
                LogInfo("First frame shown (steady clock {:.6f} s).",
                        std::chrono::duration<double>(WallClock::now().time_since_epoch()).count());

            if (engine.quitRequested()) break;
            if (options.frames && frames >= *options.frames) break;
            if (options.seconds && now >= *options.seconds - 1e-9) break;

            // A lower target rate really sleeps; v-sync (when the driver has it) only adds to the wait.
            const auto desired = std::chrono::duration<double>(engine.DesiredFrameSeconds());
            const WallClock::time_point deadline = frameStart + std::chrono::duration_cast<WallClock::duration>(desired);
            if (WallClock::now() < deadline) std::this_thread::sleep_until(deadline);
            const WallClock::time_point end = WallClock::now();
            dt = std::min(std::chrono::duration<double>(end - last).count(), 1.0);
            last = end;
        }
        window.Save();
        engine.Quit();
        LogInfo("{} of {} frames showed an unchanged picture and were not drawn again.", skippedFrames, frames);
        HL_TRACE("run_end", {{"frames", frames}, {"seconds", Time::unscaledTime()}});
        Trace::Close();
        if (!engine.startFailure().empty()) {
            std::fprintf(stderr, "hoplark: cannot start: %s\n", engine.startFailure().c_str());
            exitCode = Engine::ExitCodeCannotStart;
        }
        // Missed screenshots (a run that ended first) count as failures, so scripts notice.
        if (nextShot < shots.size()) {
            LogWarning("{} screenshot(s) not taken: the run ended before their time.", shots.size() - nextShot);
            exitCode = 1;
        }
    }
    ScriptPlayer::SetResizeHandler(nullptr);
#ifdef HL_HAS_CANVAS_RENDERER
    canvas.Shutdown();
#endif
    letterboxTarget.reset();
    renderer.Shutdown();
    RenderBackend::SetCurrent(nullptr);
#ifdef HL_HAS_SDL_AUDIO
    ShutdownSdlAudio();  // the mixer closes before SDL does
#endif
    pads.CloseAll();
    DestroyGlWindow(gl);
    SDL_Quit();
    return exitCode;
}

}  // namespace hl
