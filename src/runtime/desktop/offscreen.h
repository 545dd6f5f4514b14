#pragma once
// Screenshots without a window: an SDL offscreen GL context made on first use (SDL's offscreen video
// driver on Mesa runs with no X display), the scene's cameras and the canvas drawn into a texture.
#include <string>

namespace hl {

// Renders the current scene at width x height into a PNG. False (with a log line) when no GL context
// can be had or the file cannot be written.
bool RenderSceneToPng(const std::string& file, int width, int height);
// Frees the offscreen context (also done at exit).
void ShutdownOffscreen();

}  // namespace hl
