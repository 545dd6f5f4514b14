/*
 * Keeps the player's lasting data: scores, level, coins, owned items, consent and the daily reward
 * keys. Most values live in the save file and the coins in the obscured preferences, with member
 * copies of a few of them. Create loads these in a fixed order and finishes purchases and claims
 * that an earlier stop left half done. After that the state broadcasts count runs and judge the
 * score at death, while AddCoin and AddCoinWithGrant both end in AfterCoinChange. A character
 * purchase touches both stores, so it writes a record first, which the next launch can settle.
 */
#include "data/ks_data_manager.h"

#include <algorithm>
#include <limits>

#include "data/ks_daily_challenge_manager.h"
#include "data/ks_grant_ledger.h"
#include "game/ks_const.h"
#include "game/ks_game_manager.h"
#include "game/ks_settings.h"
#include "monetisation/ks_ad_format_managers.h"
#include "platform/localization.h"
#include "platform/native_services.h"
#include "platform/save_file.h"
#include "services/ks_cloud_services_manager.h"
#include "services/ks_game_service_manager.h"
#include "ui/ks_ui_common.h"

namespace game {

namespace {

std::string IndexedKey(std::string_view prefix, int index) { return std::string(prefix) + std::to_string(index); }

// A component cannot be removed on its own yet; a retired manager is switched off and forgotten.
template <typename T>
void RetireManager() {
    // Clearing Instance makes the null checks elsewhere treat the manager as absent. A manager
    // that was never created is left alone, so a second call does nothing.
    if (T* manager = T::Instance) {
        manager->SetEnabled(false);
        T::Instance = nullptr;
    }
}

// Goes through the cloud manager when there is one and straight to the current store otherwise, so
// restoring and unlocking do not depend on that manager having been created.
bool CloudGetBool(std::string_view key) {
    if (KSCloudServicesManager::Instance) return KSCloudServicesManager::Instance->GetBool(key);
    return hl::CloudKeyValueStore::Current().GetBool(key);
}

void CloudSetBool(std::string_view key, bool value) {
    if (KSCloudServicesManager::Instance) KSCloudServicesManager::Instance->SetBool(key, value);
    else hl::CloudKeyValueStore::Current().SetBool(key, value);
}

}  // namespace

std::string_view ToString(KSCharacterType type) {
    switch (type) {
        case KSCharacterType::None: return "None";
        case KSCharacterType::Flag: return "Flag";
        case KSCharacterType::Pattern: return "Pattern";
        case KSCharacterType::Monster: return "Monster";
        case KSCharacterType::Tail: return "Tail";
        case KSCharacterType::End: return "End";
    }
    return "Unknown";
}

KSDataManager::KSDataManager() {
    // Room for the full lists is taken once here. The local player's entry stays the empty one
    // until Create loads the stored one.
    lLeaderboardGlobalTopUserDataAllTime.reserve(MaxLeaderboardUserDataCount);
    lLeaderboardGlobalAroundUserDataAllTime.reserve(MaxLeaderboardUserDataCount);
    lLeaderboardFriendTopUserDataAllTime.reserve(MaxLeaderboardUserDataCount);
    lLeaderboardGlobalTopUserDataWeekly.reserve(MaxLeaderboardUserDataCount);
    leaderboardLocalUserDataAllTime = emptyLeaderboardUserData;
}

// The result of the write is not passed on. A failed write reaches the player through
// SaveFile::ProblemCount, which Update watches; callers that must know at once call SaveFile::Save
// themselves, as BuyCharacter does.
template <typename T>
void KSDataManager::SaveValue(std::string_view key, const T& value) {
    hl::SaveFile::Save(key, value, saveFilePath);
    HL_TRACE("save", {{"store", saveFilePath}, {"key", std::string(key)}});
}

// ---- start-up ----

void KSDataManager::Create() {
    // 1. tamper-resistant values with the keys of the settings, and their detectors
    const KSTamperKeys& keys = KSGameSettings::Get().tamper;
    // The keys are set before anything below reads a protected value, and the detectors are armed
    // before the coin balance is read, so their handlers are already in place for that read.
    hl::ObscuredInt::SetCryptoKey(keys.intKey);
    hl::ObscuredFloat::SetCryptoKey(keys.floatKey);
    hl::ObscuredLong::SetCryptoKey(keys.longKey);
    hl::ObscuredString::SetCryptoKey(keys.stringKey);
    hl::ObscuredPrefs::SetCryptoKey(keys.prefsKey);
    ArmTamperDetectors();
    // 2.-3. counters and the best score
    playCountThisSession_ = 0;
    playCountAllTime_ = hl::SaveFile::Load<int>(strPlayCountAllTime, 0, saveFilePath);
    lastRequestLureRatePlayCountAllTime_ = hl::SaveFile::Load<int>(strLastRequestLureRatePlayCountAllTime, 0, saveFilePath);
    bestScore_ = hl::SaveFile::Load<std::int64_t>(strBestScoreAllTime, 0, saveFilePath);
    isLastPlayScoreBest_ = false;
    ghostShown_ = hl::SaveFile::Load<bool>(strGhostShown, true, saveFilePath);
    // 4. a level above the highest is brought back to it
    if (GetUserLevel() >= KSConst::MaxUserLevel + 1) SetUserLevel(KSConst::MaxUserLevel);
    // 5. the two free items are always owned
    SaveValue(strCharacterNameDefault, true);
    // Stored before the catalogue is built, because the catalogue copies ownership from the save
    // file; otherwise the free items would be listed as not owned on a first launch.
    SaveValue(strTailNameDefault, true);
    // 6. the catalogue
    BuildCharacterCatalogue();
    // 7. coins
    currCoinProtected_ = hl::ObscuredPrefs::GetInt(strCoinProtected, 0);
    // Needs both steps above it: the catalogue, to mark the item as owned there, and the balance,
    // to tell whether the price was already taken.
    SettlePendingCharacterBuy();
    // 8. the local player's leaderboard entry
    leaderboardLocalUserDataAllTime =
        hl::SaveFile::Load<KSLeaderboardUserData>(strLeaderboardLocalUserAllTime, emptyLeaderboardUserData, saveFilePath);
    HL_TRACE("coins", {{"total", GetCurrCoin()}, {"change", 0}, {"source", "load"}});
    // 9. claims a stop cut short between their payment and their own store
    KSGrantLedger::Settle(*this);
}

// The handlers capture this object, so they must be removed before it goes; DisarmTamperDetectors
// does that. Each of them ends in OnTamperDetected and so in a full reset.
void KSDataManager::ArmTamperDetectors() {
    hl::ObscuredPrefs::onAlterationDetected = [this] { OnTamperDetected("altered stored value"); };
    hl::ObscuredCheatingDetector::Start([this] { OnTamperDetected("altered value in memory"); });
    // Headless runs and tests step simulated time far faster than the wall clock on purpose.
    if (!hl::Application::isHeadless()) {
        // Made only when the game is not headless, so the pointer is null in headless runs and
        // Update tests it before each tick.
        speedHackDetector_ = std::make_unique<hl::SpeedHackDetector>();
        speedHackDetector_->Start([this] { OnTamperDetected("clock speed-up"); });
    }
    detectorsArmed_ = true;
}

void KSDataManager::DisarmTamperDetectors() {
    // The flag makes a second call harmless, as when quitting is followed by the destruction of
    // the component.
    if (!detectorsArmed_) return;
    hl::ObscuredPrefs::onAlterationDetected = nullptr;
    hl::ObscuredCheatingDetector::Stop();
    speedHackDetector_.reset();
    detectorsArmed_ = false;
}

void KSDataManager::OnTamperDetected(std::string_view detector) {
    hl::LogError("Tampering detected ({}); all player data is reset.", detector);
    ResetAllData();
}

void KSDataManager::Update() {
    // Unscaled time is used so that slowing or pausing the game's own time does not look like a
    // change of the clock.
    if (speedHackDetector_) speedHackDetector_->Tick(hl::Time::unscaledDeltaTime());
    // Tried again each frame until TellSaveProblem finds a suitable screen and sets the flag, or
    // TellSaveProblemNow has set it.
    if (!hasToldSaveProblem_ && hl::SaveFile::ProblemCount() > 0) TellSaveProblem();
}

// Unlike TellSaveProblem, this waits for no game state and may show more than once a launch, since
// each call answers a request of the player. Setting the flag keeps Update from telling the same
// thing again later.
void KSDataManager::TellSaveProblemNow() {
    // The player has just asked for something that was not stored: say so over whatever is shown.
    hasToldSaveProblem_ = true;
    if (!KSUIDialogPanel::Instance) return;
    KSUIDialogPanel::Instance->Show(hl::Localization::GetTerm(strSaveProblemTitleTerm),
                                    hl::Localization::GetTerm(strSaveProblemMessageTerm));
    HL_TRACE("save_problem", {{"told", true}, {"at_once", true}});
}

void KSDataManager::TellSaveProblem() {
    // Told between runs, never over play: at the home or result screen, once a launch.
    const KSGameState state = KSGameManager::Instance ? KSGameManager::Instance->currGameState : KSGameState::None;
    // Returning without setting the flag leaves the message pending for a later frame. The same
    // holds when the dialog panel does not exist yet.
    if (state != KSGameState::Home && state != KSGameState::Result) return;
    if (!KSUIDialogPanel::Instance) return;
    hasToldSaveProblem_ = true;
    hl::LogWarning("The player was told that progress cannot be saved now.");
    KSUIDialogPanel::Instance->Show(hl::Localization::GetTerm(strSaveProblemTitleTerm),
                                    hl::Localization::GetTerm(strSaveProblemMessageTerm));
    HL_TRACE("save_problem", {{"told", true}});
}

void KSDataManager::OnApplicationPause(bool paused) {
    // Only going into the pause saves; coming back has nothing new to store.
    if (paused) Save();
}

void KSDataManager::OnDestroy() {
    // The handlers are shared by the whole program, so only the instance in charge may take them
    // down. A spare component that is destroyed must leave them armed.
    if (Instance == this) DisarmTamperDetectors();
}

void KSDataManager::OnApplicationQuit() {
    if (Instance == this) DisarmTamperDetectors();
}

// ---- stores ----

void KSDataManager::Save() {
    // Covers the two preference stores only. Save file values are written through SaveValue, and
    // the purchase code flushes that file itself where the order on disk matters.
    hl::Preferences::Save();
    hl::ObscuredPrefs::Save();
    HL_TRACE("save", {{"store", "prefs"}});
}

void KSDataManager::ResetAllData() {
    hl::Preferences::DeleteAll();
    hl::ObscuredPrefs::DeleteAll();
    hl::SaveFile::DeleteFile(saveFilePath);
    currScoreProtected_ = 0;
    currCoinProtected_ = 0;
    ghostShown_ = true;
    HL_TRACE("save", {{"store", "all"}, {"reset", true}});
    HL_TRACE("coins", {{"total", 0}, {"change", 0}, {"source", "reset"}});
}

// ---- state broadcasts ----

void KSDataManager::StartHomeEndState() {
    // The score is kept through the result screen and cleared only when the player leaves home for
    // the next run.
    SetCurrentScore(0);
    isLastPlayScoreBest_ = false;
}

void KSDataManager::StartPlayBeginState() {
    // The coins of a run are counted from zero, while the two play counts go up as a run begins,
    // so a run that is broken off still counts.
    playAddCoinCount_ = 0;
    ++playCountThisSession_;
    SetPlayCountAllTime(playCountAllTime_ + 1);
}

void KSDataManager::StartPlayDeadBeginState() {
    const std::int64_t s = GetCurrentScore();
    // 1. best score
    if (s > bestScore_) {
        // Set only when the old best is beaten; an equal score does not count as a new best. The
        // flag stays until StartHomeEndState clears it.
        isLastPlayScoreBest_ = true;
        SetBestScore(s);
    }
    // 2. user level: the highest min(score / 100, 10) of any single run
    const int level = GetUserLevel();
    if (level < KSConst::MaxUserLevel) {
        // The score is wider than int, so it is clamped before narrowing; a huge score then gives
        // the highest level instead of wrapping round to a wrong one.
        const auto s32 = static_cast<int>(std::clamp<std::int64_t>(s, std::numeric_limits<int>::min(),
                                                                    std::numeric_limits<int>::max()));
        const int q = s32 / KSConst::UserLevelScoreInterval;
        // A level never falls here. With 100 points a level and a top of 10, a run of 730 gives 7,
        // one of 1500 gives 15 and is capped to 10, and one of 650 leaves a player of level 7
        // unchanged.
        if (q > level) SetUserLevel(std::min(q, KSConst::MaxUserLevel));
    }
    // 3. leaderboard report: a better score, or after five skipped runs
    if (s > 0) {
        // After a report the index is 1 and each skipped run adds one, so with a delay count of 5
        // it reaches 6 after five skipped runs and the sixth is reported. Such a report also sets
        // the bar to its own score, even when that is lower than before.
        if (s > lastReportedLeaderboardScore_ || leaderboardScoreReportTryIndex_ > LeaderboardScoreReportDelayCount) {
            lastReportedLeaderboardScore_ = s;
            leaderboardScoreReportTryIndex_ = 0;
            if (KSGameManager::Instance) KSGameManager::Instance->needShowWeeklyRanking = true;
            if (KSGameServiceManager::Instance) KSGameServiceManager::Instance->ReportScore(s);
            leaderboardScoreReportTryIndex_ = 1;
        } else {
            ++leaderboardScoreReportTryIndex_;
        }
    }
    // 4. play-count achievement
    if (KSGameServiceManager::Instance)
        KSGameServiceManager::Instance->SubmitAchievementPlayCount(static_cast<double>(playCountAllTime_));
    // 5.
    Save();
}

// ---- simple keys ----

KSPlayMode KSDataManager::GetSelectedPlayMode() {
    // Mode, level, difficulty and the mute switches have no member copy: each getter reads the
    // save file, and the default given there is what a new player gets.
    return hl::SaveFile::Load<KSPlayMode>(strPlayMode, KSPlayMode::UpOneTap, saveFilePath);
}
void KSDataManager::SetSelectedPlayMode(KSPlayMode mode) { SaveValue(strPlayMode, mode); }
int KSDataManager::GetUserLevel() { return hl::SaveFile::Load<int>(strUserLevel, 1, saveFilePath); }
void KSDataManager::SetUserLevel(int level) { SaveValue(strUserLevel, level); }
int KSDataManager::GetDifficulty() { return hl::SaveFile::Load<int>(strDifficulty, 1, saveFilePath); }
void KSDataManager::SetDifficulty(int difficulty) { SaveValue(strDifficulty, difficulty); }

void KSDataManager::SetPlayCountAllTime(int count) {
    playCountAllTime_ = count;
    SaveValue(strPlayCountAllTime, count);
}

bool KSDataManager::GetSoundFXMute() { return hl::SaveFile::Load<bool>(strSoundFXMute, false, saveFilePath); }
void KSDataManager::SetSoundFXMute(bool mute) { SaveValue(strSoundFXMute, mute); }
bool KSDataManager::GetBGMMute() { return hl::SaveFile::Load<bool>(strBGMMute, false, saveFilePath); }
void KSDataManager::SetBGMMute(bool mute) { SaveValue(strBGMMute, mute); }
void KSDataManager::SetGhostShown(bool shown) {
    ghostShown_ = shown;
    SaveValue(strGhostShown, shown);
}

void KSDataManager::SetCurrentScore(std::int64_t score) {
    // An unchanged score is dropped here, so the trace holds one entry for each change, however
    // often the score is set.
    if (score == currScoreProtected_.Get()) return;
    currScoreProtected_ = score;
    HL_TRACE("score", {{"score", score}});
}

void KSDataManager::SetBestScore(std::int64_t score) {
    bestScore_ = score;
    SaveValue(strBestScoreAllTime, score);
}

void KSDataManager::ClearAllLeaderboardUserData() {
    lLeaderboardGlobalTopUserDataAllTime.clear();
    lLeaderboardGlobalAroundUserDataAllTime.clear();
    lLeaderboardFriendTopUserDataAllTime.clear();
    lLeaderboardGlobalTopUserDataWeekly.clear();
}

void KSDataManager::SaveLeaderboardLocalUserDataAllTime() {
    SaveValue(strLeaderboardLocalUserAllTime, leaderboardLocalUserDataAllTime);
}

// ---- coins ----

void KSDataManager::AddCoin(int value, std::string_view source) {
    // A negative value spends coins. The balance is not tested here, so a caller that spends has
    // to check it first, as BuyCharacter does.
    currCoinProtected_ += value;
    hl::ObscuredPrefs::SetInt(strCoinProtected, currCoinProtected_.Get());
    AfterCoinChange(value, source);
}

bool KSDataManager::AddCoinWithGrant(int value, std::string_view source, std::string_view grantKey,
                                     std::string_view grantRecord) {
    const int total = currCoinProtected_.Get() + value;
    // The new balance and the grant record go into one batch, so a claim cannot be paid without
    // its record or recorded without its pay.
    hl::ObscuredPrefs::Batch batch;
    batch.SetInt(strCoinProtected, total).SetString(grantKey, grantRecord);
    if (!batch.Commit()) {
        hl::LogError("The coins for {} could not be stored; nothing was paid.", grantKey);
        TellSaveProblemNow();
        return false;
    }
    // The copy in memory follows only after the commit. With 300 coins and a grant of 100, a
    // failed commit leaves 300 in memory and the caller gets false.
    currCoinProtected_ = total;
    AfterCoinChange(value, source);
    return true;
}

std::string KSDataManager::GetGrantRecord(std::string_view grantKey) {
    // A grant that was never recorded, or was cleared, reads as an empty string.
    return hl::ObscuredPrefs::GetString(grantKey, {});
}

void KSDataManager::ClearGrantRecord(std::string_view grantKey) { hl::ObscuredPrefs::DeleteKey(grantKey); }

void KSDataManager::AfterCoinChange(int value, std::string_view source) {
    const int total = currCoinProtected_.Get();
    HL_TRACE("coins", {{"total", total}, {"change", value}, {"source", std::string(source)}});
    const KSGameState state = KSGameManager::Instance ? KSGameManager::Instance->currGameState : KSGameState::None;
    // Coins that change during a run also go to the run's own count and to the daily challenges.
    // At home or on the result screen, or with no game manager, only the balance is traced and
    // saved.
    if (state == KSGameState::PlayBegin || state == KSGameState::Play || state == KSGameState::PlayDeadBegin ||
        state == KSGameState::PlayEnd) {
        playAddCoinCount_ += value;
        if (KSDailyChallengeManager::Instance) KSDailyChallengeManager::Instance->UpdatePlayCoin(value);
    }
    Save();
}

bool KSDataManager::ContinueByUsingCoin() {
    if (GetCurrCoin() < GetContinueCoinCount()) return false;
    AddCoin(-FirstContinueCoinCount, "continue");
    return true;
}

// ---- purchases and consent ----

bool KSDataManager::HasBuyIAPNOADS() { return hl::SaveFile::Load<bool>(strBuyIAPNOADS, false, saveFilePath); }

bool KSDataManager::SuccessIAPNOADS() {
    // The adverts go for this launch whatever the save file says: the player has paid.
    const bool stored = hl::SaveFile::Save(strBuyIAPNOADS, true, saveFilePath);
    HL_TRACE("save", {{"store", saveFilePath}, {"key", std::string(strBuyIAPNOADS)}});
    if (KSADBannerManager::Instance) {
        // The advert is hidden first, while the manager is still enabled and reachable through
        // Instance; after RetireManager nothing here could reach it.
        KSADBannerManager::Instance->HideAd(true);
        RetireManager<KSADBannerManager>();
    }
    if (KSADMRecManager::Instance) {
        KSADMRecManager::Instance->HideAd(true);
        RetireManager<KSADMRecManager>();
    }
    RetireManager<KSADInterstitialManager>();
    Save();
    if (!stored) TellSaveProblemNow();
    return stored;
}

void KSDataManager::SetRequestLureRate(int count) {
    lastRequestLureRatePlayCountAllTime_ = count;
    SaveValue(strLastRequestLureRatePlayCountAllTime, count);
}

void KSDataManager::AddRequestLureRatePlayCount(int addCount) {
    lastRequestLureRatePlayCountAllTime_ += addCount;
    SaveValue(strLastRequestLureRatePlayCountAllTime, lastRequestLureRatePlayCountAllTime_);
}

void KSDataManager::SetGDPRAccepted() { SaveValue(strGDPRConsent, 1); }
void KSDataManager::SetGDPRDenied() { SaveValue(strGDPRConsent, -1); }
// One key holds three answers: 1 for accepted, -1 for denied and 0, the default, for not asked
// yet. A denial therefore counts as asked, and the player's answer is told apart from silence.
bool KSDataManager::IsGDPRAccepted() { return hl::SaveFile::Load<int>(strGDPRConsent, 0, saveFilePath) == 1; }
bool KSDataManager::IsGDPRAsked() { return hl::SaveFile::Load<int>(strGDPRConsent, 0, saveFilePath) != 0; }

// ---- character catalogue ----

std::string KSDataManager::GetLastSelectedCharacterName() {
    return hl::SaveFile::Load<std::string>(strLastSelectedCharacterName, std::string(strCharacterNameDefault),
                                           saveFilePath);
}
void KSDataManager::SetLastSelectedCharacterName(std::string_view name) {
    SaveValue(strLastSelectedCharacterName, std::string(name));
}
KSCharacterType KSDataManager::GetLastSelectedCharacterType() {
    // The default type belongs with the default name above: a new player starts with the free
    // pattern character, so the two must change together.
    return hl::SaveFile::Load<KSCharacterType>(strLastSelectedCharacterType, KSCharacterType::Pattern, saveFilePath);
}
void KSDataManager::SetLastSelectedCharacterType(KSCharacterType type) { SaveValue(strLastSelectedCharacterType, type); }
std::string KSDataManager::GetLastSelectedTailName() {
    return hl::SaveFile::Load<std::string>(strLastSelectedTailName, std::string(strTailNameDefault), saveFilePath);
}
void KSDataManager::SetLastSelectedTailName(std::string_view name) { SaveValue(strLastSelectedTailName, std::string(name)); }

// Gives the save key and, through defaultCount, the count to assume when nothing is stored.
// Pattern and Tail start at 1 for the free item that Create marks as owned without raising a
// count. None and End get an empty key, which callers must test before they use it.
std::string_view KSDataManager::UnlockedCountKey(KSCharacterType type, int& defaultCount) {
    switch (type) {
        case KSCharacterType::Flag: defaultCount = 0; return strUnlockedCharacterFlagCount;
        case KSCharacterType::Pattern: defaultCount = 1; return strUnlockedCharacterPatternCount;
        case KSCharacterType::Monster: defaultCount = 0; return strUnlockedCharacterMonsterCount;
        case KSCharacterType::Tail: defaultCount = 1; return strUnlockedCharacterTailCount;
        default: defaultCount = 0; return {};
    }
}

int KSDataManager::GetUnlockedCharacterCount(KSCharacterType type) {
    int defaultCount = 0;
    const std::string_view key = UnlockedCountKey(type, defaultCount);
    if (key.empty()) return 0;
    return hl::SaveFile::Load<int>(key, defaultCount, saveFilePath);
}

bool KSDataManager::IsCharacterPurchased(std::string_view itemName) {
    // The item's name is itself the save key, so renaming an item loses its ownership, and a name
    // must not match one of the other keys in this file.
    return hl::SaveFile::Load<bool>(itemName, false, saveFilePath);
}

void KSDataManager::SetCharacterUnlocked(KSCharacterType type, std::string_view characterName) {
    // This guard makes the unlock safe to repeat: the count rises only on the first call for an
    // item. With nothing stored, the first pattern bought takes the count from 1 to 2.
    if (IsCharacterPurchased(characterName)) return;
    int defaultCount = 0;
    const std::string_view countKey = UnlockedCountKey(type, defaultCount);
    if (!countKey.empty()) SaveValue(countKey, hl::SaveFile::Load<int>(countKey, defaultCount, saveFilePath) + 1);
    SaveValue(characterName, true);
    CloudSetBool(characterName, true);
    // The catalogue holds its own copy of the ownership, which has to follow the save file. A name
    // that is not in the catalogue is still stored as owned.
    if (auto it = dicCharacterData_.find(std::string(characterName)); it != dicCharacterData_.end())
        it->second.isPurchased = true;
}

// Checks first, then records, unlocks, pays and drops the record, in that order. False means that
// no coins were taken and nothing was unlocked.
bool KSDataManager::BuyCharacter(KSCharacterType type, std::string_view characterName, int price) {
    if (IsCharacterPurchased(characterName)) {
        hl::LogWarning("{} is already owned; no coins are taken.", characterName);
        return false;
    }
    const int balance = GetCurrCoin();
    // A price of 0 is allowed, and so is one that takes the balance exactly to 0; a negative price
    // would add coins and is refused.
    if (price < 0 || balance < price) {
        hl::LogWarning("{} costs {} coins and the balance is {}; nothing is bought.", characterName, price, balance);
        return false;
    }
    int defaultCount = 0;
    const std::string_view countKey = UnlockedCountKey(type, defaultCount);
    // The values from before the purchase let the next launch see how far it got. With 500 coins
    // and a price of 200, a balance still at 500 means unpaid and one of 300 means paid.
    const nlohmann::json grant = {
        {"name", std::string(characterName)},
        {"type", static_cast<int>(type)},
        {"price", price},
        {"coinBefore", balance},
        {"countBefore", countKey.empty() ? 0 : hl::SaveFile::Load<int>(countKey, defaultCount, saveFilePath)}};
    // Durable before either half, so the next launch can finish whichever half a crash left undone.
    if (!hl::SaveFile::Save(strPendingCharacterBuy, grant.dump(), saveFilePath)) {
        hl::LogWarning("The purchase of {} cannot be recorded now; nothing is bought.", characterName);
        TellSaveProblemNow();
        return false;
    }
    HL_TRACE("save", {{"store", saveFilePath}, {"key", std::string(strPendingCharacterBuy)}});
    // The record on disk before the coins go, and both halves before it is dropped: the stores are
    // separate files, which a power cut could otherwise leave at different moments.
    hl::SaveFile::Flush();
    SetCharacterUnlocked(type, characterName);
    AddCoin(-price, "character");
    hl::SaveFile::Flush();
    hl::SaveFile::DeleteKey(strPendingCharacterBuy, saveFilePath);
    return true;
}

// Runs at each launch and returns at once when no purchase was cut short. Otherwise it completes
// both halves and never undoes one, since the record is written only after the checks have passed.
void KSDataManager::SettlePendingCharacterBuy() {
    if (!hl::SaveFile::KeyExists(strPendingCharacterBuy, saveFilePath)) return;
    const std::string text = hl::SaveFile::Load<std::string>(strPendingCharacterBuy, std::string(), saveFilePath);
    // With exceptions turned off, text that is not JSON gives a discarded value, which fails the
    // is_object test below.
    const nlohmann::json grant = nlohmann::json::parse(text, nullptr, false);
    // The defaults -2 and -1 fail their tests, so a missing type or price counts as damage just as
    // a negative one does.
    const bool whole = grant.is_object() && grant.contains("name") && grant["name"].is_string() &&
                       grant.value("type", -2) >= 0 && grant.value("price", -1) >= 0 && grant.contains("coinBefore") &&
                       grant.contains("countBefore");
    if (!whole) {
        hl::LogWarning("The unfinished character purchase record is damaged; it is dropped.");
        hl::SaveFile::DeleteKey(strPendingCharacterBuy, saveFilePath);
        return;
    }
    const std::string name = grant["name"].get<std::string>();
    const auto type = static_cast<KSCharacterType>(grant["type"].get<int>());
    const int price = grant["price"].get<int>();
    const int coinBefore = grant["coinBefore"].get<int>();
    hl::LogInfo("Finishing the purchase of {} that was cut short.", name);
    // The unlock: the count is written before the item, so setting both is safe to repeat.
    int defaultCount = 0;
    const std::string_view countKey = UnlockedCountKey(type, defaultCount);
    // An item already stored as owned has its count stored too, because the count is written
    // first. Otherwise the count is set from the recorded one, not raised, so a stop between the
    // two writes cannot count the item twice.
    if (!IsCharacterPurchased(name)) {
        if (!countKey.empty()) SaveValue(countKey, grant["countBefore"].get<int>() + 1);
        SaveValue(name, true);
    }
    // Sent again even when the item is already owned here, because the stop may have come before
    // the cloud was told; storing true twice changes nothing.
    CloudSetBool(name, true);
    if (auto it = dicCharacterData_.find(name); it != dicCharacterData_.end()) it->second.isPurchased = true;
    // The payment: one write, so the balance is either still the one before or already paid.
    const int now = GetCurrCoin();
    // For 500 coins and a price of 200: a balance of 500 is charged, 300 is left as already paid,
    // and any other, such as 800, is kept with a warning, as it cannot show whether the price was
    // taken.
    if (now == coinBefore) AddCoin(-price, "character");
    else if (now != coinBefore - price)
        hl::LogWarning("The balance {} matches neither side of the purchase of {}; it is kept.", now, name);
    // The finished purchase goes to disk before its record is dropped; in the other order a power
    // cut could lose both.
    hl::SaveFile::Flush();
    hl::SaveFile::DeleteKey(strPendingCharacterBuy, saveFilePath);
}

// Brings back items the cloud knows as owned and this machine does not. Nothing is taken away: an
// item owned here but absent from the cloud is skipped.
void KSDataManager::RestoreCharacters() {
    const std::vector<std::string> names = characterOrder_;
    for (const std::string& name : names) {
        auto it = dicCharacterData_.find(name);
        if (it == dicCharacterData_.end() || it->second.isPurchased) continue;
        if (CloudGetBool(name)) {
            it->second.isPurchased = true;
            // The unlock looks at the save file, not the entry, so the count still rises once.
            SetCharacterUnlocked(it->second.characterType, name);
        }
    }
}

int KSDataManager::GetCharacterPrice(KSCharacterType type) {
    switch (type) {
        case KSCharacterType::Flag: return CharacterFlagPrice;
        case KSCharacterType::Pattern: return CharacterPatternPrice;
        case KSCharacterType::Monster: return CharacterMonsterPrice;
        case KSCharacterType::Tail: return CharacterTailPrice;
        // None and End are not sold. A caller has to rule them out itself, because BuyCharacter
        // would accept the price of 0.
        default: return 0;
    }
}

// Fills the catalogue, its order and the name list of each kind from the sprites in the four
// folders. Ownership is read from the save file as each entry is added, so what is stored before
// this call shows up in it.
void KSDataManager::BuildCharacterCatalogue() {
    const std::string root = "Textures/Character/";
    auto patterns = hl::Resources::LoadAll<hl::Sprite>(root + std::string(KSConst::PatternFolderName));
    auto monsters = hl::Resources::LoadAll<hl::Sprite>(root + std::string(KSConst::MonsterFolderName));
    auto flags = hl::Resources::LoadAll<hl::Sprite>(root + std::string(KSConst::FlagFolderName));
    auto tails = hl::Resources::LoadAll<hl::Sprite>(root + std::string(KSConst::TailFolderName));

    // An odd pattern sprite at the end has no partner and is left out.
    const std::size_t patternCount = patterns.size() / 2;
    arrPatternCharacterName_.assign(patternCount, {});
    arrMonsterCharacterName_.assign(monsters.size(), {});
    arrFlagCharacterName_.assign(flags.size(), {});
    arrTailCharacterName_.assign(tails.size(), {});
    dicCharacterData_.clear();
    characterOrder_.clear();
    const std::size_t total = patternCount + monsters.size() + flags.size() + tails.size();
    dicCharacterData_.reserve(total);
    characterOrder_.reserve(total);

    auto add = [this](const std::string& name, KSCharacterType type, std::shared_ptr<hl::Sprite> sprite,
                      std::vector<std::shared_ptr<hl::Texture2D>> textures) {
        const bool owned = IsCharacterPurchased(name);
        // The order list gets a name only when the map accepted it, so it holds each catalogue
        // name once and RestoreCharacters visits each entry once.
        if (dicCharacterData_.emplace(name, KSCharacterData(type, std::move(sprite), std::move(textures), owned)).second)
            characterOrder_.push_back(name);
        else
            hl::LogWarning("Two characters are named {}; the second is left out.", name);
    };

    // One read of the save file for every character's ownership.
    hl::SaveFile::ReadTogether(saveFilePath, [&] {
        for (std::size_t i = 0; i < patternCount; ++i) {
            const auto& first = patterns[2 * i];
            const auto& second = patterns[2 * i + 1];
            // The pattern is named after its first sprite, with the folder name in front. The
            // first sprite is also its picture, while the textures of both are kept.
            std::string name = std::string(KSConst::PatternFolderName) + first->name();
            arrPatternCharacterName_[i] = name;
            add(name, KSCharacterType::Pattern, first, {first->texture, second->texture});
        }
        for (std::size_t i = 0; i < monsters.size(); ++i) {
            // Monsters alone go without a folder prefix. These names are save and cloud keys, so
            // adding one would cut players off from monsters they own.
            std::string name = monsters[i]->name();
            arrMonsterCharacterName_[i] = name;
            add(name, KSCharacterType::Monster, monsters[i], {monsters[i]->texture});
        }
        for (std::size_t i = 0; i < flags.size(); ++i) {
            std::string name = std::string(KSConst::FlagFolderName) + flags[i]->name();
            arrFlagCharacterName_[i] = name;
            add(name, KSCharacterType::Flag, flags[i], {flags[i]->texture});
        }
        for (std::size_t i = 0; i < tails.size(); ++i) {
            std::string name = std::string(KSConst::TailFolderName) + tails[i]->name();
            arrTailCharacterName_[i] = name;
            add(name, KSCharacterType::Tail, tails[i], {tails[i]->texture});
        }
    });
}

// ---- daily-reward keys ----

std::int64_t KSDataManager::GetDailyRewardStartDate(int index) {
    const std::string key = IndexedKey(strDailyRewardDatePrefix, index);
    const std::int64_t now = hl::Clock::Now().ticks;
    // The first read starts the wait: the current time is stored, so later reads measure from the
    // same moment instead of from their own.
    if (!hl::SaveFile::KeyExists(key, saveFilePath)) {
        SaveValue(key, now);
        return now;
    }
    // The default of -1 is outside the valid range, so a value that falls back to it is handled
    // like any other that is not a date.
    const auto stored = hl::SaveFile::Load<std::int64_t>(key, -1, saveFilePath);
    // The last tick of 9999-12-31 is the latest date-time there is.
    static const std::int64_t maxTicks = hl::DateTime::FromCivil(9999, 12, 31).ticks + hl::DateTime::TicksPerDay - 1;
    if (stored < 0 || stored > maxTicks) {
        hl::LogWarning("The start of daily reward {}'s wait ({}) is not a date; its wait starts now.", index, stored);
        SaveValue(key, now);
        return now;
    }
    return stored;
}
void KSDataManager::ReduceDailyRewardRemnantTime(int index, float reduceSeconds) {
    const hl::DateTime start{GetDailyRewardStartDate(index)};
    // Moving the start back shortens the wait: a start at 12:00 reduced by 1800 seconds becomes
    // 11:30, and the reward is ready half an hour sooner. If no start was stored, the read above
    // begins the wait now.
    SetDailyRewardStartDate(index, start.AddSeconds(-static_cast<double>(reduceSeconds)).ticks);
}
void KSDataManager::SetDailyRewardStartDate(int index, std::int64_t ticks) {
    SaveValue(IndexedKey(strDailyRewardDatePrefix, index), ticks);
}
void KSDataManager::SetTurnOnOffDailyRewardDelay(int index, bool on) {
    SaveValue(IndexedKey(strNotiDailyRewardTurnOnOffPrefix, index), on);
}
bool KSDataManager::IsTurnOnDailyRewardDelay(int index) {
    // A reminder counts as switched on until the player stores another choice.
    return hl::SaveFile::Load<bool>(IndexedKey(strNotiDailyRewardTurnOnOffPrefix, index), true, saveFilePath);
}
int KSDataManager::GetNotificationPermissionTypeValue() {
    return hl::SaveFile::Load<int>(strNotiPermissionType, -1, saveFilePath);
}
void KSDataManager::SetNotificationPermissionTypeValue(int value) { SaveValue(strNotiPermissionType, value); }
KSNotificationPermissionType KSDataManager::GetNotificationPermissionType() {
    const int v = GetNotificationPermissionTypeValue();
    // A stored number outside the enum's range reads as None instead of being cast to a value that
    // no switch knows. The default of -1 passes this test and is cast as it is.
    if (v < -1 || v >= static_cast<int>(KSNotificationPermissionType::End)) return KSNotificationPermissionType::None;
    return static_cast<KSNotificationPermissionType>(v);
}
void KSDataManager::SetNotificationPermissionType(KSNotificationPermissionType type) {
    SetNotificationPermissionTypeValue(static_cast<int>(type));
}
void KSDataManager::SetLocalNotificationId(int index, std::string_view id) {
    SaveValue(IndexedKey(strLocalNotiIdPrefix, index), std::string(id));
}
std::string KSDataManager::GetLocalNotificationId(int index) {
    // An empty id means that none has been stored for this index.
    return hl::SaveFile::Load<std::string>(IndexedKey(strLocalNotiIdPrefix, index), std::string(), saveFilePath);
}

HL_REGISTER_COMPONENT(KSDataManager);

}  // namespace game
