#pragma once
// The settings panel: music, sound and ghost switches, the controls row (the keys that jump, move and pause),
// remove-ads with its price, restore purchases, the language and data-protection screens, the player's
// leaderboard name, the maker's site and store page, rating, sharing and the social page. Opening it
// pauses a run; closing it resumes the run unless the language panel was opened from it.
#include <array>
#include <string>

#include "platform/engine.h"
#include "platform/engine/ui.h"
#include "platform/key_bindings.h"
#include "ui/ks_ui_common.h"

namespace game {

// A switch between two looks, shared by the music, sound and ghost buttons ("mute" is the off look).
class KSUISettingSystemMuteBtn : public hl::Component {
public:
    std::shared_ptr<hl::Sprite> turnOnSprite;
    std::shared_ptr<hl::Sprite> turnOffSprite;
    hl::Image* img = nullptr;
    bool isMute = false;

    void Bind(hl::FieldBinder& f) override;
    virtual void Create() = 0;
    virtual void OnClick() = 0;

protected:
    void ApplySprite();
};

class KSUISettingSystemBGMBtn : public KSUISettingSystemMuteBtn {
public:
    void Create() override;
    void OnClick() override;
};

class KSUISettingSystemSoundFXBtn : public KSUISettingSystemMuteBtn {
public:
    void Create() override;
    void OnClick() override;
};

// The ghost of the best run: on or off, at once, even behind a paused run.
class KSUISettingGhostBtn : public KSUISettingSystemMuteBtn {
public:
    void Create() override;
    void OnClick() override;
};

// The remove-ads row: the store's price (or "$1.99"), looked at again each second for a language change.
class KSUISettingRemoveAdsBtn : public hl::Component {
public:
    static constexpr std::string_view FallbackPrice = "$1.99";
    hl::Text* priceText = nullptr;
    std::string currLanguage;

    void Bind(hl::FieldBinder& f) override;
    void Show();
    void Hide();
    void UpdatePrice();
    void OnClick();

private:
    hl::Routine EnuUpdateLocalize();
};

// Buttons of the rows; each acts on a tap.
class KSUISettingLanguageBtn : public hl::Component {
public:
    void OnClick();
};
class KSUISettingDataProtectionBtn : public hl::Component {
public:
    void OnClick();
};
class KSUIGameServiceSignOutBtn : public hl::Component {
public:
    void OnClick();
};
class KSUIKESTROSiteBtn : public hl::Component {
public:
    void OnClick();
};
class KSUIKESTROStoreBtn : public hl::Component {
public:
    void OnClick();
};
class KSUIRateUsBtn : public hl::Component {
public:
    void OnClick();
};
class KSUIShareBtn : public hl::Component {
public:
    void OnClick();
};
// The social page: the social app's link first; when the game is still in front 0.3 s later (no app
// took the player out), the page on the social network's web site.
class KSUIFbLikeBtn : public hl::Component {
public:
    static constexpr float AppOpenWait = 0.3f;
    bool launchedApp = false;
    void OnClick();
    void OnApplicationPause(bool paused) override;

private:
    hl::Routine EnuAppOpen();
};
// The player's name on the leaderboards: shown on the row; a tap gives a new generated name.
class KSUISettingPlayerNameBtn : public hl::Component {
public:
    hl::Text* nameText = nullptr;
    void Bind(hl::FieldBinder& f) override;
    void Refresh();
    void OnClick();
};

// One key of the controls row: the action's name above the key bound to it. A press waits for the
// new key, which the panel binds (or refuses, saying why).
class KSUISettingKeyBtn : public hl::Component {
public:
    std::string action;             // "jump", "left", "right" or "pause"
    hl::Text* keyText = nullptr;

    void Bind(hl::FieldBinder& f) override;
    void OnClick();
    void ShowKey();                 // the bound key's name
    void ShowWaiting();
    std::optional<hl::KeyAction> keyAction() const;
};

class KSUISettingsPanel : public KSUISingletonPanel<KSUISettingsPanel> {
public:
    KSUISettingSystemBGMBtn* bgmBtn = nullptr;
    KSUISettingSystemSoundFXBtn* sfxBtn = nullptr;
    KSUISettingGhostBtn* ghostBtn = nullptr;
    hl::Image* bgImg = nullptr;
    hl::GameObject* gameServiceSignOutBtnObj = nullptr;
    KSUISettingRemoveAdsBtn* removeAdsBtn = nullptr;
    hl::GameObject* restorePurchasesBtnObj = nullptr;
    KSUISettingPlayerNameBtn* playerNameBtn = nullptr;
    std::array<KSUISettingKeyBtn*, hl::KeyBindings::ActionCount> keyBtns{};
    hl::Text* controlsMessage = nullptr;

    void Bind(hl::FieldBinder& f) override;
    void Create() override;
    void Show() override;
    void Hide(bool removeShownScenePanelStack) override;
    // Remove-ads is owned: its row and restore purchases go.
    void HideAds();
    // The controls row: waits for the next key for `button`'s action.
    void BeginKeyCapture(KSUISettingKeyBtn& button);
    // The localised name of an action ("Jump").
    static const std::string& ActionLabel(hl::KeyAction action);

protected:
    void OnFinishHide() override;

private:
    void FinishKeyCapture(const hl::BindOutcome& outcome);
    void SetControlsMessage(const std::string& text);
};

}  // namespace game
