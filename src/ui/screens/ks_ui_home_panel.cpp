/*
 * Runs the home screen from its entry to the start of a run. StartHomeBeginState shows the panel,
 * fits the slider to the user level and highlights the current mode; StartHomeEndState hides the
 * panel and stores the chosen difficulty. Create has to come before Show, because it gathers the
 * menu buttons that Show pops in one after another. The play mode and score multiplier live in the
 * game manager, so buttons and slider write there first and then repaint. The sprite, badge and
 * app wall routines are stopped by name in the matching Hide methods.
 */
#include "ui/screens/ks_ui_home_panel.h"


#include "audio/ks_sound_fx_manager.h"
#include "data/ks_data_manager.h"
#include "game/ks_const.h"
#include "game/ks_game_manager.h"
#include "platform/localization.h"
#include "platform/tween.h"
#include "services/ks_analytics_manager.h"
#include "services/ks_game_service_manager.h"
#include "ui/ks_ui_container.h"
#include "ui/screens/ks_ui_shop_panel.h"
#include "ui/ks_ui_navi.h"
#include "ui/ks_ui_screen_block_btn.h"
#include "ui/screens/ks_ui_character_panel.h"
#include "ui/screens/ks_ui_daily_challenge_panel.h"
#include "ui/screens/ks_ui_daily_reward_panel.h"

