/*
 * Gives progression tests a fixed morning, a notification service that only records, and a trace
 * file to read back. SetUp puts these in place but doesn't launch the game, so a test can first
 * store challenges and then call Launch. What the game does afterwards shows up in the recorder's
 * lists and counters or as JSON lines in the trace, which the helpers filter by event.
 */
#pragma once
// The spine fixture with a set clock, a notification service the test reads, stored challenges
// written before launch, and the trace lines of one event.
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../game/spine_fixture.h"
#include "data/ks_daily_challenge_manager.h"
#include "platform/native_services.h"
#include "platform/save_file.h"

namespace game::test {

class RecordingNotifications : public hl::LocalNotificationService {
public:
    struct Scheduled {
        std::string id;
        hl::LocalNotification notification;
    };
    std::vector<Scheduled> scheduled;
    std::vector<std::string> cancelled;
    int registered = 0;
    int cleared = 0;

    void ClearDeliveredNotifications() override { ++cleared; }
    void RegisterForNotifications(int) override { ++registered; }
    // Ids are "1", "2" and so on in the order of scheduling. Cancelling only notes the id and
    // leaves this list as it is, so tests see everything that was ever scheduled.
    std::string ScheduleLocalNotification(const hl::LocalNotification& n) override {
        scheduled.push_back({std::to_string(nextId_++), n});
        return scheduled.back().id;
    }
    void CancelLocalNotification(std::string_view id) override { cancelled.emplace_back(id); }

private:
    int nextId_ = 1;
};

class ProgressionTest : public SpineTest {
protected:
    static constexpr const char* Morning = "2026-12-22T10:00:00";

    void SetUp() override {
        SpineTest::SetUp();
        hl::Clock::Set(*hl::DateTime::Parse(Morning));
        hl::LocalNotificationService::SetCurrent(&notifications);
        hl::Trace::Open((dir / "trace.jsonl").string());
    }
    void TearDown() override {
        // The base goes first, while the recorder and the trace are still in place for whatever
        // the shutdown does. The recorder is then taken out, because it dies with this fixture and
        // the service pointer must not outlive it.
        SpineTest::TearDown();
        hl::Trace::Close();
        hl::LocalNotificationService::SetCurrent(nullptr);
        hl::Clock::UseSystemClock();
    }

    static int Today() { return KSDailyChallengeManager::DayNumber(hl::Clock::Now()); }

    // Today's challenges as a previous launch would have stored them; every other kind is None.
    void StoreChallenges(int day, KSChallengeType first, KSChallengeType second, KSChallengeState state, int goal,
                         int progress) {
        // Call before Launch. Both kinds get the same state, goal and progress, and the order
        // string lists first before second.
        hl::SaveFile::SetDataDirectory(dir);
        hl::Preferences::SetInt(KSDailyChallengeManager::strDailyChallengeDays, day);
        hl::Preferences::SetString(KSDailyChallengeManager::strDailyChallengeTypeOrder,
                                   std::to_string(static_cast<int>(first)) + "," + std::to_string(static_cast<int>(second)));
        for (int i = 0; i < ChallengeTypeCount; ++i) {
            const auto t = static_cast<KSChallengeType>(i);
            const bool today = t == first || t == second;
            hl::Preferences::SetInt(KSDailyChallengeManager::StateKey(t), today ? static_cast<int>(state) : -1);
            hl::Preferences::SetInt(KSDailyChallengeManager::GoalKey(t), goal);
            hl::Preferences::SetInt(KSDailyChallengeManager::OngoingKey(t), progress);
        }
        // Closed so that the launch opens the files itself instead of finding them already open.
        hl::SaveFile::CloseAll();
    }

    static KSDailyChallengeManager& challenges() { return *KSDailyChallengeManager::Instance; }

    std::vector<nlohmann::json> TraceOf(std::string_view event) const {
        std::vector<nlohmann::json> out;
        std::ifstream in(dir / "trace.jsonl");
        for (std::string line; std::getline(in, line);) {
            // Lines that don't parse come back as discarded values and are skipped, not thrown.
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_object() && j.value("event", "") == event) out.push_back(j);
        }
        return out;
    }
    // Counts the "Progress" analytics events in the trace that have this status and challenge
    // kind.
    int AnalyticsProgressCount(std::string_view status, std::string_view kind) const {
        int n = 0;
        for (const auto& j : TraceOf("analytics"))
            if (j.value("name", "") == "Progress" && j.value("status", "") == status &&
                j["params"].value("ChallengeType", "") == kind)
                ++n;
        return n;
    }

    RecordingNotifications notifications;
};

}  // namespace game::test
