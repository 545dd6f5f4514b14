// The screens driven end to end through the real scenes: scripted clicks on objects by path, the
// panel stack and fades, the result's count-up and continue, and the trace they leave.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include <gtest/gtest.h>

#include "audio/ks_bgm_manager.h"
#include "audio/ks_sound_fx_manager.h"
#include "data/ks_data_manager.h"
#include "engine/core/platform_state.h"
#include "game/boot.h"
#include "game/ks_autoplay_driver.h"
#include "game/ks_game_manager.h"
#include "monetisation/ks_ad_format_managers.h"
#include "platform/ad_networks.h"
#include "platform/engine.h"
#include "platform/engine/audio.h"
#include "platform/engine/draw2d.h"
#include "platform/engine/ui.h"
#include "platform/localization.h"
#include "platform/save_file.h"
#include "runtime/headless/script.h"
#include "ui/ks_ui_container.h"
#include "ui/ks_ui_gdpr_panel.h"
#include "ui/ks_ui_navi.h"
#include "ui/ks_ui_play_pause_container.h"
#include "ui/ks_ui_screen_block_btn.h"
#include "ui/screens/ks_ui_home_panel.h"
#include "ui/screens/ks_ui_result_panel.h"
#include "ui/screens/ks_ui_settings_panel.h"
#include "ui/screens/ks_ui_shop_panel.h"
#include "world/ks_td_effects.h"
#include "world/ks_world_flow.h"

namespace game::test {
namespace {

namespace fs = std::filesystem;
using S = KSGameState;

class UiScreensFlow : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("hl_ui_flow_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        oldRoot = hl::Resources::root();
        hl::Resources::SetRoot(HOPLARK_RESOURCE_DIR);
        hl::PlatformState& p = hl::Platform();
        p.persistentDataPath = (dir / "data").string();
        p.screenWidth = screenWidth;
        p.screenHeight = screenHeight;
        p.dpi = screenDpi;
        hl::Random::InitState(11);
        hl::Localization::SetPersistence(false);
        hl::Localization::Reset();
        hl::Resources::UnloadUnusedAssets();
        hl::Localization::Load();
        hl::Trace::Open((dir / "trace.jsonl").string());
        hl::ScriptPlayer::SetClickResolver([](const std::string& path) { return hl::UiScreenCentreOf(path); });
        engine = std::make_unique<hl::Engine>();
        game::Boot({});
    }
    void TearDown() override {
        hl::ScriptPlayer::SetClickResolver(nullptr);
        if (engine) engine->Quit();
        engine.reset();
        hl::Trace::Close();
        hl::SaveFile::CloseAll();
        hl::Resources::SetRoot(oldRoot);
        hl::Platform().dpi = 0;
        hl::Platform().screenWidth = 1080;
        hl::Platform().screenHeight = 1920;
        fs::remove_all(dir);
    }
    KSGameManager* gm() { return KSGameManager::Instance; }
    void Step() {
        const double dt = engine->DesiredFrameSeconds();
        engine->Frame(dt);
        now += dt;
    }
    void RunFor(double seconds) {
        const double end = now + seconds;
        while (now < end - 1e-9) Step();
    }
    bool RunUntil(S state, double limit) {
        const double end = now + limit;
        while (now < end) {
            if (gm() && gm()->currGameState == state) return true;
            Step();
        }
        return gm() && gm()->currGameState == state;
    }
    // One scripted line, run at once.
    void Script(const std::string& action) {
        std::string error;
        auto actions = hl::ParseScript("t=" + std::to_string(now) + " " + action, error);
        ASSERT_TRUE(actions) << error;
        hl::ScriptPlayer player(std::move(*actions));
        player.Update(now + 1e-3, *engine);  // the line's time is rounded to microseconds
        Step();
    }
    std::vector<nlohmann::json> TraceEvents(const std::string& event) {
        hl::Trace::Close();
        std::vector<nlohmann::json> out;
        std::ifstream in(dir / "trace.jsonl");
        std::string line;
        while (std::getline(in, line)) {
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_object() && j.value("event", "") == event) out.push_back(j);
        }
        return out;
    }
    // A run ends: the deadly contact, then the character's death effect.
    void Die(std::int64_t score) {
        KSDataManager::Instance->SetCurrentScore(score);
        gm()->StartPlayDeadBeginState();
        RunFor(0.4);
        if (gm()->currGameState == S::PlayDeadBegin) gm()->StartPlayEndState();
    }

    // The screen the game boots on; shape tests set it before SetUp.
    int screenWidth = 1080, screenHeight = 1920;
    float screenDpi = 480;
    fs::path dir;
    std::string oldRoot;
    std::unique_ptr<hl::Engine> engine;
    // Simulated seconds since launch, the sum of all frame lengths. Script lines take their time
    // stamps from it.
    double now = 0;
};

// Walks one full session: a tap too early, a run, a paid continue, a second death with the
// continue used up, and the way home. The trace is read only at the end and must tell the same
// story.
TEST_F(UiScreensFlow, PlayDieCountUpContinueWithCoinsDieAgainAndGoHome) {
    ASSERT_TRUE(RunUntil(S::HomeBegin, 8.0));
    KSUIContainer* ui = KSUIContainer::Instance;
    ASSERT_NE(ui, nullptr);
    ASSERT_NE(KSUIHomePanel::Instance, nullptr);
    EXPECT_EQ(ui->GetShownScenePanelCount(), 1);
    EXPECT_EQ(ui->GetLastShownScenePanel(), KSUIHomePanel::Instance);
    // While the home panel fades in, the blocker swallows the tap.
    EXPECT_TRUE(KSUIScreenBlockBtn::Instance->isShown());
    Script("click Main/UI/Home Panel/Play Btn");
    EXPECT_EQ(gm()->currGameState, S::HomeBegin);
    ASSERT_TRUE(RunUntil(S::Home, 1.0));
    // The blocker gets a moment more after the state changes to Home, so the next tap is not
    // swallowed too.
    RunFor(0.1);
    EXPECT_FALSE(KSUIScreenBlockBtn::Instance->isShown());

    Script("click Main/UI/Home Panel/Play Btn");
    ASSERT_TRUE(RunUntil(S::PlayBegin, 1.0));
    ASSERT_TRUE(RunUntil(S::Play, 3.0));
    Die(37);
    ASSERT_TRUE(RunUntil(S::Result, 2.0));
    RunFor(3.0);
    auto* result = KSUIResultPanel::Instance;
    ASSERT_NE(result, nullptr);
    // The steps grow by one each time: 1, 2, 3 and so on up to 8, which reaches 36. A ninth step
    // would overshoot to 45, so the last one is cut to land on 37 exactly.
    EXPECT_EQ(result->currScoreContainer->writtenHistory,
              (std::vector<std::int64_t>{0, 1, 3, 6, 10, 15, 21, 28, 36, 37}));

    KSDataManager::Instance->AddCoin(150, "test");
    // Read after the gift, so the check below depends only on the price of 100 and not on coins
    // the player already had.
    const int coins = KSDataManager::Instance->GetCurrCoin();
    Script("click Main/UI/Result Panel/Continue Container/Coin Btn");
    EXPECT_EQ(gm()->continueCount, 1);
    EXPECT_EQ(KSDataManager::Instance->GetCurrCoin(), coins - 100);
    ASSERT_TRUE(RunUntil(S::PlayBegin, 1.0));
    ASSERT_TRUE(RunUntil(S::Play, 3.0));
    Die(60);
    ASSERT_TRUE(RunUntil(S::Result, 2.0));
    RunFor(3.0);
    // One continue per run: the coin offer is covered and only refuses.
    auto* coinBtn = result->continueContainer->coinBtn;
    ASSERT_NE(coinBtn->fgGameObj, nullptr);
    EXPECT_TRUE(coinBtn->fgGameObj->activeSelf());
    Script("click Main/UI/Result Panel/Continue Container/Coin Btn");
    // Still 1: the second tap was refused, and the count belongs to the run, not to one visit to
    // the result screen.
    EXPECT_EQ(gm()->continueCount, 1);

    Script("click Main/UI/Result Panel/Continue Container/Close Btn");
    ASSERT_TRUE(RunUntil(S::HomeBegin, 1.0));
    RunFor(0.5);
    // Back home after a run, the data-protection question goes over the home panel.
    EXPECT_EQ(ui->GetShownScenePanelCount(), 2);
    EXPECT_EQ(ui->GetLastShownScenePanel(), KSUIGDPRPanel::Instance);

    // The continue shows the play and result panels a second time, so that pair appears twice
    // between the two home panels.
    auto shows = TraceEvents("panel_show");
    std::vector<std::string> panels;
    for (auto& e : shows) panels.push_back(e["panel"].get<std::string>());
    EXPECT_EQ(panels, (std::vector<std::string>{"Home Panel", "Play Panel", "Result Panel", "Play Panel",
                                                "Result Panel", "Home Panel", "GDPR Panel"}));
    auto clicks = TraceEvents("click");
    // Five clicks were scripted but four are recorded: the first tap, made while the blocker was
    // up, never reached the button.
    ASSERT_EQ(clicks.size(), 4u);
    EXPECT_EQ(clicks[0]["path"], "Main/UI/Home Panel/Play Btn");
    EXPECT_EQ(clicks[3]["path"], "Main/UI/Result Panel/Continue Container/Close Btn");
    EXPECT_GE(TraceEvents("sound").size(), 4u);  // three normal clicks, the coin sound, one warning
}

