#pragma once
// The settings panel with its music and sound switches and the controls row (the keys that jump, move
// and pause); the links, language and account buttons come with the rest of the settings screens.
#include <array>

#include "platform/engine.h"
#include "platform/engine/ui.h"
#include "platform/key_bindings.h"
#include "ui/ks_ui_common.h"

namespace game {

// A switch between two looks, shared by the music and sound buttons.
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
    std::array<KSUISettingKeyBtn*, hl::KeyBindings::ActionCount> keyBtns{};
    hl::Text* controlsMessage = nullptr;

    void Bind(hl::FieldBinder& f) override;
    void Create() override;
    void Show() override;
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
