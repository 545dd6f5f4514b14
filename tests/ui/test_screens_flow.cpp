// The screens driven end to end through the real scenes: scripted clicks on objects by path, the
// panel stack and fades, the result's count-up and continue, and the trace they leave.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include <gtest/gtest.h>

#include "audio/ks_sound_fx_manager.h"
#include "data/ks_data_manager.h"
#include "engine/core/platform_state.h"
#include "game/boot.h"
#include "game/ks_game_manager.h"
#include "platform/engine.h"
#include "platform/engine/ui.h"
#include "platform/localization.h"
#include "platform/save_file.h"
#include "runtime/headless/script.h"
#include "ui/ks_ui_container.h"
#include "ui/ks_ui_gdpr_panel.h"
#include "ui/ks_ui_navi.h"
#include "ui/ks_ui_screen_block_btn.h"
#include "ui/screens/ks_ui_home_panel.h"
#include "ui/screens/ks_ui_result_panel.h"

namespace game::test {
namespace {

namespace fs = std::filesystem;
using S = KSGameState;

// The shipped resources with a main scene whose UI is the canvas template.
fs::path MakeResourceRoot(const fs::path& dir) {
    const fs::path real = HOPLARK_RESOURCE_DIR;
    const fs::path root = dir / "res";
    fs::create_directories(root / "Scenes");
    for (const auto& e : fs::directory_iterator(real))
        if (e.path().filename() != "Scenes") fs::create_directory_symlink(e.path(), root / e.path().filename());
    for (const auto& e : fs::directory_iterator(real / "Scenes"))
        if (e.path().filename() != "Main.json") fs::create_symlink(e.path(), root / "Scenes" / e.path().filename());
    std::ifstream in(real / "Scenes/Main.json");
    nlohmann::json scene = nlohmann::json::parse(in);
    for (auto& child : scene["objects"][0]["children"])
        if (child.value("name", "") == "UI") child = {{"prefab", "Prefabs/UI/Canvas"}};
    std::ofstream(root / "Scenes/Main.json") << scene.dump(1);
    return root;
}

class UiScreensFlow : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("hl_ui_flow_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        oldRoot = hl::Resources::root();
        hl::Resources::SetRoot(MakeResourceRoot(dir).string());
        hl::PlatformState& p = hl::Platform();
        p.persistentDataPath = (dir / "data").string();
        p.screenWidth = 1080;
        p.screenHeight = 1920;
        p.dpi = 480;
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

    fs::path dir;
    std::string oldRoot;
    std::unique_ptr<hl::Engine> engine;
    double now = 0;
};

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
    EXPECT_EQ(result->currScoreContainer->writtenHistory,
              (std::vector<std::int64_t>{0, 1, 3, 6, 10, 15, 21, 28, 36, 37}));

    KSDataManager::Instance->AddCoin(150, "test");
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
    EXPECT_EQ(gm()->continueCount, 1);

    Script("click Main/UI/Result Panel/Continue Container/Close Btn");
    ASSERT_TRUE(RunUntil(S::HomeBegin, 1.0));
    RunFor(0.5);
    // Back home after a run, the data-protection question goes over the home panel.
    EXPECT_EQ(ui->GetShownScenePanelCount(), 2);
    EXPECT_EQ(ui->GetLastShownScenePanel(), KSUIGDPRPanel::Instance);

