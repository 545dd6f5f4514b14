/*
 * A plain value type for one leaderboard row, with the two conversions nlohmann::json finds by
 * argument-dependent lookup; both use the same four keys.
 */
#pragma once
// One leaderboard entry: who, where and how much.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace game {

struct KSLeaderboardUserData {
    std::string userId;  // empty: none
    std::string userName;
    int rank = -1;
    std::int64_t score = -1;

    friend bool operator==(const KSLeaderboardUserData&, const KSLeaderboardUserData&) = default;
};

inline void to_json(nlohmann::json& j, const KSLeaderboardUserData& d) {
    j = {{"userId", d.userId}, {"userName", d.userName}, {"rank", d.rank}, {"score", d.score}};
}

// A missing key takes the field's default, but a key holding an incompatible type still throws.
inline void from_json(const nlohmann::json& j, KSLeaderboardUserData& d) {
    d.userId = j.value("userId", std::string());
    d.userName = j.value("userName", std::string());
    d.rank = j.value("rank", -1);
    d.score = j.value("score", static_cast<std::int64_t>(-1));
}

}  // namespace game
