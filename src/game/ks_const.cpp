/*
 * Looks up build settings and derives two values from the screen, the device class and the canvas
 * width. The store and address getters ask the settings on each call, while GetDeviceType and
 * CanvasWidth compute on first use and then answer from file-level caches until ResetCaches
 * empties them. The rules behind both take the screen as arguments and leave the caches alone.
 */
#include "game/ks_const.h"

#include <cmath>

#include "game/ks_settings.h"
#include "platform/engine/time.h"

namespace game {

namespace {
// None marks an empty cache. DeviceTypeFor returns only Phone or Tablet, so a computed class is
// never mistaken for it.
KSDeviceType g_deviceType = KSDeviceType::None;
float g_canvasWidth = 0.0f;
}  // namespace

const hl::DateTime KSConst::MinDateTime = hl::DateTime::FromCivil(1970, 1, 1);

std::string_view ToString(KSDeviceType type) {
    switch (type) {
        case KSDeviceType::None: return "None";
        case KSDeviceType::Phone: return "Phone";
        case KSDeviceType::Tablet: return "Tablet";
        case KSDeviceType::End: return "End";
    }
    return "Unknown";
}

std::int64_t KSConst::ThisAppStoreID() { return KSGameSettings::Get().storeId; }
const std::string& KSConst::ThisAppBundleID() { return KSGameSettings::Get().bundleId; }
const std::string& KSConst::ThisAppSiteUrl() { return KSGameSettings::Get().siteUrl; }
const std::string& KSConst::ThisAppDynamicLinkUrl() { return KSGameSettings::Get().dynamicLinkUrl; }
const std::string& KSConst::strFBAppUrl() { return KSGameSettings::Get().socialAppUrl; }
const std::string& KSConst::strFBSiteUrl() { return KSGameSettings::Get().socialSiteUrl; }
const std::string& KSConst::ThisAppStoreUrl() { return KSGameSettings::Get().storeUrl; }
const std::string& KSConst::KESTROSiteUrl() { return KSGameSettings::Get().makerSiteUrl; }
const std::string& KSConst::KESTROStoreUrl() { return KSGameSettings::Get().makerStoreUrl; }

// Both sides must reach 728 units of 1/160 inch. 1536x2048 at 320 dpi has scale 2 and gives
// 768x1024, a tablet; 1080x1920 at 480 dpi has scale 3 and gives 360x640, a phone.
KSDeviceType KSConst::DeviceTypeFor(int widthPixels, int heightPixels, float dpi) {
    // nearbyint rounds ties to even under the default rounding mode: 2.5 -> 2, 3.5 -> 4.
    const double scale = std::nearbyint(static_cast<double>(dpi) / 160.0);
    // A scale of 0 makes both quotients infinite, which counts as a tablet.
    const double w = static_cast<double>(widthPixels) / scale;
    const double h = static_cast<double>(heightPixels) / scale;
    return (w >= 728.0 && h >= 728.0) ? KSDeviceType::Tablet : KSDeviceType::Phone;
}

// The canvas height is fixed and the width follows the screen's shape: 1080x2400 gives 1080 * 1920
// / 2400 = 864. A screen without height gives 0, which CanvasWidth reads as not yet computed, so
// it asks again on its next call.
float KSConst::CanvasWidthFor(int widthPixels, int heightPixels) {
    if (heightPixels <= 0) return 0.0f;
    return static_cast<float>(widthPixels) * CanvasHeight / static_cast<float>(heightPixels);
}

KSDeviceType KSConst::GetDeviceType() {
    if (g_deviceType != KSDeviceType::None) return g_deviceType;
    g_deviceType = DeviceTypeFor(hl::Screen::width(), hl::Screen::height(), hl::Screen::dpi());
    return g_deviceType;
}

float KSConst::CanvasWidth() {
    if (g_canvasWidth == 0.0f) g_canvasWidth = CanvasWidthFor(hl::Screen::width(), hl::Screen::height());
    return g_canvasWidth;
}

void KSConst::ResetCaches() {
    g_deviceType = KSDeviceType::None;
    g_canvasWidth = 0.0f;
}

}  // namespace game
