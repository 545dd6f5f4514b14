/*
 * Fills the daily challenge items, passes on claims, runs the countdown text and keeps the home
 * badge in step. InitChallengeContentItem clears the badge and maps each of today's challenge
 * types to an item. A state then travels from the container to the item, and from there to its
 * progress bar and claim button, with each success adding one to the badge. A claim goes the other
 * way: the button asks the manager, sets its item to End and takes one off the badge. Before that
 * mapping exists, a state sent to the container only logs a warning.
 */
#include "ui/screens/ks_ui_daily_challenge_panel.h"

#include <algorithm>

#include "audio/ks_sound_fx_manager.h"
#include "data/ks_daily_challenge_manager.h"
#include "data/ks_daily_reward_manager.h"
#include "data/ks_data_manager.h"
#include "ui/ks_ui_container.h"
#include "ui/ks_ui_navi.h"
#include "ui/screens/ks_ui_home_panel.h"

namespace game {

namespace {
// Null while there is no home panel, so callers test the result before touching the badge.
KSUIHomeMenuDailyChallengeBtn* HomeChallengeBtn() {
    return KSUIHomePanel::Instance ? KSUIHomePanel::Instance->dailyChallengeBtn : nullptr;
}
}  // namespace

// ---- progress bar ----

void KSUIDailyChallengeContentItemProgress::Create() {
    barImg = FindChildComponent<hl::Image>(*this, "Bar");
    ongoingValueText = FindChildComponent<hl::Text>(*this, "Ongoing Value");
    targetValueText = FindChildComponent<hl::Text>(*this, "Target Value");
    rewardedObj = FindChildObject(*this, "Rewarded");
    // Kept so that Ongoing and End can bring the original text colour back after Success has
    // turned both texts black.
    if (ongoingValueText) valueTextColor_ = ongoingValueText->color;
    if (rewardedObj) rewardedObj->SetActive(false);
}

// Has to run before a Success state is set, because that state copies the target text written
// here.
void KSUIDailyChallengeContentItemProgress::InitChallengeValues(KSChallengeType, int goalValue) {
    if (targetValueText) targetValueText->SetText(std::to_string(goalValue));
}

void KSUIDailyChallengeContentItemProgress::SetChallengeState(KSChallengeState state) {
    auto textColor = [this](const hl::Color& c) {
        if (ongoingValueText) ongoingValueText->color = c;
        if (targetValueText) targetValueText->color = c;
    };
    switch (state) {
        case KSChallengeState::End:
            // The number is not written in this case. After a claim the full value from Success is
            // still there; on a fresh load the container writes it next.
            textColor(valueTextColor_);
            if (barImg) barImg->color = ClaimedColor;
            if (rewardedObj) rewardedObj->SetActive(true);
            break;
        case KSChallengeState::Success:
            // Builds the left text from the target, so a target of "50" gives "50 / " without
            // needing an ongoing value.
            if (ongoingValueText && targetValueText) ongoingValueText->SetText(targetValueText->GetText() + " / ");
            textColor(hl::Color::Black());
            if (barImg) barImg->color = SuccessColor;
            if (rewardedObj) rewardedObj->SetActive(false);
            break;
        case KSChallengeState::Ongoing:
            textColor(valueTextColor_);
            if (barImg) barImg->color = OngoingColor;
            if (rewardedObj) rewardedObj->SetActive(false);
            break;
        // Other states, such as None, leave the bar and the texts as they were.
        default: break;
    }
}

void KSUIDailyChallengeContentItemProgress::SetChallengeOngoingValue(int ongoingValue, int goalValue) {
    // Progress past the goal is capped: 130 of 100 shows "100 / " and a full bar, while 30 of 120
    // fills 0.25. The float cast below prevents an integer division that would give 0 until the
    // goal is reached, and the clamp keeps a negative value at an empty bar.
    const int v = std::min(ongoingValue, goalValue);
    if (ongoingValueText) ongoingValueText->SetText(std::to_string(v) + " / ");
    // A goal below 1 never comes from the challenges; the bar stays empty rather than divide by it.
    if (barImg) barImg->fill.amount = goalValue > 0 ? std::clamp(static_cast<float>(v) / goalValue, 0.0f, 1.0f) : 0.0f;
}

// ---- claim button ----

void KSUIDailyChallengeItemRewardBtn::Create(KSUIDailyChallengeContentItem* item) {
    parentChallengeItem = item;
    // The label uses the same constant that OnClick passes to the coin counter, so the two amounts
    // agree.
    if (auto* amount = FindChildComponent<hl::Text>(*this, "Amount"))
        amount->SetText(std::to_string(KSDataManager::DailyChallengeItemClearCoinCount));
    fg_ = FindChildObject(*this, "Fg");
}

// Only changes the look. What refuses a tap is the state test in OnClick.
void KSUIDailyChallengeItemRewardBtn::Lock() {
    if (fg_) fg_->SetActive(true);
}

void KSUIDailyChallengeItemRewardBtn::Unlock() {
    if (fg_) fg_->SetActive(false);
}

void KSUIDailyChallengeItemRewardBtn::OnClick() {
    KSDailyChallengeManager* challenges = KSDailyChallengeManager::Instance;
    // The claim comes last in the condition, so it is attempted only for an item in Success with a
    // manager present. A claim the manager turns down ends in the same warning sound and changes
    // nothing on screen.
    if (!parentChallengeItem || parentChallengeItem->challengeState() != KSChallengeState::Success || !challenges ||
        !challenges->ClaimChallengeReward(parentChallengeItem->challengeType())) {
        PlayClickWarning();
        return;
    }
    if (KSSoundFXManager::Instance) KSSoundFXManager::Instance->PlaySoundBuyCoin();
    // The balance is read after the claim has gone through, not before.
    if (KSUINaviCoinContainer::Instance && KSDataManager::Instance)
        KSUINaviCoinContainer::Instance->SetCoinCount(KSDataManager::Instance->GetCurrCoin(),
                                                      KSDataManager::DailyChallengeItemClearCoinCount);
    // End locks the button, and a second tap then fails the Success test, so the badge below goes
    // down once per claim. This calls the item directly, because the container's version would
    // also rewrite the progress value.
    parentChallengeItem->SetChallengeState(KSChallengeState::End);
    if (KSUIHomeMenuDailyChallengeBtn* home = HomeChallengeBtn()) home->SubtractRewardNotiCount();
}

// ---- one challenge ----

void KSUIDailyChallengeContentItem::Create() {
    descLocalize = FindChildComponent<hl::LocalizedText>(*this, "Desc");
    rewardBtn = FindChildComponent<KSUIDailyChallengeItemRewardBtn>(*this, "Reward Btn");
    // The button gets the item itself, so that it reads the type and state at the time of the tap.
    if (rewardBtn) rewardBtn->Create(this);
    challengeProgress = FindChildComponent<KSUIDailyChallengeContentItemProgress>(*this, "Progress");
    if (challengeProgress) challengeProgress->Create();
}

void KSUIDailyChallengeContentItem::InitChallengeValues(KSChallengeType type, int goalValue) {
    challengeType_ = type;
    if (challengeProgress) challengeProgress->InitChallengeValues(type, goalValue);
    // The type's name is part of the localisation key, so changing what ToString returns also
    // changes the term that is looked up.
    if (descLocalize) descLocalize->SetTerm("Daily Challenge " + std::string(ToString(type)));
}

void KSUIDailyChallengeContentItem::SetChallengeState(KSChallengeState state) {
    // Stored even when the child widgets are missing, since the claim button decides by this
    // value.
    challengeState_ = state;
    if (challengeProgress) challengeProgress->SetChallengeState(state);
    if (!rewardBtn) return;
    // Success is the one state that can be claimed; Ongoing, End and None all lock the button.
    if (state == KSChallengeState::Success) rewardBtn->Unlock();
    else rewardBtn->Lock();
}

void KSUIDailyChallengeContentItem::SetChallengeOngoingValue(int ongoingValue, int goalValue) {
    if (challengeProgress) challengeProgress->SetChallengeOngoingValue(ongoingValue, goalValue);
}

// ---- the list ----

void KSUIDailyChallengeContentContainer::Create() {
    for (int i = 0; i < ItemCount; ++i) {
        // Children are found by name, "Challenge Item 0" and "Challenge Item 1". One that is
        // missing leaves a null slot, which later loops skip.
        auto* item = FindChildComponent<KSUIDailyChallengeContentItem>(*this, "Challenge Item " + std::to_string(i));
        arrContentItem[static_cast<std::size_t>(i)] = item;
        if (item) item->Create();
    }
}

void KSUIDailyChallengeContentContainer::InitChallengeContentItem() {
    // Each Success set below adds one to the badge, so it must start from zero. With two unclaimed
    // successes it goes 0, 1, 2 on every call; without the reset a second call would reach 4.
    if (KSUIHomeMenuDailyChallengeBtn* home = HomeChallengeBtn()) home->SetRewardNotiCount(0);
    KSDailyChallengeManager* challenges = KSDailyChallengeManager::Instance;
    if (!challenges) return;
    // Drops the former mapping, so a type that is no longer in today's set cannot reach an item
    // that now shows another one.
    dicChallengeTypeItem_.fill(nullptr);
    for (int i = 0; i < ItemCount; ++i) {
        KSUIDailyChallengeContentItem* item = arrContentItem[static_cast<std::size_t>(i)];
        const KSChallengeType type = challenges->arrTodayChallengeType()[static_cast<std::size_t>(i)];
        if (!item || type == KSChallengeType::None) continue;
        item->InitChallengeValues(type, challenges->GetChallengeGoalValue(type));
        // Must be stored before the next call, which finds the item through this table and would
        // otherwise only log a warning.
        dicChallengeTypeItem_[static_cast<std::size_t>(type)] = item;
        SetChallengeState(type, challenges->GetChallengeState(type));
    }
}

// Gives null both for a value outside the table and for a type that no item shows today.
KSUIDailyChallengeContentItem* KSUIDailyChallengeContentContainer::ItemOf(KSChallengeType type) const {
    const int i = static_cast<int>(type);
    return i >= 0 && i < ChallengeTypeCount ? dicChallengeTypeItem_[static_cast<std::size_t>(i)] : nullptr;
}

// Adds to the home badge on every Success, without comparing the former state. Call it once per
// success, or reset the badge first as InitChallengeContentItem does.
void KSUIDailyChallengeContentContainer::SetChallengeState(KSChallengeType type, KSChallengeState state) {
    KSUIDailyChallengeContentItem* item = ItemOf(type);
    if (!item) {
        hl::LogWarning("{} is not included.", ToString(type));
        return;
    }
    item->SetChallengeState(state);
    KSDailyChallengeManager* challenges = KSDailyChallengeManager::Instance;
    // With no manager the goal falls back to 1, so an ongoing challenge shows 0 of 1 and a
    // finished one a full bar.
    const int goal = challenges ? challenges->GetChallengeGoalValue(type) : 1;
    switch (state) {
        case KSChallengeState::End: SetChallengeOngoingValue(type, goal, goal); break;
        case KSChallengeState::Success:
            // The goal is passed as the progress too, so a finished challenge reads full whatever
            // value the manager holds.
            SetChallengeOngoingValue(type, goal, goal);
            if (KSUIHomeMenuDailyChallengeBtn* home = HomeChallengeBtn()) home->AddRewardNotiCount();
            break;
        case KSChallengeState::Ongoing:
            SetChallengeOngoingValue(type, challenges ? challenges->GetChallengeOngoingValue(type) : 0, goal);
            break;
        default: break;
    }
}

void KSUIDailyChallengeContentContainer::SetChallengeOngoingValue(KSChallengeType type, int ongoingValue, int goalValue) {
    // A type that is not shown today is ignored here without a log line.
    if (KSUIDailyChallengeContentItem* item = ItemOf(type)) item->SetChallengeOngoingValue(ongoingValue, goalValue);
}

// ---- countdown to midnight ----

void KSUIDailyChallengeNextContainer::Create() {
    coinFocusEffectBg = FindChildComponent<KSUIFocusEffectBg>(*this, "Coin Focus Effect Bg");
    timeText = FindChildComponent<hl::Text>(*this, "Time Text");
}

void KSUIDailyChallengeNextContainer::Show() {
    if (coinFocusEffectBg) coinFocusEffectBg->Show();
    // Stopping first keeps a second Show without a Hide from running two loops on the same text.
    StopRoutine("EnuRemainingTime");
    StartRoutine(EnuRemainingTime(), "EnuRemainingTime");
}

void KSUIDailyChallengeNextContainer::Hide() {
    if (coinFocusEffectBg) coinFocusEffectBg->Hide();
    StopRoutine("EnuRemainingTime");
}

hl::Routine KSUIDailyChallengeNextContainer::EnuRemainingTime() {
    // Has no end of its own and runs until Hide stops it by name. The time is worked out from the
    // clock on each pass, so late frames add no error.
    while (true) {
        if (timeText) timeText->SetText(KSDailyRewardManager::TimeToMidnightString(hl::Clock::Now()));
        co_await hl::WaitForSeconds(KSUIDailyChallengePanel::RefreshSeconds);
    }
}

// ---- the panel ----

void KSUIDailyChallengePanel::Create() {
    KSUIScenePanel::Create();
    bgImg = FindChildComponent<hl::Image>(*this, "Bg");
    if (bgImg && KSUIContainer::Instance) bgImg->color = KSUIContainer::Instance->GetPanelBgColor();
    contentContainer = FindChildComponent<KSUIDailyChallengeContentContainer>(*this, "Content Container");
    if (contentContainer) contentContainer->Create();
    nextContainer = FindChildComponent<KSUIDailyChallengeNextContainer>(*this, "Next Challenge");
    if (nextContainer) nextContainer->Create();
    // The home badge is right from the first home screen on, also for a success left from earlier.
    if (contentContainer) contentContainer->InitChallengeContentItem();
}

void KSUIDailyChallengePanel::Show() {
    KSUIScenePanel::Show();
    if (nextContainer) nextContainer->Show();
    // Reloads the set on each opening. The countdown only writes its text, so passing midnight
    // does not by itself change the items.
    if (contentContainer) contentContainer->InitChallengeContentItem();
    if (KSUINaviContainer::Instance) KSUINaviContainer::Instance->ShowBackBtn();
}

void KSUIDailyChallengePanel::Hide(bool removeShownScenePanelStack) {
    KSUIScenePanel::Hide(removeShownScenePanelStack);
    // Ends the countdown loop, which would otherwise go on writing to a hidden text.
    if (nextContainer) nextContainer->Hide();
}

void KSUIDailyChallengePanel::StartHomeBeginState() {
    // Brings the items and the badge up to date without opening the panel.
    if (contentContainer) contentContainer->InitChallengeContentItem();
}

HL_REGISTER_COMPONENT(KSUIDailyChallengePanel);
HL_REGISTER_COMPONENT(KSUIDailyChallengeContentContainer);
HL_REGISTER_COMPONENT(KSUIDailyChallengeContentItem);
HL_REGISTER_COMPONENT(KSUIDailyChallengeContentItemProgress);
HL_REGISTER_COMPONENT(KSUIDailyChallengeItemRewardBtn);
HL_REGISTER_COMPONENT(KSUIDailyChallengeNextContainer);
HL_REGISTER_UI_METHOD(KSUIDailyChallengeItemRewardBtn, OnClick);

}  // namespace game
