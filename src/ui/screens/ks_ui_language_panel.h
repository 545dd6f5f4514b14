#pragma once
// The language list: one toggle per language of the texts, named after the language. Choosing one
// switches the game's language at once (every text follows; prices within a second); the chosen
// item has the on colour and a white label, the others the grey off colour and a black label.
#include <vector>

#include "platform/engine.h"
#include "platform/engine/ui.h"
#include "ui/ks_ui_common.h"

namespace game {

class KSUILanguageScrollItemBtn : public hl::Component {
public:
    static inline const hl::Color onColor{0.9882353f, 0.07450981f, 0.40784314f, 1};
    static inline const hl::Color offColor{0.75f, 0.75f, 0.75f, 1};
    hl::Image* img = nullptr;
    hl::Text* labelText = nullptr;
    hl::Toggle* toggle = nullptr;

    void Create();
    void OnValueChanged(bool isOn);
    void Apply(bool isOn);
};

class KSUILanguageScrollView : public hl::Component {
public:
    hl::ScrollRect* scrollRect = nullptr;
    std::vector<KSUILanguageScrollItemBtn*> items;

    void Create();
    // Another item went on: this one is the only one on.
    void OnItemChosen(KSUILanguageScrollItemBtn* chosen);
    void OnBeginDrag() {}
    void OnEndDrag() {}
};

class KSUILanguagePanel : public KSUISingletonPanel<KSUILanguagePanel> {
public:
    KSUILanguageScrollView* scrollView = nullptr;
    void Bind(hl::FieldBinder& f) override;
    void Create() override;
};

}  // namespace game
