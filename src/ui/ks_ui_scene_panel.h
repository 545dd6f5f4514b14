#pragma once
// Base of every full-screen panel: fades its content in and out through its canvas group and
// stands on the container's stack of shown panels while it is open. While it fades in the screen
// blocker swallows every touch; from the start of Hide its buttons no longer act.
#include "platform/engine.h"
#include "platform/engine/ui.h"

namespace game {

class KSUIScenePanel : public hl::Component {
public:
    static constexpr float FadeDuration = 0.3f;

    bool isShown() const { return isShown_; }
    hl::CanvasGroup* canvasGroup = nullptr;

    virtual void Create();
    virtual void Show();
    virtual void Hide(bool removeShownScenePanelStack);

protected:
    virtual void OnFinishShow() {}
    virtual void OnFinishHide() {}
    bool ignoreTimeScale = true;

private:
    bool isShown_ = false;
    bool fadingIn_ = false;
};

}  // namespace game
