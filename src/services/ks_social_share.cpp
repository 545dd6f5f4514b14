/*
 * Builds what a share sends and follows it to its end. ShareThrough fills a request and hands it
 * to the platform's share service, whose completion traces the outcome, informs the player and
 * reports to analytics. TakeShareScreenshot can supply the picture from the main camera.
 */
#include "services/ks_social_share.h"

#include "game/ks_game_manager.h"
#include "game/ks_settings.h"
#include "platform/engine.h"
#include "platform/engine/input.h"
#include "platform/engine/ui.h"
#include "platform/localization.h"
#include "services/ks_analytics_manager.h"
#include "ui/ks_ui_common.h"

namespace game {

std::string ResultShareText(std::int64_t score) {
    return "I just scored " + std::to_string(score) + " points! #Hoplark @KESTRO ";
}

std::shared_ptr<hl::Texture2D> TakeShareScreenshot() {
    KSGameManager* gm = KSGameManager::Instance;
    // A missing target and a failed capture both give null, so callers have one case to handle.
    if (!gm || !gm->shareRenderTexture) return nullptr;
    auto shot = std::make_shared<hl::Texture2D>(gm->shareRenderTexture->width(), gm->shareRenderTexture->height());
    if (!gm->CaptureMainCamera(*gm->shareRenderTexture, *shot)) return nullptr;
    return shot;
}

void ShareThrough(std::string_view entryPoint, hl::ShareView view, std::string_view text,
                  std::shared_ptr<hl::Texture2D> picture, std::string_view analyticsType) {
    struct PendingShare {
        hl::ShareRequest request;
        std::string type;
    };
    // The completion may run after this function has returned, so the request lives on the heap,
    // and the text views are copied into strings.
    auto pending = std::make_shared<PendingShare>();
    hl::ShareRequest& request = pending->request;
    request.entryPoint = std::string(entryPoint);
    request.view = view;
    request.text = std::string(text);
    request.link = KSGameSettings::Get().siteUrl;
    request.picture = std::move(picture);
    // Read now, while the touch that pressed the button is the latest, and converted to canvas
    // units: position 200 at scale 0.5 becomes 100.
    request.popoverAt = hl::Input::mousePosition() * hl::EventSystem::ScreenToCanvasScale();
    pending->type = std::string(analyticsType);
    hl::ShareService::Current().Show(request, [pending](const hl::ShareOutcome& outcome) {
        const hl::ShareRequest& r = pending->request;
        HL_TRACE("share", {{"from", r.entryPoint},
                           {"view", std::string(hl::ToString(r.view))},
                           {"text", r.text},
                           {"link", r.link},
                           {"picture", outcome.pictureFile},
                           {"result", std::string(hl::ToString(outcome.result))}});
        // A cancelled share opens no dialog, and neither does a successful one outside the sheet
        // view.
        if (outcome.result == hl::ShareResult::Failed) {
            hl::LogWarning("Sharing from {} failed: {}", r.entryPoint, outcome.message);
            if (KSUIDialogPanel::Instance)
                KSUIDialogPanel::Instance->Show(hl::Localization::GetTerm("UI/Share Failed"), outcome.message);
        } else if (outcome.result == hl::ShareResult::Shared && r.view == hl::ShareView::Sheet) {
            if (KSUIDialogPanel::Instance)
                KSUIDialogPanel::Instance->Show(hl::Localization::GetTerm("UI/Share"),
                                                hl::Localization::GetTerm("UI/Share Saved"));
        }
        // Failed and cancelled shares count too, so the figure measures attempts.
        if (KSAnalyticsManager::Instance) KSAnalyticsManager::Instance->Share(pending->type);
    });
}

}  // namespace game
