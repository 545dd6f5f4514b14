// The whole game, headless, through its input scripts: buy a coin pack in the shop and confirm it on
// the store's sheet, cancel another with Escape, buy remove-ads from the home screen; then a fresh
// data folder with the same store account restores remove-ads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/run_game.h"

namespace {

std::vector<nlohmann::json> Events(const std::filesystem::path& trace, std::string_view event) {
    std::vector<nlohmann::json> out;
    std::ifstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.value("event", "") == event) out.push_back(std::move(j));
    }
    return out;
}

std::vector<std::string> Actions(const std::vector<nlohmann::json>& purchases, std::string_view product) {
    std::vector<std::string> out;
    for (const auto& p : purchases)
        if (p.value("product", "") == product) out.push_back(p.value("action", ""));
    return out;
}

class StoreFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "hoplark-store-flow-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    int Run(const std::string& dataDir, const char* script, const std::string& trace) {
        testsupport::GameProcess game({"--headless", "--data-dir", (dir / dataDir).string(), "--store-dir",
                                       (dir / "account").string(), "--seed", "1", "--clock", "2026-12-22T09:00:00",
                                       "--script", std::string(HOPLARK_TEST_FIXTURES) + "/scripts/" + script, "--trace",
                                       (dir / trace).string()},
                                      dir / trace);
        return game.Wait();
    }
    std::filesystem::path dir;
};

TEST_F(StoreFlowTest, BuyCancelRemoveAdsThenRestoreOnAFreshDataFolder) {
    ASSERT_EQ(Run("data", "store_buy.txt", "buy.jsonl"), 0);
    const auto purchases = Events(dir / "buy.jsonl", "purchase");
    EXPECT_EQ(Actions(purchases, "skylet.coin03"),
              (std::vector<std::string>{"request", "sheet_open", "confirmation", "delivered", "granted", "finished"}));
    // A cancelled purchase is delivered once and never kept, so there is nothing to finish.
    EXPECT_EQ(Actions(purchases, "skylet.coin01"),
              (std::vector<std::string>{"request", "sheet_open", "confirmation", "delivered"}));
    EXPECT_EQ(Actions(purchases, "skylet.noads"),
              (std::vector<std::string>{"request", "sheet_open", "confirmation", "delivered", "granted", "finished"}));
    int cancelled = 0, tryLater = 0;
    double noAdsGrantedAt = -1;
    for (const auto& p : purchases) {
        if (p.value("action", "") == "confirmation" && p.value("answer", "") == "cancel") ++cancelled;
        if (p.value("action", "") == "dialog" && p.value("message", "") == "IAP/Try Later") ++tryLater;
        if (p.value("action", "") == "granted" && p.value("product", "") == "skylet.noads") noAdsGrantedAt = p["t"];
    }
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(tryLater, 1);
    const auto coins = Events(dir / "buy.jsonl", "coins");
    ASSERT_FALSE(coins.empty());
    EXPECT_EQ(coins.back()["total"], 4000);
    // Escape on the sheet never reached the game's back handling: the shop stayed open until its own back.
    int shopHides = 0;
    for (const auto& p : Events(dir / "buy.jsonl", "panel_hide"))
        if (p.value("panel", "") == "Shop Panel") ++shopHides;
    EXPECT_EQ(shopHides, 1);
    // No banner, rectangle or interstitial after remove-ads (rewarded videos stay: the player asks for them).
    ASSERT_GT(noAdsGrantedAt, 0);
    for (const auto& ad : Events(dir / "buy.jsonl", "ad"))
        if (ad.value("format", "") != "rewarded" && ad.value("what", "") != "event")
            EXPECT_LT(ad["t"].get<double>(), noAdsGrantedAt) << ad.dump();
    EXPECT_TRUE(Events(dir / "buy.jsonl", "log").empty()) << Events(dir / "buy.jsonl", "log").front().dump();

    ASSERT_EQ(Run("fresh", "store_restore.txt", "restore.jsonl"), 0);
    const auto restored = Events(dir / "restore.jsonl", "purchase");
    EXPECT_EQ(Actions(restored, "skylet.noads"), std::vector<std::string>{"granted"});
    bool countedOne = false;
    for (const auto& p : restored)
        if (p.value("action", "") == "restored") countedOne = p.value("count", 0) == 1;
    EXPECT_TRUE(countedOne) << "the coin packs are not restored";
    EXPECT_EQ(Events(dir / "restore.jsonl", "coins").back()["total"], 0);
}

}  // namespace
