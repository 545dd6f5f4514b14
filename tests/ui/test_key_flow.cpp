// A whole cycle played with keys alone, through input scripts: the focus ring presses the home screen's
// play button, the pause key pauses and resumes, the jump key jumps, the back key leaves the result.
#include <filesystem>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/core/platform_state.h"
#include "game/boot.h"
#include "game/ks_game_manager.h"
#include "platform/engine.h"
#include "platform/engine/ui.h"
#include "platform/key_bindings.h"
#include "platform/localization.h"
#include "platform/save_file.h"
#include "runtime/headless/script.h"
#include "ui/ks_ui_container.h"
#include "ui/ks_ui_play_pause_container.h"
#include "ui/screens/ks_ui_settings_panel.h"
#include "world/ks_td_character.h"
#include "world/ks_td_container.h"
#include "world/ks_world_flow.h"

namespace game::test {
namespace {

namespace fs = std::filesystem;
using S = KSGameState;

class KeyFlow : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("hl_key_flow_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        oldRoot = hl::Resources::root();
        hl::Resources::SetRoot(HOPLARK_RESOURCE_DIR);
        hl::PlatformState& p = hl::Platform();
        p.persistentDataPath = (dir / "data").string();
        p.dpi = 480;
        hl::Random::InitState(5);
        hl::Localization::SetPersistence(false);
        hl::Localization::Reset();
        hl::Resources::UnloadUnusedAssets();
        hl::Localization::Load();
        hl::Trace::Open((dir / "trace.jsonl").string());
        engine = std::make_unique<hl::Engine>();
        game::Boot({});
    }
    void TearDown() override {
        if (engine) engine->Quit();
        engine.reset();
        hl::Trace::Close();
        hl::SaveFile::CloseAll();
        hl::Resources::SetRoot(oldRoot);
        hl::Platform().dpi = 0;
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
        while (now < end && !(gm() && gm()->currGameState == state)) Step();
        return gm() && gm()->currGameState == state;
    }
    // One scripted key, pressed and released, then one frame.
    void Key(const std::string& name) {
        std::string error;
        auto actions = hl::ParseScript("t=" + std::to_string(now) + " key " + name, error);
        ASSERT_TRUE(actions) << error;
        hl::ScriptPlayer player(std::move(*actions));
        player.Update(now + 1e-3, *engine);
        Step();
    }
    int Jumps() {
        KSTDUserContainer* user = KSTDUserContainer::Instance;
        return user && user->character() ? user->character()->jumpCount : -1;
    }
    std::string FocusedName() {
        GameObject* go = hl::EventSystem::focused();
        return go ? go->name() : "";
    }
    using GameObject = hl::GameObject;
    bool Paused() { return hl::Time::timeScale() == 0.0f; }