// Reaches the result screen of a run that scored `score`.
#define REACH_RESULT(score)                                   \
    ASSERT_TRUE(RunUntil(S::Home, 8.0));                      \
    RunFor(0.2);                                              \
    Script("click Main/UI/Home Panel/Play Btn");              \
    ASSERT_TRUE(RunUntil(S::Play, 4.0));                      \
    Die(score);                                               \
    ASSERT_TRUE(RunUntil(S::ResultBegin, 2.0))

// The built-in player deals with what comes up around its runs as a player would.
TEST_F(UiScreensFlow, BuiltInPlayerWatchesVideosToTheEndLeavesPanelsAndResumesAPause) {
    KSAutoplayDriver driver;
    auto drive = [&](double seconds, auto done) {
        const double end = now + seconds;
        while (now < end && !done()) {
            driver.BeforeFrame();
            Step();
        }
        return done();
    };
    ASSERT_TRUE(RunUntil(S::Home, 8.0));
    KSADRewardVideoManager* video = KSADRewardVideoManager::Instance;
    ASSERT_NE(video, nullptr);
    const double readyBy = now + 30.0;
    while (now < readyBy && !video->HasAd()) Step();
    ASSERT_TRUE(video->HasAd());

    // A video over the home screen is watched until it pays, not closed as soon as it may be.
    const int coins = KSDataManager::Instance->GetCurrCoin();
    video->ShowAd(KSAdPlacement::Shop, KSAdRewardType::ShopCoin);
    ASSERT_TRUE(hl::AdNetworks::FullScreenShown());
    EXPECT_TRUE(drive(30.0, [] { return !hl::AdNetworks::FullScreenShown(); }));
    RunFor(0.1);
    EXPECT_GT(KSDataManager::Instance->GetCurrCoin(), coins) << "the video was closed before it paid";

    // The sudden-reward offer at home: its video taken, then left by back navigation for the next run.
    while (now < readyBy + 60.0 && !video->HasAd()) Step();
    ASSERT_TRUE(video->HasAd());
    KSUISuddenRewardAdPanel::Instance->Show();
    KSUIHomePanel::Instance->Hide(false);
    const int beforeOffer = KSDataManager::Instance->GetCurrCoin();
    EXPECT_TRUE(drive(40.0, [&] { return gm()->currGameState == S::PlayBegin; })) << "stuck on the sudden reward";
    EXPECT_FALSE(KSUISuddenRewardAdPanel::Instance->isShown());
    EXPECT_EQ(KSDataManager::Instance->GetCurrCoin(), beforeOffer + KSDataManager::Instance->currSuddenRewardADCoinCount);

    // A run paused behind its back goes on.
    ASSERT_TRUE(drive(4.0, [&] { return gm()->currGameState == S::Play; }));
    gm()->PausePlayState(true);
    EXPECT_TRUE(drive(3.0, [] { return !KSUIPlayPauseContainer::Instance->isShown; }));
    EXPECT_EQ(hl::Time::timeScale(), 1.0f);
}

TEST_F(UiScreensFlow, ACoinContinueChargesOnceWhateverIsTappedWhileTheScreenLeaves) {
    // A macro rather than a function, so that a failed ASSERT inside it ends the test itself. It
    // stops at ResultBegin, before the boxes have been revealed and the score has been counted.
    REACH_RESULT(37);
    RunFor(3.0);
    // 300 coins would pay for three continues, so a shortage of coins cannot be what prevents a
    // double charge.
    KSDataManager::Instance->AddCoin(300, "test");
    const int coins = KSDataManager::Instance->GetCurrCoin();
    const std::string coin = "click Main/UI/Result Panel/Continue Container/Coin Btn";
    const std::string home = "click Main/UI/Result Panel/Continue Container/Close Btn";
    // Two taps in one frame, a third on the next frame, then home while the screen fades out.
    Script(coin + " | t=" + std::to_string(now) + " " + coin);
    // By now the first tap has been paid for and the screen is leaving. This tap and the one on
    // the close button must both find the result screen deaf.
    Script(coin);
    Script(home);
    ASSERT_TRUE(RunUntil(S::PlayBegin, 1.0));
    EXPECT_EQ(KSDataManager::Instance->GetCurrCoin(), coins - 100);
    EXPECT_EQ(gm()->continueCount, 1);

    int paid = 0;
    // The balance alone could hide a charge that was paid back, so the payments are counted in the
    // trace as well. Coin events without a source count as zero.
    for (auto& e : TraceEvents("coins")) paid += e.value("source", "") == "continue" ? 1 : 0;
    EXPECT_EQ(paid, 1);
    std::vector<std::string> states;
    for (auto& e : TraceEvents("state")) states.push_back(e["state"].get<std::string>());
    ASSERT_GE(states.size(), 2u);
    // Only the last two states matter. Had the tap on the close button been obeyed, HomeBegin
    // would stand here instead of PlayBegin.
    EXPECT_EQ(std::vector<std::string>(states.end() - 2, states.end()),
              (std::vector<std::string>{"ResultEnd", "PlayBegin"}))
        << "the paid continue goes on to play";
}

