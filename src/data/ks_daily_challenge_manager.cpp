/*
 * Draws the day's challenges from the local day number, tracks their progress in arrays indexed by
 * kind, and mirrors states, goals and progress into Preferences. Create either reloads the stored
 * challenges or draws new ones, and StartHomeBeginState draws again once the day has moved on.
 * During play, coins, jumps and scores raise the progress in memory; reaching the goal moves a
 * challenge from Ongoing to Success, and a claim moves it to End. StartPlayEndState writes out the
 * progress of challenges still Ongoing.
 */
#include "data/ks_daily_challenge_manager.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include <nlohmann/json.hpp>

#include "data/ks_data_manager.h"
#include "data/ks_grant_ledger.h"
#include "game/ks_game_manager.h"
#include "platform/save_file.h"
#include "services/ks_analytics_manager.h"
#include "ui/screens/ks_ui_daily_challenge_panel.h"

namespace game {

namespace {

// Sums are made in 64 bits and pinned to the int range here, so a huge score stops at the limit
// instead of wrapping to a negative number.
int ToInt32(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::string Name(KSChallengeType type) { return std::string(ToString(type)); }

int UserLevel() { return KSDataManager::Instance ? KSDataManager::Instance->GetUserLevel() : 1; }

// The day's draws come from their own source seeded by the day number, so whether challenges were
// due at a launch never shifts the game's other random draws (the same seed still replays a run).
class DayDraws {
public:
    // The same day number gives the same sequence of draws, whatever happened earlier in the
    // process.
    explicit DayDraws(int day) : state_(0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(static_cast<std::int64_t>(day))) {}
    // A uniform integer from lo up to but excluding hi.
    int Range(int lo, int hi) {
        // An empty range returns lo without using up a draw.
        if (hi <= lo) return lo;
        const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo);
        // Scales the top 32 bits of the draw to the span without a modulo. With lo 0, span 5 and
        // top bits equal to 2^31, the product is 2.5 times 2^32 and the shift leaves 2. The span
        // fits in 32 bits, so the product cannot overflow 64.
        return static_cast<int>(lo + static_cast<std::int64_t>((Next() >> 32) * span >> 32));
    }

private:
    // The state moves on by a fixed step and the mixing touches only the returned copy, so a
    // result depends on the seed and on how many draws came before it.
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::uint64_t state_;
};

void TellProgress(KSAnalyticsProgressStatus status, KSChallengeType type, int percent) {
    if (KSAnalyticsManager::Instance)
        KSAnalyticsManager::Instance->Progress(ToString(status), ToString(type), UserLevel(), percent);
}

}  // namespace

// ---- rules ----

int KSDailyChallengeManager::ComputeGoal(KSChallengeType type, int userLevel, int bestScore,
                                         const DrawInclusive& draw) {
    // Widened first, so that multiplying a large level by 100 cannot overflow an int.
    const std::int64_t level = userLevel;
    switch (type) {
        case KSChallengeType::ScoreDailyTotal: return ToInt32(100 * level + 1000);
        case KSChallengeType::ScoreDailyBest: {
            const std::int64_t goal = 100 * level;
            // Above level 1 the goal is held to ten points over the best score. Level 8 with a
            // best of 300 asks for 310 instead of 800; level 3 with a best of 500 keeps 300.
            const std::int64_t reachable = static_cast<std::int64_t>(bestScore) + 10;
            return ToInt32(goal > 100 && goal > reachable ? reachable : goal);
        }
        case KSChallengeType::CoinPlayTotal: return ToInt32(level + 5);
        // Low levels cap the draw: level 1 gets 2 whatever is drawn, and from level 4 on the cap
        // has no effect. The draw is made either way, so the sequence stays aligned.
        case KSChallengeType::ContinueDailyTotal: return ToInt32(std::min<std::int64_t>(draw(3, 5), level + 1));
        // At level 3 the goal lies between 530 and 572.
        case KSChallengeType::JumpDailyTotal: return ToInt32(level * draw(10, 24) + 500);
        default: return 1;
    }
}

std::optional<KSDailyChallengeManager::TodayTypes> KSDailyChallengeManager::ParseOrder(std::string_view text) {
    const std::size_t comma = text.find(',');
    // Exactly one comma is accepted, so there are always two parts to parse below.
    if (text.empty() || comma == std::string_view::npos || text.find(',', comma + 1) != std::string_view::npos)
        return std::nullopt;
    TodayTypes out{};
    const std::string_view parts[] = {text.substr(0, comma), text.substr(comma + 1)};
    for (int i = 0; i < TodayChallengeCount; ++i) {
        const std::string_view part = parts[i];
        int value = -1;
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        // The number must fill its whole part: "3,1" passes, while "3 ,1", "3," and "3,1x" are
        // refused. from_chars accepts a minus sign, hence the test for negative values, and it
        // reports overflow through ec.
        if (part.empty() || ec != std::errc() || end != part.data() + part.size() || value < 0 ||
            value >= ChallengeTypeCount)
            return std::nullopt;
        out[static_cast<std::size_t>(i)] = static_cast<KSChallengeType>(value);
    }
    // One kind twice would leave the screen one item short.
    if (out[0] == out[1]) return std::nullopt;
    return out;
}

int KSDailyChallengeManager::DayNumber(hl::DateTime localNow) { return ToInt32(localNow.DaysSince1970()); }

// The stored key contains the kind's text name, so changing what ToString returns would leave
// saved values under keys that are no longer read.
std::string KSDailyChallengeManager::StateKey(KSChallengeType type) {
    return std::string(strDailyChallengeStatePrefix) + Name(type);
}
std::string KSDailyChallengeManager::GoalKey(KSChallengeType type) {
    return std::string(strDailyChallengeGoalPrefix) + Name(type);
}
std::string KSDailyChallengeManager::OngoingKey(KSChallengeType type) {
    return std::string(strDailyChallengeOngoingPrefix) + Name(type);
}

// ---- start-up and rollover ----

void KSDailyChallengeManager::Create() {
    // Until this flag is set, the getters answer None, 1 and 0 in place of the arrays' contents.
    loaded_ = true;
    if (AreNewChallengesDue()) {
        CreateNewChallenges();
        return;
    }
    // The day is checked before the stored values, so leftovers from an earlier day are replaced
    // without a warning.
    const std::string orderText = hl::Preferences::GetString(strDailyChallengeTypeOrder);
    const auto order = ParseOrder(orderText);
    if (!order) {
        hl::LogWarning("The stored order of today's challenges (\"{}\") cannot be used; today's challenges are drawn again.",
                       orderText);
        CreateNewChallenges();
        return;
    }
    arrTodayChallengeType_ = *order;
    LoadChallengeGoals();
    // The arrays are filled before this check, and a bad value makes the redraw overwrite them
    // rather than being mended one by one.
    if (const std::string why = UnusableStoredValues(); !why.empty()) {
        hl::LogWarning("The stored daily challenges cannot be used ({}); today's challenges are drawn again.", why);
        CreateNewChallenges();
        return;
    }
    HL_TRACE("challenge", {{"action", "loaded"},
                           {"kinds", {Name(arrTodayChallengeType_[0]), Name(arrTodayChallengeType_[1])}},
                           {"goals", {GetChallengeGoalValue(arrTodayChallengeType_[0]), GetChallengeGoalValue(arrTodayChallengeType_[1])}},
                           {"progress", {GetChallengeOngoingValue(arrTodayChallengeType_[0]), GetChallengeOngoingValue(arrTodayChallengeType_[1])}},
                           {"states", {std::string(ToString(GetChallengeState(arrTodayChallengeType_[0]))),
                                       std::string(ToString(GetChallengeState(arrTodayChallengeType_[1])))}}});
}

bool KSDailyChallengeManager::AreNewChallengesDue() const {
    std::optional<int> stored;
    // An absent key stays distinct from a stored day 0, and absence alone makes a draw due. With
    // 20000 stored, 20001 is due, while 20000 and 19999 are not.
    if (hl::Preferences::HasKey(strDailyChallengeDays)) stored = hl::Preferences::GetInt(strDailyChallengeDays, 0);
    return IsDue(stored, DayNumber(hl::Clock::Now()));
}

// Replaces the whole set: clearing the states first also drops a Success that was never claimed.
// The kinds are chosen before the goals because both use the same sequence of draws.
void KSDailyChallengeManager::CreateNewChallenges() {
    // 1.
    for (int i = 0; i < ChallengeTypeCount; ++i) SetChallengeState(static_cast<KSChallengeType>(i), KSChallengeState::None);
    // A second draw on the same day picks the same kinds again; goals can differ only through a
    // changed level or best score, and progress restarts at 0.
    DayDraws draws(DayNumber(hl::Clock::Now()));
    // 2.
    std::array<KSChallengeType, ChallengeTypeCount> pool{};
    int poolSize = ChallengeTypeCount;
    for (int i = 0; i < ChallengeTypeCount; ++i) pool[static_cast<std::size_t>(i)] = static_cast<KSChallengeType>(i);
    for (int i = 0; i < TodayChallengeCount; ++i) {
        const int index = draws.Range(0, poolSize);
        const KSChallengeType picked = pool[static_cast<std::size_t>(index)];
        // Closes the gap left by the picked kind so it cannot be drawn twice. From 0,1,2,3,4 with
        // index 1, kind 1 is taken and 0,2,3,4 remain, with poolSize 4 for the next draw.
        std::copy(pool.begin() + index + 1, pool.begin() + poolSize, pool.begin() + index);
        --poolSize;
        arrTodayChallengeType_[static_cast<std::size_t>(i)] = picked;
        SetChallengeState(picked, KSChallengeState::Ongoing);
    }
    // 3.
    hl::Preferences::SetString(strDailyChallengeTypeOrder,
                               std::to_string(static_cast<int>(arrTodayChallengeType_[0])) + "," +
                                   std::to_string(static_cast<int>(arrTodayChallengeType_[1])));
    // 4.
    const int level = UserLevel();
    const int best = KSDataManager::Instance ? ToInt32(KSDataManager::Instance->GetBestScore()) : 0;
    // 5. member order, so the random draws come in a fixed order whatever today's order is
    const DrawInclusive draw = [&draws](int lo, int hi) { return draws.Range(lo, hi + 1); };
    for (int i = 0; i < ChallengeTypeCount; ++i) {
        const auto type = static_cast<KSChallengeType>(i);
        if (GetChallengeState(type) != KSChallengeState::Ongoing) continue;
        dicChallengeTypeGoal_[Slot(type)] = ComputeGoal(type, level, best, draw);
        hl::Preferences::SetInt(GoalKey(type), dicChallengeTypeGoal_[Slot(type)]);
        dicChallengeTypeOngoing_[Slot(type)] = 0;
        hl::Preferences::SetInt(OngoingKey(type), 0);
    }
    // 6.
    hl::Preferences::SetInt(strDailyChallengeDays, DayNumber(hl::Clock::Now()));
    // One save covers the whole draw; the day number is set after the states, order, goals and
    // progress it vouches for.
    hl::Preferences::Save();
    HL_TRACE("challenge", {{"action", "drawn"},
                           {"day", DayNumber(hl::Clock::Now())},
                           {"kinds", {Name(arrTodayChallengeType_[0]), Name(arrTodayChallengeType_[1])}},
                           {"goals", {GetChallengeGoalValue(arrTodayChallengeType_[0]), GetChallengeGoalValue(arrTodayChallengeType_[1])}}});
}

void KSDailyChallengeManager::LoadChallengeGoals() {
    for (int i = 0; i < ChallengeTypeCount; ++i) {
        const auto type = static_cast<KSChallengeType>(i);
        // A missing state reads as -1, which is None. The defaults for goal and progress, 1 and 0,
        // pass the later check, so a kind that has not been drawn yet needs no stored entries.
        const int state = hl::Preferences::GetInt(StateKey(type), -1);
        dicChallengeTypeState_[Slot(type)] = static_cast<KSChallengeState>(state);
        dicChallengeTypeGoal_[Slot(type)] = hl::Preferences::GetInt(GoalKey(type), 1);
        dicChallengeTypeOngoing_[Slot(type)] = hl::Preferences::GetInt(OngoingKey(type), 0);
    }
}

std::string KSDailyChallengeManager::UnusableStoredValues() const {
    for (int i = 0; i < ChallengeTypeCount; ++i) {
        const auto type = static_cast<KSChallengeType>(i);
        const int state = static_cast<int>(dicChallengeTypeState_[Slot(type)]);
        const bool today = type == arrTodayChallengeType_[0] || type == arrTodayChallengeType_[1];
        if (state < -1 || state > 2) return fmt::format("{} has the state {}", Name(type), state);
        // Catches both mismatches in one comparison: a kind of today with state -1 gives true ==
        // true, and a kind not of today with state 1 gives false == false.
        if (today == (state == -1))
            return fmt::format("{} is {}one of today's but its state is {}", Name(type), today ? "" : "not ",
                               ToString(static_cast<KSChallengeState>(state)));
        if (dicChallengeTypeGoal_[Slot(type)] < 1)
            return fmt::format("{} has the goal {}", Name(type), dicChallengeTypeGoal_[Slot(type)]);
        if (dicChallengeTypeOngoing_[Slot(type)] < 0)
            return fmt::format("{} has the progress {}", Name(type), dicChallengeTypeOngoing_[Slot(type)]);
    }
    return {};
}

// ---- state broadcasts ----

void KSDailyChallengeManager::StartHomeBeginState() {
    // Has to come before the loop, so that the start events below describe the new day's
    // challenges.
    if (AreNewChallengesDue()) CreateNewChallenges();
    for (int i = 0; i < ChallengeTypeCount; ++i) {
        const auto type = static_cast<KSChallengeType>(i);
        // Zero progress stands for not started, so the start event is sent again on each return
        // home until some progress is made.
        if (GetChallengeState(type) == KSChallengeState::Ongoing && GetChallengeOngoingValue(type) == 0)
            TellProgress(KSAnalyticsProgressStatus::Start, type, 0);
    }
    // The running coin total is cleared here and not when play begins, so it carries on through a
    // continued run.
    currCoinPlayTotal_ = 0;
}

void KSDailyChallengeManager::StartPlayBeginState() {
    // A continueCount of 0 means a fresh run, which has no carried score to take back.
    if (!KSGameManager::Instance || KSGameManager::Instance->continueCount == 0) return;
    AddProgress(KSChallengeType::ContinueDailyTotal, 1);
    // The carried score is added again in full at this run's PlayEnd, so it counts once.
    if (GetChallengeState(KSChallengeType::ScoreDailyTotal) == KSChallengeState::Ongoing) {
        const int score = KSDataManager::Instance ? ToInt32(KSDataManager::Instance->GetCurrentScore()) : 0;
        int& progress = dicChallengeTypeOngoing_[Slot(KSChallengeType::ScoreDailyTotal)];
        // If a run ended at 40, progress holds 40; continuing takes it to 0, and ending at 65 adds
        // 65, for a total of 65 rather than 105. The lowered value stays in memory and is not
        // stored at this point.
        progress = ToInt32(static_cast<std::int64_t>(progress) - score);
    }
}

void KSDailyChallengeManager::StartPlayEndState() {
    const int s = KSDataManager::Instance ? ToInt32(KSDataManager::Instance->GetCurrentScore()) : 0;
    AddProgress(KSChallengeType::ScoreDailyTotal, s);
    // This kind keeps the highest single score instead of a sum: with progress 300, a run of 250
    // changes nothing and a run of 350 sets 350.
    if (GetChallengeState(KSChallengeType::ScoreDailyBest) == KSChallengeState::Ongoing &&
        GetChallengeOngoingValue(KSChallengeType::ScoreDailyBest) < s) {
        dicChallengeTypeOngoing_[Slot(KSChallengeType::ScoreDailyBest)] = s;
        if (s >= GetChallengeGoalValue(KSChallengeType::ScoreDailyBest)) SetStateSuccess(KSChallengeType::ScoreDailyBest);
    }
    for (int i = 0; i < ChallengeTypeCount; ++i) {
        const auto type = static_cast<KSChallengeType>(i);
        // The additions above may just have moved a challenge to Success, so the state is read
        // again here.
        if (GetChallengeState(type) != KSChallengeState::Ongoing) continue;
        StoreProgress(type);
        if (KSUIDailyChallengeContentContainer::Instance)
            KSUIDailyChallengeContentContainer::Instance->SetChallengeOngoingValue(type, GetChallengeOngoingValue(type),
                                                                                   GetChallengeGoalValue(type));
    }
}

void KSDailyChallengeManager::UpdatePlayCoin(int value) {
    if (GetChallengeState(KSChallengeType::CoinPlayTotal) != KSChallengeState::Ongoing) return;
    currCoinPlayTotal_ = ToInt32(static_cast<std::int64_t>(currCoinPlayTotal_) + value);
    int& progress = dicChallengeTypeOngoing_[Slot(KSChallengeType::CoinPlayTotal)];
    // Progress follows the highest running total reached. If 7 was reached earlier, a total of 6
    // leaves it alone and a total of 8 raises it to 8; a negative value lowers the running total
    // but not the progress.
    if (currCoinPlayTotal_ > progress) {
        progress = currCoinPlayTotal_;
        if (progress >= GetChallengeGoalValue(KSChallengeType::CoinPlayTotal)) SetStateSuccess(KSChallengeType::CoinPlayTotal);
    }
}

void KSDailyChallengeManager::UpdateJump() { AddProgress(KSChallengeType::JumpDailyTotal, 1); }

void KSDailyChallengeManager::AddProgress(KSChallengeType type, int amount) {
    // Callers can report jumps and scores without knowing today's kinds, because a kind that is
    // not Ongoing is ignored. Once the goal is met the state leaves Ongoing, so success is
    // announced once per challenge.
    if (GetChallengeState(type) != KSChallengeState::Ongoing) return;
    int& progress = dicChallengeTypeOngoing_[Slot(type)];
    progress = ToInt32(static_cast<std::int64_t>(progress) + amount);
    if (progress >= GetChallengeGoalValue(type)) SetStateSuccess(type);
}

void KSDailyChallengeManager::StoreProgress(KSChallengeType type) {
    hl::Preferences::SetInt(OngoingKey(type), GetChallengeOngoingValue(type));
    HL_TRACE("challenge", {{"action", "progress"},
                           {"kind", Name(type)},
                           {"progress", GetChallengeOngoingValue(type)},
                           {"goal", GetChallengeGoalValue(type)}});
}

void KSDailyChallengeManager::SetStateSuccess(KSChallengeType type) {
    // The state changes before the screen and the analytics are told, so code they call already
    // sees Success.
    SetChallengeState(type, KSChallengeState::Success);
    HL_TRACE("challenge", {{"action", "success"}, {"kind", Name(type)}, {"progress", GetChallengeOngoingValue(type)},
                           {"goal", GetChallengeGoalValue(type)}});
    if (KSUIDailyChallengeContentContainer::Instance)
        KSUIDailyChallengeContentContainer::Instance->SetChallengeState(type, KSChallengeState::Success);
    TellProgress(KSAnalyticsProgressStatus::Complete, type, 100);
}

// ---- values ----

void KSDailyChallengeManager::SetChallengeState(KSChallengeType type, KSChallengeState state) {
    // The kind is used as an array index, so a value outside the known kinds must stop here.
    if (!IsKind(type)) return;
    // A state set before Create has run can then be read back through the getters.
    loaded_ = true;
    dicChallengeTypeState_[Slot(type)] = state;
    hl::Preferences::SetInt(StateKey(type), static_cast<int>(state));
}

KSChallengeState KSDailyChallengeManager::GetChallengeState(KSChallengeType type) const {
    if (!loaded_ || !IsKind(type)) return KSChallengeState::None;
    return dicChallengeTypeState_[Slot(type)];
}

int KSDailyChallengeManager::GetChallengeGoalValue(KSChallengeType type) const {
    // The fallback goal of 1 together with the fallback progress of 0 never looks like a reached
    // goal.
    return IsKind(type) && loaded_ ? dicChallengeTypeGoal_[Slot(type)] : 1;
}

int KSDailyChallengeManager::GetChallengeOngoingValue(KSChallengeType type) const {
    return IsKind(type) && loaded_ ? dicChallengeTypeOngoing_[Slot(type)] : 0;
}

bool KSDailyChallengeManager::ClaimChallengeReward(KSChallengeType type) {
    KSDataManager* data = KSDataManager::Instance;
    if (!data || GetChallengeState(type) != KSChallengeState::Success) return false;
    // The grant carries the day the challenge was drawn, so a claim made after midnight, before a
    // new draw, still belongs to the earlier day.
    const int day = hl::Preferences::GetInt(strDailyChallengeDays, DayNumber(hl::Clock::Now()));
    // Payment comes before the state change, so a refusal leaves Success in place and the claim
    // can be tried again. Finish follows only once End has been saved; keep this order.
    if (!KSGrantLedger::PayChallenge(*data, type, day, KSDataManager::DailyChallengeItemClearCoinCount)) return false;
    SetChallengeState(type, KSChallengeState::End);
    hl::Preferences::Save();
    KSGrantLedger::Finish(*data, KSGrantLedger::ChallengeGrantKey(type));
    HL_TRACE("challenge", {{"action", "claim"}, {"kind", Name(type)}, {"coins", KSDataManager::DailyChallengeItemClearCoinCount}});
    return true;
}

HL_REGISTER_COMPONENT(KSDailyChallengeManager);

}  // namespace game
