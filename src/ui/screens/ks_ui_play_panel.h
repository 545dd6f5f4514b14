#pragma once
// The play screen: the two touch areas over the world, and the pause overlay.
#include "platform/engine.h"
#include "platform/engine/ui.h"
#include "ui/ks_ui_common.h"

namespace game {

class KSUIPlayTouchInput;

class KSUIPlayPanel : public KSUISingletonPanel<KSUIPlayPanel> {
public:
    void Create() override;
    void Show() override;
    void StartPlayBeginState() { Show(); }
    void StartPlayEndState() { KSUIScenePanel::Hide(true); }
};

// Hands the pointer of a touch area to the area's own component and paints its flash.
class KSUIPlayTouchArea : public hl::Component,
                          public hl::IPointerDownHandler,
                          public hl::IPointerUpHandler,
                          public hl::IPointerExitHandler {
public:
    void OnPointerDown(hl::PointerEventData& e) override;
    void OnPointerUp(hl::PointerEventData& e) override;
    void OnPointerExit(hl::PointerEventData& e) override;
    void LateUpdate() override;

private:
    KSUIPlayTouchInput* input_ = nullptr;
    hl::Image* image_ = nullptr;
    bool partsFound_ = false;
};

}  // namespace game