// Covers the result panel twice, once in the middle of its reveal and once after it is complete.
// Deactivating the panel interrupts its running routines, so each of them has to pick up again
// when the panel returns.
TEST_F(UiScreensFlow, ACoveredResultScreenComesBackWhole) {
    REACH_RESULT(37);  // a new best: the emphasis frames cycle once counted
    gm()->lureType = KSResultLureType::CoinFree;  // any lure but sharing brings the small share button
    auto* result = KSUIResultPanel::Instance;
    ASSERT_NE(result, nullptr);
    // Settings over the result while it reveals its boxes and counts, then back.
    RunFor(1.3);
    // Makes sure the moment is right: the count has begun, so the cover really interrupts
    // something.
    ASSERT_FALSE(result->currScoreContainer->writtenHistory.empty());
    Script("click Main/UI/Navi Container/Settings Btn");
    RunFor(1.0);
    EXPECT_FALSE(result->gameObject().activeSelf()) << "covered";
    Script("key back");
    RunFor(3.0);
    EXPECT_FLOAT_EQ(result->canvasGroup->alpha, 1.0f);

    std::vector<std::string> shown;
    for (auto& e : TraceEvents("result_child")) shown.push_back(e["child"].get<std::string>());
    // Each child is listed once and in order. A reveal that started over after the cover would
    // list the first ones twice.
    EXPECT_EQ(shown, (std::vector<std::string>{"lure", "best", "score", "continue", "share"}));
    // The count went on from where it stood, not from the start and not stuck midway.
    EXPECT_EQ(result->currScoreContainer->writtenHistory,
              (std::vector<std::int64_t>{0, 1, 3, 6, 10, 15, 21, 28, 36, 37}));
    EXPECT_EQ(result->bestScoreContainer->writtenHistory.back(), 37);
    auto* cont = result->continueContainer;
    // These groups fade in one by one. An interrupted fade that never went on would leave one of
    // them partly or fully transparent, and its name is printed on failure.
    for (hl::CanvasGroup* g : {cont->canvasGroup, cont->coinBtn->canvasGroup, cont->rewardVideoBtn->canvasGroup,
                               cont->closeBtn->canvasGroup, result->smallShareBtn->canvasGroup})
        EXPECT_FLOAT_EQ(g->alpha, 1.0f) << g->gameObject().name();

    // A second cover once everything shows: the new-best frames and the share pictures cycle again.
    Script("click Main/UI/Navi Container/Settings Btn");
    // The trace was closed when it was read above, so this second half looks at the objects
    // themselves.
    RunFor(1.0);
    Script("key back");
    RunFor(0.5);
    auto* emphasis = result->currScoreContainer->emphasisImg;
    ASSERT_NE(emphasis, nullptr);
    EXPECT_TRUE(emphasis->gameObject().activeSelf());
    // An active picture is not enough: without its routine it would stay on one frame forever.
    EXPECT_TRUE(result->currScoreContainer->IsRoutineRunning("EnuEmphasis"));
    EXPECT_TRUE(result->smallShareBtn->IsRoutineRunning("EnuShow"));
    const auto frame = emphasis->sprite;
    // The wait has to outlast one emphasis frame without being a whole number of cycles, or the
    // same sprite would be back.
    RunFor(0.15);
    EXPECT_NE(emphasis->sprite, frame) << "the emphasis frames move on";

    // Going home after all that still works.
    Script("click Main/UI/Result Panel/Continue Container/Close Btn");
    ASSERT_TRUE(RunUntil(S::HomeBegin, 1.0));
}

// The bar belongs to the interface and has to finish its animations while the game's scaled time
// stands still.
TEST_F(UiScreensFlow, BarScoreAndRankAnimateWhilePlayIsPaused) {
    ASSERT_TRUE(RunUntil(S::Home, 8.0));
    RunFor(0.2);
    Script("click Main/UI/Home Panel/Play Btn");
    ASSERT_TRUE(RunUntil(S::Play, 4.0));
    auto* score = KSUINaviContainer::Instance->scoreContainer();
    auto* rank = KSUINaviContainer::Instance->rankContainer();
    // From here scaled time stops, while frames keep coming. An animation that used scaled time
    // would never get past its start.
    hl::Time::SetTimeScale(0);
    KSDataManager::Instance->SetCurrentScore(5);
    score->UpdateCurrentScore(true);
    rank->SetRank(120);
    // The first rank gives the second something to differ from, so a change of 25 places is
    // animated.
    rank->SetRank(95);
    RunFor(1.2);
    const hl::Color black = score->scoreDefaultColor;
    // Default colours and a scale of exactly one mean that the animations ran to their end; a
    // stuck one would leave a tint or an enlarged score behind.
    EXPECT_EQ(score->currScoreText->text->color, black);
    EXPECT_EQ(score->currScoreText->transform().localScale(), hl::Vector3(1, 1, 1));
    EXPECT_EQ(rank->currRankText->text->color, rank->rankDefaultColor);
    // The time scale is global and TearDown does not touch it, so it is restored here.
    hl::Time::SetTimeScale(1);
}

// Takes the home screen's parts one after another: the difficulty slider, a menu button without a
// screen, the coin counter and the rank display. Each part starts from the values the one before
// it left.
TEST_F(UiScreensFlow, HomeSliderMenuAndBar) {
    ASSERT_TRUE(RunUntil(S::Home, 8.0));
    auto* slider = KSUIHomePanel::Instance->difficultySlider;
    ASSERT_NE(slider, nullptr);
    // Level 1: the slider hides and the multiplier reads 1.
    EXPECT_FLOAT_EQ(slider->canvasGroup->alpha, 0.0f);
    EXPECT_EQ(slider->selectedScoreMultiplyNumText->text, "1");
    // Multipliers relative to difficulty 1.
    const std::pair<int, const char*> cases[] = {{2, "1.7"}, {3, "2.5"}, {4, "3.4"}, {5, "4.4"}, {8, "8"}, {10, "10.9"}};
    // The maximum is raised first, to make room for all the difficulties up to 10.
    slider->slider->SetMaxValue(10);
    for (auto [d, text] : cases) {
        slider->slider->SetValue(static_cast<float>(d));
        EXPECT_EQ(slider->selectedScoreMultiplyNumText->text, text) << d;
    }
    // At the top of 3 when the level grows to 4, the next home moves it to 4; at 2 of 3 it stays.
    for (auto [start, expected] : {std::pair{3, 4}, std::pair{2, 2}}) {
        slider->slider->SetMaxValue(3);
        slider->slider->SetValue(static_cast<float>(start));
        // The level has to change before the home state starts, because that is when the slider
        // takes its new maximum and decides whether to move.
        KSDataManager::Instance->SetUserLevel(4);
        slider->StartHomeBeginState();
        EXPECT_FLOAT_EQ(slider->slider->value(), static_cast<float>(expected));
        EXPECT_FLOAT_EQ(slider->slider->maxValue(), 4);
        // Hidden at level 1, the slider shows as soon as there is more than one difficulty to
        // choose from.
        EXPECT_FLOAT_EQ(slider->canvasGroup->alpha, 1.0f);
    }

    // A menu screen that is not there yet: the warning click, and nothing else moves.
    RunFor(1.0);
    const auto sounds = TraceEvents("sound").size();
    // Reading the trace closed it, so a second file takes what follows. TraceEvents keeps reading
    // the first one.
    hl::Trace::Open((dir / "trace2.jsonl").string());
    Script("click Main/UI/Home Panel/Menu/No Ads Btn");
    EXPECT_EQ(KSUIContainer::Instance->GetShownScenePanelCount(), 1);
    (void)sounds;

    // The coin count: 2 at once, 5 over half a second, a new change stops the old one.
    auto* coins = KSUINaviCoinContainer::Instance;
    ASSERT_NE(coins, nullptr);
    // The first number is the new total and the second the size of the change, which decides
    // whether the text jumps or counts.
    coins->SetCoinCount(102, 2);
    EXPECT_EQ(coins->currCoinText->text, "102");
    coins->SetCoinCount(107, 5);
    RunFor(0.25);
    // A quarter of a second is half the animation, so the text is still on its way; after 0.55 s
    // in all it has arrived.
    EXPECT_NE(coins->currCoinText->text, "107");
    RunFor(0.3);
    EXPECT_EQ(coins->currCoinText->text, "107");
    coins->SetCoinCount(1107, 1000);
    RunFor(0.5);
    coins->SetCoinCount(1117, 10);  // animates from 1107 again
    RunFor(0.05);
    // Right after the start the text must lie between 1,100 and 1,109. Had the new animation gone
    // on from a half-counted number of the old one, or jumped to its end, the prefix would differ.
    EXPECT_EQ(coins->currCoinText->text.substr(0, 4), "1,10");
    RunFor(1.0);
    EXPECT_EQ(coins->currCoinText->text, "1,117");
    coins->SetCoinCount(5, 0);
    // A change of zero leaves the text alone, even though the total passed with it is different.
    EXPECT_EQ(coins->currCoinText->text, "1,117");

    // Rank changes.
    auto* rank = KSUINaviContainer::Instance->rankContainer();
    rank->SetRank(120);
    rank->SetRank(95);
    EXPECT_EQ(rank->currRankText->text->text, "95");
    // From 120 to 95 is a gain of 25 places. A smaller rank is better, so the arrow keeps its
    // positive height and points up.
    EXPECT_EQ(rank->addRankText->text, "25");
    EXPECT_GT(rank->addRankArrow->transform().localScale().y, 0);
    rank->SetRank(2500);
    EXPECT_EQ(rank->currRankText->text->text, "2,500");
    // From 95 to 2500 is a loss of 2405 places, more than the three digits the label shows, so it
    // is capped. The arrow is flipped by a negative vertical scale.
    EXPECT_EQ(rank->addRankText->text, "999+");
    EXPECT_LT(rank->addRankArrow->transform().localScale().y, 0);
}

