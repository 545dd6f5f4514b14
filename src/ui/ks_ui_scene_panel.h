#pragma once
// Base of every full-screen panel: shows and hides itself and stands on the container's stack.
#include "platform/engine.h"

namespace game {

class KSUIScenePanel : public hl::Component {
public:
    bool isShown() const { return isShown_; }

    virtual void Create();
    virtual void Show();
    virtual void Hide(bool removeShownScenePanelStack);

protected:
    virtual void OnFinishShow() {}
    virtual void OnFinishHide() {}
    bool ignoreTimeScale = true;

private:
    bool isShown_ = false;
};

}  // namespace game
