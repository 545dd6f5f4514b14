// Device classes, canvas widths, number texts, multipliers, finish durations and the settings file.
#include <gtest/gtest.h>

#include "game/ks_const.h"
#include "game/ks_enums.h"
#include "game/ks_game_manager.h"
#include "game/ks_global_functions.h"
#include "game/ks_settings.h"

namespace game {
namespace {

TEST(SpineConstants, DeviceTypeFromScreenAndDensity) {
    struct Case {
        int w, h;
        float dpi;
        KSDeviceType expected;
    };
    // The expected scale is the density divided by 160 and rounded, with halves going to the even
    // number: 400 / 160 = 2.5 becomes 2, but 560 / 160 = 3.5 becomes 4. That alone turns the same
    // 1500 x 1500 screen from tablet to phone. A density of 79 rounds to scale 0, and
    // floating-point division by it gives infinity, which counts as large.
    const Case cases[] = {
        {1080, 1920, 480, KSDeviceType::Phone},   // scale 3: 360 x 640
        {1536, 2048, 320, KSDeviceType::Tablet},  // scale 2: 768 x 1024
        {1500, 1500, 400, KSDeviceType::Tablet},  // 2.5 rounds to 2: 750 x 750
        {1500, 1500, 560, KSDeviceType::Phone},   // 3.5 rounds to 4: 375 x 375
        {1080, 1920, 79, KSDeviceType::Tablet},   // scale 0: infinite quotients
        {1080, 1920, 0, KSDeviceType::Tablet},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KSConst::DeviceTypeFor(c.w, c.h, c.dpi), c.expected) << c.w << "x" << c.h << " at " << c.dpi;
}

TEST(SpineConstants, CanvasWidthFollowsTheAspect) {
    // The width is 1920 times the aspect: 1440 / 2560 * 1920 is 1080 again, while 1536 / 2048 *
    // 1920 gives 1440.
    EXPECT_FLOAT_EQ(KSConst::CanvasWidthFor(1080, 1920), 1080.0f);
    EXPECT_FLOAT_EQ(KSConst::CanvasWidthFor(1440, 2560), 1080.0f);
    EXPECT_FLOAT_EQ(KSConst::CanvasWidthFor(1536, 2048), 1440.0f);
}

TEST(SpineConstants, NumberTextsCarryThousandsSeparators) {
    struct Case {
        std::int64_t num;
        const char* text;
    };
    // Separators appear from 1000 upwards, so negative numbers stay plain. At most two are set and
    // the leading group is not split further, which is why two thousand million reads
    // 2000,000,000.
    const Case cases[] = {
        {0, "0"},           {999, "999"},         {-1500, "-1500"},          {1000, "1,000"},
        {12045, "12,045"},  {100000, "100,000"},  {1000005, "1,000,005"},    {999999999, "999,999,999"},
        {2000000000, "2000,000,000"}, {123456789012LL, "123456,789,012"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KSGlobalFunctions::GetModifiedNumberText(c.num), c.text);
        // The int overload must agree with the 64-bit one. Values outside the int range are
        // skipped because the cast would change them; 2000000000 still fits.
        if (c.num >= INT32_MIN && c.num <= INT32_MAX) {
            EXPECT_EQ(KSGlobalFunctions::GetModifiedNumberText(static_cast<int>(c.num)), c.text);
        }
    }
}

TEST(SpineConstants, DifficultyMultiplierInSinglePrecision) {
    // The four expected values lie on the curve 0.2 + 0.3d + 0.025d²; for 5 that is 0.2 + 1.5 +
    // 0.625 = 2.325.
    EXPECT_FLOAT_EQ(KSGameManager::GetDifficultyScoreMultiply(1), 0.525f);
    EXPECT_FLOAT_EQ(KSGameManager::GetDifficultyScoreMultiply(2), 0.9f);
    EXPECT_FLOAT_EQ(KSGameManager::GetDifficultyScoreMultiply(5), 2.325f);
    EXPECT_FLOAT_EQ(KSGameManager::GetDifficultyScoreMultiply(10), 5.7f);
}

TEST(SpineConstants, FinishDurationsAndNames) {
    using S = KSGameState;
    // None, Home, Play, Result and End give -1 instead of a length. The Begin and End phases
    // around them take 0.3 s, except PlayBegin with 2 s.
    const std::pair<S, float> table[] = {
        {S::None, -1}, {S::HomeBegin, 0.3f}, {S::Home, -1}, {S::HomeEnd, 0.3f}, {S::PlayBegin, 2.0f},
        {S::Play, -1}, {S::PlayDeadBegin, 0.3f}, {S::PlayEnd, 0.3f}, {S::ResultBegin, 0.3f}, {S::Result, -1},
        {S::ResultEnd, 0.3f}, {S::End, -1}};
    for (auto [state, duration] : table) EXPECT_FLOAT_EQ(KSGameManager::GetGameStateFinishDuration(state), duration);
    EXPECT_EQ(ToString(S::PlayDeadBegin), "PlayDeadBegin");
    EXPECT_EQ(ToString(S::None), "None");
    EXPECT_EQ(ToString(KSResultLureType::IAPRemoveAds), "IAPRemoveAds");
    EXPECT_EQ(ToString(KSPlayMode::UpOneTap), "UpOneTap");
}

TEST(SpineConstants, SettingsFileGivesAddressesAndKeys) {
    // Get hands out shared settings, so read the file again first and depend on nothing an earlier
    // test left there.
    KSGameSettings::Reload();
    const KSGameSettings& s = KSGameSettings::Get();
    EXPECT_TRUE(s.loaded);
    // The default store number is 0, so a positive one shows that the value came from the file.
    EXPECT_GT(KSConst::ThisAppStoreID(), 0);
    EXPECT_FALSE(KSConst::ThisAppBundleID().empty());
    EXPECT_EQ(KSConst::ThisAppSiteUrl(), KSConst::ThisAppDynamicLinkUrl());
    // A key of another length only causes a warning at launch; the launch test uses one of 12
    // characters.
    EXPECT_EQ(s.tamper.stringKey.size(), 11u);

    EXPECT_TRUE(s.problem.empty());

    // A wrong address keeps its default; a damaged file or tamper key stops the launch, naming the entry.
    KSGameSettings partial = KSGameSettings::Parse(
        R"({"storeId": "twelve", "bundleId": "a.b", "tamper": {"intKey": 1, "floatKey": 2, "longKey": 3,
            "stringKey": "abcdefghijk", "prefsKey": "p"}})");
    EXPECT_TRUE(partial.loaded);
    // The text where a number belongs is passed over and the entry keeps 0, while the entries
    // after it are still read.
    EXPECT_EQ(partial.storeId, 0);
    EXPECT_EQ(partial.bundleId, "a.b");
    // The cases go from the outside in: text that is not JSON, JSON that is not an object, no
    // usable tamper object, then a key that is absent or of the wrong type. A fraction is refused
    // for a whole number, and null does not pass as a string.
    const std::pair<const char*, const char*> damaged[] = {
        {"{ not json", "Settings/Game is not a JSON object"},
        {"[1, 2]", "Settings/Game is not a JSON object"},
        {R"({"bundleId": "a.b"})", "Settings/Game has no \"tamper\" object with the tamper keys"},
        {R"({"tamper": "keys"})", "Settings/Game has no \"tamper\" object with the tamper keys"},
        {R"({"tamper": {"intKey": 1, "floatKey": 2, "longKey": 3, "stringKey": "abcdefghijk"}})",
         "Settings/Game: the tamper key \"tamper.prefsKey\" is missing"},
        {R"({"tamper": {"intKey": 1.5, "floatKey": 2, "longKey": 3, "stringKey": "s", "prefsKey": "p"}})",
         "Settings/Game: the tamper key \"tamper.intKey\" must be a whole number"},
        {R"({"tamper": {"intKey": 1, "floatKey": 2, "longKey": 3, "stringKey": null, "prefsKey": "p"}})",
         "Settings/Game: the tamper key \"tamper.stringKey\" must be a string"},
    };
    for (const auto& [text, problem] : damaged) {
        const KSGameSettings bad = KSGameSettings::Parse(text);
        EXPECT_FALSE(bad.loaded) << text;
        // The whole message is compared because the launch prints it to the player's console as it
        // stands; launch_test.cpp expects the same wording.
        EXPECT_EQ(bad.problem, problem) << text;
    }
}

}  // namespace
}  // namespace game
