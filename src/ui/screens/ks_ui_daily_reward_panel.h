/*
 * Lays out the reward screen as a tree of components. The panel points to one container, the
 * container has a slot for each of three items, and an item points to its claim button and its
 * reminder switch, which both point back to it. The container is a singleton as well, so the home
 * screen's reward button can ask it for the smallest remaining time without going through the
 * panel. The links are plain pointers that start out null, so code that follows them has to allow
 * for a part that is not there yet.
 */
#pragma once
// The daily reward screen: the three timed rewards with their countdowns (refreshed every 0.2 s while
// shown), claim buttons and reminder switches, and the one-time question whether to send reminders.
#include <array>

#include "platform/engine.h"
#include "platform/engine/ui.h"
#include "ui/ks_ui_common.h"

namespace game {

// Declared ahead because the two button classes hold a pointer back to the item, while the item
// holds pointers to them.
class KSUIDailyRewardContentItem;

class KSUIDailyRewardContentBtn : public hl::Component {
public:
    // Channels run from 0 to 1. The f suffix keeps the division in floating point: 112 / 255.f is
    // about 0.44, while 112 / 255 would be 0.
    static inline const hl::Color WaitingColor{0.f, 112 / 255.f, 224 / 255.f, 1};
    static inline const hl::Color ClaimableColor{180 / 255.f, 48 / 255.f, 241 / 255.f, 1};

    KSUIDailyRewardContentItem* parentContentItem = nullptr;
    hl::Image* img = nullptr;
    hl::Image* iconADImg = nullptr;
    hl::Image* iconCoinImg = nullptr;
    hl::Text* text = nullptr;
    hl::GameObject* fgGameObj = nullptr;
    bool isDelayFinished = false;
    int dailyRewardCoin = 0;
    float dailyRewardDelay = 0;

    void Create(KSUIDailyRewardContentItem* item);
    void ShowRewardDelayOngoing();
    void ShowRewardDelayFinished();
    void Hide() {}
    void OnClick();
};

class KSUIDailyRewardContentItemNotiBtn : public hl::Component {
public:
    KSUIDailyRewardContentItem* parentContentItem = nullptr;
    hl::GameObject* turnOnObj = nullptr;
    hl::GameObject* turnOffObj = nullptr;
    bool isTurnOn = false;
    float dailyRewardDelay = 0;

    void Create(KSUIDailyRewardContentItem* item);
    void Show();
    void Hide() {}
    void OnClick();
};

class KSUIDailyRewardContentItem : public hl::Component {
public:
    // Index and remaining time can be read from outside, but only the item itself can change them.
    int itemIndex() const { return itemIndex_; }
    float remainingTime() const { return remainingTime_; }
    KSUIFocusEffectBg* coinFocusEffectBg = nullptr;
    hl::Image* timeIconImg = nullptr;
    hl::Text* timeText = nullptr;
    hl::Text* rewardText = nullptr;
    KSUIDailyRewardContentBtn* contentBtn = nullptr;
    KSUIDailyRewardContentItemNotiBtn* itemNotiBtn = nullptr;
    hl::DateTime dailyRewardStartDate;
    float dailyRewardDelay = 0;

    void Create(int itemIndex);
    void CalcRemainingTime();
    void Show();
    void Hide();
    void DidCompleteRewardVideoAD();
    void AllowedNotification();

private:
    hl::Routine EnuRemainingTime();
    void ShowWaitingLook();
    void ShowFinishedLook();
    void WriteTime(float seconds);
    // -1 marks an item without an index; Item(-1) on the container gives null.
    int itemIndex_ = -1;
    float remainingTime_ = 0;
};

class KSUIDailyRewardContentContainer : public hl::SingletonComponent<KSUIDailyRewardContentContainer> {
public:
    static constexpr int ItemCount = 3;
    const std::array<KSUIDailyRewardContentItem*, ItemCount>& arrContentItem() const { return arrContentItem_; }
    // Gives null for an index outside 0 to 2, such as 3, and also for a slot that is still empty,
    // so callers check the result.
    KSUIDailyRewardContentItem* Item(int index) const {
        return index >= 0 && index < ItemCount ? arrContentItem_[static_cast<std::size_t>(index)] : nullptr;
    }

    void Create();
    void CalcRemainingTime();
    void Show();
    void Hide();
    // The result is in seconds: the home screen's reward button waits that long before it shows
    // its badge, or shows it at once when the value is 1 or less.
    float GetSmallestDailyRewardItemRemaingTime();
    void AllowedNotification();

private:
    // The braces set each slot to null, so Item() gives null and not a stray pointer before the
    // slots are filled.
    std::array<KSUIDailyRewardContentItem*, ItemCount> arrContentItem_{};
};

class KSUIDailyRewardNotiYesBtn : public hl::Component {
public:
    void OnClick();
};

class KSUIDailyRewardNotiLaterBtn : public hl::Component {
public:
    void OnClick();
};

class KSUIDailyRewardPanel : public KSUISingletonPanel<KSUIDailyRewardPanel> {
public:
    static constexpr float RefreshSeconds = 0.2f;
    hl::Image* bgImg = nullptr;
    hl::GameObject* notiPermissionContainerObj = nullptr;
    KSUIDailyRewardContentContainer* contentContainer = nullptr;

    void Bind(hl::FieldBinder& f) override;
    void Create() override;
    void Show() override;
    void Hide(bool removeShownScenePanelStack) override;
    void StartHomeBeginState();
    void HideNotificationPermission();
    void OnDestroy() override;
};

}  // namespace game
