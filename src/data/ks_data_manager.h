#pragma once
// The player's lasting data (coins, best score, level, counters, settings, the character catalogue)
// and the values of the current run.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/ks_character_data.h"
#include "data/ks_progression_types.h"
#include "game/ks_enums.h"
#include "game/ks_game_rules.h"
#include "platform/engine.h"
#include "platform/obscured.h"
#include "services/ks_leaderboard_user_data.h"

namespace game {


class KSDataManager : public hl::SingletonComponent<KSDataManager> {
public:
    // ---- constants ----
    static constexpr std::string_view strCharacterNameDefault = KSGameRules::DefaultCharacterName;
    static constexpr std::string_view strTailNameDefault = KSGameRules::DefaultTailName;
    static constexpr int FirstContinueCoinCount = 100;
    static constexpr int MinRewardADShopCoinCount = 5;
    static constexpr int MaxRewardADShopCoinCount = 50;
    static inline int MinSuddenRewardADCoinCount = 50;
    static inline int MaxSuddenRewardADCoinCount = 100;
    static constexpr int DailyChallengeItemClearCoinCount = 100;
    static constexpr int DailyRewardCoinCount_0 = 50;
    static constexpr int DailyRewardCoinCount_1 = 100;
    static constexpr int DailyRewardCoinCount_2 = 300;
    static constexpr int IAP_01_CoinCount = 1000;
    static constexpr int IAP_03_CoinCount = 4000;
    static constexpr int IAP_06_CoinCount = 10000;
    static constexpr int CharacterFlagPrice = 100;
    static constexpr int CharacterPatternPrice = 200;
    static constexpr int CharacterMonsterPrice = 500;
    static constexpr int CharacterTailPrice = 300;
    static constexpr int DailyRewardTypeCount = 3;
    static constexpr int DailyRewardDelay_0 = 14400;
    static constexpr int DailyRewardDelay_1 = 64800;
    static constexpr int DailyRewardDelay_2 = 604800;
    static constexpr int DailyRewardAdReduceTime_0 = 3600;
    static constexpr int DailyRewardAdReduceTime_1 = 10800;
    static constexpr int DailyRewardAdReduceTime_2 = 43200;
    static constexpr int LeaderboardScoreReportDelayCount = 5;
    static constexpr int MaxLeaderboardUserDataCount = 4;

    // ---- stored keys ----
    static constexpr std::string_view strPlayCountAllTime = "playCountAllTime";
    static constexpr std::string_view strLastRequestLureRatePlayCountAllTime = "lastLureRatePlayCount";
    static constexpr std::string_view strBestScoreAllTime = "bestScore";
    static constexpr std::string_view strUserLevel = "userLv";
    static constexpr std::string_view strDifficulty = "difficulty";
    static constexpr std::string_view strPlayMode = "playMode";
    static constexpr std::string_view strSoundFXMute = "sfxMute";
    static constexpr std::string_view strBGMMute = "bgmMute";
    static constexpr std::string_view strGhostShown = "ghostShown";
    static constexpr std::string_view strLastSelectedCharacterName = "lastChar";
    static constexpr std::string_view strLastSelectedCharacterType = "lastCharType";
    static constexpr std::string_view strLastSelectedTailName = "lastTail";
    static constexpr std::string_view strUnlockedCharacterPatternCount = "unlockedPatternCount";
    static constexpr std::string_view strUnlockedCharacterMonsterCount = "unlockedMonsterCount";
    static constexpr std::string_view strUnlockedCharacterFlagCount = "unlockedFlagCount";
    static constexpr std::string_view strUnlockedCharacterTailCount = "unlockedTailCount";
    static constexpr std::string_view strBuyIAPNOADS = "buyNoAds";
    static constexpr std::string_view strGDPRConsent = "GDPR";
    static constexpr std::string_view strLeaderboardLocalUserAllTime = "lbLocalUserAT";
    static constexpr std::string_view strDailyRewardDatePrefix = "dailyRewardDate_";
    static constexpr std::string_view strNotiPermissionType = "notiPermissionType";
    static constexpr std::string_view strNotiDailyRewardTurnOnOffPrefix = "notiDRTOO_";
    static constexpr std::string_view strLocalNotiIdPrefix = "notiLocalId_";
    static constexpr std::string_view strCoinProtected = "coin";
    // A character purchase in flight: written before the unlock and the payment, removed after both.
    static constexpr std::string_view strPendingCharacterBuy = "pendingCharacterBuy";

