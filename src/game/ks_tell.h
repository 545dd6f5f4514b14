#pragma once
// One null-safe way to call a singleton manager: nothing happens when it is not in the scene.
#include <utility>

namespace game {

template <typename T, typename... Params, typename... Args>
void Tell(void (T::*method)(Params...), Args&&... args) {
    if (T* instance = T::Instance) (instance->*method)(std::forward<Args>(args)...);
}

}  // namespace game
