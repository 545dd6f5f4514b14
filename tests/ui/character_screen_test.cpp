// The character screen: its rules by table, then the real screens in the shipped scene: browsing,
// the coin-lack path, buying and wearing, restoring from the cloud, a balance that falls short after the
// question opened, and sharing the unlock.
#include <cstdlib>
#include <fstream>

#include "../data/memory_cloud_store.h"
#include "../game/spine_fixture.h"
#include "platform/engine/trace.h"
#include "platform/localization.h"
#include "platform/social_sdk.h"
#include "services/ks_cloud_services_manager.h"
#include "support/small_disk.h"
#include "ui/ks_ui_common.h"
#include "ui/ks_ui_container.h"
#include "ui/screens/ks_ui_character_buy_confirm_panel.h"
#include "ui/screens/ks_ui_character_panel.h"
#include "ui/screens/ks_ui_character_unlock_share_panel.h"
#include "ui/screens/ks_ui_home_panel.h"
#include "ui/screens/ks_ui_shop_panel.h"
#include "world/ks_td_container.h"

namespace game::test {
namespace {

using CT = KSCharacterType;
using Tap = KSCharacterItemTap;

TEST(CharacterScreenRules, CellSizeFollowsTheAspectRatio) {
    const struct {
        int w, h;
        float cell;
    } cases[] = {{1440, 1920, 240}, {1200, 1200, 240}, {1080, 2160, 180}, {1080, 2400, 180},
                 {1080, 1920, 200}, {0, 1920, 180}};
    for (const auto& c : cases)
        EXPECT_NEAR(CharacterGridCellSize(c.w, c.h), c.cell, 0.01f) << c.w << "x" << c.h;
}

TEST(CharacterScreenRules, WhatATapDoes) {
    // The rows fix the order of the questions: owned locally wins over everything, owned in the
    // cloud wins over the balance (restored with 0 of 200 coins), and only then do coins count. A
    // balance equal to the price is enough: 199 of 200 opens the shop, 200 of 200 asks to buy.
    const struct {
        bool owned, cloud;
        int balance, price;
        Tap tap;
    } cases[] = {
        {true, false, 0, 200, Tap::Choose},          {true, true, 0, 200, Tap::Choose},
        {false, true, 0, 200, Tap::RestoreFromCloud}, {false, false, 150, 200, Tap::OpenShop},
        {false, false, 199, 200, Tap::OpenShop},      {false, false, 200, 200, Tap::ConfirmBuy},
        {false, false, 5000, 500, Tap::ConfirmBuy},
    };
    // The two flags print as digits, so a failure in the third row reads "01 0/200".
    for (const auto& c : cases)
        EXPECT_EQ(ChooseCharacterItemTap(c.owned, c.cloud, c.balance, c.price), c.tap)
            << c.owned << c.cloud << " " << c.balance << "/" << c.price;
    EXPECT_EQ(CharacterItemPriceText(200), "200 x");
}

class CharacterScreen : public SpineTest {
protected:
    // The pictures folder, the cloud store and the trace are all in place before Launch, so
    // start-up already runs against them. The screen's Instance pointers are read only once home
    // is reached.
    void SetUp() override {
        SpineTest::SetUp();
        pictures = dir / "Pictures";
        // Shared pictures land under the test's own folder. The folder is not created here, which
        // lets a test put something else at that path first.
        setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
        hl::CloudKeyValueStore::SetCurrent(&cloud);
        hl::Trace::Open(TracePart(0).string());
        Launch();
        ASSERT_TRUE(RunUntil(KSGameState::Home, 3.0));
        RunFor(0.5);
        panel = KSUICharacterPanel::Instance;
        grid = KSUICharacterScrollView::Instance;
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(grid, nullptr);
    }
    // The trace files lie in the inherited `dir`, so the trace is closed before the base fixture
    // tears down.
    void TearDown() override {
        hl::Trace::Close();
        unsetenv("XDG_PICTURES_DIR");
        SpineTest::TearDown();
    }
    // Goes through the home menu's own button, as a player would, then runs a second for the
    // screen to settle. A failed ASSERT leaves only this helper; the calling test carries on.
    void Open() {
        auto* btn = KSUIHomePanel::Instance->transform().Find("Menu/Character Btn");
        ASSERT_NE(btn, nullptr);
        btn->gameObject().GetComponent<KSUIHomeMenuCharacterBtn>()->OnClick();
        RunFor(1.0);
    }
    // Cells are shared between the categories and renamed when the tab changes, so look an item up
    // after choosing its tab. Cells left over from a larger category are inactive and skipped; a
    // name the current tab does not show gives null.
    KSUICharacterItemBtn* Item(const std::string& name) {
        for (auto* b : grid->arrItemBtn)
            if (b->gameObject().activeSelf() && b->characterName == name) return b;
        return nullptr;
    }
    // Every traced event of that name so far (the trace goes on in a new file after each look).
    std::vector<nlohmann::json> Trace(const std::string& event) {
        // Closing first puts everything written so far into the file before it is read back.
        hl::Trace::Close();
        std::vector<nlohmann::json> out;
        // All parts are read again from the first, so results add up over calls: the second look
        // reads trace0 and trace1, and `back()` is the newest event of that name.
        for (int part = 0; part <= traceParts; ++part) {
            std::ifstream in(TracePart(part));
            for (std::string line; std::getline(in, line);) {
                // With exceptions off, a line that is not valid JSON gives a discarded value,
                // which is no object and is passed over.
                auto j = nlohmann::json::parse(line, nullptr, false);
                if (j.is_object() && j.value("event", "") == event) out.push_back(j);
            }
        }
        // Recording goes on under a fresh name, which leaves the earlier parts as they are for the
        // next look.
        hl::Trace::Open(TracePart(++traceParts).string());
        return out;
    }
    std::filesystem::path TracePart(int part) const { return dir / ("trace" + std::to_string(part) + ".jsonl"); }
    // The number of the part now being written; SetUp opens part 0.
    int traceParts = 0;
    KSUIScenePanel* Top() { return KSUIContainer::Instance->GetLastShownScenePanel(); }

