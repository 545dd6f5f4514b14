/*
 * Fills the leaderboard and achievement screens from the service's own loads and drives the chosen
 * service from the engine's frame loop. Opening a screen starts a load, and its result is put on
 * the screen in a later callback if a screen of that kind is still showing. A single frame hook
 * looks up the chosen service at each use, so the service can be replaced without attaching again.
 */
#include "platform/local/game_service/desktop_service.h"

#include <chrono>
#include <thread>

#include "platform/engine.h"
#include "platform/engine/input.h"

namespace hl::gameservice {

bool DesktopGameService::Drain(int maxMilliseconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMilliseconds);
    while (true) {
        // Ticks before looking at the clock, so even a limit of 0 gives one turn. Both the
        // completion queue and the network must be quiet to count as done.
        Tick();
        if (queue_.empty() && idle()) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void DesktopGameService::ShowLeaderboard(std::string_view boardId, LeaderboardTimeScope timeScope, Closed onClose) {
    // The board is remembered first because LoadScreenBoard reads it, now and whenever the player
    // picks another time scope.
    screenBoard_ = std::string(boardId);
    screens_.OpenLeaderboard(timeScope, std::move(onClose));
    screens_.onScopeChosen = [this](LeaderboardTimeScope s) { LoadScreenBoard(s); };
    LoadScreenBoard(timeScope);
}

void DesktopGameService::LoadScreenBoard(LeaderboardTimeScope scope) {
    LeaderboardQuery q{screenBoard_, ServiceScreens::TopCount, scope};
    LoadScores(q, [this, scope](const std::vector<LeaderboardScore>& top, const std::optional<LeaderboardScore>& own,
                                const std::string& error) {
        // The player may have closed or switched the screen while the load was under way; such a
        // late result is dropped.
        if (screens_.kind() != ServiceScreens::Kind::Leaderboard) return;
        screens_.SetBoard(scope, BoardRows{top, own, true, error});
    });
}

void DesktopGameService::ShowAchievements(Closed onClose) {
    screens_.OpenAchievements(std::move(onClose));
    LoadAchievements([this](const std::optional<std::vector<std::shared_ptr<Achievement>>>& loaded, const std::string& error) {
        if (screens_.kind() != ServiceScreens::Kind::Achievements) return;
        // Every achievement of the catalogue, with the progress the service holds.
        std::vector<Achievement> rows;
        // The catalogue sets the rows and their order, so an achievement with no stored progress
        // still shows, at 0 percent.
        for (const AchievementInfo& info : AchievementCatalogue()) {
            Achievement row{info.id, false, 0};
            if (loaded)
                for (const auto& a : *loaded)
                    if (a && a->id == info.id) row = *a;
            rows.push_back(row);
        }
        screens_.SetAchievements(std::move(rows), loaded ? std::string() : error);
    });
}

// ---- the frame hook: one per engine, ticking whichever service is chosen ----

namespace {

class FrameHook final : public FramePhaseListener, public InputEventFilter {
public:
    void OnBeforeRender() override {
        if (DesktopGameService* s = ChosenDesktop()) {
            // Ticking first lets a result delivered in this frame be drawn in the same frame.
            s->Tick();
            s->screens().Draw();
        }
    }
    void FilterInputEvents(std::vector<InputEvent>& events) override {
        if (DesktopGameService* s = ChosenDesktop()) s->screens().Filter(events);
    }
    void Attach() {
        // Detaching first keeps a second call on the same engine from registering the hook twice.
        Detach();
        if (!Engine::HasCurrent()) return;
        engine_ = &Engine::Current();
        engine_->AddPhaseListener(this);
        Input::AddEventFilter(this);
    }
    void Detach() {
        // The stored pointer is only compared, not followed, because the engine it named may be
        // gone. In that case there is nothing to remove and the pointer is just cleared.
        if (engine_ && Engine::HasCurrent() && &Engine::Current() == engine_) {
            engine_->RemovePhaseListener(this);
            Input::RemoveEventFilter(this);
        }
        engine_ = nullptr;
    }

private:
    Engine* engine_ = nullptr;
};

FrameHook& Hook() {
    static FrameHook hook;
    return hook;
}

}  // namespace

DesktopGameService* ChosenDesktop() { return dynamic_cast<DesktopGameService*>(Chosen()); }

void AttachFrameHook() { Hook().Attach(); }

}  // namespace hl::gameservice