    // The dialog shown once when a store could not be opened, read or written.
    static constexpr std::string_view strSaveProblemTitleTerm = "Save/Unavailable";
    static constexpr std::string_view strSaveProblemMessageTerm = "Save/Unavailable Message";

    const std::string saveFilePath = "SaveData";

    // ---- read-only properties ----
    int playCountAllTime() const { return playCountAllTime_; }
    int playCountThisSession() const { return playCountThisSession_; }
    int lastRequestLureRatePlayCountAllTime() const { return lastRequestLureRatePlayCountAllTime_; }
    bool isLastPlayScoreBest() const { return isLastPlayScoreBest_; }

    KSLeaderboardUserData emptyLeaderboardUserData;
    KSLeaderboardUserData leaderboardLocalUserDataAllTime;
    std::vector<KSLeaderboardUserData> lLeaderboardGlobalTopUserDataAllTime;
    std::vector<KSLeaderboardUserData> lLeaderboardGlobalAroundUserDataAllTime;
    std::vector<KSLeaderboardUserData> lLeaderboardFriendTopUserDataAllTime;
    std::vector<KSLeaderboardUserData> lLeaderboardGlobalTopUserDataWeekly;

    int currSuddenRewardADCoinCount = 0;

    // Catalogue (built in Create).
    const std::unordered_map<std::string, KSCharacterData>& dicCharacterData() const { return dicCharacterData_; }
    const std::vector<std::string>& arrPatternCharacterName() const { return arrPatternCharacterName_; }
    const std::vector<std::string>& arrMonsterCharacterName() const { return arrMonsterCharacterName_; }
    const std::vector<std::string>& arrFlagCharacterName() const { return arrFlagCharacterName_; }
    const std::vector<std::string>& arrTailCharacterName() const { return arrTailCharacterName_; }
    int totalCharacterPatternCount() const { return static_cast<int>(arrPatternCharacterName_.size()); }
    int totalCharacterMonsterCount() const { return static_cast<int>(arrMonsterCharacterName_.size()); }
    int totalCharacterFlagCount() const { return static_cast<int>(arrFlagCharacterName_.size()); }
    int totalCharacterTailCount() const { return static_cast<int>(arrTailCharacterName_.size()); }

    KSDataManager();
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

    void Create();
    void Save();
    void ResetAllData();

    void StartHomeEndState();
    void StartPlayBeginState();
    void StartPlayDeadBeginState();

    KSPlayMode GetSelectedPlayMode();
    void SetSelectedPlayMode(KSPlayMode mode);
    int GetUserLevel();
    void SetUserLevel(int level);
    int GetDifficulty();
    void SetDifficulty(int difficulty);
    void SetPlayCountAllTime(int count);
    bool GetSoundFXMute();
    void SetSoundFXMute(bool mute);
    bool GetBGMMute();
    void SetBGMMute(bool mute);
    // Whether the best run's ghost climbs beside the character (on unless switched off); read every
    // frame in play, so it is kept here from Create on.
    bool GetGhostShown() const { return ghostShown_; }
    void SetGhostShown(bool shown);

    std::int64_t GetCurrentScore() const { return currScoreProtected_.Get(); }
    void SetCurrentScore(std::int64_t score);
    std::int64_t GetBestScore() const { return bestScore_; }
    void SetBestScore(std::int64_t score);

    void ClearAllLeaderboardUserData();
    void SaveLeaderboardLocalUserDataAllTime();

    int GetCurrCoin() const { return currCoinProtected_.Get(); }
    // Every coin change goes through here; `source` names it in the trace.
    void AddCoin(int value, std::string_view source = "other");
    // AddCoin whose new balance is stored together with a grant record (KSGrantLedger) in one durable
    // step; false (nothing paid, and the player told at once) when the protected store cannot be written.
    bool AddCoinWithGrant(int value, std::string_view source, std::string_view grantKey, std::string_view grantRecord);
    std::string GetGrantRecord(std::string_view grantKey);
    void ClearGrantRecord(std::string_view grantKey);
    int GetPlayAddCoin() const { return playAddCoinCount_; }
    int GetContinueCoinCount() const { return FirstContinueCoinCount; }
    bool ContinueByUsingCoin();
    // Shows the save-problem dialog now, whatever the screen: for a claim or purchase the player has
    // just made that could not be stored. The once-a-launch notice is then spent too.
    void TellSaveProblemNow();