    // Tests change this store directly to play another device's purchases, even while a question
    // is open.
    MemoryCloudStore cloud;
    std::filesystem::path pictures;
    // Borrowed from the screens' static Instance pointers in SetUp, null before that; the fixture
    // never deletes them.
    KSUICharacterPanel* panel = nullptr;
    KSUICharacterScrollView* grid = nullptr;
};

TEST_F(CharacterScreen, FirstOpeningShowsCountsGridAndChoice) {
    cloud.SetBool("FlagChad", true);  // owned elsewhere: restored on the first opening
    Open();
    EXPECT_EQ(Top(), panel);
    // A new player owns one pattern and one tail and no monster; the single flag counted below is
    // the one the cloud holds.
    EXPECT_EQ(panel->patternTab()->itemCountText->text, "1 / 32");
    EXPECT_EQ(panel->monTab()->itemCountText->text, "0 / 12");
    EXPECT_EQ(panel->flagTab()->itemCountText->text, "1 / 50");
    EXPECT_EQ(panel->tailTab()->itemCountText->text, "1 / 20");
    // The grid holds enough cells for the 50 flags and hides the surplus: with 32 patterns shown,
    // index 32 is the first hidden cell.
    EXPECT_EQ(grid->arrItemBtn.size(), 50u);  // the largest category
    EXPECT_EQ(grid->shownItemCount(), 32);
    EXPECT_FALSE(grid->arrItemBtn[32]->gameObject().activeSelf());
    ASSERT_NE(grid->selectedItemBtn, nullptr);
    EXPECT_EQ(grid->selectedItemBtn->characterName, "Pattern00");
    EXPECT_TRUE(grid->selectedItemBtn->selectIcon->activeSelf());
    KSUICharacterItemBtn* locked = Item("Pattern01");
    ASSERT_NE(locked, nullptr);
    EXPECT_TRUE(locked->lockObj->activeSelf());
    EXPECT_EQ(locked->priceText->text, "200 x");
    // The selected tab stands 0.02 higher.
    EXPECT_NEAR(panel->patternTab()->rectTrans->anchorMin.y - panel->monTab()->rectTrans->anchorMin.y, 0.02f, 1e-4f);

    // A pattern is worn: the flag tab shows no chosen flag; the tail tab chooses the worn tail.
    panel->flagTab()->OnClick();
    EXPECT_EQ(grid->selectedItemBtn, nullptr);
    EXPECT_EQ(grid->shownItemCount(), 50);
    EXPECT_EQ(Item("FlagChad")->lockObj->activeSelf(), false);
    panel->tailTab()->OnClick();
    ASSERT_NE(grid->selectedItemBtn, nullptr);
    EXPECT_EQ(grid->selectedItemBtn->characterName, "Tail00");
    EXPECT_EQ(Item("Tail01")->priceText->text, "300 x");
}

TEST_F(CharacterScreen, ShortBalanceOpensTheShopAndBuyingWearsTheItem) {
    Open();
    // The balance starts at 0, so this leaves 50 coins missing from the price of 200.
    data()->AddCoin(150, "test");
    KSUICharacterItemBtn* item = Item("Pattern01");
    item->OnClick();
    EXPECT_EQ(Top(), KSUIShopPanel::Instance) << "no question with 150 of 200 coins: the shop opens";
    EXPECT_FALSE(KSUICharacterBuyConfirmPanel::Instance->isShown());
    RunFor(0.5);
    ASSERT_TRUE(gm()->BackNavigation());
    RunFor(0.5);
    EXPECT_EQ(Top(), panel);

    // 150 + 50 is exactly the price, so the same tap now opens the question, and the purchase
    // brings the balance down to 0.
    data()->AddCoin(50, "test");
    item->OnClick();
    auto* confirm = KSUICharacterBuyConfirmPanel::Instance;
    EXPECT_EQ(Top(), confirm);
    EXPECT_EQ(confirm->contentContainer->buyConfirmYesBtn->priceText->text, "200");
    RunFor(0.5);
    confirm->contentContainer->buyConfirmYesBtn->OnClick();
    EXPECT_EQ(data()->GetCurrCoin(), 0);
    // The pattern owned from the start plus the one just bought.
    EXPECT_EQ(data()->GetUnlockedCharacterCount(CT::Pattern), 2);
    EXPECT_EQ(panel->patternTab()->itemCountText->text, "2 / 32");
    EXPECT_EQ(data()->GetLastSelectedCharacterName(), "Pattern01");
    EXPECT_EQ(grid->selectedItemBtn, item);
    EXPECT_FALSE(item->lockObj->activeSelf());
    // A purchase is also recorded in the cloud, where another device can find it.
    EXPECT_TRUE(cloud.GetBool("Pattern01"));
    auto* share = KSUICharacterUnlockSharePanel::Instance;
    EXPECT_EQ(Top(), share);
    EXPECT_TRUE(share->contentContainer->unlockTitleObj->activeSelf());
    EXPECT_FALSE(share->contentContainer->alreadyPurchasedTitleObj->activeSelf());
    // The play world wears it at once.
    KSTDCharacter* character = KSTDUserContainer::Instance->character();
    EXPECT_EQ(character->characterType, static_cast<int>(CT::Pattern));
    const auto analytics = Trace("analytics");
    ASSERT_FALSE(analytics.empty());
    EXPECT_EQ(analytics.back()["name"], "Buy");
    EXPECT_EQ(analytics.back()["params"]["Product"], "Pattern01");

    // A monster changes the background record; back returns to the character screen.
    RunFor(0.5);
    ASSERT_TRUE(gm()->BackNavigation());
    RunFor(0.5);
    EXPECT_EQ(Top(), panel);
    // The first purchase left 0 coins, so these 500 are just what the monster costs and the
    // balance ends at 0 again.
    data()->AddCoin(500, "test");
    panel->monTab()->OnClick();
    Item("MonFrog")->OnClick();
    RunFor(0.5);
    KSUICharacterBuyConfirmPanel::Instance->contentContainer->buyConfirmYesBtn->OnClick();
    EXPECT_EQ(data()->GetCurrCoin(), 0);
    // Read through the pointer fetched before this purchase: the same character object changes its
    // type.
    EXPECT_EQ(character->characterType, static_cast<int>(CT::Monster));
    const auto records = Trace("background");
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back()["record"], "Data/Bg/Mon/MonFrog");
}

TEST_F(CharacterScreen, CloudOwnedItemsAreRestoredWithoutCoins) {
    Open();
    data()->AddCoin(1000, "test");
    // Tapped while the cloud owns it: restored, no question.
    cloud.SetBool("Pattern05", true);
    // The 1000 coins would cover the price, so the missing question shows that the cloud is asked
    // before the balance. The key was set after the screen opened, so the tap itself has to look
    // it up.
    Item("Pattern05")->OnClick();
    EXPECT_EQ(Top(), panel);
    EXPECT_EQ(data()->GetCurrCoin(), 1000);
    EXPECT_TRUE(data()->IsCharacterPurchased("Pattern05"));
    EXPECT_EQ(grid->selectedItemBtn->characterName, "Pattern05");
    EXPECT_EQ(panel->patternTab()->itemCountText->text, "2 / 32");

    // Owned elsewhere while the question is open: the already-yours title, no coins.
    Item("Pattern06")->OnClick();
    RunFor(0.5);
    // The question was opened while the item was still for sale, so the yes button must ask the
    // cloud again before it takes coins.
    cloud.SetBool("Pattern06", true);
    KSUICharacterBuyConfirmPanel::Instance->contentContainer->buyConfirmYesBtn->OnClick();
    EXPECT_EQ(data()->GetCurrCoin(), 1000);
    EXPECT_TRUE(data()->IsCharacterPurchased("Pattern06"));
    auto* share = KSUICharacterUnlockSharePanel::Instance;
    EXPECT_FALSE(share->contentContainer->unlockTitleObj->activeSelf());
    EXPECT_TRUE(share->contentContainer->alreadyPurchasedTitleObj->activeSelf());
}

TEST_F(CharacterScreen, BalanceThatFellShortWhileAskingBuysNothing) {
    Open();
    data()->AddCoin(200, "test");
    Item("Pattern02")->OnClick();
    RunFor(0.5);
    // The tap saw 200 of 200 coins and opened the question; by the answer only 100 are left. The
    // yes button checks the balance again and leads to the shop.
    data()->AddCoin(-100, "test");
    KSUICharacterBuyConfirmPanel::Instance->contentContainer->buyConfirmYesBtn->OnClick();
    RunFor(0.5);
    EXPECT_EQ(data()->GetCurrCoin(), 100);
    EXPECT_FALSE(data()->IsCharacterPurchased("Pattern02"));
    EXPECT_EQ(data()->GetUnlockedCharacterCount(CT::Pattern), 1);
    EXPECT_EQ(Top(), KSUIShopPanel::Instance);
    EXPECT_FALSE(KSUICharacterBuyConfirmPanel::Instance->isShown());
    EXPECT_FALSE(KSUICharacterUnlockSharePanel::Instance->isShown());
    // The store refuses on its own too.
    EXPECT_FALSE(data()->BuyCharacter(CT::Pattern, "Pattern02", 200));
    // A price of 0 rules out missing coins: this one is refused because the pattern is already
    // owned.
    EXPECT_FALSE(data()->BuyCharacter(CT::Pattern, "Pattern00", 0));
    EXPECT_EQ(data()->GetCurrCoin(), 100);
}

TEST_F(CharacterScreen, APurchaseTheSaveFileRefusesKeepsTheOldCharacterAndSaysWhy) {
    Open();
    data()->AddCoin(200, "test");
    // Kept to compare with after the failed purchase.
    const std::string worn = data()->GetLastSelectedCharacterName();
    Item("Pattern03")->OnClick();
    RunFor(0.5);
    {
        // Writes fail until the closing brace. The frames after the tap run inside the block too,
        // so nothing can be saved late; the checks below run with writes working again.
        testsupport::FullDiskWrites full;
        KSUICharacterBuyConfirmPanel::Instance->contentContainer->buyConfirmYesBtn->OnClick();
        RunFor(0.5);
    }
    // A refused save must leave no half of the purchase behind: no item, no coins taken, no change
    // of what is worn, and the cell still locked.
    EXPECT_FALSE(data()->IsCharacterPurchased("Pattern03"));
    EXPECT_EQ(data()->GetCurrCoin(), 200);
    EXPECT_EQ(data()->GetLastSelectedCharacterName(), worn);
    EXPECT_NE(grid->selectedItemBtn, Item("Pattern03"));
    EXPECT_TRUE(Item("Pattern03")->lockObj->activeSelf());
    EXPECT_FALSE(KSUICharacterUnlockSharePanel::Instance->isShown());
    EXPECT_FALSE(KSUICharacterBuyConfirmPanel::Instance->isShown());
    auto& dialog = *KSUIDialogPanel::Instance;
    ASSERT_TRUE(dialog.isShown());
    EXPECT_EQ(dialog.titleText->GetText(), hl::Localization::GetTerm(KSDataManager::strSaveProblemTitleTerm));
    EXPECT_TRUE(panel->isShown()) << "the character screen is back beneath the dialog";
    dialog.OnClickClose();
    RunFor(0.5);
    EXPECT_EQ(Top(), panel);
}

TEST_F(CharacterScreen, ShareSheetWritesTheFilesAndComposersAreCoveredHeadless) {
    Open();
    data()->AddCoin(100, "test");
    panel->flagTab()->OnClick();
    Item("FlagAustria")->OnClick();
    RunFor(0.5);
    KSUICharacterBuyConfirmPanel::Instance->contentContainer->buyConfirmYesBtn->OnClick();
    RunFor(0.5);
    auto* content = KSUICharacterUnlockSharePanel::Instance->contentContainer;
    // Headless has no browser: both composers are covered and only refuse.
    ASSERT_NE(content->twBtn, nullptr);
    ASSERT_NE(content->fbBtn, nullptr);
    EXPECT_TRUE(content->twBtn->fgGameObj->activeSelf());
    EXPECT_TRUE(content->fbBtn->fgGameObj->activeSelf());
    content->twBtn->OnClick();
    content->fbBtn->OnClick();
    // This look also moves the trace to a new part, but the next one reads the old parts again, so
    // the single event found there comes from the share sheet alone.
    EXPECT_TRUE(Trace("share").empty());

    auto* sheet = KSUICharacterUnlockSharePanel::Instance->transform().Find("Content Container/Content/Share Btn");
    ASSERT_NE(sheet, nullptr);
    sheet->gameObject().GetComponent<KSUICharacterUnlockShareSheetBtn>()->OnClick();
    const auto shares = Trace("share");
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(shares[0]["from"], "Character Unlock");
    EXPECT_EQ(shares[0]["view"], "sheet");
    EXPECT_EQ(shares[0]["text"], "I just unlocked a new character in #Hoplark");
    EXPECT_EQ(shares[0]["link"], "https://hoplark.example/");
    EXPECT_EQ(shares[0]["result"], "written");
    const std::string png = shares[0]["picture"].get<std::string>();
    ASSERT_FALSE(png.empty());
    EXPECT_TRUE(std::filesystem::exists(png));
    EXPECT_EQ(std::filesystem::path(png).parent_path(), pictures / "Hop Lark");
    // The text lies beside the picture under the same name with .txt, the message and the link on
    // one line with a space between.
    std::ifstream text(std::filesystem::path(png).replace_extension(".txt"));
    std::string line;
    std::getline(text, line);
    EXPECT_EQ(line, "I just unlocked a new character in #Hoplark https://hoplark.example/");
    const auto analytics = Trace("analytics");
    ASSERT_FALSE(analytics.empty());
    EXPECT_EQ(analytics.back()["name"], "Share");
    EXPECT_EQ(analytics.back()["params"]["ShareType"], "Native");
}

TEST_F(CharacterScreen, ShareFolderThatCannotBeWrittenSaysSo) {
    // A plain file at the path keeps the folder from being made there. It must come before the
    // first share, while nothing exists at that path.
    std::ofstream(pictures.string()) << "a file where the folder should be";
    Open();
    data()->AddCoin(100, "test");
    panel->flagTab()->OnClick();
    Item("FlagAustria")->OnClick();
    RunFor(0.5);
    KSUICharacterBuyConfirmPanel::Instance->contentContainer->buyConfirmYesBtn->OnClick();
    RunFor(0.5);
    KSUICharacterUnlockSharePanel::Instance->transform()
        .Find("Content Container/Content/Share Btn")
        ->gameObject()
        .GetComponent<KSUICharacterUnlockShareSheetBtn>()
        ->OnClick();
    const auto shares = Trace("share");
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(shares[0]["result"], "failed");
    EXPECT_TRUE(Logged("Sharing failed"));
    // The player hears of the failure in a dialog, on top of the share panel.
    EXPECT_EQ(Top(), KSUIDialogPanel::Instance);
    EXPECT_EQ(Trace("analytics").back()["params"]["ShareType"], "Native");  // counted all the same
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

TEST_F(SpineTest, CloudChangesNamingUnknownCharactersAreIgnoredWithOneWarning) {
    Launch();
    KSCloudServicesManager* cloud = KSCloudServicesManager::Instance;
    ASSERT_NE(cloud, nullptr);
    // One known and one unknown name; the unknown one comes again in the next call and must not be
    // warned about twice.
    cloud->OnKeyValueStoreChanged(0, {"FlagChad", "FlagAtlantis"});
    cloud->OnKeyValueStoreChanged(0, {"FlagAtlantis"});
    cloud->OnKeyValueStoreChanged(0, {});  // names nothing: the last keys stay
    EXPECT_EQ(cloud->arrKeyValueStoreChangedKeys, (std::vector<std::string>{"FlagAtlantis"}));
    int warnings = 0;
    // Counts each log line that mentions the name, whatever its level, so a second message of
    // another kind would fail the test too.
    for (const auto& l : sink->lines) warnings += l.find("FlagAtlantis") != std::string::npos ? 1 : 0;
    EXPECT_EQ(warnings, 1);
}

}  // namespace
}  // namespace game::test
