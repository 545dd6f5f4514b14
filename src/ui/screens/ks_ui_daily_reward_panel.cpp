/*
 * Shows a list of coin rewards, each with its own wait, claim button and reminder switch. An item
 * derives its remaining time from the reward's delay and a stored start date, then either looks
 * claimable or runs a routine that counts down and changes the look at zero. A claim goes through
 * the manager and ends in the item's Show, which reads the time afresh. The panel also asks for
 * notification permission, without which the reminder switches stay hidden, and installs the hook
 * that lets a reward video shorten a wait. Create must come first, as it gives each item the index
 * used for its lookups.
 */
#include "ui/screens/ks_ui_daily_reward_panel.h"

#include <algorithm>
#include <limits>

#include "audio/ks_sound_fx_manager.h"
#include "data/ks_daily_reward_manager.h"
#include "data/ks_data_manager.h"
#include "monetisation/ks_ad_format_managers.h"
#include "platform/tween.h"
#include "ui/ks_ui_container.h"
#include "ui/ks_ui_navi.h"

namespace game {

namespace {
// Also false when there is no data manager, so a true result means the instance exists.
bool HasPermission() {
    return KSDataManager::Instance &&
           KSDataManager::Instance->GetNotificationPermissionType() == KSNotificationPermissionType::Permission;
}

std::string CoinText(int coins) { return "+ " + std::to_string(coins); }
}  // namespace

// ---- claim button ----

void KSUIDailyRewardContentBtn::Create(KSUIDailyRewardContentItem* item) {
    parentContentItem = item;
    img = GetComponent<hl::Image>();
    iconADImg = FindChildComponent<hl::Image>(*this, "Icon AD");
    iconCoinImg = FindChildComponent<hl::Image>(*this, "Icon Coin");
    text = FindChildComponent<hl::Text>(*this, "Text");
    fgGameObj = FindChildObject(*this, "Fg");
    if (iconADImg) iconADImg->gameObject().SetActive(false);
    // A missing item becomes index -1 and takes the same lookup. When that finds nothing, the
    // error is logged and the label is still written, with the amount the field already held.
    const int index = item ? item->itemIndex() : -1;
    if (const auto info = KSDailyRewardManager::Info(index)) {
        dailyRewardCoin = info->coins;
        dailyRewardDelay = info->delaySeconds;
    } else {
        hl::LogError("KSUIDailyRewardContentBtn - itemIndex ({}) is not defined.", index);
    }
    if (text) text->SetText(CoinText(dailyRewardCoin));
}

void KSUIDailyRewardContentBtn::ShowRewardDelayOngoing() {
    if (img) img->color = WaitingColor;
    // This flag is what OnClick tests; the Fg cover is only the visible side of it.
    isDelayFinished = false;
    if (fgGameObj) fgGameObj->SetActive(true);
}

void KSUIDailyRewardContentBtn::ShowRewardDelayFinished() {
    isDelayFinished = true;
    if (img) img->color = ClaimableColor;
    if (iconADImg) iconADImg->gameObject().SetActive(false);
    if (iconCoinImg) iconCoinImg->gameObject().SetActive(true);
    if (fgGameObj) fgGameObj->SetActive(false);
    if (text) text->SetText(CoinText(dailyRewardCoin));
}

// The conditions run left to right, so the manager is asked to claim only when the wait is over
// and the item is known. A refusal from the manager also ends in the warning sound.
void KSUIDailyRewardContentBtn::OnClick() {
    // The advert icon is never shown on this screen, so a tap during the wait is refused.
    if (!isDelayFinished || !parentContentItem || !KSDailyRewardManager::Claim(parentContentItem->itemIndex())) {
        PlayClickWarning();
        return;
    }
    if (KSSoundFXManager::Instance) KSSoundFXManager::Instance->PlaySoundBuyCoin();
    if (KSUINaviCoinContainer::Instance && KSDataManager::Instance)
        KSUINaviCoinContainer::Instance->SetCoinCount(KSDataManager::Instance->GetCurrCoin(), dailyRewardCoin);
    // Reads the start date again after the claim, so the item either begins a new countdown or
    // stays claimable, as the stored data says.
    parentContentItem->Show();
}

// ---- reminder switch ----

void KSUIDailyRewardContentItemNotiBtn::Create(KSUIDailyRewardContentItem* item) {
    parentContentItem = item;
    const int index = item ? item->itemIndex() : -1;
    if (const auto info = KSDailyRewardManager::Info(index)) dailyRewardDelay = info->delaySeconds;
    else hl::LogError("KSUIDailyRewardContentBtn - itemIndex ({}) is not defined.", index);
    turnOnObj = FindChildObject(*this, "Turn On");
    turnOffObj = FindChildObject(*this, "Turn Off");
}

void KSUIDailyRewardContentItemNotiBtn::Show() {
    // Turning a reminder on has no use without permission, so the whole button is hidden. The item
    // calls Show again once permission is granted, which brings it back.
    if (!HasPermission() || !parentContentItem) {
        gameObject().SetActive(false);
        return;
    }
    gameObject().SetActive(true);
    // The instance is not tested here because HasPermission has already proved it exists.
    isTurnOn = KSDataManager::Instance->IsTurnOnDailyRewardDelay(parentContentItem->itemIndex());
    if (turnOnObj) turnOnObj->SetActive(isTurnOn);
    if (turnOffObj) turnOffObj->SetActive(!isTurnOn);
}

void KSUIDailyRewardContentItemNotiBtn::OnClick() {
    PlayClickNormal();
    if (!parentContentItem) return;
    // Flips the value last read by Show. The Show call below reads the stored setting again, so
    // the picture follows what was saved and not just the tap.
    isTurnOn = !isTurnOn;
    KSDailyRewardManager::SetReminderSwitch(parentContentItem->itemIndex(), isTurnOn);
    Show();
}

// ---- one reward ----

void KSUIDailyRewardContentItem::Create(int index) {
    // Set before the children are created, because the claim button and the reminder switch ask
    // for itemIndex() in their own Create.
    itemIndex_ = index;
    const auto info = KSDailyRewardManager::Info(index);
    if (!info) hl::LogError("KSUIDailyRewardContentItem - itemIndex ({}) is not defined.", index);
    coinFocusEffectBg = FindChildComponent<KSUIFocusEffectBg>(*this, "Coin Focus Effect Bg");
    // An undefined index shows "+ 0".
    if (auto* count = FindChildComponent<hl::Text>(*this, "Reward Count")) count->SetText(CoinText(info ? info->coins : 0));
    timeIconImg = FindChildComponent<hl::Image>(*this, "Time Icon");
    timeText = FindChildComponent<hl::Text>(*this, "Time Text");
    rewardText = FindChildComponent<hl::Text>(*this, "Reward Text");
    contentBtn = FindChildComponent<KSUIDailyRewardContentBtn>(*this, "Content Btn");
    if (contentBtn) contentBtn->Create(this);
    itemNotiBtn = FindChildComponent<KSUIDailyRewardContentItemNotiBtn>(*this, "Noti Btn");
    if (itemNotiBtn) itemNotiBtn->Create(this);
    // Gives remainingTime() a real value even before the item is first shown.
    CalcRemainingTime();
}

// Also refreshes the delay and start date that the countdown routine works from, so it has to be
// called after the stored start date changes. With no reward info or no data manager the time is
// 0, which Show treats as finished; the claim itself is still up to the manager.
void KSUIDailyRewardContentItem::CalcRemainingTime() {
    const auto info = KSDailyRewardManager::Info(itemIndex_);
    if (!info || !KSDataManager::Instance) {
        remainingTime_ = 0;
        return;
    }
    dailyRewardDelay = info->delaySeconds;
    dailyRewardStartDate = hl::DateTime{KSDataManager::Instance->GetDailyRewardStartDate(itemIndex_)};
    remainingTime_ = KSDailyRewardManager::RemainingSeconds(dailyRewardDelay, dailyRewardStartDate, hl::Clock::Now());
}

void KSUIDailyRewardContentItem::WriteTime(float seconds) {
    if (timeText) timeText->SetText(KSDailyRewardManager::TimeString(seconds));
}

void KSUIDailyRewardContentItem::Show() {
    // Hide can cancel the reward video animation halfway, with the text still enlarged, so the
    // scale is put back here.
    if (timeText) timeText->transform().SetLocalScale({1, 1, 1});
    CalcRemainingTime();
    // A second Show, for instance after a claim, must not leave an older countdown running beside
    // the new one.
    StopRoutine("EnuRemainingTime");
    if (remainingTime_ <= 0) ShowFinishedLook();
    else StartRoutine(EnuRemainingTime(), "EnuRemainingTime");
    if (itemNotiBtn) itemNotiBtn->Show();
}

// Counterpart of ShowFinishedLook. Both set the same objects, so that either look can follow the
// other; an object added to one needs its opposite in the other.
void KSUIDailyRewardContentItem::ShowWaitingLook() {
    if (contentBtn) contentBtn->ShowRewardDelayOngoing();
    if (coinFocusEffectBg) coinFocusEffectBg->Hide();
    if (timeIconImg) timeIconImg->gameObject().SetActive(true);
    if (timeText) timeText->gameObject().SetActive(true);
    if (rewardText) rewardText->gameObject().SetActive(false);
}

void KSUIDailyRewardContentItem::ShowFinishedLook() {
    if (coinFocusEffectBg) coinFocusEffectBg->Show();
    if (timeText) timeText->gameObject().SetActive(false);
    if (timeIconImg) timeIconImg->gameObject().SetActive(false);
    if (rewardText) rewardText->gameObject().SetActive(true);
    if (contentBtn) contentBtn->ShowRewardDelayFinished();
    HL_TRACE("reward", {{"action", "claimable"}, {"index", itemIndex_}});
}

hl::Routine KSUIDailyRewardContentItem::EnuRemainingTime() {
    ShowWaitingLook();
    while (true) {
        if (remainingTime_ > 0) {
            WriteTime(remainingTime_);
            co_await hl::WaitForSeconds(KSUIDailyRewardPanel::RefreshSeconds);
            // Worked out from the clock again and not by subtracting the refresh interval, so slow
            // frames or a pause do not make the countdown drift.
            remainingTime_ = KSDailyRewardManager::RemainingSeconds(dailyRewardDelay, dailyRewardStartDate, hl::Clock::Now());
        } else {
            // The change to claimable happens once, after which the routine ends and no longer
            // writes the hidden time text.
            ShowFinishedLook();
            co_return;
        }
    }
}

void KSUIDailyRewardContentItem::Hide() {
    if (coinFocusEffectBg) coinFocusEffectBg->Hide();
    StopRoutine("EnuRemainingTime");
    // The tweens all run on the time text's object, so this one call stops the chain at any stage.
    // Otherwise its last callback could start a countdown on a hidden item.
    if (timeText) hl::Tween::Cancel(timeText->gameObject());
}

// Plays the shortened wait as an animation: the text grows for 0.3 s, the number rolls for 1 s,
// the text shrinks for 0.3 s, and then the normal countdown resumes. The routine is stopped first
// so that it does not write over the rolling number.
void KSUIDailyRewardContentItem::DidCompleteRewardVideoAD() {
    StopRoutine("EnuRemainingTime");
    // With no wait left or no text to animate, the item goes straight to its resulting state. If
    // it is not active, no countdown is started here; the next Show does that.
    if (remainingTime_ <= 0 || !timeText) {
        CalcRemainingTime();
        if (remainingTime_ <= 0) ShowFinishedLook();
        else if (gameObject().activeInHierarchy()) StartRoutine(EnuRemainingTime(), "EnuRemainingTime");
        return;
    }
    hl::GameObject& timeObj = timeText->gameObject();
    hl::Tween::Cancel(timeObj);
    hl::Tween::Scale(timeObj, {1.1f, 1.2f, 1}, 0.3f).SetEase(hl::Ease::OutBack).OnComplete([this] {
        // The old value must be copied before the recalculation replaces it. If 3000 s were shown
        // and the stored date now leaves 1200, the text rolls from 3000 to 1200.
        const float before = remainingTime_;
        CalcRemainingTime();
        hl::Tween::Value(timeText->gameObject(), before, remainingTime_, 1.0f)
            .SetEase(hl::Ease::Linear)
            .OnUpdate([this](float v) { WriteTime(v); })
            .OnComplete([this] {
                // Real time went on during the roll, so the text is set to the true value here,
                // and once more after the shrink.
                CalcRemainingTime();
                WriteTime(remainingTime_);
                hl::Tween::Scale(timeText->gameObject(), {1, 1, 1}, 0.3f).SetEase(hl::Ease::InBack).OnComplete([this] {
                    CalcRemainingTime();
                    WriteTime(remainingTime_);
                    if (remainingTime_ <= 0) ShowFinishedLook();
                    else StartRoutine(EnuRemainingTime(), "EnuRemainingTime");
                });
            });
    });
}

void KSUIDailyRewardContentItem::AllowedNotification() {
    if (itemNotiBtn) itemNotiBtn->Show();
}

// ---- the list ----

void KSUIDailyRewardContentContainer::Create() {
    for (int i = 0; i < ItemCount; ++i) {
        // The number in the child's name becomes its reward index, so "Reward Content Item 0"
        // shows reward 0 of the manager.
        auto* item = FindChildComponent<KSUIDailyRewardContentItem>(*this, "Reward Content Item " + std::to_string(i));
        arrContentItem_[static_cast<std::size_t>(i)] = item;
        if (item) item->Create(i);
    }
}

// Refreshes the numbers only; looks, countdowns and texts stay as they are until Show.
void KSUIDailyRewardContentContainer::CalcRemainingTime() {
    for (KSUIDailyRewardContentItem* item : arrContentItem_)
        if (item) item->CalcRemainingTime();
}

void KSUIDailyRewardContentContainer::Show() {
    for (KSUIDailyRewardContentItem* item : arrContentItem_)
        if (item) item->Show();
}

void KSUIDailyRewardContentContainer::Hide() {
    for (KSUIDailyRewardContentItem* item : arrContentItem_)
        if (item) item->Hide();
}

// Recalculates each item before comparing, so the answer is current and the items' own times are
// updated as well. Waits of 5400 and 1200 seconds give 1200; one finished item brings the result
// down to its own value.
float KSUIDailyRewardContentContainer::GetSmallestDailyRewardItemRemaingTime() {
    float smallest = std::numeric_limits<float>::max();
    for (KSUIDailyRewardContentItem* item : arrContentItem_) {
        if (!item) continue;
        item->CalcRemainingTime();
        smallest = std::min(smallest, item->remainingTime());
    }
    // The start value surviving means that no item was found, and that is reported as 0 instead of
    // a huge wait.
    return smallest == std::numeric_limits<float>::max() ? 0.0f : smallest;
}

void KSUIDailyRewardContentContainer::AllowedNotification() {
    for (KSUIDailyRewardContentItem* item : arrContentItem_)
        if (item) item->AllowedNotification();
}

// ---- permission question ----

void KSUIDailyRewardNotiYesBtn::OnClick() {
    PlayClickNormal();
    if (KSUIDailyRewardPanel::Instance) KSUIDailyRewardPanel::Instance->HideNotificationPermission();
    // Permission is granted before the switches are refreshed, since each one checks it in Show
    // and would stay hidden if asked earlier.
    KSDailyRewardManager::GrantNotificationPermission();
    if (KSUIDailyRewardContentContainer::Instance) KSUIDailyRewardContentContainer::Instance->AllowedNotification();
}

void KSUIDailyRewardNotiLaterBtn::OnClick() {
    PlayClickNormal();
    // Only hides the question and stores no answer.
    if (KSUIDailyRewardPanel::Instance) KSUIDailyRewardPanel::Instance->HideNotificationPermission();
}

// ---- the panel ----

void KSUIDailyRewardPanel::Bind(hl::FieldBinder& f) { f("notiPermissionContainerObj", notiPermissionContainerObj); }

void KSUIDailyRewardPanel::Create() {
    KSUIScenePanel::Create();
    bgImg = FindChildComponent<hl::Image>(*this, "Bg");
    if (bgImg && KSUIContainer::Instance) bgImg->color = KSUIContainer::Instance->GetPanelBgColor();
    contentContainer = FindChildComponent<KSUIDailyRewardContentContainer>(*this, "Content Container");
    if (contentContainer) contentContainer->Create();
    if (HasPermission()) HideNotificationPermission();
    // A completed DailyRewardDelay_<i> video shortens reward i's wait.
    KSADRewardVideoManager::hooks.dailyRewardDelay = [](int item, int, int) {
        // Captures nothing and calls only the manager, so it changes the reward's data without
        // touching the panel or its items.
        KSDailyRewardManager::ShortenByRewardVideo(item);
    };
}

void KSUIDailyRewardPanel::OnDestroy() {
    // Only the panel that is the current instance removes the hook, so destroying another copy
    // leaves it in place.
    if (Instance == this) KSADRewardVideoManager::hooks.dailyRewardDelay = nullptr;
}

void KSUIDailyRewardPanel::Show() {
    KSUIScenePanel::Show();
    // Asked again at every opening until the player says yes.
    if (notiPermissionContainerObj) notiPermissionContainerObj->SetActive(!HasPermission());
    if (contentContainer) contentContainer->Show();
    if (KSUINaviContainer::Instance) KSUINaviContainer::Instance->ShowBackBtn();
}

void KSUIDailyRewardPanel::Hide(bool removeShownScenePanelStack) {
    KSUIScenePanel::Hide(removeShownScenePanelStack);
    // Stops each item's countdown and any animation still running.
    if (contentContainer) contentContainer->Hide();
}

void KSUIDailyRewardPanel::StartHomeBeginState() {
    // Brings the remaining times up to date without opening the panel or changing how the items
    // look.
    if (contentContainer) contentContainer->CalcRemainingTime();
}

void KSUIDailyRewardPanel::HideNotificationPermission() {
    if (notiPermissionContainerObj) notiPermissionContainerObj->SetActive(false);
}

HL_REGISTER_COMPONENT(KSUIDailyRewardPanel);
HL_REGISTER_COMPONENT(KSUIDailyRewardContentContainer);
HL_REGISTER_COMPONENT(KSUIDailyRewardContentItem);
HL_REGISTER_COMPONENT(KSUIDailyRewardContentBtn);
HL_REGISTER_COMPONENT(KSUIDailyRewardContentItemNotiBtn);
HL_REGISTER_COMPONENT(KSUIDailyRewardNotiYesBtn);
HL_REGISTER_COMPONENT(KSUIDailyRewardNotiLaterBtn);
HL_REGISTER_UI_METHOD(KSUIDailyRewardContentBtn, OnClick);
HL_REGISTER_UI_METHOD(KSUIDailyRewardContentItemNotiBtn, OnClick);
HL_REGISTER_UI_METHOD(KSUIDailyRewardNotiYesBtn, OnClick);
HL_REGISTER_UI_METHOD(KSUIDailyRewardNotiLaterBtn, OnClick);

}  // namespace game
