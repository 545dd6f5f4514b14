#pragma once
// The settings panel with its music and sound switches; the links, language and account buttons
// come with the rest of the settings screens.
#include "platform/engine.h"
#include "platform/engine/ui.h"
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

class KSUISettingsPanel : public KSUISingletonPanel<KSUISettingsPanel> {
public:
    KSUISettingSystemBGMBtn* bgmBtn = nullptr;
    KSUISettingSystemSoundFXBtn* sfxBtn = nullptr;
    hl::GameObject* restorePurchasesBtnObj = nullptr;

    void Bind(hl::FieldBinder& f) override;
    void Create() override;
    void Show() override;
    // Remove-ads is owned: the restore-purchases button goes.
    void HideAds();

protected:
    void OnFinishHide() override;
};

}  // namespace game
