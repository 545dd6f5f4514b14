#pragma once
// Background records: sky and wall colours and the wall texture, one per character category or monster.
#include <string>

#include "platform/engine.h"

namespace game {

struct KSBackgroundData {
    hl::Color skyTop{0, 0.2509804f, 0.7529412f, 1};
    hl::Color skyBtm{1, 1, 1, 1};
    hl::Color wallColor{1, 1, 0, 1};
    float wallHeightFogDist = 50;
    hl::Color wallFarTop{0.1254902f, 0.5019608f, 1, 1};
    hl::Color wallFarBtm{1, 1, 1, 1};
    float wallFarMetal = 0.5f;
    float wallFarSmooth = 0.5f;
    hl::Color wallNearTop{0.2509804f, 0.5019608f, 1, 1};
    hl::Color wallNearBtm{0, 0, 1, 1};
    float wallNearMetal = 0;
    float wallNearSmooth = 0.5f;
    std::string wallTexName = "white";
    std::string wallTexPath;

    // Missing or mistyped keys keep the sample values, each with a warning.
    static KSBackgroundData FromJson(const std::string& text, const std::string& sourceName);
};

class KSBackgroundManager : public hl::SingletonComponent<KSBackgroundManager> {
public:
    void Create();
    void LoadData(int characterType);
    void LoadData(const std::string& characterName);
    KSBackgroundData currBgData;
};

}  // namespace game
