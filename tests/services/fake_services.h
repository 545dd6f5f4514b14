/*
 * Lets a test decide when and how the platform services answer. Calls are noted in public fields
 * at once, while their completions wait: those of the game service in `pending` until Flush, the
 * one of the analytics repair in `pendingFix` until FinishFix. Sign-in results, scores and
 * achievements are looked up when the answer is given, so a test can still change them after the
 * call.
 */
#pragma once
// Doubles of the analytics and game services that record what the game sends and answer when the
// test says so.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/analytics_sdk.h"
#include "platform/game_service.h"

namespace game::test {

class FakeAnalytics : public hl::AnalyticsSdk {
public:
    struct Event {
        std::string name;
        nlohmann::json params;
    };
    std::vector<Event> events;
    hl::AnalyticsDependencyStatus status = hl::AnalyticsDependencyStatus::Available;
    hl::AnalyticsDependencyStatus statusAfterFix = hl::AnalyticsDependencyStatus::Available;
    bool collecting = false;
    int collectionCalls = 0;
    // Holds a single completion: a second request before FinishFix replaces the first.
    hl::Function<void()> pendingFix;

    hl::AnalyticsDependencyStatus CheckDependencies() override { return status; }
    void FixDependenciesAsync(hl::Function<void()> done) override { pendingFix = std::move(done); }
    void FinishFix() {
        // The status changes before the callback runs, so a callback that checks again sees the
        // new one. The slot is emptied first too, which lets the callback ask for another repair
        // without losing it.
        status = statusAfterFix;
        auto done = std::move(pendingFix);
        pendingFix = nullptr;
        if (done) done();
    }
    void SetAnalyticsCollectionEnabled(bool enabled) override {
        collecting = enabled;
        ++collectionCalls;
    }
    bool collectionEnabled() const override { return collecting; }
    void LogEvent(std::string_view name, std::span<const hl::AnalyticsParameter> params) override {
        // Starts as an object, so an event without parameters is {} and not null. The visit keeps
        // each value's own type, and a repeated name keeps the last value.
        nlohmann::json j = nlohmann::json::object();
        for (const auto& p : params) std::visit([&](const auto& v) { j[p.name] = v; }, p.value);
        events.push_back({std::string(name), j});
    }
};

class FakeGameService : public hl::GameService {
public:
    bool available = false;
    bool signedIn = false;
    bool authSucceeds = true;
    int authCalls = 0;
    std::vector<std::int64_t> scoreReports;
    std::vector<hl::LeaderboardQuery> loads;
    std::vector<std::pair<std::string, double>> progressReports;
    int leaderboardShows = 0, achievementShows = 0;
    std::vector<std::shared_ptr<hl::Achievement>> held;  // what LoadAchievements answers
    std::vector<std::function<void()>> pending;

    // Answers every call made so far (and those they make, in later rounds).
    void Flush() {
        // The list is moved out before it is run, because callbacks may append to `pending`. Eight
        // rounds bound a chain that keeps calling; what is left then stays queued.
        for (int round = 0; round < 8 && !pending.empty(); ++round) {
            auto now = std::move(pending);
            pending.clear();
            for (auto& f : now) f();
        }
    }
    // Next LoadScores answers (all-time, then weekly...); empty list = no scores.
    std::vector<std::vector<hl::LeaderboardScore>> scoreAnswers;
    std::vector<std::optional<hl::LeaderboardScore>> localAnswers;

    bool isAvailable() const override { return available; }
    bool isSignedIn() const override { return signedIn; }
    void Authenticate(Done done) override {
        ++authCalls;
        pending.push_back([this, done]() mutable {
            // Set before the callback, which may ask isSignedIn. A failed sign-in also ends an
            // earlier session.
            signedIn = authSucceeds;
            done(authSucceeds, authSucceeds ? "" : "offline");
        });
    }
    void SignOut(Done done) override {
        pending.push_back([this, done]() mutable {
            signedIn = false;
            done(true, "");
        });
    }
    void LoadScores(const hl::LeaderboardQuery& q, ScoresDone done) override {
        loads.push_back(q);
        // The answer is chosen by the call's place in `loads`, so a test that shortens `loads`
        // also moves the next index. Past the end of the lists the answer is no scores and no
        // error.
        const std::size_t i = loads.size() - 1;
        pending.push_back([this, done, i]() mutable {
            const auto scores = i < scoreAnswers.size() ? scoreAnswers[i] : std::vector<hl::LeaderboardScore>{};
            const auto local = i < localAnswers.size() ? localAnswers[i] : std::nullopt;
            done(scores, local, "");
        });
    }
    void ReportScore(std::string_view, std::int64_t score, Done done) override {
        scoreReports.push_back(score);
        pending.push_back([done]() mutable { done(true, ""); });
    }
    void LoadAchievements(AchievementsDone done) override {
        pending.push_back([this, done]() mutable { done(held, ""); });
    }
    std::shared_ptr<hl::Achievement> CreateAchievement(std::string_view id) override {
        return std::make_shared<hl::Achievement>(hl::Achievement{std::string(id), false, 0});
    }
    void ReportProgress(const std::shared_ptr<hl::Achievement>& a, Done done) override {
        progressReports.emplace_back(a->id, a->percentCompleted);
        // Completion shows on the caller's object at once, before Flush delivers the callback.
        if (a->percentCompleted >= 100) a->completed = true;
        pending.push_back([done]() mutable { done(true, ""); });
    }
    void ShowLeaderboard(std::string_view, hl::LeaderboardTimeScope, Closed) override { ++leaderboardShows; }
    void ShowAchievements(Closed) override { ++achievementShows; }
};

}  // namespace game::test