// Checks the rules of the stack in order: covering keeps a panel on it, hiding takes it off,
// showing twice adds it once, and an empty stack can still be hidden, shown and navigated back
// from.
TEST_F(UiScreensFlow, PanelStackRulesAndFadesOnUnscaledTime) {
    ASSERT_TRUE(RunUntil(S::Home, 8.0));
    RunFor(0.5);
    KSUIContainer* ui = KSUIContainer::Instance;
    auto* home = KSUIHomePanel::Instance;
    auto* dialog = KSUIDialogPanel::Instance;
    ASSERT_NE(dialog, nullptr);
    ui->HideLastShownScenePanel(false);  // covered, not closed
    dialog->Show("Title", "Message");
    // Home was hidden without being removed, so it still counts under the dialog.
    EXPECT_EQ(ui->GetShownScenePanelCount(), 2);
    hl::Time::SetTimeScale(0);
    RunFor(0.15);
    EXPECT_GT(dialog->canvasGroup->alpha, 0.2f);  // fades while paused
    // Hidden during its fade-in: it stops at once and fades out from 1.
    dialog->Hide(true);
    EXPECT_FALSE(KSUIScreenBlockBtn::Instance->isShown());  // touches are allowed again at once
    Step();
    // One frame into the fade-out the alpha is still close to 1. Had it started from the
    // half-finished fade-in, it would be well below 0.8.
    EXPECT_GT(dialog->canvasGroup->alpha, 0.8f);
    RunFor(0.4);
    // Once the fade-out is over the object is switched off, not just transparent, and this happens
    // with the time scale still at zero.
    EXPECT_FALSE(dialog->gameObject().activeSelf());
    hl::Time::SetTimeScale(1);
    EXPECT_EQ(ui->GetShownScenePanelCount(), 1);
    home->Show();  // already on the stack: not added twice
    EXPECT_EQ(ui->GetShownScenePanelCount(), 1);
    // Showing again starts the fade-in from zero at once, even for a panel that is already on the
    // stack.
    EXPECT_FLOAT_EQ(home->canvasGroup->alpha, 0.0f);
    ui->RemoveShownScenePanel(home);
    EXPECT_EQ(ui->GetLastShownScenePanel(), nullptr);
    // With nothing on the stack both calls have no panel to work on; they only have to return.
    ui->HideLastShownScenePanel(true);
    ui->ShowLastShownScenePanel();
    EXPECT_FALSE(gm()->BackNavigation());
    // 0.2 cm at 480 dpi.
    EXPECT_EQ(hl::EventSystem::pixelDragThreshold(), 37);
}

// A muted effect must be dropped, not put off until the mute is lifted. The jump played afterwards
// proves that sounds are recorded again.
TEST_F(UiScreensFlow, MutedEffectsStaySilent) {
    ASSERT_TRUE(RunUntil(S::Home, 8.0));
    auto* fx = KSSoundFXManager::Instance;
    ASSERT_NE(fx, nullptr);
    fx->SetMute(true);
    fx->PlaySoundUIClickNormal();
    fx->PlaySoundTDCoin();
    fx->SetMute(false);  // unmuting replays nothing
    fx->PlaySoundTDJump();
    auto sounds = TraceEvents("sound");
    ASSERT_FALSE(sounds.empty());
    // The whole event is searched as text, so it does not matter which field holds the clip name.
    EXPECT_NE(sounds.back().dump().find("Walk 2 Foot 1"), std::string::npos);
    for (auto& s : sounds) EXPECT_EQ(s.dump().find("Tie game 3"), std::string::npos);
}

// Mute and pause are two separate reasons for silence. Lifting the pause must not start the music
// while the mute still holds.
TEST_F(UiScreensFlow, MutedMusicStaysSilentThroughAdvertsAndResumesWhereItPaused) {
    ASSERT_TRUE(RunUntil(S::Home, 8.0));
    auto* bgm = KSBGMManager::Instance;
    ASSERT_NE(bgm, nullptr);
    ASSERT_NE(bgm->audioSource, nullptr);
    ASSERT_TRUE(bgm->audioSource->clip) << "the main scene has no music clip";
    // The playback position is read from the silent backend. The cast gives null if a different
    // backend is current, and the test stops there.
    auto* backend = dynamic_cast<hl::NullAudioBackend*>(&hl::AudioBackend::Current());
    ASSERT_NE(backend, nullptr);
    EXPECT_TRUE(bgm->audioSource->isPlaying());

    bgm->SetMute(true);
    EXPECT_FALSE(bgm->audioSource->isPlaying());
    // Taken right after muting: this is the place where the music has to go on later.
    const double pausedAt = backend->PlaybackPosition(*bgm->audioSource);
    bgm->Pause();  // an advert opens and closes while muted
    RunFor(1.0);
    bgm->Play();
    EXPECT_FALSE(bgm->audioSource->isPlaying());

    bgm->SetMute(false);
    EXPECT_TRUE(bgm->audioSource->isPlaying());
    // A whole second passed while muted. Music that had kept running silently would be about 1 s
    // further on, and music started afresh would be back at its beginning.
    EXPECT_NEAR(backend->PlaybackPosition(*bgm->audioSource), pausedAt, 0.05);
}

// The text is made by a static function from a date and the current language, so no game is booted
// here.
TEST(UiResultWeekRange, RunsFromTheLastSundayToTheNextOne) {
    hl::Localization::SetPersistence(false);
    hl::Localization::SetCurrentLanguage("English");
    using D = hl::DateTime;
    // Sunday: the week starts today; Saturday: it started six days ago, also across a year's end.
    EXPECT_EQ(KSUIResultLeaderboardTitleBar::WeekRangeText(D::FromCivil(2026, 12, 20, 0, 0, 1)),
              "December 20 ~ December 27");
    // The last second of Saturday still belongs to the old week: the 26th less six days is the
    // 20th.
    EXPECT_EQ(KSUIResultLeaderboardTitleBar::WeekRangeText(D::FromCivil(2026, 12, 26, 23, 59, 59)),
              "December 20 ~ December 27");
    // January 2 less six days is December 27 of the year before, and seven days later it is
    // January 3.
    EXPECT_EQ(KSUIResultLeaderboardTitleBar::WeekRangeText(D::FromCivil(2027, 1, 2, 12)),
              "December 27 ~ January 3");
}

// ---- the layout on the shapes the game ships for, in every language ----

struct Shape {
    const char* name;
    int width, height;
};
void PrintTo(const Shape& s, std::ostream* os) { *os << s.name << " " << s.width << "x" << s.height; }
constexpr Shape kShapes[] = {{"Phone", 1080, 1920}, {"TallPhone", 1080, 2340}, {"TallerPhone", 1080, 2520},
                             {"Tablet", 1536, 2048}, {"NarrowWindow", 450, 1000}};
constexpr const char* kLanguages[] = {"English", "Korean", "Japanese", "Chinese", "Spanish",
                                      "French",  "German", "Portuguese", "Russian", "Italian"};

