#pragma once
// The two move areas of the play screen, and the arrow keys that stand for them.
#include "platform/engine.h"
#include "platform/tween.h"

namespace game {

class KSUIPlayTouchInput : public hl::Component {
public:
    // Takes the area's image colour; the play panel calls it once.
    virtual void Create();
    bool isPointerDown() const { return isPointerDown_; }
    virtual void PointerDown();
    void PointerRelease() { isPointerDown_ = false; }
    // The alpha the area's flash shows now (the image widget reads it).
    float alpha() const { return color.a; }

    hl::Color color{1, 1, 1, 0};
    static constexpr float PointerDownAlpha = 0.1f;
    static constexpr float HideDuration = 0.3f;
    int flashTweenId = -1;

protected:
    void ReadKey(hl::KeyCode key);

private:
    bool isPointerDown_ = false;
};

class KSUIPlayMoveLeftBtn : public hl::SingletonComponent<KSUIPlayMoveLeftBtn, KSUIPlayTouchInput> {
public:
    void PointerDown() override;
    void Update() override { ReadKey(hl::KeyCode::Left); }
};

class KSUIPlayMoveRightBtn : public hl::SingletonComponent<KSUIPlayMoveRightBtn, KSUIPlayTouchInput> {
public:
    void PointerDown() override;
    // Also the jump keys in one-tap play, where both areas jump the same way.
    void Update() override;
};

}  // namespace game
