#pragma once
// Paints a canvas draw list into a texture on the CPU, for pictures made without a GL context (the
// balancing chart). Build the list with BeginFrame(1): one canvas unit is one pixel, the origin is the
// bottom-left, as the texture's first row. Triangles are filled at pixel centres with the top-left rule
// (two triangles sharing an edge paint each pixel once); textures are sampled at the nearest texel,
// multiplied by the vertex colour and blended over the target with straight alpha; clips are honoured.
#include "platform/engine/draw2d.h"
#include "platform/engine/resources.h"

namespace balance {

void PaintDrawList(const hl::CanvasDrawList& list, hl::Texture2D& target);

}  // namespace balance
