#pragma once
// Coins: one at a time between obstacle lines, worth more with each taken in a row.
#include <array>

#include "platform/engine.h"
#include "platform/tween.h"
#include "world/ks_td_effects.h"

namespace game {

class KSTDCoin : public hl::Component {
public:
    void Create(int coinCount);
    void Show();
    void Hide();
    float GetPosY() const;
    void Update() override;
    void OnTriggerEnter2D(hl::Collider2D& other) override;

    hl::Vector3 vec3Pos{0, 0, 0};
    hl::Vector3 vec3Scale{1, 1, 1};
    hl::Transform* coinGroupTrans = nullptr;
    hl::Vector3 vec3CoinGroupEulerAngles{0, 0, 0};
    static constexpr float CoinGroupEulerAngleSpeed = 90.0f;
    int coinCount = 1;

private:
    bool spinning_ = false;
};

class KSTDCoinContainer : public hl::SingletonComponent<KSTDCoinContainer> {
public:
    void Create();
    void StartPlayBeginState();
    void StartPlayEndState();
    void StartResultBeginState();
    void AddedCoin(hl::Vector3 coinPos);
    // The wait before the coin at a chain position shows, at a difficulty.
    static float CoinShowDelay(int difficulty) { return 10.0f / static_cast<float>(difficulty) + 4.0f; }

    std::array<KSTDCoin*, 5> arrCoin{};
    int currShownCoinIndex = 0;
    float coinShowDelay = 14;
    KSTDPS* coinAddPS = nullptr;

private:
    hl::Routine EnuPlayShow();
};

}  // namespace game
