#pragma once
// Game-wide constants, the device class and the UI canvas width.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/clock.h"

namespace game {

enum class KSDeviceType { None = -1, Phone = 0, Tablet = 1, End = 2 };
std::string_view ToString(KSDeviceType type);

struct KSConst {
    static constexpr std::string_view AppName = "Hop Lark";
    static constexpr std::string_view AppHashTag = "#Hoplark";
    static constexpr std::string_view CharacterUnlockShareText = "I just unlocked a new character in #Hoplark";

    // Store and web addresses are build settings ("Settings/Game").
    static std::int64_t ThisAppStoreID();
    static const std::string& ThisAppBundleID();
    static const std::string& ThisAppSiteUrl();
    static const std::string& ThisAppDynamicLinkUrl();
    static const std::string& strFBAppUrl();
    static const std::string& strFBSiteUrl();
    static const std::string& ThisAppStoreUrl();
    static const std::string& KESTROSiteUrl();
    static const std::string& KESTROStoreUrl();

    static constexpr int MaxTargetFrameRate = 60;
    static constexpr int MaxTargetFrameVSyncCount = 1;
    static constexpr int PowerSaveTargetFrameRate = 30;
    static constexpr int PowerSaveTargetVSyncCount = 2;
    static constexpr int ResultTargetFrameRate = 15;
    static constexpr int ResultTargetVSyncCount = 0;
    static constexpr int PlayTargetFrameVSyncCount = 0;
    static constexpr float FastestFixedDeltaTime = 0.02f;
    static constexpr float PowerSaveFixedDeltaTime = 1.0f;
    static constexpr float SceneFadeDuration = 0.3f;
    static constexpr float CanvasHeight = 1920.0f;
    static constexpr int UserLevelScoreInterval = 100;
    static constexpr int MaxUserLevel = 10;
    static constexpr std::string_view PatternFolderName = "Pattern";
    static constexpr std::string_view MonsterFolderName = "Mon";
    static constexpr std::string_view FlagFolderName = "Flag";
    static constexpr std::string_view TailFolderName = "Tail";
    static constexpr int LayerCharacter = 10;
    static constexpr int LayerGround = 11;
    static constexpr int LayerObstacle = 12;
    static constexpr int LayerWall = 13;
    static constexpr int LayerCoin = 14;
    static constexpr float InitScoreMultiply = 0.5f;
    static constexpr float ScoreMultiplyInterval = 0.3f;

    static const hl::DateTime MinDateTime;

    static int GetPlayTargetFrameRate() { return MaxTargetFrameRate; }
    // Decided once from the screen, then cached for the rest of the run.
    static KSDeviceType GetDeviceType();
    static float CanvasWidth();

    // The rules behind the two cached values, for any screen.
    static KSDeviceType DeviceTypeFor(int widthPixels, int heightPixels, float dpi);
    static float CanvasWidthFor(int widthPixels, int heightPixels);
    // Empties both caches (tests and a new screen at start-up).
    static void ResetCaches();
};

}  // namespace game
