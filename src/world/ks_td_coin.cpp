/*
 * Runs a chain of five coins, worth 1 to 5, of which one is shown at a time. EnuPlayShow waits,
 * shows the current coin and watches until the camera has left it behind. Taking a coin credits it
 * through KSTDFlow, then AddedCoin moves the chain on and restarts the routine; missing one drops
 * the chain back to the first. The character's jump bursts also read currShownCoinIndex, so a
 * change to its range affects them too.
 */
#include "world/ks_td_coin.h"

#include <string>

#include "game/ks_const.h"
#include "world/ks_td_camera.h"
#include "world/ks_td_obstacle.h"
#include "world/ks_world_flow.h"

namespace game {

// ---- one coin ----

void KSTDCoin::Create(int value) {
    coinCount = value;
    // Saved before Show or Hide sets the scale to zero, as it is the size Show grows the coin back
    // to.
    vec3Scale = transform().localScale();
    coinGroupTrans = transform().Find("Group");
    gameObject().SetActive(false);
}

void KSTDCoin::Show() {
    gameObject().SetActive(true);
    vec3Pos = KSTDObstacleContainer::Instance ? KSTDObstacleContainer::Instance->GetNextCoinPos() : hl::Vector3(0);
    transform().SetPosition(vec3Pos);
    transform().SetLocalScale({0, 0, 0});
    hl::Tween::Cancel(gameObject());
    hl::Tween::Scale(gameObject(), vec3Scale, 0.3f).SetEase(hl::Ease::OutBack);
    if (coinGroupTrans) vec3CoinGroupEulerAngles = coinGroupTrans->eulerAngles();
    spinning_ = true;
    HL_TRACE("coin_shown", {{"value", coinCount}, {"x", vec3Pos.x}, {"y", vec3Pos.y}});
}

void KSTDCoin::Update() {
    if (!spinning_ || !coinGroupTrans) return;
    vec3CoinGroupEulerAngles.y += hl::Time::deltaTime() * CoinGroupEulerAngleSpeed;
    coinGroupTrans->SetEulerAngles(vec3CoinGroupEulerAngles);
}

void KSTDCoin::Hide() {
    spinning_ = false;
    hl::Tween::Cancel(gameObject());
    transform().SetLocalScale({0, 0, 0});
    gameObject().SetActive(false);
}

float KSTDCoin::GetPosY() const { return transform().position().y; }

void KSTDCoin::OnTriggerEnter2D(hl::Collider2D& other) {
    if (other.gameObject().layer() != KSConst::LayerCharacter || !gameObject().activeInHierarchy()) return;
    KSTDFlow& flow = KSTDFlow::Get();
    flow.AddCoin(coinCount);
    flow.OnCoinShown(flow.GetCoin(), coinCount);
    flow.PlaySoundTDCoin();
    HL_TRACE("coin_taken", {{"value", coinCount}, {"total", flow.GetCoin()}});
    // Uses the stored spawn position for the pickup effect and advances the chain before this coin
    // hides itself.
    if (KSTDCoinContainer::Instance) KSTDCoinContainer::Instance->AddedCoin(vec3Pos);
    Hide();
}

// ---- the chain ----

void KSTDCoinContainer::Create() {
    for (int i = 1; i <= 5; ++i) {
        hl::Transform* t = transform().Find("Coin " + std::to_string(i));
        KSTDCoin* coin = t ? t->gameObject().GetComponent<KSTDCoin>() : nullptr;
        arrCoin[static_cast<std::size_t>(i - 1)] = coin;
        if (coin) coin->Create(i);
        else hl::LogWarning("The play world has no \"Coin {}\".", i);
    }
    if (hl::Transform* t = transform().Find("Coin Add PS")) coinAddPS = t->gameObject().GetComponent<KSTDPS>();
}

void KSTDCoinContainer::StartPlayBeginState() {
    currShownCoinIndex = 0;
    coinShowDelay = CoinShowDelay(KSTDFlow::Get().GetDifficulty());
    StopRoutine("EnuPlayShow");
    StartRoutine(EnuPlayShow(), "EnuPlayShow");
}

hl::Routine KSTDCoinContainer::EnuPlayShow() {
    // Later coins take longer: with a delay of 3, the first comes after 3 s and the third, index
    // 2, after 5 s.
    co_await hl::WaitForSeconds(coinShowDelay + static_cast<float>(currShownCoinIndex));
    while (true) {
        KSTDCoin* coin = arrCoin[static_cast<std::size_t>(currShownCoinIndex)];
        if (!coin) co_return;
        coin->Show();
        // Checked once a second, so a missed coin may stay up to a second below the view. Without
        // a camera the loop ends at once.
        while (KSTDCamera::Instance && coin->GetPosY() > KSTDCamera::Instance->GetBottomPosY())
            co_await hl::WaitForSeconds(1.0f);
        coin->Hide();
        currShownCoinIndex = 0;
        co_await hl::NextFrame();
    }
}

void KSTDCoinContainer::AddedCoin(hl::Vector3 coinPos) {
    // Stops at index 4, so the five-value coin repeats until one is missed.
    if (currShownCoinIndex < 4) ++currShownCoinIndex;
    if (coinAddPS) coinAddPS->Play(coinPos);
    StopRoutine("EnuPlayShow");
    StartRoutine(EnuPlayShow(), "EnuPlayShow");
}

void KSTDCoinContainer::StartPlayEndState() { StopRoutine("EnuPlayShow"); }

void KSTDCoinContainer::StartResultBeginState() {
    // StartPlayEndState stops only the routine, so a coin still on screen is removed here, before
    // the index is reset and its slot forgotten.
    if (KSTDCoin* coin = arrCoin[static_cast<std::size_t>(currShownCoinIndex)]) coin->Hide();
    currShownCoinIndex = 0;
}

HL_REGISTER_COMPONENT(KSTDCoin);
HL_REGISTER_COMPONENT(KSTDCoinContainer);

}  // namespace game