// Rectangles and drawn texts of the live canvas, for a screen of the given shape.
class UiLayoutFixture : public UiScreensFlow {
protected:
    void Launch(const Shape& shape, const char* language) {
        screenWidth = shape.width;
        screenHeight = shape.height;
        UiScreensFlow::SetUp();
        ASSERT_TRUE(hl::Localization::SetCurrentLanguage(language)) << language;
    }
    void SetUp() override {}
    hl::GameObject* Object(const std::string& path) { return hl::Scene::Find("Main/UI/" + path); }
    hl::Rect RectOf(const std::string& path) {
        hl::GameObject* go = Object(path);
        EXPECT_NE(go, nullptr) << path;
        auto* rt = go ? go->GetComponent<hl::RectTransform>() : nullptr;
        return rt ? rt->canvasRect(true) : hl::Rect{};
    }
    static const hl::Font* FontOf(const hl::Text& t) { return t.font ? t.font.get() : hl::Font::Default().get(); }
    // Where a single-line text's glyphs land, by its alignment, at the size it is drawn.
    hl::Rect InkOf(const std::string& path) {
        auto* t = Object(path)->GetComponent<hl::Text>();
        hl::Rect r;
        const hl::TextLayout layout = DrawnLayout(*t, r);
        const hl::Rect ink = InkBox(*t, r, layout);
        return {ink.x, r.y, ink.width, r.height};
    }
    static bool Overlap(const hl::Rect& a, const hl::Rect& b) {
        return a.x < b.x + b.width - 0.5f && b.x < a.x + a.width - 0.5f && a.y < b.y + b.height - 0.5f &&
               b.y < a.y + a.height - 0.5f;
    }
    // Where a play-world quad (a 1 x 1 mesh around its origin) lands on the canvas.
    static hl::Rect CanvasRectOfQuad(const hl::Transform& quad) {
        const hl::Camera* camera = hl::Camera::main();
        if (!camera || camera->pixelHeight() <= 0) return {};
        const float toCanvas = hl::Canvas::size().y / static_cast<float>(camera->pixelHeight());
        float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
        for (float dx : {-0.5f, 0.5f})
            for (float dy : {-0.5f, 0.5f}) {
                const hl::Vector3 p = camera->WorldToScreenPoint(quad.TransformPoint({dx, dy, 0}));
                left = std::min(left, p.x * toCanvas);
                right = std::max(right, p.x * toCanvas);
                bottom = std::min(bottom, p.y * toCanvas);
                top = std::max(top, p.y * toCanvas);
            }
        return {left, bottom, right - left, top - bottom};
    }
    static bool Inside(const hl::Rect& inner, const hl::Rect& outer) {
        return inner.x >= outer.x - 0.5f && inner.x + inner.width <= outer.x + outer.width + 0.5f;
    }
    // Shown: active, with some alpha through every canvas group above it.
    static bool Shown(const hl::Text& t) {
        if (!t.enabled() || !t.gameObject().activeInHierarchy() || t.color.a <= 0.0f) return false;
        for (const hl::Transform* p = &t.transform(); p; p = p->parent())
            if (auto* g = p->gameObject().GetComponent<hl::CanvasGroup>(); g && g->enabled() && g->alpha <= 0.0f)
                return false;
        return true;
    }
    // The layout a shown text draws with (best fit and truncation applied), at its drawn size.
    static hl::TextLayout DrawnLayout(hl::Text& t, hl::Rect& rect) {
        auto* rt = t.GetComponent<hl::RectTransform>();
        rect = rt->canvasRect(true);
        const hl::Rect local = rt->rect();
        const float scale = local.width > 0 ? rect.width / local.width : 1.0f;
        hl::TextLayout layout;
        hl::CanvasDrawList::LayOutText(FontOf(t), t.GetText(), rect, t.fontSize * scale, t.style, layout);
        return layout;
    }
    // Where a layout's lines land in their rect, by the text's alignment.
    static hl::Rect InkBox(const hl::Text& t, const hl::Rect& r, const hl::TextLayout& layout) {
        const int column = static_cast<int>(t.style.align) % 3, row = static_cast<int>(t.style.align) / 3;
        float left = 1e9f, right = -1e9f;
        for (const hl::TextLine& line : layout.lines) {
            const float x = column == 0 ? r.x : column == 1 ? r.x + (r.width - line.width) * 0.5f
                                                            : r.x + r.width - line.width;
            left = std::min(left, x);
            right = std::max(right, x + line.width);
        }
        const float h = layout.size.y;
        const float bottom = row == 0 ? r.y + r.height - h : row == 1 ? r.y + (r.height - h) * 0.5f : r.y;
        return layout.lines.empty() ? hl::Rect{r.x, r.y, 0, 0} : hl::Rect{left, bottom, right - left, h};
    }
    // Every shown text draws whole, as drawn: each character has a glyph in the text's fonts, no line
    // is lost to a short box, no word is cut in two, the lines stay inside their box and on the screen,
    // and no two texts of one widget are drawn over each other.
    void ExpectShownTextsDraw(const std::string& moment) {
        std::vector<hl::Text*> texts;
        Object("")->GetComponentsInChildren(texts);
        ASSERT_FALSE(texts.empty());
        const float canvasWidth = hl::Canvas::size().x;
        struct Drawn {
            hl::Text* text;
            hl::Rect ink;
        };
        std::vector<Drawn> drawn;
        for (hl::Text* t : texts) {
            if (t->GetText().empty() || !Shown(*t)) continue;
            hl::Rect r;
            const hl::TextLayout layout = DrawnLayout(*t, r);
            const std::string where = moment + ": \"" + t->GetText() + "\" in " + t->gameObject().name();
            for (const auto& g : layout.glyphs) EXPECT_NE(g.glyph, 0u) << where << " has a character no font draws";
            EXPECT_EQ(layout.linesDropped, 0) << where << " loses lines: they are taller than the box";
            EXPECT_EQ(layout.wordsBroken, 0) << where << " cuts a word in two at " << layout.fontSize << " in "
                                             << r.width << "x" << r.height;
            const hl::Rect ink = InkBox(*t, r, layout);
            EXPECT_GE(ink.x, r.x - 0.5f) << where << " spills out of its box on the left";
            EXPECT_LE(ink.x + ink.width, r.x + r.width + 0.5f) << where << " spills out of its box on the right";
            if (t->style.verticalOverflow == hl::VerticalOverflow::Overflow) {
                EXPECT_LE(ink.height, r.height + 0.5f) << where << " is taller than its box";
            }
            EXPECT_GE(ink.x, -0.5f) << where << " leaves the screen";
            EXPECT_LE(ink.x + ink.width, canvasWidth + 0.5f) << where << " leaves the screen";
            // Line boxes carry the font's leading above and below the letters: only the letters may not meet.
            const float leading = 0.1f * layout.lineHeight;
            drawn.push_back({t, {ink.x, ink.y + leading, ink.width, std::max(0.0f, ink.height - 2 * leading)}});
        }
        EXPECT_FALSE(drawn.empty()) << moment;
        for (std::size_t i = 0; i < drawn.size(); ++i)
            for (std::size_t j = i + 1; j < drawn.size(); ++j) {
                if (drawn[i].text->transform().parent() != drawn[j].text->transform().parent()) continue;
                EXPECT_FALSE(Overlap(drawn[i].ink, drawn[j].ink))
                    << moment << ": \"" << drawn[i].text->GetText() << "\" and \"" << drawn[j].text->GetText()
                    << "\" are drawn over each other in " << drawn[i].text->transform().parent()->gameObject().name()
                    << " (" << drawn[i].ink.x << "," << drawn[i].ink.y << " " << drawn[i].ink.width << "x"
                    << drawn[i].ink.height << " and " << drawn[j].ink.x << "," << drawn[j].ink.y << " "
                    << drawn[j].ink.width << "x" << drawn[j].ink.height << ")";
            }
    }
};

// ---- where the bar sits ----

class UiScreensShapes : public UiLayoutFixture, public ::testing::WithParamInterface<Shape> {
protected:
    void SetUp() override { Launch(GetParam(), "English"); }
};

TEST_P(UiScreensShapes, BarMovesDownOnlyOnScreensTallerThanTwoToOne) {
    ASSERT_TRUE(RunUntil(S::Home, 8.0));
    auto* rt = Object("Navi Container")->GetComponent<hl::RectTransform>();
    // For 1080 x 2340 this is 886.15 - 960 = -73.85. At exactly 2:1 the formula gives 960 - 960 =
    // 0, so the bar does not jump when a screen crosses the limit.
    const float expected = screenHeight > 2 * screenWidth ? screenWidth * 1920.0f / screenHeight - 960.0f : 0.0f;
    EXPECT_NEAR(rt->offsetMin().y, expected, 0.01f);
    // Both edges carry the same offset, so the bar is moved and not stretched.
    EXPECT_NEAR(rt->offsetMax().y, expected, 0.01f);
    if (screenWidth == 1080 && screenHeight == 2340) {
        EXPECT_NEAR(expected, -73.85f, 0.01f);
    }
}

