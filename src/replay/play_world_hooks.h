#pragma once
// Where the play world's inputs pass: the world tells the one watcher (a recorder, or a replay's player)
// of each PlayBegin, before the world's own draws, and of each tap that reaches the character.
// Null-safe: with no watcher the calls do nothing.
namespace replay {

class PlayWorldWatcher {
public:
    virtual ~PlayWorldWatcher() = default;
    virtual void OnPlayBegin() = 0;
    virtual void OnTap(bool right) = 0;
};

struct PlayWorldHooks {
    static void PlayBegin() {
        if (watcher) watcher->OnPlayBegin();
    }
    static void Tap(bool right) {
        if (watcher) watcher->OnTap(right);
    }
    static inline PlayWorldWatcher* watcher = nullptr;
};

}  // namespace replay
