#pragma once
// The game state machine's rules, in one place for the game's spine (KSGameManager) and the play
// world's stand-in flow (KSTDLocalFlow): how long each state lasts and where it leads, the engine's
// frame settings per state, who hears each state and in what order, the run's jump direction, the
// difficulty score multiplier, the death guard and the default characters. Entering a state, the
// delayed chaining and each flow's own extra work stay with the flow.
#include <string_view>

#include "game/ks_enums.h"
#include "platform/engine/function.h"

namespace game {

// The managers that hear the state broadcasts.
enum class KSStateReceiver {
    None,
    DataManager,
    DailyChallengeManager,
    PlayManager,
    ADManager,
    UIContainer,
    PlayWorld,
};

class KSGameRules {
public:
    static constexpr std::string_view DefaultCharacterName = "Pattern00";
    static constexpr std::string_view DefaultTailName = "Tail00";

    // Seconds a state lasts before it chains on (0.3 or 2.0); -1 for a state that waits for the player,
    // the character or the screens.
    static float GetGameStateFinishDuration(KSGameState state);
    // The state a chaining state leads to; None for the waiting states and for ResultEnd, whose next
    // state the caller (home button, back key, continue) sets.
    static KSGameState ChainsTo(KSGameState state);
    // Target frame rate, v-sync count and fixed physics step of a state, where it sets them.
    static void ApplyFrameSettings(KSGameState state);

    // Tells every receiver of `state` in the broadcast order, through each receiver's handler for it;
    // receivers not in the scene, and `skip`, are passed over.
    static void Broadcast(KSGameState state, KSStateReceiver skip = KSStateReceiver::None);

    // The horizontal jump direction a run starts with: one tap draws +1 or -1 (`drawZeroOrOne` gives
    // 0 for +1), left-right starts straight up; any other mode keeps `current`.
    static float StartJumpDir(KSPlayMode mode, float current, hl::Function<int()> drawZeroOrOne);
    // Points per unit of height at a difficulty: 0.525 at 1, 5.7 at 10.
    static float GetDifficultyScoreMultiply(int difficulty);

    // A death only ends a run in progress; its effect only finishes a run that is dying, so a late
    // effect after the screens have moved on cannot send the game back to the result.
    static bool AcceptsDeath(KSGameState current) {
        return current == KSGameState::PlayBegin || current == KSGameState::Play;
    }
    static bool AcceptsDeathEffectEnd(KSGameState current) { return current == KSGameState::PlayDeadBegin; }
};

}  // namespace game