namespace game {

// ---- play-mode buttons ----

void KSUIHomePlayModeBtn::Bind(hl::FieldBinder& f) {
    f("playMode", playMode);
    f("selectedBgColor", selectedBgColor);
    f("selectedIconColor", selectedIconColor);
    f("unselectedBgColor", unselectedBgColor);
    f("unselectedIconColor", unselectedIconColor);
    std::vector<std::string> paths;
    f("arrIconSprite", paths);
    // The layout gives paths, not sprites. Clearing first makes a second Bind replace the frames,
    // and a path that fails to load is left out, so the list holds no null but can be shorter than
    // the layout's.
    arrIconSprite.clear();
    for (const auto& p : paths)
        if (auto s = hl::Resources::Load<hl::Sprite>(p)) arrIconSprite.push_back(s);
}

void KSUIHomePlayModeBtn::Awake() {
    bgImg = FindChildComponent<hl::Image>(*this, "Content/Bg");
    selectedIconImg = FindChildComponent<hl::Image>(*this, "Content/Selected");
    playModeIconImg = FindChildComponent<hl::Image>(*this, "Content/Icon");
    // Both mode buttons start in the unselected look; the panel later highlights one through
    // OnPlayModeSelected.
    Unselected();
}

void KSUIHomePlayModeBtn::Selected() {
    if (selectedIconImg) selectedIconImg->SetEnabled(true);
    if (bgImg) bgImg->color = selectedBgColor;
    if (playModeIconImg) playModeIconImg->color = selectedIconColor;
}

void KSUIHomePlayModeBtn::Unselected() {
    if (selectedIconImg) selectedIconImg->SetEnabled(false);
    if (bgImg) bgImg->color = unselectedBgColor;
    if (playModeIconImg) playModeIconImg->color = unselectedIconColor;
}

// Shows the frame at the index and then moves the index on, so it names the next frame. With three
// frames, index 2 shows the last one and becomes (2 + 1) % 3 = 0. The check for an empty list also
// keeps the remainder from dividing by zero.
void KSUIHomePlayModeBtn::ChangeSpriteIndex() {
    if (arrIconSprite.empty()) return;
    // The index outlives a reload of the frames, so it can lie past the end of a shorter list; it
    // then starts over at 0.
    if (iconSpriteIndex >= static_cast<int>(arrIconSprite.size())) iconSpriteIndex = 0;
    if (playModeIconImg) playModeIconImg->sprite = arrIconSprite[static_cast<std::size_t>(iconSpriteIndex)];
    iconSpriteIndex = (iconSpriteIndex + 1) % static_cast<int>(arrIconSprite.size());
}

// A tap on the mode already in use is refused and changes nothing. Otherwise the mode goes to the
// game manager, then to the data manager, and last to the panel, which moves the highlight.
void KSUIHomePlayModeBtn::OnClick() {
    KSGameManager* gm = KSGameManager::Instance;
    if (!gm || gm->playMode == playMode) {
        PlayClickWarning();
        return;
    }
    PlayClickNormal();
    gm->playMode = playMode;
    if (KSDataManager::Instance) KSDataManager::Instance->SetSelectedPlayMode(playMode);
    if (KSUIHomePanel::Instance) KSUIHomePanel::Instance->OnPlayModeSelected(playMode);
}

// ---- difficulty ----

void KSUIHomeDifficultySlider::Bind(hl::FieldBinder& f) {
    f("maxDifficultyText", maxDifficultyText);
    f("selectedDifficultyText", selectedDifficultyText);
    f("selectedScoreMultiplyNumText", selectedScoreMultiplyNumText);
}

// Gives the multiplier relative to difficulty 1: with a base of 2 and a current value of 3 the
// text is for 1.5. A base of 0 gives 1.0 instead of a division by zero. It reads the game
// manager's current value, so SetDifficultyScoreMultiply has to run before it.
std::string KSUIHomeDifficultySlider::GetScoreMultiplyNumText() const {
    const float base = KSGameManager::GetDifficultyScoreMultiply(1);
    const float now = KSGameManager::Instance ? KSGameManager::Instance->difficultyScoreMultiply() : base;
    return hl::Localization::FormatOneDecimal(base != 0 ? now / base : 1.0f);
}

void KSUIHomeDifficultySlider::Create() {
    canvasGroup = GetComponent<hl::CanvasGroup>();
    slider = GetComponent<hl::Slider>();
    KSDataManager* data = KSDataManager::Instance;
    const int d = data ? data->GetDifficulty() : 1;
    if (slider) {
        slider->SetMinValue(1);
        slider->SetValue(static_cast<float>(d));
        slider->SetMaxValue(static_cast<float>(data ? data->GetUserLevel() : 1));
        // The handler is added after the starting values are set, so they do not trigger it; the
        // lines below set the multiplier and texts themselves. Each call of Create adds a handler,
        // so it is meant to run once per slider.
        slider->onValueChanged.push_back([this](float) { OnSliderValueChanged(); });
    }
    if (selectedDifficultyText) selectedDifficultyText->SetText(std::to_string(d));
    if (KSGameManager::Instance) KSGameManager::Instance->SetDifficultyScoreMultiply(d);
    if (selectedScoreMultiplyNumText) selectedScoreMultiplyNumText->SetText(GetScoreMultiplyNumText());
    if (maxDifficultyText && slider) maxDifficultyText->SetText(std::to_string(static_cast<int>(slider->maxValue())));
    // At level 1 the range is 1 to 1 and there is nothing to choose, so the slider is made
    // transparent. StartHomeBeginState brings it back once the level is above 1.
    if (canvasGroup && slider && slider->maxValue() <= HideDifficultyLevel) canvasGroup->alpha = 0;
}

// Raises the upper end to the user level and lets the choice follow if it stood at the old end.
// With value 5, maximum 5 and level 7 the choice becomes 7; with value 3 it stays 3, since the
// player had picked less than the maximum.
void KSUIHomeDifficultySlider::StartHomeBeginState() {
    if (!slider) return;
    // Both are read before SetMaxValue, as the comparison below needs the old maximum.
    const int v = static_cast<int>(slider->value());
    const int m = static_cast<int>(slider->maxValue());
    const int level = KSDataManager::Instance ? KSDataManager::Instance->GetUserLevel() : 1;
    slider->SetMaxValue(static_cast<float>(level));
    if (maxDifficultyText) maxDifficultyText->SetText(std::to_string(level));
    if (v == m && m < level) {
        // The value is set without a notice, so OnSliderValueChanged does not run and the next
        // lines do its work.
        slider->SetValueWithoutNotify(static_cast<float>(level));
        if (KSGameManager::Instance) KSGameManager::Instance->SetDifficultyScoreMultiply(level);
        if (selectedScoreMultiplyNumText) selectedScoreMultiplyNumText->SetText(GetScoreMultiplyNumText());
        if (selectedDifficultyText) selectedDifficultyText->SetText(std::to_string(level));
    }
    if (level > 1 && canvasGroup) canvasGroup->alpha = 1;
}

// A move of the slider updates the multiplier and the two texts. It does not store the difficulty;
// that waits for StartHomeEndState, so a drag does not save at each step.
void KSUIHomeDifficultySlider::OnSliderValueChanged() {
    if (!slider) return;
    const int value = static_cast<int>(slider->value());
    if (KSGameManager::Instance) KSGameManager::Instance->SetDifficultyScoreMultiply(value);
    if (selectedScoreMultiplyNumText) selectedScoreMultiplyNumText->SetText(GetScoreMultiplyNumText());
    if (selectedDifficultyText) selectedDifficultyText->SetText(std::to_string(value));
}

void KSUIHomeDifficultySlider::StartHomeEndState() {
    if (slider && KSDataManager::Instance) KSDataManager::Instance->SetDifficulty(static_cast<int>(slider->value()));
}

// ---- menu buttons ----

void KSUIHomeMenuBtn::Show(float delay) {
    // The button shrinks to nothing at once and stays so during the delay, which keeps it out of
    // sight until its turn to pop in.
    transform().SetLocalScale({0, 0, 0});
    hl::Tween::Scale(gameObject(), {1, 1, 1}, ShowDuration).SetEase(hl::Ease::OutElastic).SetDelay(delay);
}

// Cancelling can leave the button at a scale between 0 and 1; the next Show starts again from 0.
void KSUIHomeMenuBtn::Hide() { hl::Tween::Cancel(gameObject()); }

// Screens behind these buttons are not in the game yet: the refused tap says so.
void KSUIHomeMenuBtn::OnClick() { PlayClickWarning(); }

void KSUIHomeMenuNoAdsBtn::OnClick() {
    PlayClickNormal();
    if (KSUIContainer::Instance) KSUIContainer::Instance->HideLastShownScenePanel(false);
    if (KSUIRemoveAdsPanel::Instance) KSUIRemoveAdsPanel::Instance->Show();
}

void KSUIHomeMenuCharacterBtn::OnClick() {
    KSUICharacterPanel* panel = KSUICharacterPanel::Instance;
    // Checked before anything is hidden, so a refused tap leaves the current screen as it is.
    if (!panel || panel->isShown()) {
        PlayClickWarning();
        return;
    }
    PlayClickNormal();
    if (KSUIContainer::Instance) KSUIContainer::Instance->HideLastShownScenePanel(false);
    panel->Show();
}

void KSUIHomeMenuLeaderboardBtn::OnClick() {
    PlayClickNormal();
    if (KSGameServiceManager::Instance) KSGameServiceManager::Instance->ShowLeaderboardScore();
}

void KSUIHomeMenuAchievementBtn::OnClick() {
    PlayClickNormal();
    if (KSGameServiceManager::Instance) KSGameServiceManager::Instance->ShowAchievements();
    StartRoutine(EnuShowScreenBlock(), "EnuShowScreenBlock");
}

// Dims the screen with half-transparent black for three seconds, then takes the block away. The
// instance is looked up again after the wait, because it may have gone in the meantime.
hl::Routine KSUIHomeMenuAchievementBtn::EnuShowScreenBlock() {
    if (KSUIScreenBlockBtn::Instance) KSUIScreenBlockBtn::Instance->Show(hl::Color(0, 0, 0, 0.5f));
    co_await hl::WaitForSeconds(3.0f);
    if (KSUIScreenBlockBtn::Instance) KSUIScreenBlockBtn::Instance->Hide();
}

namespace {
// Makes the badge pulse between 0.7 and full size. The scale is set first because the tween starts
// from the current one. The -1 gives the loop no end, so the Hide methods of both badge buttons
// cancel it.
void ShowBadgeOf(hl::GameObject* noti, KSUIFocusEffectBg* focus) {
    if (noti) {
        noti->SetActive(true);
        noti->transform().SetLocalScale({0.7f, 0.7f, 0.7f});
        hl::Tween::Scale(*noti, {1, 1, 1}, 1.0f).SetEase(hl::Ease::InOutBack).SetLoopPingPong(-1);
    }
    if (focus) focus->Show();
}
}  // namespace

void KSUIHomeMenuDailyChallengeBtn::Bind(hl::FieldBinder& f) {
    f("notiIconObj", notiIconObj);
    f("notiFocusEffectBg", notiFocusEffectBg);
}
void KSUIHomeMenuDailyChallengeBtn::Create() {
    if (notiIconObj) notiIconObj->SetActive(false);
    if (notiFocusEffectBg) notiFocusEffectBg->Hide();
}
// The icon is switched off first, so a badge left from the last visit goes away when the count has
// dropped to 0. Changing the count does not touch the badge by itself; this method reads it.
void KSUIHomeMenuDailyChallengeBtn::Show(float delay) {
    KSUIHomeMenuBtn::Show(delay);
    if (notiIconObj) notiIconObj->SetActive(false);
    if (rewardNotiCount > 0) ShowBadge();
}
void KSUIHomeMenuDailyChallengeBtn::Hide() {
    KSUIHomeMenuBtn::Hide();
    if (notiIconObj) hl::Tween::Cancel(*notiIconObj);
    if (notiFocusEffectBg) notiFocusEffectBg->Hide();
}
void KSUIHomeMenuDailyChallengeBtn::ShowBadge() { ShowBadgeOf(notiIconObj, notiFocusEffectBg); }

void KSUIHomeMenuDailyRewardBtn::Bind(hl::FieldBinder& f) {
    f("notiIconObj", notiIconObj);
    f("notiFocusEffectBg", notiFocusEffectBg);
}
void KSUIHomeMenuDailyRewardBtn::Create() {
    if (notiIconObj) notiIconObj->SetActive(false);
    if (notiFocusEffectBg) notiFocusEffectBg->Hide();
}
void KSUIHomeMenuDailyRewardBtn::Show(float delay) {
    KSUIHomeMenuBtn::Show(delay);
    if (notiIconObj) notiIconObj->SetActive(false);
    if (notiFocusEffectBg) notiFocusEffectBg->Hide();
    // Hide stops this routine by the same name; otherwise a wait begun here could end in a badge
    // animation on a hidden screen.
    StartRoutine(EnuRewardNotiCheck(), "EnuRewardNotiCheck");
}
void KSUIHomeMenuDailyRewardBtn::Hide() {
    KSUIHomeMenuBtn::Hide();
    StopRoutine("EnuRewardNotiCheck");
    if (notiIconObj) hl::Tween::Cancel(*notiIconObj);
    if (notiFocusEffectBg) notiFocusEffectBg->Hide();
}
void KSUIHomeMenuDailyRewardBtn::ShowBadge() { ShowBadgeOf(notiIconObj, notiFocusEffectBg); }

// Shows the badge when the first reward is due. With 90 seconds left it sleeps 90 and then shows
// it; with 0.5 left it shows it right away. The time is read once, so a change during the sleep
// counts only from the next Show.
hl::Routine KSUIHomeMenuDailyRewardBtn::EnuRewardNotiCheck() {
    // Puts the reading off by a frame, so that work done in the same frame as Show comes first.
    co_await hl::NextFrame();
    const float t = KSUIDailyRewardContentContainer::Instance
                        ? KSUIDailyRewardContentContainer::Instance->GetSmallestDailyRewardItemRemaingTime()
                        : 0.0f;
    // Without the container t is 0, which would pass for a reward that is due; leaving here avoids
    // a false badge.
    if (!KSUIDailyRewardContentContainer::Instance) co_return;
    if (t > 1) co_await hl::WaitForSeconds(t);
    ShowBadge();
}

namespace {
// Works for a panel type with a static Instance and a Show method, which lets both daily buttons
// share one way of opening.
template <typename Panel>
void OpenOverHome() {
    PlayClickNormal();
    if (KSUIContainer::Instance) KSUIContainer::Instance->HideLastShownScenePanel(false);
    if (Panel::Instance) Panel::Instance->Show();
}
}  // namespace

void KSUIHomeMenuDailyChallengeBtn::OnClick() { OpenOverHome<KSUIDailyChallengePanel>(); }
void KSUIHomeMenuDailyRewardBtn::OnClick() { OpenOverHome<KSUIDailyRewardPanel>(); }

// ---- app wall ----

void KSUIHomeADAppWallBtn::Show(float delay) { StartRoutine(EnuShow(delay), "EnuShow"); }

// Both need stopping: the routine would start a new tween on its next round, and a running tween
// would go on without the routine.
void KSUIHomeADAppWallBtn::Hide() {
    hl::Tween::Cancel(gameObject());
    StopRoutine("EnuShow");
}

// Pops the button in again every 10 seconds to draw the eye: the scale drops to 0 and the next
// round's tween starts at once, taking 1 of the 10 seconds. The loop has no exit of its own and
// relies on Hide.
hl::Routine KSUIHomeADAppWallBtn::EnuShow(float delay) {
    transform().SetLocalScale({0, 0, 0});
    co_await hl::WaitForSeconds(delay);
    while (true) {
        hl::Tween::Scale(gameObject(), {1, 1, 1}, 1.0f).SetEase(hl::Ease::OutElastic);
        co_await hl::WaitForSeconds(10.0f);
        transform().SetLocalScale({0, 0, 0});
    }
}

void KSUIHomeADAppWallBtn::OnClick() {
    PlayClickNormal();
    // Reported before the address is opened, since that may send the game to the background.
    if (KSAnalyticsManager::Instance) KSAnalyticsManager::Instance->ClickKESTROStore();
    hl::Application::OpenURL(KSConst::KESTROStoreUrl());
}

// ---- the panel ----

void KSUIHomePanel::Bind(hl::FieldBinder& f) {
    f("dailyRewardBtn", dailyRewardBtn);
    f("dailyChallengeBtn", dailyChallengeBtn);
    f("adAppWallBtn", adAppWallBtn);
    f("menuRectTrans", menuRectTrans);
    f("arrMenuBtn", menuObjs_);
    f("difficultySlider", difficultySlider);
    f("playModeUpOneTapBtn", playModeUpOneTapBtn);
    f("playModeUpLeftRightBtn", playModeUpLeftRightBtn);
}

// Turns the bound objects into menu buttons, skipping null entries and objects without such a
// component. The order of the layout is kept, and with it the order of popping in. Once the list
// is filled, further calls do nothing, so no button is added twice.
void KSUIHomePanel::ResolveMenu() {
    if (!arrMenuBtn.empty() || menuObjs_.empty()) return;
    for (hl::GameObject* go : menuObjs_)
        if (auto* b = go ? go->GetComponent<KSUIHomeMenuBtn>() : nullptr) arrMenuBtn.push_back(b);
}

void KSUIHomePanel::Create() {
    KSUIScenePanel::Create();
    ResolveMenu();
    for (KSUIHomeMenuBtn* b : arrMenuBtn) b->Create();
    if (difficultySlider) difficultySlider->Create();
}

void KSUIHomePanel::Show() {
    KSUIScenePanel::Show();
    if (KSUINaviContainer::Instance) KSUINaviContainer::Instance->ShowSettingsBtn();
    // The start times are staggered: buttons 0, 1 and 2 begin at 0.3, 0.6 and 0.9 seconds. As each
    // pop takes a second, neighbours overlap.
    for (std::size_t i = 0; i < arrMenuBtn.size(); ++i) arrMenuBtn[i]->Show(static_cast<float>(i) * 0.3f + 0.3f);
    StartRoutine(EnuUpdatePlayModeSprite(), "EnuUpdatePlayModeSprite");
}

void KSUIHomePanel::Hide(bool removeShownScenePanelStack) {
    KSUIScenePanel::Hide(removeShownScenePanelStack);
    for (KSUIHomeMenuBtn* b : arrMenuBtn) b->Hide();
    StopRoutine("EnuUpdatePlayModeSprite");
}

void KSUIHomePanel::StartHomeBeginState() {
    Show();
    if (difficultySlider) difficultySlider->StartHomeBeginState();
    if (KSGameManager::Instance) OnPlayModeSelected(KSGameManager::Instance->playMode);
}

void KSUIHomePanel::StartHomeEndState() {
    Hide(true);
    if (difficultySlider) difficultySlider->StartHomeEndState();
}

// Leaves the change of state to the game manager; this panel hides in its own StartHomeEndState,
// not here.
void KSUIHomePanel::OnClickHomeToPlay() {
    PlayClickNormal();
    if (KSGameManager::Instance) KSGameManager::Instance->StartHomeEndState();
}

// The old button is cleared before the new one is set, so choosing the same mode again still ends
// highlighted. A mode without a button, such as None, keeps the previous button and highlights it
// again.
void KSUIHomePanel::OnPlayModeSelected(KSPlayMode playMode) {
    if (selectedPlayModeBtn) selectedPlayModeBtn->Unselected();
    if (playMode == KSPlayMode::UpLeftRight) selectedPlayModeBtn = playModeUpLeftRightBtn;
    else if (playMode == KSPlayMode::UpOneTap) selectedPlayModeBtn = playModeUpOneTapBtn;
    if (selectedPlayModeBtn) selectedPlayModeBtn->Selected();
}

hl::Routine KSUIHomePanel::EnuUpdatePlayModeSprite() {
    while (true) {
        co_await hl::WaitForSeconds(0.8f);
        if (selectedPlayModeBtn) selectedPlayModeBtn->ChangeSpriteIndex();
    }
}

HL_REGISTER_COMPONENT(KSUIHomePlayModeBtn);
HL_REGISTER_COMPONENT(KSUIHomeDifficultySlider);
HL_REGISTER_COMPONENT(KSUIHomeMenuCharacterBtn);
HL_REGISTER_COMPONENT(KSUIHomeMenuNoAdsBtn);
HL_REGISTER_COMPONENT(KSUIHomeMenuLeaderboardBtn);
HL_REGISTER_COMPONENT(KSUIHomeMenuAchievementBtn);
HL_REGISTER_COMPONENT(KSUIHomeMenuDailyChallengeBtn);
HL_REGISTER_COMPONENT(KSUIHomeMenuDailyRewardBtn);
HL_REGISTER_COMPONENT(KSUIHomeADAppWallBtn);
HL_REGISTER_COMPONENT(KSUIHomePanel);
HL_REGISTER_UI_METHOD(KSUIHomePlayModeBtn, OnClick);
// OnClick is virtual, so this one entry for the base class serves the derived menu buttons too.
HL_REGISTER_UI_METHOD(KSUIHomeMenuBtn, OnClick);
HL_REGISTER_UI_METHOD(KSUIHomeADAppWallBtn, OnClick);
HL_REGISTER_UI_METHOD(KSUIHomePanel, OnClickHomeToPlay);

}  // namespace game
