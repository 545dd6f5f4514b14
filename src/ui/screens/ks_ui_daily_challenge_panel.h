/*
 * Splits the screen into a panel with a list and a countdown, where each list item drives one
 * progress bar and one claim button. The item holds the challenge type and state, and the button
 * reads them through its parent pointer, so they are kept in one place. Child pointers stay null
 * until Create fills them, working from the panel downwards. The list is a singleton that takes
 * new states and values by challenge type.
 */
#pragma once
// The daily challenge screen: today's two challenges with their progress bars and 100-coin claim
// buttons, and the countdown to the next set at local midnight. It keeps the home challenge button's
// badge count up to date.
#include <array>

#include "data/ks_progression_types.h"
#include "platform/engine.h"
#include "platform/engine/ui.h"
#include "platform/localization.h"
#include "ui/ks_ui_common.h"

namespace game {

// Declared ahead because the claim button points to its item, while the item in turn points to the
// button.
class KSUIDailyChallengeContentItem;

class KSUIDailyChallengeContentItemProgress : public hl::Component {
public:
    // Channels run from 0 to 1. The f suffix matters: 112 / 255.f is about 0.44, while 112 / 255
    // would be 0.
    static inline const hl::Color OngoingColor{0.f, 112 / 255.f, 224 / 255.f, 1};
    static inline const hl::Color SuccessColor{1.f, 240 / 255.f, 128 / 255.f, 1};
    static inline const hl::Color ClaimedColor{0.f, 160 / 255.f, 32 / 255.f, 1};

    hl::Image* barImg = nullptr;
    hl::Text* ongoingValueText = nullptr;
    hl::Text* targetValueText = nullptr;
    hl::GameObject* rewardedObj = nullptr;

    void Create();
    void InitChallengeValues(KSChallengeType type, int goalValue);
    void SetChallengeState(KSChallengeState state);
    void SetChallengeOngoingValue(int ongoingValue, int goalValue);

private:
    // White only until Create replaces it with the colour found on the ongoing text.
    hl::Color valueTextColor_ = hl::Color::White();
};

class KSUIDailyChallengeItemRewardBtn : public hl::Component {
public:
    // While this is null, a tap gets only the warning sound.
    KSUIDailyChallengeContentItem* parentChallengeItem = nullptr;
    void Create(KSUIDailyChallengeContentItem* item);
    void Lock();
    void Unlock();
    void OnClick();

private:
    // The cover shown while the button is locked.
    hl::GameObject* fg_ = nullptr;
};

class KSUIDailyChallengeContentItem : public hl::Component {
public:
    KSChallengeType challengeType() const { return challengeType_; }
    KSChallengeState challengeState() const { return challengeState_; }
    hl::LocalizedText* descLocalize = nullptr;
    KSUIDailyChallengeItemRewardBtn* rewardBtn = nullptr;
    KSUIDailyChallengeContentItemProgress* challengeProgress = nullptr;

    void Create();
    void InitChallengeValues(KSChallengeType type, int goalValue);
    void SetChallengeState(KSChallengeState state);
    void SetChallengeOngoingValue(int ongoingValue, int goalValue);

private:
    KSChallengeType challengeType_ = KSChallengeType::None;
    // Starts as None, which the claim button refuses like any state other than Success.
    KSChallengeState challengeState_ = KSChallengeState::None;
};

class KSUIDailyChallengeContentContainer : public hl::SingletonComponent<KSUIDailyChallengeContentContainer> {
public:
    // Also the number of entries read from the manager's list for today, so a higher count needs
    // as many entries there and as many named child objects.
    static constexpr int ItemCount = 2;
    std::array<KSUIDailyChallengeContentItem*, ItemCount> arrContentItem{};

    void Create();
    void InitChallengeContentItem();
    void SetChallengeState(KSChallengeType type, KSChallengeState state);
    void SetChallengeOngoingValue(KSChallengeType type, int ongoingValue, int goalValue);
    KSUIDailyChallengeContentItem* ItemOf(KSChallengeType type) const;

private:
    // Which item shows which kind today (at most two entries).
    std::array<KSUIDailyChallengeContentItem*, ChallengeTypeCount> dicChallengeTypeItem_{};
};

class KSUIDailyChallengeNextContainer : public hl::Component {
public:
    KSUIFocusEffectBg* coinFocusEffectBg = nullptr;
    hl::Text* timeText = nullptr;
    void Create();
    void Show();
    void Hide();

private:
    hl::Routine EnuRemainingTime();
};

class KSUIDailyChallengePanel : public KSUISingletonPanel<KSUIDailyChallengePanel> {
public:
    // Seconds between two writes of the countdown text, about five a second, so a shown second is
    // only briefly out of date.
    static constexpr float RefreshSeconds = 0.2f;
    hl::Image* bgImg = nullptr;
    KSUIDailyChallengeNextContainer* nextContainer = nullptr;
    KSUIDailyChallengeContentContainer* contentContainer = nullptr;

    void Create() override;
    void Show() override;
    void Hide(bool removeShownScenePanelStack) override;
    void StartHomeBeginState();
};

}  // namespace game