    bool HasBuyIAPNOADS();
    // False (and the player told) when the flag could not be stored; the adverts go for this launch anyway.
    bool SuccessIAPNOADS();
    void SetRequestLureRate(int count);
    void AddRequestLureRatePlayCount(int addCount);
    void SetGDPRAccepted();
    void SetGDPRDenied();
    bool IsGDPRAccepted();
    bool IsGDPRAsked();

    // Character catalogue.
    std::string GetLastSelectedCharacterName();
    void SetLastSelectedCharacterName(std::string_view name);
    KSCharacterType GetLastSelectedCharacterType();
    void SetLastSelectedCharacterType(KSCharacterType type);
    std::string GetLastSelectedTailName();
    void SetLastSelectedTailName(std::string_view name);
    int GetUnlockedCharacterCount(KSCharacterType type);
    bool IsCharacterPurchased(std::string_view itemName);
    void SetCharacterUnlocked(KSCharacterType type, std::string_view characterName);
    // Unlocks and pays as one step that a crash cannot split (a grant record settled at the next
    // launch). Refuses, with a warning and nothing changed, an owned item or a balance below the price;
    // and when the save file cannot record the purchase, telling the player at once.
    bool BuyCharacter(KSCharacterType type, std::string_view characterName, int price);
    void RestoreCharacters();
    static int GetCharacterPrice(KSCharacterType type);
    // Builds the catalogue from "Textures/Character/<folder>" under the resource root.
    void BuildCharacterCatalogue();

    // Daily-reward timers and reminder choices (their rules belong to the daily rewards).
    // The start of reward `index`'s wait; stores now when absent, and when the stored value is not a
    // date (before 0001-01-01 or after 9999-12-31), with a warning.
    std::int64_t GetDailyRewardStartDate(int index);
    void SetDailyRewardStartDate(int index, std::int64_t ticks);
    // The wait ends `reduceSeconds` earlier.
    void ReduceDailyRewardRemnantTime(int index, float reduceSeconds);
    void SetTurnOnOffDailyRewardDelay(int index, bool on);
    bool IsTurnOnDailyRewardDelay(int index);
    int GetNotificationPermissionTypeValue();
    void SetNotificationPermissionTypeValue(int value);
    KSNotificationPermissionType GetNotificationPermissionType();
    void SetNotificationPermissionType(KSNotificationPermissionType type);
    void SetLocalNotificationId(int index, std::string_view id);
    std::string GetLocalNotificationId(int index);

    // The leaderboard counters of this launch (read by tests and the result screen).
    int leaderboardScoreReportTryIndex() const { return leaderboardScoreReportTryIndex_; }
    std::int64_t lastReportedLeaderboardScore() const { return lastReportedLeaderboardScore_; }

private:
    template <typename T>
    void SaveValue(std::string_view key, const T& value);
    void AfterCoinChange(int value, std::string_view source);
    void ArmTamperDetectors();
    void DisarmTamperDetectors();
    void OnTamperDetected(std::string_view detector);
    void TellSaveProblem();
    static std::string_view UnlockedCountKey(KSCharacterType type, int& defaultCount);
    void SettlePendingCharacterBuy();

    int playCountAllTime_ = 0;
    int playCountThisSession_ = 0;
    int lastRequestLureRatePlayCountAllTime_ = 0;
    hl::ObscuredLong currScoreProtected_;
    std::int64_t bestScore_ = 0;
    bool isLastPlayScoreBest_ = false;
    bool ghostShown_ = true;
    int leaderboardScoreReportTryIndex_ = 0;
    std::int64_t lastReportedLeaderboardScore_ = 0;

    std::unordered_map<std::string, KSCharacterData> dicCharacterData_;
    std::vector<std::string> characterOrder_;  // the map's names in the order they were added
    std::vector<std::string> arrPatternCharacterName_;
    std::vector<std::string> arrMonsterCharacterName_;
    std::vector<std::string> arrFlagCharacterName_;
    std::vector<std::string> arrTailCharacterName_;

    hl::ObscuredInt currCoinProtected_;
    int playAddCoinCount_ = 0;

    std::unique_ptr<hl::SpeedHackDetector> speedHackDetector_;
    bool detectorsArmed_ = false;
    bool hasToldSaveProblem_ = false;
};

}  // namespace game
