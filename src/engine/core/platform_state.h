#pragma once
// Settings the runtimes set before and while the engine runs (screen, data path, app flags).
#include <string>

namespace hl {

struct PlatformState {
    int screenWidth = 1080;
    int screenHeight = 1920;
    float dpi = 0.0f;  // 0 = unknown; Screen::dpi() reports it as is
    bool neverSleep = false;
    bool headless = true;
    bool nothingDrawn = false;  // no frame of this run is ever drawn or captured
    std::string persistentDataPath = ".";
    std::string configPath;  // this machine's own settings (window, keys); empty = nothing kept
    std::string cachePath;   // files that can be made again; empty = nothing kept
    std::string systemLanguage = "English";
    int targetFrameRate = -1;
    int vSyncCount = 1;
    bool quitting = false;
    // Opening a link is the runtime's job; headless and tests record it.
    void (*openUrl)(const std::string& url) = nullptr;
    // The system clipboard, where the runtime has one; false when the text could not be put there.
    bool (*setClipboardText)(const std::string& text) = nullptr;
};

PlatformState& Platform();

}  // namespace hl
