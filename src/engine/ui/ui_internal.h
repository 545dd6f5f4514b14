#pragma once
// Hooks between the UI components and the canvas pass.
namespace hl {
class Canvas;
void UiRegisterCanvas(Canvas& canvas);
void UiUnregisterCanvas(Canvas& canvas);
void UiCanvasUpdate();
void UiCanvasLateUpdate();
}  // namespace hl
