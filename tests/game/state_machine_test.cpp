// Launch, the state cycle with its fixed delays, continues, the back key, app pause and screenshots,
// driven through the real scenes as the screens and the character will drive them.
#include "../support/counting_renders.h"
#include "spine_fixture.h"

#include "ui/ks_ui_container.h"
#include "ui/ks_ui_play_pause_container.h"
#include "ui/ks_ui_scene_panel.h"
#include "world/ks_td_container.h"

namespace game::test {
namespace {

using S = KSGameState;

TEST_F(SpineTest, LaunchRunsTheSplashThenHomeBeginAndHomeAfterAFifthOfASecond) {
    Launch();
    EXPECT_EQ(hl::QualitySettings::vSyncCount(), 1);
    EXPECT_TRUE(hl::Screen::neverSleep());
    EXPECT_TRUE(gm()->hasFinishedCreate());
    const float homeBeginAt = enteredAt;
    ASSERT_TRUE(RunUntil(S::Home, 1.0));
    EXPECT_NEAR(enteredAt - homeBeginAt, 0.3f, 1.0f / 60 + 1e-4f);
    EXPECT_EQ(hl::Application::targetFrameRate(), 30);
    EXPECT_EQ(hl::QualitySettings::vSyncCount(), 2);
    EXPECT_FLOAT_EQ(hl::Time::fixedDeltaTime(), 1.0f);
    EXPECT_EQ(gm()->playMode, KSPlayMode::UpOneTap);
    // The splash unloads itself once its panel has faded out.
    RunFor(1.0);
    EXPECT_EQ(hl::Scene::Find("Splash"), nullptr);
    EXPECT_NE(hl::Scene::Find("Main/UI"), nullptr);
}

TEST_F(SpineTest, WholeCycleHomePlayDeadResultContinueAndHome) {
    Launch();
    ASSERT_TRUE(RunUntil(S::Home, 1.0));
    data()->AddCoin(150, "test");

    gm()->StartHomeEndState();  // the play tap
    EXPECT_EQ(hl::Application::targetFrameRate(), 60);
    EXPECT_EQ(hl::QualitySettings::vSyncCount(), 1);
    ASSERT_TRUE(RunUntil(S::PlayBegin, 0.5));
    const float playBeginAt = enteredAt;
    EXPECT_FLOAT_EQ(hl::Time::fixedDeltaTime(), 0.02f);
    EXPECT_TRUE(gm()->playJumpDir == 1.0f || gm()->playJumpDir == -1.0f);
    EXPECT_EQ(data()->playCountAllTime(), 1);
    EXPECT_EQ(data()->playCountThisSession(), 1);
    ASSERT_TRUE(RunUntil(S::Play, 3.0));
    EXPECT_NEAR(enteredAt - playBeginAt, 2.0f, 1.0f / 60 + 1e-4f);
    EXPECT_EQ(hl::QualitySettings::vSyncCount(), 0);

    data()->AddCoin(5, "coin");  // picked up in play
    data()->SetCurrentScore(1099);
    gm()->StartPlayDeadBeginState();  // deadly contact
    gm()->StartPlayDeadBeginState();  // a second contact in the same frame changes nothing
    EXPECT_EQ(data()->GetBestScore(), 1099);
    EXPECT_TRUE(data()->isLastPlayScoreBest());
    EXPECT_EQ(data()->GetUserLevel(), 10);
    EXPECT_TRUE(gm()->needShowWeeklyRanking);
    RunFor(0.5);
    EXPECT_EQ(gm()->currGameState, S::PlayDeadBegin);  // waits for the death effect

    gm()->StartPlayEndState();  // the death effect has finished
    EXPECT_EQ(gm()->lureType, KSResultLureType::Rate);
    EXPECT_FLOAT_EQ(hl::Time::fixedDeltaTime(), 1.0f);
    ASSERT_TRUE(RunUntil(S::ResultBegin, 0.5));
    ASSERT_TRUE(RunUntil(S::Result, 0.5));
    EXPECT_EQ(hl::Application::targetFrameRate(), 15);
    EXPECT_EQ(hl::QualitySettings::vSyncCount(), 0);
    data()->AddCoin(10, "lure");  // coins at Result are not the run's
    EXPECT_EQ(data()->GetPlayAddCoin(), 5);

    ASSERT_TRUE(data()->ContinueByUsingCoin());
    gm()->ContinuePlayState(data()->GetContinueCoinCount());
    EXPECT_EQ(gm()->currGameState, S::ResultEnd);
    EXPECT_EQ(gm()->continueCount, 1);
    EXPECT_EQ(gm()->rewardVideoContinueCount, 0);
    ASSERT_TRUE(RunUntil(S::PlayBegin, 0.5));
    EXPECT_TRUE(gm()->IsContinue());
    EXPECT_EQ(data()->GetCurrentScore(), 1099);  // a continue keeps the score
    EXPECT_EQ(data()->playCountAllTime(), 2);
    ASSERT_TRUE(RunUntil(S::Play, 3.0));

    gm()->StartPlayDeadBeginState();
    gm()->StartPlayEndState();
    ASSERT_TRUE(RunUntil(S::Result, 1.0));
    gm()->ContinuePlayState(0);  // a rewarded video
    EXPECT_EQ(gm()->rewardVideoContinueCount, 1);
    EXPECT_EQ(gm()->continueCount, 2);
    ASSERT_TRUE(RunUntil(S::PlayBegin, 0.5));
    ASSERT_TRUE(RunUntil(S::Play, 3.0));
    gm()->StartPlayDeadBeginState();
    gm()->StartPlayEndState();
    ASSERT_TRUE(RunUntil(S::Result, 1.0));

    gm()->SetNextGameState(S::HomeBegin);  // the home button
    gm()->StartResultEndState();
    ASSERT_TRUE(RunUntil(S::HomeBegin, 0.5));
    EXPECT_EQ(gm()->continueCount, 0);
    EXPECT_EQ(gm()->rewardVideoContinueCount, 0);
    EXPECT_FALSE(gm()->IsContinue());
    ASSERT_TRUE(RunUntil(S::Home, 0.5));
    EXPECT_EQ(data()->GetCurrCoin(), 150 + 5 + 10 - 100);
}

TEST_F(SpineTest, SecondLaunchFindsCoinsBestScoreAndLevel) {
    Launch();
    data()->AddCoin(321, "test");
    gm()->StartHomeEndState();
    ASSERT_TRUE(RunUntil(S::Play, 3.0));
    data()->SetCurrentScore(456);
    gm()->StartPlayDeadBeginState();
    Quit();

    Launch();
    EXPECT_EQ(data()->GetCurrCoin(), 321);
    EXPECT_EQ(data()->GetBestScore(), 456);
    EXPECT_EQ(data()->GetUserLevel(), 4);
    EXPECT_EQ(data()->playCountAllTime(), 1);
    EXPECT_EQ(data()->playCountThisSession(), 0);
    EXPECT_TRUE(sink->lines.empty()) << sink->lines.front();
}

TEST_F(SpineTest, EnteringAStateCancelsThePendingChain) {
    Launch();
    ASSERT_TRUE(RunUntil(S::Home, 1.0));
    gm()->StartHomeEndState();
    RunFor(0.1);
    gm()->StartHomeBeginState();  // a direct entry replaces the chain to PlayBegin
    RunFor(0.25);
    EXPECT_NE(gm()->currGameState, S::PlayBegin);
    ASSERT_TRUE(RunUntil(S::Home, 0.5));
    RunFor(1.0);
    EXPECT_EQ(gm()->currGameState, S::Home);
}

TEST_F(SpineTest, ResultEndWithoutANextStateWarnsAndStays) {
    Launch();
    ASSERT_TRUE(RunUntil(S::Home, 1.0));
    gm()->StartHomeEndState();
    ASSERT_TRUE(RunUntil(S::Play, 3.0));
    gm()->StartPlayDeadBeginState();
    gm()->StartPlayEndState();
    ASSERT_TRUE(RunUntil(S::Result, 1.0));
    gm()->StartResultEndState();
    RunFor(0.5);
    EXPECT_EQ(gm()->currGameState, S::ResultEnd);
    EXPECT_TRUE(Logged("This game state, None, is not defined."));
}

// A plain panel on the container's stack, as the screens will be.
struct TestPanel : KSUIScenePanel {};

class SpineBackKeyTest : public SpineTest {
protected:
    TestPanel* AddPanel(const char* name) {
        hl::GameObject* go = hl::GameObject::Create(name);
        return go->AddComponent<TestPanel>();
    }
    static int Shown() { return KSUIContainer::Instance->GetShownScenePanelCount(); }
    // Leaves exactly one panel on the stack, whatever the screens have shown meanwhile.
    void OnePanel() {
        while (Shown() > 1) KSUIContainer::Instance->HideLastShownScenePanel(true);
        if (Shown() == 0) AddPanel("Base Panel")->Show();
    }
    void PressBack() {
        hl::InputEvent up;
        up.type = hl::InputEventType::KeyUp;
        up.key = hl::KeyCode::Escape;
        hl::Input::Queue(up);
        Step();
    }
};

TEST_F(SpineBackKeyTest, BackKeyActsByStateWhenOnePanelIsShown) {
    Launch();
    ASSERT_TRUE(RunUntil(S::Home, 1.0));
    ASSERT_NE(KSUIPlayPauseContainer::Instance, nullptr);
    TestPanel* shop = AddPanel("Shop Panel");
    OnePanel();
    shop->Show();
    ASSERT_EQ(Shown(), 2);
    PressBack();  // two panels: the top one closes
    EXPECT_EQ(Shown(), 1);
    EXPECT_FALSE(shop->isShown());
    EXPECT_FALSE(engine->quitRequested());

    gm()->StartHomeEndState();
    OnePanel();
    PressBack();  // HomeEnd: nothing
    EXPECT_EQ(hl::Time::timeScale(), 1.0f);
    ASSERT_TRUE(RunUntil(S::PlayBegin, 0.5));
    OnePanel();
    PressBack();  // PlayBegin: pause
    EXPECT_EQ(hl::Time::timeScale(), 0.0f);
    EXPECT_TRUE(KSUIPlayPauseContainer::Instance->isShown);
    RunFor(3.0);
    EXPECT_EQ(gm()->currGameState, S::PlayBegin);  // the chain waits while paused
    OnePanel();
    PressBack();  // and resume
    EXPECT_EQ(hl::Time::timeScale(), 1.0f);
    EXPECT_FALSE(KSUIPlayPauseContainer::Instance->isShown);
    ASSERT_TRUE(RunUntil(S::Play, 3.0));

    gm()->StartPlayDeadBeginState();
    gm()->StartPlayEndState();
    OnePanel();
    PressBack();  // PlayEnd: nothing
    EXPECT_EQ(gm()->currGameState, S::PlayEnd);
    EXPECT_EQ(hl::Time::timeScale(), 1.0f);
    ASSERT_TRUE(RunUntil(S::Result, 1.0));
    OnePanel();
    PressBack();  // Result: home, as the home button
    EXPECT_EQ(gm()->currGameState, S::ResultEnd);
    ASSERT_TRUE(RunUntil(S::HomeBegin, 0.5));
    ASSERT_TRUE(RunUntil(S::Home, 0.5));
    OnePanel();
    PressBack();  // Home with one panel: quit
    EXPECT_TRUE(engine->quitRequested());
}

TEST_F(SpineTest, GoingToTheBackgroundPausesOnlyInPlay) {
    Launch();
    ASSERT_TRUE(RunUntil(S::Home, 1.0));
    gm()->StartHomeEndState();
    ASSERT_TRUE(RunUntil(S::PlayBegin, 0.5));
    engine->SetApplicationPaused(true);
    engine->SetApplicationPaused(false);
    EXPECT_EQ(hl::Time::timeScale(), 1.0f);
    ASSERT_TRUE(RunUntil(S::Play, 3.0));
    engine->SetApplicationPaused(true);
    EXPECT_EQ(hl::Time::timeScale(), 0.0f);
    ASSERT_NE(KSUIPlayPauseContainer::Instance, nullptr);
    EXPECT_TRUE(KSUIPlayPauseContainer::Instance->isShown);
    engine->SetApplicationPaused(false);
    EXPECT_EQ(hl::Time::timeScale(), 0.0f);  // the player resumes from the overlay
    gm()->ResumePlayState();
    EXPECT_EQ(hl::Time::timeScale(), 1.0f);
}

TEST_F(SpineTest, PlayScreenshotsFillTheRingAndTheDeathShotFollows) {
    testsupport::CountingRenders backend;
    hl::RenderBackend::SetCurrent(&backend);
    Launch();
    // The run must outlast 30 s: the play world, which would end it, sits this one out.
    if (KSTDContainer::Instance) KSTDContainer::Instance->gameObject().SetActive(false);
    hl::GameObject::Create("Main Camera")->AddComponent<hl::Camera>();
    ASSERT_TRUE(RunUntil(S::Home, 1.0));
    gm()->StartHomeEndState();
    ASSERT_TRUE(RunUntil(S::Play, 3.0));
    EXPECT_LE(gm()->arrGifScreenShotTexture2D[0]->height, 400);
    RunFor(30.0);
    EXPECT_EQ(gm()->screenShotCount, 5);
    // Six frames by now (0.1 s, then every 5 s): slot 0 holds the sixth.
    EXPECT_EQ(gm()->arrGifScreenShotTexture2D[0]->pixels[0], 6);
    EXPECT_EQ(gm()->arrGifScreenShotTexture2D[1]->pixels[0], 2);
    gm()->StartPlayDeadBeginState();
    RunFor(0.5);
    EXPECT_EQ(backend.renders, 7);
    EXPECT_EQ(gm()->shareScreenShotTexture2D->pixels[0], 7);
    EXPECT_LE(gm()->shareScreenShotTexture2D->height, 1200);
    Quit();
    hl::RenderBackend::SetCurrent(nullptr);
}

TEST_F(SpineTest, WithoutARendererScreenshotsAreSkippedWithOneLine) {
    Launch();
    ASSERT_TRUE(RunUntil(S::Home, 1.0));
    gm()->StartHomeEndState();
    ASSERT_TRUE(RunUntil(S::Play, 3.0));
    RunFor(11.0);
    EXPECT_EQ(gm()->screenShotCount, 0);
    gm()->StartPlayDeadBeginState();
    RunFor(0.5);
    EXPECT_TRUE(sink->lines.empty());  // an info line, not a warning
}

}  // namespace
}  // namespace game::test