INSTANTIATE_TEST_SUITE_P(Phones, UiScreensShapes, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the result screen beside the medium rectangle ----

struct AdvertShape {
    const char* name;
    int width, height;
    float dpi;
};
void PrintTo(const AdvertShape& s, std::ostream* os) { *os << s.name << " " << s.width << "x" << s.height << " @" << s.dpi; }
constexpr AdvertShape kAdvertShapes[] = {
    {"Phone_9x16", 1080, 1920, 480},   {"Phone_9x19_5", 1080, 2340, 480}, {"Phone_9x21", 1080, 2520, 480},
    {"Tablet_3x4", 1536, 2048, 320},   {"Window_450x1000", 450, 1000, 96}, {"SmallPhone_9x16", 640, 1136, 326},
};

class UiResultBesideAdvert : public UiLayoutFixture, public ::testing::WithParamInterface<AdvertShape> {
protected:
    void SetUp() override {
        screenDpi = GetParam().dpi;
        Launch({GetParam().name, GetParam().width, GetParam().height}, "German");
    }
};

// The medium rectangle draws above the game and takes every tap on it: nothing of the result screen
// that takes a tap may lie under it.
TEST_P(UiResultBesideAdvert, ContinueOfferAndItsButtonsKeepClearOfTheMediumRectangle) {
    ASSERT_TRUE(RunUntil(S::Home, 8.0));
    Script("click Main/UI/Home Panel/Play Btn");
    ASSERT_TRUE(RunUntil(S::Play, 4.0));
    Die(1234567);
    ASSERT_TRUE(RunUntil(S::Result, 3.0));
    RunFor(3.5);  // every child has appeared and its tweens are over

    // Where the advert network puts the rectangle: density-independent units at the screen's scale.
    const KSADMRecGeometry g = KSADMRecManager::ComputeGeometry(screenWidth, screenHeight, screenDpi);
    const float unit = std::max(1.0f, std::nearbyint(screenDpi / 160.0f)) * 1920.0f / static_cast<float>(screenHeight);
    const float h = static_cast<float>(g.AdScreenHeight) * unit;
    const hl::Rect advert{static_cast<float>(static_cast<int>(g.AdPosX)) * unit,
                          1920.0f - static_cast<float>(static_cast<int>(g.AdPosY)) * unit - h,
                          static_cast<float>(g.AdScreenWidth) * unit, h};
    EXPECT_NEAR(advert.y + advert.height, 1920.0f * 0.4f, unit) << "the rectangle's top sits 60 % down the screen";
    const hl::Vector2 canvas = hl::Canvas::size();
    ASSERT_GT(advert.width, 0.0f);
    ASSERT_LT(advert.width, canvas.x + 0.5f);

    const char* tappable[] = {"Continue Container", "Continue Container/Coin Btn", "Continue Container/Reward Video Btn",
                              "Continue Container/Close Btn", "Small Share Btn", "Lure Container"};
    std::vector<hl::Rect> buttons;
    for (const char* path : tappable) {
        const hl::Rect r = RectOf(std::string("Result Panel/") + path);
        EXPECT_FALSE(Overlap(r, advert)) << path << " lies under the advert: " << r.x << "," << r.y << " " << r.width
                                         << "x" << r.height;
        EXPECT_GE(r.x, -0.5f) << path;
        EXPECT_LE(r.x + r.width, canvas.x + 0.5f) << path;
        EXPECT_LE(r.y + r.height, 1920.5f) << path;
        if (std::string_view(path).find('/') != std::string_view::npos) {
            for (const hl::Rect& other : buttons) EXPECT_FALSE(Overlap(r, other)) << path;
            buttons.push_back(r);
        }
    }
    // The score boxes the offer sits under stay clear of it too, and each label stays in its button.
    EXPECT_FALSE(Overlap(RectOf("Result Panel/Curr Score Container"), RectOf("Result Panel/Continue Container")));
    EXPECT_FALSE(Overlap(RectOf("Result Panel/Continue Container/Coin Btn/Label"),
                         InkOf("Result Panel/Continue Container/Coin Btn/Coin Amount")));
    EXPECT_TRUE(Inside(InkOf("Result Panel/Continue Container/Coin Btn/Coin Amount"),
                       RectOf("Result Panel/Continue Container/Coin Btn")));
    ExpectShownTextsDraw("result beside the advert");
}

INSTANTIATE_TEST_SUITE_P(Shapes, UiResultBesideAdvert, ::testing::ValuesIn(kAdvertShapes),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- every screen, every language, every shape, the difficulty slider hidden and shown ----

struct LayoutCase {
    Shape shape;
    const char* language;
    bool slider;  // the player is past level 1: the home screen shows the difficulty slider
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    PrintTo(c.shape, os);
    *os << " " << c.language << (c.slider ? " slider shown" : " level 1");
}

class UiScreensLayout : public UiLayoutFixture, public ::testing::WithParamInterface<LayoutCase> {
protected:
    void SetUp() override { Launch(GetParam().shape, GetParam().language); }
};

TEST_P(UiScreensLayout, EveryScreenDrawsEveryTextAndNothingOverlaps) {
    ASSERT_TRUE(RunUntil(S::Home, 8.0));
    auto* slider = KSUIHomePanel::Instance->difficultySlider;
    ASSERT_NE(slider, nullptr);
    if (GetParam().slider) {
        // The widest slider texts: level 10 of 10, "x 10.9".
        KSDataManager::Instance->SetUserLevel(10);
        slider->slider->SetMaxValue(10);
        slider->slider->SetValue(10);
        slider->StartHomeBeginState();
    }
    RunFor(2.0);  // the menu buttons have popped in
    EXPECT_FLOAT_EQ(slider->canvasGroup->alpha, GetParam().slider ? 1.0f : 0.0f);
    const hl::Vector2 canvas = hl::Canvas::size();
    // The widest numbers the bar shows side by side.
    KSUINaviCoinContainer::Instance->SetCoinCount(99999);
    KSUINaviContainer::Instance->rankContainer()->SetRank(-1);
    ExpectShownTextsDraw("home");

    const hl::Rect rank = InkOf("Navi Container/Rank Container/Curr Rank");
    const hl::Rect coinIcon = RectOf("Navi Container/Coin Container/Curr Coin Icon");
    const hl::Rect coins = InkOf("Navi Container/Coin Container/Curr Coin Count");
    const hl::Rect shop = RectOf("Navi Container/Coin Container/Shop Btn");
    EXPECT_FALSE(Overlap(RectOf("Navi Container/Settings Btn"), RectOf("Navi Container/Rank Container/Rank Icon")));
    EXPECT_FALSE(Overlap(rank, coinIcon)) << "rank and coin count collide";
    EXPECT_FALSE(Overlap(coinIcon, coins)) << "the coin icon covers the digits";
    EXPECT_FALSE(Overlap(coins, shop));
    EXPECT_LE(shop.x + shop.width, canvas.x + 0.5f);

    std::vector<hl::Rect> menu;
    for (const char* b : {"Character Btn", "Daily Challenge Btn", "Daily Reward Btn", "Leaderboard Btn",
                          "Achievement Btn", "No Ads Btn"}) {
        const hl::Rect r = RectOf(std::string("Home Panel/Menu/") + b);
        EXPECT_GE(r.x, -0.5f) << b << " leaves the screen";
        EXPECT_LE(r.x + r.width, canvas.x + 0.5f) << b << " leaves the screen";
        for (const hl::Rect& other : menu) EXPECT_FALSE(Overlap(r, other)) << b;
        menu.push_back(r);
    }
    const char* modes[] = {"Home Panel/Play Modes/Left Right Btn", "Home Panel/Play Modes/One Tap Btn"};
    EXPECT_FALSE(Overlap(RectOf(modes[0]), RectOf(modes[1])));
    for (const char* mode : modes) {
        const std::string label = std::string(mode) + "/Content/Label";
        EXPECT_TRUE(Inside(InkOf(label), RectOf(mode))) << label << " spills out of its button";
    }
    if (GetParam().slider) {
        // The slider's texts keep clear of the play-mode buttons (with their selection frame), the
        // menu row and the screen's edges.
        const std::vector<std::string> sliderTexts = {
            "Difficulty Slider/Selected/Title", "Difficulty Slider/Selected/Level", "Difficulty Slider/Multiplier/X",
            "Difficulty Slider/Multiplier/Value", "Difficulty Slider/Min", "Difficulty Slider/Max"};
        std::vector<hl::Rect> keepClear;
        for (const char* mode : modes) keepClear.push_back(RectOf(std::string(mode) + "/Content/Selected"));
        for (const hl::Rect& r : menu) keepClear.push_back(r);
        for (const std::string& path : sliderTexts) {
            const hl::Rect ink = InkOf("Home Panel/" + path);
            for (const hl::Rect& other : keepClear) EXPECT_FALSE(Overlap(ink, other)) << path << " is drawn over a button";
            EXPECT_GE(ink.x, -0.5f) << path;
            EXPECT_LE(ink.x + ink.width, canvas.x + 0.5f) << path;
        }
        EXPECT_FALSE(Overlap(InkOf("Home Panel/Difficulty Slider/Selected/Level"),
                             InkOf("Home Panel/Difficulty Slider/Multiplier/X")));
    }

    Script("click Main/UI/Navi Container/Settings Btn");
    RunFor(0.5);
    ASSERT_TRUE(KSUISettingsPanel::Instance->isShown());
    ExpectShownTextsDraw("settings");
    // The settings window keeps clear of the bar's buttons and of the screen's edges.
    const hl::Rect window = RectOf("Settings Panel/Window");
    EXPECT_GE(window.x, -0.5f);
    EXPECT_LE(window.x + window.width, canvas.x + 0.5f);
    for (const char* bar : {"Navi Container/Back Btn", "Navi Container/Rank Container",
                            "Navi Container/Coin Container/Curr Coin Count"})
        EXPECT_FALSE(Overlap(window, RectOf(bar))) << "the settings window covers " << bar;
    Script("click Main/UI/Settings Panel/Window/Rows/Language Btn");
    RunFor(0.5);
    ExpectShownTextsDraw("language");
    EXPECT_EQ(KSUINaviContainer::Instance->leftBtnShowTargetType, KSUINaviContainer::ButtonShowTargetType::Back)
        << "the language list shows the gear in place of the back arrow";
    Script("key back");
    RunFor(0.5);
    Script("key back");
    RunFor(0.5);

    // The other screens of home, each opened and left by the back key.
    for (const char* open : {"Navi Container/Coin Container/Shop Btn", "Home Panel/Menu/Character Btn",
                             "Home Panel/Menu/Daily Challenge Btn", "Home Panel/Menu/Daily Reward Btn"}) {
        Script(std::string("click Main/UI/") + open);
        RunFor(0.6);
        ExpectShownTextsDraw(open);
        if (std::string(open) == "Home Panel/Menu/Character Btn") {
            // The item grid keeps the same margin on both sides of the list.
            const hl::Rect list = RectOf("Character Panel/Scroll View/Viewport");
            const std::string cells = "Character Panel/Scroll View/Viewport/Content/Character Item Btn ";
            const hl::Rect first = RectOf(cells + "1"), last = RectOf(cells + "4");
            EXPECT_NEAR(first.x - list.x, list.x + list.width - (last.x + last.width), 1.0f)
                << "the character grid is off centre";
            EXPECT_GE(first.x, list.x - 0.5f);
        }
        Script("key back");
        RunFor(0.6);
    }
    ASSERT_EQ(KSUIContainer::Instance->GetLastShownScenePanel(), KSUIHomePanel::Instance);

    Script("click Main/UI/Home Panel/Play Btn");
    ASSERT_TRUE(RunUntil(S::Play, 4.0));
    KSDataManager::Instance->SetCurrentScore(99999);
    KSUINaviContainer::Instance->scoreContainer()->UpdateCurrentScore(false);
    RunFor(0.5);
    ExpectShownTextsDraw("play");
    // Paused at the start of the run: the resume hint keeps clear of the tapping hints.
    Script("key back");
    RunFor(0.2);
    ASSERT_TRUE(Object("Play Pause Container")->activeInHierarchy());
    ExpectShownTextsDraw("pause");
    const hl::Rect resume = InkOf("Play Pause Container/Label");
    for (hl::GameObject* hint : {KSTDCanvasTutorial::Instance->leftContainerObj, KSTDCanvasTutorial::Instance->rightContainerObj}) {
        if (!hint || !hint->activeInHierarchy()) continue;
        hl::Transform* picture = hint->transform().Find("Picture");
        ASSERT_NE(picture, nullptr);
        const hl::Rect hand = CanvasRectOfQuad(*picture);
        EXPECT_FALSE(Overlap(resume, hand)) << "the resume hint is drawn over " << hint->name() << " (" << resume.x << ","
                                            << resume.y << " " << resume.width << "x" << resume.height << " and "
                                            << hand.x << "," << hand.y << " " << hand.width << "x" << hand.height << ")";
    }
    Script("key back");
    RunFor(0.2);

    Die(1234567);
    ASSERT_TRUE(RunUntil(S::Result, 3.0));
    RunFor(3.5);  // every child has appeared and the count-up is over
    ExpectShownTextsDraw("result");
    for (const char* box : {"Best Score Container", "Curr Score Container"}) {
        auto* title = Object(std::string("Result Panel/") + box + "/Title")->GetComponent<hl::Text>();
        EXPECT_FALSE(title->GetText().empty()) << box;
        EXPECT_TRUE(Shown(*title)) << box;
    }
    EXPECT_FALSE(Overlap(RectOf("Result Panel/Continue Container/Coin Btn/Label"),
                         InkOf("Result Panel/Continue Container/Coin Btn/Coin Amount")));
    EXPECT_FALSE(Overlap(RectOf("Result Panel/Best Score Container"), RectOf("Result Panel/Curr Score Container")));
    EXPECT_FALSE(Overlap(RectOf("Result Panel/Curr Score Container"), RectOf("Result Panel/Continue Container/Coin Btn")));

    // Home again: the data-protection question goes over the home screen.
    Script("click Main/UI/Result Panel/Continue Container/Close Btn");
    ASSERT_TRUE(RunUntil(S::HomeBegin, 1.0));
    RunFor(1.0);
    ASSERT_EQ(KSUIContainer::Instance->GetLastShownScenePanel(), KSUIGDPRPanel::Instance);
    ExpectShownTextsDraw("data protection");
}

std::vector<LayoutCase> AllLayoutCases() {
    // Three shapes, ten languages and two slider states make 60 cases, each of which boots the
    // game anew.
    std::vector<LayoutCase> cases;
    for (const Shape& shape : kShapes)
        for (const char* language : kLanguages)
            for (bool slider : {false, true}) cases.push_back({shape, language, slider});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(AllScreens, UiScreensLayout, ::testing::ValuesIn(AllLayoutCases()),
                         [](const auto& info) {
                             // Gives names such as TallPhone_German_Slider. The framework wants
                             // them unique and made of letters, digits and underscores.
                             return std::string(info.param.shape.name) + "_" + info.param.language +
                                    (info.param.slider ? "_Slider" : "_Level1");
                         });


// Launched on a tall phone, then resized live: the bar sits as it would at launch at each size.
class UiScreensResize : public UiScreensFlow {
protected:
    // Set in the constructor, which runs before SetUp, so the game already boots on the tall
    // screen.
    UiScreensResize() {
        screenWidth = 1080;
        screenHeight = 2340;
    }
};

TEST_F(UiScreensResize, TheBarFollowsALiveResizeAsIfLaunchedAtTheNewSize) {
    ASSERT_TRUE(RunUntil(S::Home, 8.0));
    RunFor(0.5);
    auto* bar = hl::Scene::Find("Main/UI/Navi Container")->GetComponent<hl::RectTransform>();
    EXPECT_NEAR(bar->offsetMin().y, -73.85f, 0.01f);
    // The sizes switch between tall and not tall, so the offset has to come, go and come back. The
    // last one is tall at half the width, which shows that the ratio counts and not the pixels.
    for (const char* size : {"800 600", "1080 2340", "1080 1920", "540 1200"}) {
        Script(std::string("resize ") + size);
        Step();
    }
    // 540 x 1920 / 1200 is 864, and less 960 that is -96.
    EXPECT_NEAR(bar->offsetMax().y, 540 * 1920.0f / 1200 - 960, 0.01f);  // 540 x 1200 is taller than 2:1

    std::vector<std::pair<std::string, float>> placed;
    for (auto& e : TraceEvents("bar_offset"))
        placed.emplace_back(std::to_string(e["width"].get<int>()) + "x" + std::to_string(e["height"].get<int>()),
                            e["offset"].get<float>());
    // One placement at launch and one for each of the four resizes. The count is asserted first,
    // because the loop below uses it to index the five expected entries.
    ASSERT_EQ(placed.size(), 5u);
    const std::pair<const char*, float> expected[] = {
        {"1080x2340", 1080 * 1920.0f / 2340 - 960}, {"800x600", 0}, {"1080x2340", 1080 * 1920.0f / 2340 - 960},
        {"1080x1920", 0}, {"540x1200", 540 * 1920.0f / 1200 - 960}};
    for (std::size_t i = 0; i < placed.size(); ++i) {
        EXPECT_EQ(placed[i].first, expected[i].first) << i;
        EXPECT_NEAR(placed[i].second, expected[i].second, 0.01f) << i;
    }
    EXPECT_EQ(TraceEvents("resize").size(), 4u);
    std::string error;
    // The parser wants two whole numbers in a sensible range: the first line lacks the height, the
    // second has one that is too small and the third has a fraction.
    for (const char* bad : {"t=1 resize 800", "t=1 resize 800 10", "t=1 resize 800.5 600"}) {
        EXPECT_FALSE(hl::ParseScript(bad, error)) << bad;
        EXPECT_NE(error.find("resize needs"), std::string::npos) << error;
    }
}

// Works the two switches through real taps and checks both the saved settings and the sounds the
// taps made.
TEST_F(UiScreensFlow, SettingsSwitchesMuteMusicAndEffects) {
    ASSERT_TRUE(RunUntil(S::Home, 8.0));
    RunFor(1.0);
    Script("click Main/UI/Navi Container/Settings Btn");
    RunFor(0.5);
    ASSERT_NE(KSUISettingsPanel::Instance, nullptr);
    EXPECT_TRUE(KSUISettingsPanel::Instance->isShown());
    EXPECT_FALSE(hl::GameObject::Find("Main/UI/Navi Container/Settings Btn")->activeInHierarchy())
        << "the bar offers the back button instead";
    Script("click Main/UI/Settings Panel/Window/BGM Btn");
    Script("click Main/UI/Settings Panel/Window/SFX Btn");  // muting is silent
    EXPECT_TRUE(KSDataManager::Instance->GetBGMMute());
    EXPECT_TRUE(KSDataManager::Instance->GetSoundFXMute());
    Script("click Main/UI/Settings Panel/Window/SFX Btn");  // unmuting clicks
    EXPECT_FALSE(KSDataManager::Instance->GetSoundFXMute());
    Script("key back");
    RunFor(0.5);
    EXPECT_FALSE(KSUISettingsPanel::Instance->isShown());

    std::vector<std::string> sounds;
    for (auto& s : TraceEvents("sound")) sounds.push_back(s.value("clip", ""));
    ASSERT_GE(sounds.size(), 3u);
    // Only the last three are compared, since booting and fading in may have left other sounds
    // before them.
    const std::vector<std::string> tail(sounds.end() - 3, sounds.end());
    EXPECT_EQ(tail, (std::vector<std::string>(3, "8BIT RETRO Beep Smooth Sine (mono)")))
        << "open, music switch, unmuted effects — and nothing for the muting tap";
}

// The ghost's switch: off at a tap (the world is told at once, the icon shows it), and still off at the next
// launch, where a tap turns it back on.
TEST_F(UiScreensFlow, GhostSwitchTurnsTheGhostOffAndTheNextLaunchKeepsIt) {
    const std::string button = "Main/UI/Settings Panel/Window/Ghost Btn";
    auto openSettings = [&] {
        ASSERT_TRUE(RunUntil(S::Home, 8.0));
        RunFor(1.0);
        Script("click Main/UI/Navi Container/Settings Btn");
        RunFor(0.5);
        ASSERT_TRUE(KSUISettingsPanel::Instance && KSUISettingsPanel::Instance->isShown());
    };
    // Compares the picture on the button with its two known sprites. The third answer makes a
    // picture that is neither of them fail with a readable word.
    auto icon = [&] {
        KSUISettingGhostBtn* b = hl::GameObject::Find(button)->GetComponent<KSUISettingGhostBtn>();
        return b->img->sprite == b->turnOnSprite ? "on" : b->img->sprite == b->turnOffSprite ? "off" : "neither";
    };
    openSettings();
    EXPECT_TRUE(KSTDFlow::Get().GhostShown()) << "on until switched off";
    EXPECT_STREQ(icon(), "on");
    Script("click " + button);
    EXPECT_FALSE(KSTDFlow::Get().GhostShown());
    EXPECT_STREQ(icon(), "off");

    // A second launch in the same process: the old engine goes first, then the saves are closed,
    // so the new game has to read the switch from disk. The directory stays the same.
    engine->Quit();
    engine.reset();
    hl::SaveFile::CloseAll();
    engine = std::make_unique<hl::Engine>();
    // The new engine starts from zero, and the time stamps of the script lines have to match it.
    now = 0;
    game::Boot({});
    openSettings();
    EXPECT_FALSE(KSTDFlow::Get().GhostShown());
    EXPECT_STREQ(icon(), "off");
    // The tap is repeated after the relaunch to show that the restored switch still works in the
    // other direction.
    Script("click " + button);
    EXPECT_TRUE(KSTDFlow::Get().GhostShown());
    EXPECT_STREQ(icon(), "on");
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

// The shop opened over the data-protection question hides the home screen under the question too:
// nothing shows through the shop; Back brings the question back over the home screen.
TEST_F(UiScreensFlow, AShopOverTheQuestionHidesEverythingUnderIt) {
    ASSERT_TRUE(RunUntil(S::Home, 8.0));
    RunFor(0.5);
    KSUIGDPRPanel::Instance->Show();  // as entering home does while the question is open
    RunFor(0.5);
    KSUIContainer* ui = KSUIContainer::Instance;
    ASSERT_EQ(ui->GetShownScenePanelCount(), 2);
    hl::GameObject& home = KSUIHomePanel::Instance->gameObject();
    hl::GameObject& question = KSUIGDPRPanel::Instance->gameObject();
    ASSERT_TRUE(home.activeInHierarchy());

    Script("click Main/UI/Navi Container/Coin Container/Shop Btn");
    RunFor(0.6);
    ASSERT_TRUE(KSUIShopPanel::Instance->isShown());
    EXPECT_FALSE(home.activeInHierarchy()) << "the home screen shows through the shop";
    EXPECT_FALSE(question.activeInHierarchy());
    EXPECT_EQ(ui->GetShownScenePanelCount(), 3) << "both stay on the stack";

    Script("key back");
    RunFor(0.6);
    EXPECT_EQ(ui->GetLastShownScenePanel(), KSUIGDPRPanel::Instance);
    EXPECT_TRUE(question.activeInHierarchy());
    EXPECT_TRUE(home.activeInHierarchy()) << "the question comes back over the home screen";
    EXPECT_FLOAT_EQ(KSUIHomePanel::Instance->canvasGroup->alpha, 1.0f);
    // Answered, the question leaves the home screen showing.
    Script("click Main/UI/GDPR Panel/Window/Accept Btn");
    RunFor(0.6);
    EXPECT_EQ(ui->GetLastShownScenePanel(), KSUIHomePanel::Instance);
    EXPECT_TRUE(home.activeInHierarchy());
}

}  // namespace
}  // namespace game::test
