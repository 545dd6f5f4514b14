/*
 * Declares the home panel and the parts it drives. Menu buttons share a base class with virtual
 * Create, Show, Hide and OnClick, so the panel handles them as one list, while the slider and the
 * two mode buttons have pointers of their own. The panel passes its calls down to these parts, and
 * a mode button reports back through the panel's static Instance. Parts are held by plain pointers
 * that may be null when the layout lacks them.
 */
#pragma once
// The home screen: play modes, the difficulty slider, the menu buttons that pop in, their badges,
// and the tap area that starts a run.
#include <memory>
#include <vector>

#include "game/ks_enums.h"
#include "platform/engine.h"
#include "platform/engine/ui.h"
#include "ui/ks_ui_common.h"

namespace game {

class KSUIHomePlayModeBtn : public hl::Component {
public:
    KSPlayMode playMode = KSPlayMode::None;
    hl::Image* bgImg = nullptr;
    hl::Image* selectedIconImg = nullptr;
    hl::Image* playModeIconImg = nullptr;
    // The button shares ownership of its frames, which keeps them alive while they are in this
    // list; the images above are plain pointers and are not owned.
    std::vector<std::shared_ptr<hl::Sprite>> arrIconSprite;
    // Names the frame that the next ChangeSpriteIndex will show, not the one on screen.
    int iconSpriteIndex = 0;
    // Tints of the two looks; the layout overrides them when its icon frames are full-colour pictures.
    hl::Color selectedBgColor = hl::Color::White();
    hl::Color selectedIconColor = hl::Color::Black();
    hl::Color unselectedBgColor = hl::Color::Black();
    hl::Color unselectedIconColor = hl::Color::White();

    void Bind(hl::FieldBinder& f) override;
    void Awake() override;
    void Selected();
    void Unselected();
    void ChangeSpriteIndex();
    void OnClick();
};

class KSUIHomeDifficultySlider : public hl::Component {
public:
    // The highest top level at which Create hides the slider.
    static constexpr int HideDifficultyLevel = 1;
    hl::CanvasGroup* canvasGroup = nullptr;
    hl::Slider* slider = nullptr;
    hl::Text* maxDifficultyText = nullptr;
    hl::Text* selectedDifficultyText = nullptr;
    hl::Text* selectedScoreMultiplyNumText = nullptr;

    void Bind(hl::FieldBinder& f) override;
    void Create();
    void StartHomeBeginState();
    void StartHomeEndState();
    void OnSliderValueChanged();
    std::string GetScoreMultiplyNumText() const;
};

// Gives menu buttons their pop-in and a refused tap as the default. An override of Show or Hide
// has to call the base version, or the button loses its pop-in or leaves the tween running.
class KSUIHomeMenuBtn : public hl::Component {
public:
    // Length of the pop-in alone, in seconds; the delay given to Show comes on top.
    static constexpr float ShowDuration = 1.0f;
    // Empty by default, so the panel can call it on each button and only those with a badge need
    // their own.
    virtual void Create() {}
    virtual void Show(float delay);
    virtual void Hide();
    virtual void OnClick();
};

class KSUIHomeMenuCharacterBtn : public KSUIHomeMenuBtn {
public:
    void OnClick() override;
};
class KSUIHomeMenuNoAdsBtn : public KSUIHomeMenuBtn {
public:
    void OnClick() override;
};
class KSUIHomeMenuLeaderboardBtn : public KSUIHomeMenuBtn {
public:
    void OnClick() override;
};
class KSUIHomeMenuAchievementBtn : public KSUIHomeMenuBtn {
public:
    void OnClick() override;

private:
    hl::Routine EnuShowScreenBlock();
};

class KSUIHomeMenuDailyChallengeBtn : public KSUIHomeMenuBtn {
public:
    hl::GameObject* notiIconObj = nullptr;
    KSUIFocusEffectBg* notiFocusEffectBg = nullptr;
    // The badge appears at Show when this is above 0.
    int rewardNotiCount = 0;
    void Bind(hl::FieldBinder& f) override;
    void Create() override;
    void Show(float delay) override;
    void Hide() override;
    void SetRewardNotiCount(int count) { rewardNotiCount = count; }
    void AddRewardNotiCount() { ++rewardNotiCount; }
    void SubtractRewardNotiCount() { --rewardNotiCount; }
    void ShowBadge();
    void OnClick() override;
};

// Keeps no count: its badge depends on the time left until the nearest reward, checked by a
// routine that starts with Show.
class KSUIHomeMenuDailyRewardBtn : public KSUIHomeMenuBtn {
public:
    hl::GameObject* notiIconObj = nullptr;
    KSUIFocusEffectBg* notiFocusEffectBg = nullptr;
    void Bind(hl::FieldBinder& f) override;
    void Create() override;
    void Show(float delay) override;
    void Hide() override;
    void ShowBadge();
    void OnClick() override;

private:
    hl::Routine EnuRewardNotiCheck();
};

// Not a KSUIHomeMenuBtn, so ResolveMenu would pass over it, and its pop-in repeats instead of
// running once.
class KSUIHomeADAppWallBtn : public hl::Component {
public:
    void Show(float delay);
    void Hide();
    void OnClick();

private:
    hl::Routine EnuShow(float delay);
};

class KSUIHomePanel : public KSUISingletonPanel<KSUIHomePanel> {
public:
    KSUIHomeMenuDailyRewardBtn* dailyRewardBtn = nullptr;
    KSUIHomeMenuDailyChallengeBtn* dailyChallengeBtn = nullptr;
    KSUIHomeADAppWallBtn* adAppWallBtn = nullptr;
    hl::RectTransform* menuRectTrans = nullptr;
    // Filled from menuObjs_ during Create and empty before that.
    std::vector<KSUIHomeMenuBtn*> arrMenuBtn;
    KSUIHomeDifficultySlider* difficultySlider = nullptr;
    KSUIHomePlayModeBtn* playModeUpOneTapBtn = nullptr;
    KSUIHomePlayModeBtn* playModeUpLeftRightBtn = nullptr;

    void Bind(hl::FieldBinder& f) override;
    void Create() override;
    void Show() override;
    void Hide(bool removeShownScenePanelStack) override;
    void StartHomeBeginState();
    void StartHomeEndState();
    void OnClickHomeToPlay();
    void OnPlayModeSelected(KSPlayMode playMode);
    void HideAds() {}

private:
    hl::Routine EnuUpdatePlayModeSprite();
    void ResolveMenu();
    std::vector<hl::GameObject*> menuObjs_;
    // Null until a mode with a bound button is selected, which is why the sprite routine checks it
    // on each round.
    KSUIHomePlayModeBtn* selectedPlayModeBtn = nullptr;
};

}  // namespace game
