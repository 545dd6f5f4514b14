#pragma once
// Two challenges a day, drawn from five kinds, with goals scaled by the player's level; progress comes
// from the state broadcasts, the coin store and the character's jumps; a reached goal is claimed once
// on the daily challenge screen for 100 coins.
//
// Contract:
// - New challenges are drawn only at Create (launch) and StartHomeBeginState, when the local day number
//   has passed the stored one; a clock set back draws nothing until the day passes the stored one again.
// - States are stored as they change, progress at PlayEnd (and as 0 when drawn).
// - The rules (goals, the stored order, the day number) are static and take their random draw, so
//   tests drive them with tables.
// - Stored values that cannot be right (order, a state outside -1..2, a goal below 1, a progress
//   below 0) redraw the day's challenges with one warning.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "data/ks_progression_types.h"
#include "platform/engine.h"

namespace game {

class KSDailyChallengeManager : public hl::SingletonComponent<KSDailyChallengeManager> {
public:
    static constexpr int TodayChallengeCount = 2;
    static constexpr std::string_view strDailyChallengeDays = "daily_c_d";
    static constexpr std::string_view strDailyChallengeTypeOrder = "daily_c_to";
    static constexpr std::string_view strDailyChallengeStatePrefix = "daily_c_st";
    static constexpr std::string_view strDailyChallengeGoalPrefix = "daily_c_gl";
    static constexpr std::string_view strDailyChallengeOngoingPrefix = "daily_c_og";

    using TodayTypes = std::array<KSChallengeType, TodayChallengeCount>;
    // A uniform integer from min to max, both included.
    using DrawInclusive = hl::Function<int(int minInclusive, int maxInclusive)>;

    const TodayTypes& arrTodayChallengeType() const { return arrTodayChallengeType_; }
    int currCoinPlayTotal() const { return currCoinPlayTotal_; }

    void Create();
    void StartHomeBeginState();
    void StartPlayBeginState();
    void StartPlayEndState();
    void UpdatePlayCoin(int value);
    void UpdateJump();

    void SetChallengeState(KSChallengeType type, KSChallengeState state);
    KSChallengeState GetChallengeState(KSChallengeType type) const;
    int GetChallengeGoalValue(KSChallengeType type) const;
    int GetChallengeOngoingValue(KSChallengeType type) const;

    // Pays a challenge in state Success and stores End, as one durable step; false (nothing changes)
    // for any other state or when the coins cannot be stored.
    bool ClaimChallengeReward(KSChallengeType type);

    // ---- rules ----
    static int ComputeGoal(KSChallengeType type, int userLevel, int bestScore, const DrawInclusive& draw);
    // Today's kinds from "daily_c_to": two different whole numbers 0 to 4 joined by ",".
    static std::optional<TodayTypes> ParseOrder(std::string_view text);
    static int DayNumber(hl::DateTime localNow);
    static bool IsDue(std::optional<int> storedDay, int today) { return !storedDay || today - *storedDay > 0; }

    static std::string StateKey(KSChallengeType type);
    static std::string GoalKey(KSChallengeType type);
    static std::string OngoingKey(KSChallengeType type);

private:
    bool AreNewChallengesDue() const;
    void CreateNewChallenges();
    void LoadChallengeGoals();
    // Why the stored values cannot be today's challenges, or empty when they can.
    std::string UnusableStoredValues() const;
    void SetStateSuccess(KSChallengeType type);
    void AddProgress(KSChallengeType type, int amount);
    void StoreProgress(KSChallengeType type);
    static std::size_t Slot(KSChallengeType type) { return static_cast<std::size_t>(type); }
    static bool IsKind(KSChallengeType type) {
        return static_cast<int>(type) >= 0 && static_cast<int>(type) < ChallengeTypeCount;
    }

    TodayTypes arrTodayChallengeType_{KSChallengeType::None, KSChallengeType::None};
    std::array<KSChallengeState, ChallengeTypeCount> dicChallengeTypeState_{};
    std::array<int, ChallengeTypeCount> dicChallengeTypeGoal_{};
    std::array<int, ChallengeTypeCount> dicChallengeTypeOngoing_{};
    bool loaded_ = false;
    int currCoinPlayTotal_ = 0;
};

}  // namespace game
