// The splash's widgets show what the panel's fades say, frame by frame, from launch to home.
#include "game/spine_fixture.h"

#include <fstream>
#include <map>

#include "platform/engine/ui.h"
#include "ui/ks_ui_splash_panel.h"

namespace game::test {
namespace {

class SplashTest : public SpineTest {
protected:
    void Boot() {
        engine = std::make_unique<hl::Engine>();
        now = 0;
        game::Boot({});
        hl::GameObject* panelObj = hl::Scene::Find("Splash/Panel");
        ASSERT_NE(panelObj, nullptr);
        panel = panelObj->GetComponent<KSUISplashPanel>();
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(panel->panelCanvasGroup, nullptr);
        ASSERT_NE(panel->panelImg, nullptr);
        ASSERT_NE(panel->logoCanvasGroup, nullptr);
    }

    // The widgets carry the panel's values after every frame.
    void ExpectWidgetsFollow() const {
        EXPECT_FLOAT_EQ(panel->panelCanvasGroup->alpha, panel->panelAlpha);
        EXPECT_FLOAT_EQ(panel->panelImg->color.r, panel->panelColor.r);
        EXPECT_FLOAT_EQ(panel->panelImg->color.a, panel->panelColor.a);
        EXPECT_FLOAT_EQ(panel->logoCanvasGroup->alpha, panel->logoAlpha);
    }

    KSUISplashPanel* panel = nullptr;
};

TEST_F(SplashTest, WidgetsFollowThePanelFromBlackThroughTheLogoToTheFadeOut) {
    Boot();
    Step();
    // First frame: a black, opaque panel and no logo.
    EXPECT_FLOAT_EQ(panel->panelImg->color.r, 0.0f);
    EXPECT_FLOAT_EQ(panel->panelCanvasGroup->alpha, 1.0f);
    EXPECT_FLOAT_EQ(panel->logoCanvasGroup->alpha, 0.0f);

    bool sawGrey = false, sawLogoHalf = false, sawPanelHalf = false;
    float lastPanelAlpha = 1.0f;
    bool finished = false;
    while (now < 5.0) {
        Step();
        // The splash scene is unloaded once it has finished; the panel is gone with it.
        if (hl::Scene::Find("Splash/Panel") == nullptr || !panel->gameObject().activeSelf()) {
            finished = true;
            break;
        }
        ExpectWidgetsFollow();
        const float grey = panel->panelImg->color.r;
        sawGrey = sawGrey || (grey > 0.05f && grey < 0.95f);
        const float logo = panel->logoCanvasGroup->alpha;
        sawLogoHalf = sawLogoHalf || (logo > 0.05f && logo < 0.95f);
        const float a = panel->panelCanvasGroup->alpha;
        EXPECT_LE(a, lastPanelAlpha);  // the panel only ever fades out
        sawPanelHalf = sawPanelHalf || (a > 0.05f && a < 0.95f);
        lastPanelAlpha = a;
    }
    EXPECT_TRUE(sawGrey);
    EXPECT_TRUE(sawLogoHalf);
    EXPECT_TRUE(sawPanelHalf);
    EXPECT_TRUE(finished);
    EXPECT_FALSE(Logged("splash panel lacks"));
}

TEST_F(SplashTest, TheSplashDrawsOverTheMainCanvasWhileHomeBegins) {
    Boot();
    ASSERT_TRUE(RunUntil(KSGameState::HomeBegin, 5.0));
    hl::GameObject* splash = hl::Scene::Find("Splash");
    hl::GameObject* ui = hl::Scene::Find("Main/UI");
    ASSERT_NE(splash, nullptr);
    ASSERT_NE(ui, nullptr);
    ASSERT_NE(splash->GetComponent<hl::Canvas>(), nullptr);
    ASSERT_NE(ui->GetComponent<hl::Canvas>(), nullptr);
    EXPECT_GT(splash->GetComponent<hl::Canvas>()->sortingOrder, ui->GetComponent<hl::Canvas>()->sortingOrder);
    // White and still fully up when home begins; the fade-out comes after.
    EXPECT_FLOAT_EQ(panel->panelImg->color.g, 1.0f);
    EXPECT_GT(panel->panelCanvasGroup->alpha, 0.9f);
    EXPECT_FLOAT_EQ(panel->logoCanvasGroup->alpha, 0.0f);
}

TEST_F(SplashTest, EveryFadeInTheTraceLastsHalfASecond) {
    const std::string path = (dir / "splash.jsonl").string();
    ASSERT_TRUE(hl::Trace::Open(path));
    Boot();
    RunFor(3.0);
    hl::Trace::Close();
    std::map<std::string, double> at;  // first time of each splash step and state
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        const auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_object()) continue;
        const std::string event = j.value("event", "");
        const std::string key = event == "splash" ? j.value("step", "") : event == "state" ? j.value("state", "") : "";
        if (!key.empty() && !at.count(key)) at[key] = j.value("t", -1.0);
    }
    for (const char* key : {"Appear", "ShowLogo", "LoadMain", "HideLogo", "HomeBegin", "Unload"})
        ASSERT_TRUE(at.count(key)) << key;
    // The black-to-white fade starts in a routine; the others start in a tween's completion or at start-up.
    EXPECT_NEAR(at["ShowLogo"] - at["Appear"], 0.5, 1e-5);
    EXPECT_NEAR(at["LoadMain"] - at["ShowLogo"], 0.5, 1e-5);
    EXPECT_NEAR(at["HomeBegin"] - at["HideLogo"], 0.5, 1e-5);
    EXPECT_NEAR(at["Unload"] - at["HomeBegin"], 0.5, 1e-5);
}

TEST_F(SplashTest, APanelWithoutItsWidgetsWarnsAndStillFades) {
    // The same panel on a bare object: nothing to draw, but the fades still run.
    engine = std::make_unique<hl::Engine>();
    hl::GameObject* bare = hl::GameObject::Create("Bare Splash");
    ASSERT_NE(bare, nullptr);
    auto* p = bare->AddComponent<KSUISplashPanel>();
    ASSERT_NE(p, nullptr);
    Step();
    EXPECT_TRUE(Logged("splash panel lacks"));
    EXPECT_EQ(p->panelImg, nullptr);
    RunFor(0.3);
    EXPECT_GT(p->panelColor.r, 0.0f);  // the fade still runs on the fields
}

}  // namespace
}  // namespace game::test
