/*
 * Links the game to the platform's leaderboard and achievement service and copies the results into
 * KSDataManager and the UI. A successful sign-in starts a chain of two loads: the player's own
 * all-time score first, then the week's top rows, both through the one query object in
 * leaderboardScore. A successful score report starts the same chain again, unless
 * isLoadingLeaderboardData says a load is under way. Achievements are kept by id in
 * dicAchievement, which the submit methods consult so that completed ones are not sent again.
 */
#include "services/ks_game_service_manager.h"

#include <algorithm>

#include "data/ks_data_manager.h"
#include "ui/ks_ui_navi.h"
#include "ui/screens/ks_ui_result_panel.h"

namespace game {

namespace {

hl::GameService& Service() { return hl::GameServices::Current(); }

KSLeaderboardUserData ToUserData(const hl::LeaderboardScore& s) {
    // Clamped while still 64 bits wide, so a huge rank cannot wrap when narrowed to int.
    const int rank = static_cast<int>(std::clamp<std::int64_t>(s.rank, 0, KSGameServiceManager::MaxRank));
    return KSLeaderboardUserData{s.userId, s.alias, rank, s.value};
}

// A rank of -1 stands for no rank, as after signing out, so the lower bound here is -1 and not 0.
// Does nothing while the bar does not exist.
void ShowRankOnBar(std::int64_t rank) {
    if (KSUINaviContainer::Instance && KSUINaviContainer::Instance->rankContainer())
        KSUINaviContainer::Instance->rankContainer()->SetRank(
            static_cast<int>(std::clamp<std::int64_t>(rank, -1, std::numeric_limits<int>::max())));
}

void RefreshResultLeaderboard() {
    if (!KSUIResultPanel::Instance) return;
    if (auto* rows = KSUIResultPanel::Instance->GetComponentInChildren<KSUIResultLeaderboardContainer>(true))
        rows->UpdateItemData();
}

}  // namespace

void KSGameServiceManager::Create() { SignIn(); }

void KSGameServiceManager::OnApplicationQuit() {
    // The service's files close with the game, so nothing of the data folder stays open.
    hl::GameServices::Shutdown();
}

bool KSGameServiceManager::IsAuthenticated() const { return Service().isSignedIn(); }

bool KSGameServiceManager::IsAvailable() const {
    const hl::GameService& s = Service();
    return s.isAvailable() || s.isSignedIn();
}

// The query object is created only on success. Until then LoadUserBestScore returns at once, so no
// scores are loaded for a player who never signed in.
void KSGameServiceManager::SignIn() {
    Service().Authenticate([this](bool success, const std::string&) {
        if (!success) return;
        leaderboardScore = std::make_unique<hl::LeaderboardQuery>();
        leaderboardScore->boardId = std::string(leaderboardIDScore);
        if (!isLoadingLeaderboardData) LoadUserBestScore();
        LoadAchievements();
    });
}

void KSGameServiceManager::LoadUserBestScore() {
    if (!leaderboardScore) return;
    // One row is enough: the callback uses only the local player's entry and merely checks that
    // the list is not empty.
    leaderboardScore->maxResults = 1;
    leaderboardScore->timeScope = hl::LeaderboardTimeScope::AllTime;
    Service().LoadScores(*leaderboardScore, [this](const auto& scores, const auto& local, const std::string& error) {
        OnLoadGlobalTopScoresFinished(scores, local, error);
    });
    isLoadingLeaderboardData = true;
}

// First half of the chain. Without a local entry it stops here, so the weekly rows are not
// requested either.
void KSGameServiceManager::OnLoadGlobalTopScoresFinished(const std::vector<hl::LeaderboardScore>& scores,
                                                         const std::optional<hl::LeaderboardScore>& local,
                                                         const std::string& error) {
    isLoadingLeaderboardData = false;
    if (scores.empty() || !local) {
        // A board with no score yet is no fault (a new player); a failed load is.
        if (error.empty()) hl::LogInfo("Error. OnLoadGlobalTopScoresFinished :no score on the board yet");
        else hl::LogWarning("Error. OnLoadGlobalTopScoresFinished :{}", error);
        return;
    }
    KSDataManager* data = KSDataManager::Instance;
    if (data) {
        // The best score is only ever raised: with 500 stored and 800 on the board it becomes 800,
        // while a stored 900 stays.
        if (local->value > data->GetBestScore()) data->SetBestScore(local->value);
        // Equal scores pass too, because the rank can change while the score does not: a stored
        // 800 at rank 40 becomes 800 at rank 55 once others overtake. A lower score from the board
        // leaves the stored entry and the bar alone.
        if (local->value >= data->leaderboardLocalUserDataAllTime.score) {
            data->leaderboardLocalUserDataAllTime = ToUserData(*local);
            data->SaveLeaderboardLocalUserDataAllTime();
            ShowRankOnBar(local->rank);
        }
    }
    HL_TRACE("leaderboard", {{"what", "own"}, {"rank", local->rank}, {"score", local->value}});
    if (!leaderboardScore) return;
    // The same query is reused for the second load, so both fields that LoadUserBestScore set must
    // be overwritten.
    leaderboardScore->maxResults = KSDataManager::MaxLeaderboardUserDataCount;
    leaderboardScore->timeScope = hl::LeaderboardTimeScope::Week;
    Service().LoadScores(*leaderboardScore, [this](const auto& s, const auto& l, const std::string& e) {
        OnLoadWeeklyTopScoresFinished(s, l, e);
    });
    isLoadingLeaderboardData = true;
}

// Second half of the chain. An empty answer, failed or not, returns before the clear, so the
// previous weekly rows stay.
void KSGameServiceManager::OnLoadWeeklyTopScoresFinished(const std::vector<hl::LeaderboardScore>& scores,
                                                         const std::optional<hl::LeaderboardScore>&,
                                                         const std::string&) {
    isLoadingLeaderboardData = false;
    if (scores.empty()) return;
    KSDataManager* data = KSDataManager::Instance;
    if (!data) return;
    auto& weekly = data->lLeaderboardGlobalTopUserDataWeekly;
    weekly.clear();
    // Keeps the list within its maximum even if the service returns more rows than were asked for.
    const std::size_t n = std::min<std::size_t>(scores.size(), KSDataManager::MaxLeaderboardUserDataCount);
    for (std::size_t i = 0; i < n; ++i) weekly.push_back(ToUserData(scores[i]));
    nlohmann::json rows = nlohmann::json::array();
    for (const auto& w : weekly) rows.push_back({{"rank", w.rank}, {"score", w.score}});
    HL_TRACE("leaderboard", {{"what", "weekly"}, {"rows", rows}});
    RefreshResultLeaderboard();
}

// Without an available service the score is dropped, not queued. After a successful report the
// scores are loaded again, so the stored rank and the weekly rows can take the new score into
// account.
void KSGameServiceManager::ReportScore(std::int64_t score) {
    if (!IsAvailable()) return;
    HL_TRACE("leaderboard", {{"what", "report"}, {"score", score}});
    Service().ReportScore(leaderboardIDScore, score, [this](bool success, const std::string& error) {
        if (success) {
            if (!isLoadingLeaderboardData) LoadUserBestScore();
        } else {
            hl::LogWarning("Error= {}.", error);
        }
    });
}

// When the service is unavailable this only starts a sign-in; the board does not open afterwards,
// and the player has to ask again. ShowAchievements works the same way.
void KSGameServiceManager::ShowLeaderboardScore() {
    if (!IsAvailable()) {
        SignIn();
        return;
    }
    Service().ShowLeaderboard(leaderboardIDScore, hl::LeaderboardTimeScope::AllTime,
                              [](const std::string&) { hl::LogInfo("Closed leaderboard UI."); });
}

void KSGameServiceManager::ShowAchievements() {
    if (!IsAvailable()) {
        SignIn();
        return;
    }
    Service().ShowAchievements([](const std::string& error) {
        if (!error.empty()) hl::LogInfo("Error. ShowAchievements :{}", error);
    });
}

// Merges the list into dicAchievement: an entry with the same id is replaced, others stay. Null
// entries and those without an id are skipped, so lookups never meet an empty key from here.
void KSGameServiceManager::LoadAchievements() {
    Service().LoadAchievements([this](const auto& achievements, const std::string& error) {
        if (!achievements) {
            hl::LogWarning("Couldn't load achievement list with error = {}", error);
            return;
        }
        for (const auto& a : *achievements)
            if (a && !a->id.empty()) dicAchievement[a->id] = a;
    });
}

// An unknown id counts as not completed, so before the list has loaded a finished achievement can
// be submitted once more.
bool KSGameServiceManager::IsCompleted(std::string_view id) const {
    const auto it = dicAchievement.find(std::string(id));
    return it != dicAchievement.end() && it->second && it->second->completed;
}

// For goals that are either met or not: progress below 100 is ignored, and anything from 100 up is
// sent as exactly 100.
void KSGameServiceManager::SubmitOneShotAchievement(std::string_view id, double progress) {
    if (progress < 100 || IsCompleted(id)) return;
    SubmitAchievement(id, 100);
}

// Partial progress is sent as well, cut to 100 when the count has passed its goal.
void KSGameServiceManager::SubmitIncrementalAchievement(std::string_view id, double progress) {
    if (IsCompleted(id)) return;
    SubmitAchievement(id, std::min(progress, 100.0));
}

void KSGameServiceManager::SubmitAchievement(std::string_view id, double progress) {
    const std::string key(id);
    auto it = dicAchievement.find(key);
    // An achievement not in the loaded list is created on first use and kept, so later submissions
    // update the same object.
    if (it == dicAchievement.end()) it = dicAchievement.emplace(key, Service().CreateAchievement(id)).first;
    const std::shared_ptr<hl::Achievement> achievement = it->second;
    if (!achievement) return;
    achievement->percentCompleted = progress;
    HL_TRACE("achievement", {{"id", key}, {"percent", progress}});
    // The outcome is ignored; a failed report is neither logged nor retried here.
    Service().ReportProgress(achievement, [](bool, const std::string&) {});
}

void KSGameServiceManager::SubmitAchievementJumps(int jumpCount) {
    if (jumpCount >= JumpCountGoal && IsAvailable()) SubmitOneShotAchievement(achievementID100Jumps, 100);
}

// The count becomes a percentage of PlayCountGoal: half the goal sends 50, and twice the goal is
// cut from 200 to 100.
void KSGameServiceManager::SubmitAchievementPlayCount(double totalPlayCount) {
    if (IsAvailable()) SubmitIncrementalAchievement(achievementID100Times, totalPlayCount / PlayCountGoal * 100.0);
}

void KSGameServiceManager::SubmitAchievementPatternUnlock(int unlockCount) {
    SubmitIncrementalAchievement(achievementIDCharacterPattern, unlockCount / PatternCount * 100.0);
}

// Counted against the monsters the catalogue holds; with no catalogue loaded there is nothing to count against.
void KSGameServiceManager::SubmitAchievementMonsterUnlock(int unlockCount) {
    const KSDataManager* data = KSDataManager::Instance;
    const int total = data ? data->totalCharacterMonsterCount() : 0;
    if (total <= 0) return;
    // The cast keeps the fraction: 5 of 20 monsters gives 25, where integer division would give 0.
    SubmitIncrementalAchievement(achievementIDCharacterMonster, static_cast<double>(unlockCount) / total * 100.0);
}

void KSGameServiceManager::SubmitAchievementFlagUnlock(int unlockCount) {
    SubmitIncrementalAchievement(achievementIDCharacterFlag, unlockCount / FlagCount * 100.0);
}

void KSGameServiceManager::SubmitAchievementTailUnlock(int unlockCount) {
    SubmitIncrementalAchievement(achievementIDCharacterTail, unlockCount / TailCount * 100.0);
}

// Local leaderboard data is cleared only once the service confirms the sign-out; on failure
// everything stays. The emptied own entry is saved too, so the old rank does not return from the
// save, and the bar is reset even when there is no data manager.
void KSGameServiceManager::SignOut() {
    Service().SignOut([](bool success, const std::string&) {
        if (!success) return;
        KSDataManager* data = KSDataManager::Instance;
        if (data) {
            data->leaderboardLocalUserDataAllTime = data->emptyLeaderboardUserData;
            data->SaveLeaderboardLocalUserDataAllTime();
        }
        ShowRankOnBar(-1);
        if (data) data->ClearAllLeaderboardUserData();
    });
}

HL_REGISTER_COMPONENT(KSGameServiceManager);

}  // namespace game