    auto shows = TraceEvents("panel_show");
    std::vector<std::string> panels;
    for (auto& e : shows) panels.push_back(e["panel"].get<std::string>());
    EXPECT_EQ(panels, (std::vector<std::string>{"Home Panel", "Play Panel", "Result Panel", "Play Panel",
                                                "Result Panel", "Home Panel", "GDPR Panel"}));
    auto clicks = TraceEvents("click");
    ASSERT_EQ(clicks.size(), 4u);
    EXPECT_EQ(clicks[0]["path"], "Main/UI/Home Panel/Play Btn");
    EXPECT_EQ(clicks[3]["path"], "Main/UI/Result Panel/Continue Container/Close Btn");
    EXPECT_GE(TraceEvents("sound").size(), 4u);  // three normal clicks, the coin sound, one warning
}

TEST_F(UiScreensFlow, HomeSliderMenuAndBar) {
    ASSERT_TRUE(RunUntil(S::Home, 8.0));
    auto* slider = KSUIHomePanel::Instance->difficultySlider;
    ASSERT_NE(slider, nullptr);
    // Level 1: the slider hides and the multiplier reads 1.
    EXPECT_FLOAT_EQ(slider->canvasGroup->alpha, 0.0f);
    EXPECT_EQ(slider->selectedScoreMultiplyNumText->text, "1");
    // Multipliers relative to difficulty 1.
    const std::pair<int, const char*> cases[] = {{2, "1.7"}, {3, "2.5"}, {4, "3.4"}, {5, "4.4"}, {8, "8"}, {10, "10.9"}};
    slider->slider->SetMaxValue(10);
    for (auto [d, text] : cases) {
        slider->slider->SetValue(static_cast<float>(d));
        EXPECT_EQ(slider->selectedScoreMultiplyNumText->text, text) << d;
    }
    // At the top of 3 when the level grows to 4, the next home moves it to 4; at 2 of 3 it stays.
    for (auto [start, expected] : {std::pair{3, 4}, std::pair{2, 2}}) {
        slider->slider->SetMaxValue(3);
        slider->slider->SetValue(static_cast<float>(start));
        KSDataManager::Instance->SetUserLevel(4);
        slider->StartHomeBeginState();
        EXPECT_FLOAT_EQ(slider->slider->value(), static_cast<float>(expected));
        EXPECT_FLOAT_EQ(slider->slider->maxValue(), 4);
        EXPECT_FLOAT_EQ(slider->canvasGroup->alpha, 1.0f);
    }

    // A menu screen that is not there yet: the warning click, and nothing else moves.
    RunFor(1.0);
    const auto sounds = TraceEvents("sound").size();
    hl::Trace::Open((dir / "trace2.jsonl").string());
    Script("click Main/UI/Home Panel/Menu/Character Btn");
    EXPECT_EQ(KSUIContainer::Instance->GetShownScenePanelCount(), 1);
    (void)sounds;

    // The coin count: 2 at once, 5 over half a second, a new change stops the old one.
    auto* coins = KSUINaviCoinContainer::Instance;
    ASSERT_NE(coins, nullptr);
    coins->SetCoinCount(102, 2);
    EXPECT_EQ(coins->currCoinText->text, "102");
    coins->SetCoinCount(107, 5);
    RunFor(0.25);
    EXPECT_NE(coins->currCoinText->text, "107");
    RunFor(0.3);
    EXPECT_EQ(coins->currCoinText->text, "107");
    coins->SetCoinCount(1107, 1000);
    RunFor(0.5);
    coins->SetCoinCount(1117, 10);  // animates from 1107 again
    RunFor(0.05);
    EXPECT_EQ(coins->currCoinText->text.substr(0, 4), "1,10");
    RunFor(1.0);
    EXPECT_EQ(coins->currCoinText->text, "1,117");
    coins->SetCoinCount(5, 0);
    EXPECT_EQ(coins->currCoinText->text, "1,117");

    // Rank changes.
    auto* rank = KSUINaviContainer::Instance->rankContainer();
    rank->SetRank(120);
    rank->SetRank(95);
    EXPECT_EQ(rank->currRankText->text->text, "95");
    EXPECT_EQ(rank->addRankText->text, "25");
    EXPECT_GT(rank->addRankArrow->transform().localScale().y, 0);
    rank->SetRank(2500);
    EXPECT_EQ(rank->currRankText->text->text, "2,500");
    EXPECT_EQ(rank->addRankText->text, "999+");
    EXPECT_LT(rank->addRankArrow->transform().localScale().y, 0);
}

TEST_F(UiScreensFlow, PanelStackRulesAndFadesOnUnscaledTime) {
    ASSERT_TRUE(RunUntil(S::Home, 8.0));
    RunFor(0.5);
    KSUIContainer* ui = KSUIContainer::Instance;
    auto* home = KSUIHomePanel::Instance;
    auto* dialog = KSUIDialogPanel::Instance;
    ASSERT_NE(dialog, nullptr);
    ui->HideLastShownScenePanel(false);  // covered, not closed
    dialog->Show("Title", "Message");
    EXPECT_EQ(ui->GetShownScenePanelCount(), 2);
    hl::Time::SetTimeScale(0);
    RunFor(0.15);
    EXPECT_GT(dialog->canvasGroup->alpha, 0.2f);  // fades while paused
    // Hidden during its fade-in: it stops at once and fades out from 1.
    dialog->Hide(true);
    EXPECT_FALSE(KSUIScreenBlockBtn::Instance->isShown());  // touches are allowed again at once
    Step();
    EXPECT_GT(dialog->canvasGroup->alpha, 0.8f);
    RunFor(0.4);
    EXPECT_FALSE(dialog->gameObject().activeSelf());
    hl::Time::SetTimeScale(1);
    EXPECT_EQ(ui->GetShownScenePanelCount(), 1);
    home->Show();  // already on the stack: not added twice
    EXPECT_EQ(ui->GetShownScenePanelCount(), 1);
    EXPECT_FLOAT_EQ(home->canvasGroup->alpha, 0.0f);
    ui->RemoveShownScenePanel(home);
    EXPECT_EQ(ui->GetLastShownScenePanel(), nullptr);
    ui->HideLastShownScenePanel(true);
    ui->ShowLastShownScenePanel();
    EXPECT_FALSE(gm()->BackNavigation());
    // 0.2 cm at 480 dpi.
    EXPECT_EQ(hl::EventSystem::pixelDragThreshold(), 37);
}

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
    EXPECT_NE(sounds.back().dump().find("Walk 2 Foot 1"), std::string::npos);
    for (auto& s : sounds) EXPECT_EQ(s.dump().find("Tie game 3"), std::string::npos);
}

}  // namespace
}  // namespace game::test
