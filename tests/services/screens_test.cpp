// The settings rows, the language list and the game service's own screens, driven as a player
// would: taps, Escape, and what reaches the trace and the game.
#include <gtest/gtest.h>

#include "../game/spine_fixture.h"
#include "audio/ks_sound_fx_manager.h"
#include "engine/core/platform_state.h"
#include "game/ks_const.h"
#include "platform/engine/input.h"
#include "platform/game_service.h"
#include "platform/localization.h"
#include "platform/local/game_service/desktop_service.h"
#include "services/ks_game_service_manager.h"
#include "ui/ks_ui_gdpr_panel.h"
#include "ui/ks_ui_screen_block_btn.h"
#include "ui/screens/ks_ui_home_panel.h"
#include "ui/screens/ks_ui_language_panel.h"
#include "ui/screens/ks_ui_settings_panel.h"

namespace game::test {
namespace {

std::vector<std::string>& Opened() {
    static std::vector<std::string> urls;
    return urls;
}

class ServiceScreensFlow : public SpineTest {
protected:
    void SetUp() override {
        SpineTest::SetUp();
        hl::Resources::SetRoot(HOPLARK_RESOURCE_DIR);
        hl::Localization::SetPersistence(false);
        Launch();
        ASSERT_TRUE(RunUntil(KSGameState::Home, 3.0));
    }
    void TearDown() override {
        SpineTest::TearDown();
        hl::Localization::Reset();
    }
    void Key(hl::KeyCode key) {
        hl::Input::Queue({hl::InputEventType::KeyDown, 0, {0, 0}, key});
        Step();
        hl::Input::Queue({hl::InputEventType::KeyUp, 0, {0, 0}, key});
        Step();
    }
};

TEST_F(ServiceScreensFlow, EscapeClosesTheLeaderboardAndNeverReachesTheGame) {
    KSGameServiceManager::Instance->ShowLeaderboardScore();
    RunFor(0.2);
    ASSERT_TRUE(hl::GameServices::ScreenShown());
    Key(hl::KeyCode::Escape);
    EXPECT_FALSE(hl::GameServices::ScreenShown());
    RunFor(0.5);
    EXPECT_FALSE(engine->quitRequested()) << "Escape at home would quit the game";
    EXPECT_EQ(gm()->currGameState, KSGameState::Home);

    KSGameServiceManager::Instance->ShowAchievements();
    RunFor(0.2);
    ASSERT_TRUE(hl::GameServices::ScreenShown());
    float x = 0, y = 0;
    ASSERT_TRUE(hl::GameServices::ControlScreenPoint("GameService/Close Btn", x, y));
    hl::Input::Queue({hl::InputEventType::PointerDown, 0, {x, y}});
    Step();
    hl::Input::Queue({hl::InputEventType::PointerUp, 0, {x, y}});
    Step();
    EXPECT_FALSE(hl::GameServices::ScreenShown());
    EXPECT_FALSE(engine->quitRequested());
}

TEST_F(ServiceScreensFlow, TheBoardScreenHighlightsTheOwnRowAfterAReport) {
    data()->SetCurrentScore(321);
    KSGameServiceManager::Instance->ReportScore(321);
    RunFor(0.2);
    KSGameServiceManager::Instance->ShowLeaderboardScore();
    RunFor(0.2);
    auto* service = hl::gameservice::ChosenDesktop();
    ASSERT_NE(service, nullptr);
    const auto& board = service->screens().board(hl::LeaderboardTimeScope::AllTime);
    ASSERT_TRUE(board.loaded);
    ASSERT_EQ(board.top.size(), 1u);
    ASSERT_TRUE(board.own);
    EXPECT_EQ(board.own->value, 321);
    EXPECT_EQ(board.top[0].userId, board.own->userId);
    EXPECT_EQ(data()->leaderboardLocalUserDataAllTime.score, 321);
    ASSERT_EQ(data()->lLeaderboardGlobalTopUserDataWeekly.size(), 1u);
    Key(hl::KeyCode::Escape);
}

TEST_F(ServiceScreensFlow, RemoveAdsRowShowsTheFallbackPriceAndFollowsTheLanguage) {
    auto* settings = KSUISettingsPanel::Instance;
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(settings->removeAdsBtn, nullptr);
    ASSERT_NE(settings->removeAdsBtn->priceText, nullptr);
    settings->Show();
    RunFor(0.1);
    EXPECT_EQ(settings->removeAdsBtn->priceText->GetText(), "$1.99");
    EXPECT_EQ(settings->removeAdsBtn->currLanguage, hl::Localization::currentLanguage());
    hl::Localization::SetCurrentLanguage("German");
    RunFor(1.1);
    EXPECT_EQ(settings->removeAdsBtn->currLanguage, "German") << "checked again within a second";
    ASSERT_NE(settings->gameServiceSignOutBtnObj, nullptr);
    EXPECT_FALSE(settings->gameServiceSignOutBtnObj->activeSelf()) << "sign-out is created hidden";
    settings->HideAds();
    EXPECT_FALSE(settings->removeAdsBtn->gameObject().activeSelf());
    ASSERT_NE(settings->restorePurchasesBtnObj, nullptr);
    EXPECT_FALSE(settings->restorePurchasesBtnObj->activeSelf());
}

TEST_F(ServiceScreensFlow, ChoosingALanguageColoursItAndGreysThePreviousOne) {
    auto* panel = KSUILanguagePanel::Instance;
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->scrollView, nullptr);
    const auto& items = panel->scrollView->items;
    ASSERT_EQ(items.size(), hl::Localization::languages().size());
    KSUILanguageScrollItemBtn* english = nullptr;
    KSUILanguageScrollItemBtn* korean = nullptr;
    for (auto* item : items) {
        if (item->gameObject().name() == "English") english = item;
        if (item->gameObject().name() == "Korean") korean = item;
    }
    ASSERT_TRUE(english && korean);
    hl::Localization::SetCurrentLanguage("English");
    panel->scrollView->Create();
    EXPECT_EQ(english->img->color, KSUILanguageScrollItemBtn::onColor);
    korean->toggle->SetIsOn(true);
    EXPECT_EQ(hl::Localization::currentLanguage(), "Korean");
    EXPECT_EQ(korean->img->color, KSUILanguageScrollItemBtn::onColor);
    EXPECT_EQ(korean->labelText->color, hl::Color(1, 1, 1, 1));
    EXPECT_EQ(english->img->color, KSUILanguageScrollItemBtn::offColor);
    EXPECT_EQ(english->labelText->color, hl::Color(0, 0, 0, 1));
    EXPECT_FALSE(english->toggle->isOn());
    korean->toggle->SetIsOn(false);  // the chosen one stays chosen
    EXPECT_TRUE(korean->toggle->isOn());
    EXPECT_EQ(hl::Localization::currentLanguage(), "Korean");
}

// Once remove-ads is bought its row goes, and the rows under it close up: no empty row stays.
TEST_F(ServiceScreensFlow, RowsCloseUpWhenRemoveAdsIsGone) {
    KSUISettingsPanel::Instance->Show();
    RunFor(0.4);
    const char* rows[] = {"Remove Ads Btn", "Restore Purchases Btn", "Language Btn", "Data Protection Btn",
                          "Site Btn", "Store Btn", "Rate Btn", "Share Btn", "Like Btn", "Player Name Btn"};
    auto rectOf = [](const char* row) {
        hl::Transform* t = KSUISettingsPanel::Instance->transform().Find(std::string("Window/Rows/") + row);
        EXPECT_NE(t, nullptr) << row;
        return t ? t->gameObject().GetComponent<hl::RectTransform>()->canvasRect(true) : hl::Rect{};
    };
    std::vector<hl::Rect> before;
    for (const char* row : rows) before.push_back(rectOf(row));
    EXPECT_FLOAT_EQ(before[0].y, before[1].y) << "two buttons a row";
    EXPECT_GT(before[0].y, before[2].y + before[2].height) << "rows do not overlap";
    KSUISettingsPanel::Instance->HideAds();
    RunFor(0.1);
    for (std::size_t i = 2; i < std::size(rows); ++i) {
        const hl::Rect now = rectOf(rows[i]);
        EXPECT_NEAR(now.x, before[i - 2].x, 0.5f) << rows[i] << " moves up one row";
        EXPECT_NEAR(now.y, before[i - 2].y, 0.5f) << rows[i] << " moves up one row";
    }
}

TEST_F(ServiceScreensFlow, SocialPageFallsBackToTheWebPageUnlessTheAppTookOver) {
    hl::Platform().openUrl = [](const std::string& url) { Opened().push_back(url); };
    Opened().clear();
    KSUISettingsPanel::Instance->Show();
    RunFor(0.4);
    auto* like = KSUISettingsPanel::Instance->transform().Find("Window/Rows/Like Btn");
    ASSERT_NE(like, nullptr);
    auto* btn = like->gameObject().GetComponent<KSUIFbLikeBtn>();
    btn->OnClick();
    RunFor(0.5);
    ASSERT_EQ(Opened().size(), 2u);
    EXPECT_EQ(Opened()[0], KSConst::strFBAppUrl());
    EXPECT_EQ(Opened()[1], KSConst::strFBSiteUrl());
    Opened().clear();
    btn->OnClick();
    btn->OnApplicationPause(true);  // the social app came up
    RunFor(0.5);
    EXPECT_EQ(Opened().size(), 1u);
    hl::Platform().openUrl = nullptr;
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

// Settings, then a panel opened from it, then back twice: home is back with nothing left over it.
TEST_F(ServiceScreensFlow, BackFromAPanelOpenedInSettingsLeavesHomeUsable) {
    KSUISettingsPanel::Instance->Show();
    RunFor(0.5);
    KSUIGDPRPanel::Instance->Show();
    RunFor(0.5);
    EXPECT_TRUE(gm()->BackNavigation());
    RunFor(0.5);
    EXPECT_TRUE(gm()->BackNavigation());
    RunFor(1.0);
    EXPECT_FALSE(KSUISettingsPanel::Instance->isShown());
    EXPECT_FALSE(KSUIGDPRPanel::Instance->gameObject().activeSelf());
    EXPECT_FALSE(KSUISettingsPanel::Instance->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(hl::Time::timeScale(), 1.0f);
    ASSERT_NE(KSUIScreenBlockBtn::Instance, nullptr);
    EXPECT_FALSE(KSUIScreenBlockBtn::Instance->gameObject().activeSelf());
    EXPECT_TRUE(KSUIHomePanel::Instance->isShown());
}

}  // namespace
}  // namespace game::test