    fs::path dir;
    std::string oldRoot;
    std::unique_ptr<hl::Engine> engine;
    double now = 0;
};

TEST_F(KeyFlow, HomePlayPauseResumeDeathResultHomeWithKeysAlone) {
    ASSERT_TRUE(RunUntil(S::Home, 10.0));
    RunFor(0.3);
    EXPECT_EQ(FocusedName(), "");
    Key("enter");  // shows the ring on the screen's main button
    EXPECT_EQ(FocusedName(), "Play Btn");
    EXPECT_EQ(gm()->currGameState, S::Home);
    Key("enter");
    ASSERT_TRUE(RunUntil(S::PlayBegin, 1.0));
    RunFor(0.1);
    EXPECT_TRUE(hl::EventSystem::playTakesKeys());
    EXPECT_EQ(FocusedName(), "");

    Key("pause");
    EXPECT_TRUE(Paused());
    EXPECT_TRUE(KSUIPlayPauseContainer::Instance->isShown);
    EXPECT_FALSE(hl::EventSystem::playTakesKeys());
    // Keys do not reach the paused run.
    const int jumpsBefore = Jumps();
    Key("jump");
    Key("right");
    EXPECT_EQ(Jumps(), jumpsBefore);
    Key("pause");
    EXPECT_FALSE(Paused());
    EXPECT_FALSE(KSUIPlayPauseContainer::Instance->isShown);

    ASSERT_TRUE(RunUntil(S::Play, 3.0));
    if (KSTDFlow::Get().playMode() == KSPlayMode::UpOneTap) {
        Key("jump");
        Key("up");
        Key("enter");
        EXPECT_EQ(Jumps(), jumpsBefore + 3);
    }
    Key("right");
    EXPECT_GE(Jumps(), jumpsBefore + 1);
    // With no more taps the character falls below the dead line.
    ASSERT_TRUE(RunUntil(S::Result, 30.0));
    EXPECT_FALSE(hl::EventSystem::playTakesKeys());
    RunFor(2.0);
    Key("back");
    ASSERT_TRUE(RunUntil(S::Home, 3.0));
}

// The pause key acts only in a run with nothing over it; elsewhere it leaves the game alone.
TEST_F(KeyFlow, PauseKeyOnlyInARunWithNoPanelOverIt) {
    ASSERT_TRUE(RunUntil(S::Home, 10.0));
    RunFor(0.3);
    Key("pause");
    EXPECT_EQ(gm()->currGameState, S::Home);
    EXPECT_FALSE(Paused());

    gm()->StartHomeEndState();
    ASSERT_TRUE(RunUntil(S::Play, 4.0));
    RunFor(0.1);
    KSUIContainer::Instance->HideLastShownScenePanel(false);  // as the bar's settings button does
    KSUISettingsPanel::Instance->Show();
    RunFor(0.5);
    ASSERT_TRUE(Paused());  // the settings panel holds the run without its pause screen
    Key("pause");
    EXPECT_TRUE(Paused());
    EXPECT_FALSE(KSUIPlayPauseContainer::Instance->isShown);
    Key("back");  // closes the settings panel, and the run goes on
    RunFor(0.5);
    EXPECT_FALSE(Paused());
    Key("pause");
    EXPECT_TRUE(Paused());
    EXPECT_TRUE(KSUIPlayPauseContainer::Instance->isShown);
}

// The settings panel's controls row, with keys alone: the ring reaches a key button, Return starts the
// capture, a taken key is refused with a message naming its action, a free key is bound and shown.
TEST_F(KeyFlow, ControlsRowRebindsWithKeysAndRefusesATakenKey) {
    hl::KeyBindings::ResetToDefaults();
    ASSERT_TRUE(RunUntil(S::Home, 10.0));
    RunFor(0.3);
    KSUIContainer::Instance->HideLastShownScenePanel(false);
    KSUISettingsPanel::Instance->Show();
    RunFor(0.5);
    KSUISettingsPanel* panel = KSUISettingsPanel::Instance;
    KSUISettingKeyBtn* pauseBtn = panel->keyBtns[static_cast<std::size_t>(hl::KeyAction::Pause)];
    ASSERT_NE(pauseBtn, nullptr);
    ASSERT_NE(panel->controlsMessage, nullptr);
    EXPECT_EQ(pauseBtn->keyText->GetText(), "P");
    Key("down");  // shows the ring
    // The ring starts on the biggest button, which may sit below the row: turn back when a step goes nowhere.
    std::string step = "down";
    for (int i = 0; i < 24 && FocusedName() != "Pause Key Btn"; ++i) {
        const std::string before = FocusedName();
        if (before.find("Key Btn") != std::string::npos) {
            Key("right");
            continue;
        }
        Key(step);
        if (FocusedName() == before) step = step == "down" ? "up" : "down";
    }
    ASSERT_EQ(FocusedName(), "Pause Key Btn");
    Key("enter");
    EXPECT_EQ(hl::KeyBindings::capturing(), hl::KeyAction::Pause);
    EXPECT_EQ(pauseBtn->keyText->GetText(), "...");
    EXPECT_TRUE(hl::KeyBindings::OfferKey("Left"));
    EXPECT_EQ(panel->controlsMessage->GetText(), "That key is already used for Left");
    EXPECT_EQ(hl::KeyBindings::KeyOf(hl::KeyAction::Pause), "P");
    EXPECT_EQ(pauseBtn->keyText->GetText(), "P");
    Key("enter");
    EXPECT_TRUE(hl::KeyBindings::OfferKey("F11"));
    EXPECT_EQ(panel->controlsMessage->GetText(), "That key is kept for menus and fullscreen");
    Key("enter");
    EXPECT_TRUE(hl::KeyBindings::OfferKey("Q"));
    EXPECT_EQ(hl::KeyBindings::KeyOf(hl::KeyAction::Pause), "Q");
    EXPECT_EQ(pauseBtn->keyText->GetText(), "Q");
    EXPECT_EQ(panel->controlsMessage->GetText(), "");
    // Leaving the panel mid-capture drops the capture.
    Key("enter");
    Key("back");  // Escape is not offered by scripts: it closes the panel
    RunFor(0.6);
    EXPECT_FALSE(hl::KeyBindings::capturing());
    hl::KeyBindings::ResetToDefaults();
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

// The ring starts on the play button and outlines its visible words as a whole box on the screen,
// not the invisible touch area that spans the window (two lines across it).
TEST_F(KeyFlow, TheRingStartsOnPlayAsAWholeBoxRoundItsWords) {
    ASSERT_TRUE(RunUntil(S::Home, 10.0));
    RunFor(0.3);
    Key("down");
    ASSERT_EQ(FocusedName(), "Play Btn");
    const hl::Rect ring = hl::EventSystem::focusRingRect();
    const hl::Vector2 canvas = hl::Canvas::size();
    EXPECT_GE(ring.x, 0.0f);
    EXPECT_GE(ring.y, 0.0f);
    EXPECT_LE(ring.x + ring.width, canvas.x);
    EXPECT_LE(ring.y + ring.height, canvas.y);
    auto* label = hl::Scene::Find("Main/UI/Home Panel/Play Btn/Tap Label")->GetComponent<hl::RectTransform>();
    const hl::Rect words = label->canvasRect(true);
    EXPECT_LE(ring.x, words.x);
    EXPECT_GE(ring.x + ring.width, words.x + words.width);
    EXPECT_LT(ring.height, words.height * 2) << "the ring goes round the words, not the touch area";
    // Off the window's edge nothing is drawn: a ring round the whole width would show as two lines.
    hl::GameObject* play = hl::Scene::Find("Main/UI/Home Panel/Play Btn");
    EXPECT_LT(ring.width, play->GetComponent<hl::RectTransform>()->canvasRect(true).width);
    Key("enter");
    EXPECT_TRUE(RunUntil(S::PlayBegin, 1.0)) << "Enter presses the play button the ring is on";
}

}  // namespace
}  // namespace game::test
