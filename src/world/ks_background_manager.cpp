/*
 * Loads a character's background colours, fog distance and wall settings from a JSON text resource
 * and passes them to the camera and wall containers. FromJson starts from the defaults and
 * replaces only values that are present and of the right type, so a missing or broken record still
 * gives a complete set. The result stays in currBgData, and a container whose Instance is not set
 * at load time is skipped.
 */
#include "world/ks_background_manager.h"

#include <nlohmann/json.hpp>

#include "world/ks_td_camera.h"
#include "world/ks_td_wall.h"
#include "world/ks_world_flow.h"

namespace game {

namespace {
// Channels are read one by one: {"r": 0.2} changes red alone, and the others keep their defaults
// without a warning. Values are taken as they stand, with no scaling or clamping.
void ReadColor(const nlohmann::json& j, const char* key, hl::Color& out, const std::string& source) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_object()) {
        hl::LogWarning("Background {} has no colour {}; the default stays.", source, key);
        return;
    }
    auto channel = [&](const char* k, float& v) {
        auto c = it->find(k);
        if (c != it->end() && c->is_number()) v = c->get<float>();
    };
    channel("r", out.r);
    channel("g", out.g);
    channel("b", out.b);
    channel("a", out.a);
}
void ReadFloat(const nlohmann::json& j, const char* key, float& out, const std::string& source) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number()) {
        hl::LogWarning("Background {} has no number {}; the default stays.", source, key);
        return;
    }
    out = it->get<float>();
}
}  // namespace

KSBackgroundData KSBackgroundData::FromJson(const std::string& text, const std::string& source) {
    KSBackgroundData d;
    // With false as the third argument a syntax error yields a discarded value instead of an
    // exception, and that value fails the is_object test below.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) {
        hl::LogWarning("Background {} is not a JSON object; the sample colours are used.", source);
        return d;
    }
    ReadColor(j, "skyTop", d.skyTop, source);
    ReadColor(j, "skyBtm", d.skyBtm, source);
    ReadColor(j, "wallColor", d.wallColor, source);
    ReadFloat(j, "wallHeightFogDist", d.wallHeightFogDist, source);
    ReadColor(j, "wallFarTop", d.wallFarTop, source);
    ReadColor(j, "wallFarBtm", d.wallFarBtm, source);
    ReadFloat(j, "wallFarMetal", d.wallFarMetal, source);
    ReadFloat(j, "wallFarSmooth", d.wallFarSmooth, source);
    ReadColor(j, "wallNearTop", d.wallNearTop, source);
    ReadColor(j, "wallNearBtm", d.wallNearBtm, source);
    ReadFloat(j, "wallNearMetal", d.wallNearMetal, source);
    ReadFloat(j, "wallNearSmooth", d.wallNearSmooth, source);
    if (auto it = j.find("wallTexName"); it != j.end() && it->is_string()) d.wallTexName = it->get<std::string>();
    else hl::LogWarning("Background {} has no wallTexName; \"white\" is used.", source);
    return d;
}

void KSBackgroundManager::Create() {}

void KSBackgroundManager::LoadData(int characterType) { LoadData(std::string(CharacterTypeName(characterType))); }

void KSBackgroundManager::LoadData(const std::string& characterName) {
    const std::string path = "Data/Bg/" + characterName;
    auto text = hl::Resources::Load<hl::TextAsset>(path);
    if (!text) {
        hl::LogWarning("No background record at {}; the sample colours are used.", path);
        currBgData = KSBackgroundData{};
    } else {
        currBgData = KSBackgroundData::FromJson(text->text, path);
    }
    // FromJson sets only the name, so the path is built here for both branches, before the data is
    // handed on: "brick" gives "Textures/Block/brick".
    currBgData.wallTexPath = "Textures/Block/" + currBgData.wallTexName;
    HL_TRACE("background", {{"record", path}});
    if (KSTDCamContainer::Instance) KSTDCamContainer::Instance->SetBgData(currBgData);
    if (KSTDWallContainer::Instance) KSTDWallContainer::Instance->SetBgData(currBgData);
}

HL_REGISTER_COMPONENT(KSBackgroundManager);

}  // namespace game
