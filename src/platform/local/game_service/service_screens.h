#pragma once
// The game service's own screens, drawn above the game (CanvasDrawList::ServiceOverlay): the
// leaderboard (top 100 of all time and of this week, tabs between them, the player's own row
// highlighted and repeated at the foot when it is below the list) and the achievements with their
// progress. While one is open it takes every key and pointer event: Escape or the close button
// closes it, Up/Down and dragging scroll. Nothing it takes reaches the game.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/draw2d.h"
#include "platform/engine/input.h"
#include "platform/game_service.h"

namespace hl::gameservice {

struct BoardRows {
    std::vector<LeaderboardScore> top;
    std::optional<LeaderboardScore> own;
    bool loaded = false;
    std::string error;  // shown when the load failed
};

class ServiceScreens {
public:
    enum class Kind { None, Leaderboard, Achievements };
    static constexpr int TopCount = 100;

    void OpenLeaderboard(LeaderboardTimeScope scope, GameService::Closed onClose);
    void OpenAchievements(GameService::Closed onClose);
    void Close();
    void SetBoard(LeaderboardTimeScope scope, BoardRows rows);
    void SetAchievements(std::vector<Achievement> rows, std::string error = {});

    Kind kind() const { return kind_; }
    bool open() const { return kind_ != Kind::None; }
    LeaderboardTimeScope scope() const { return scope_; }
    const BoardRows& board(LeaderboardTimeScope scope) const { return boards_[scope == LeaderboardTimeScope::Week]; }
    // Asked when a tab is chosen, so the service can load that board again.
    std::function<void(LeaderboardTimeScope)> onScopeChosen;

    void Filter(std::vector<InputEvent>& events);
    void Draw();
    // "GameService/Close Btn", "GameService/All Tab", "GameService/Week Tab": screen pixels of the centre.
    bool ControlScreenPoint(std::string_view path, float& x, float& y) const;

private:
    Rect PanelRect() const;
    Rect CloseRect() const;
    Rect TabRect(int index) const;
    Rect ListRect() const;
    float ContentHeight() const;
    void Scroll(float by);
    void DrawBoard(CanvasDrawList& list, const Rect& area);
    void DrawAchievements(CanvasDrawList& list, const Rect& area);
    void DrawRow(CanvasDrawList& list, Rect r, const LeaderboardScore& s, bool own);

    Kind kind_ = Kind::None;
    LeaderboardTimeScope scope_ = LeaderboardTimeScope::AllTime;
    GameService::Closed onClose_;
    BoardRows boards_[2];
    std::vector<Achievement> achievements_;
    std::string achievementsError_;
    bool achievementsLoaded_ = false;
    float scroll_ = 0;
    bool dragging_ = false;
    float dragLastY_ = 0;
    float dragMoved_ = 0;
    bool swallowEscapeUp_ = false;
    std::shared_ptr<Font> font_;
    std::string scratch_;
};

}  // namespace hl::gameservice
