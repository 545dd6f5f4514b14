/*
 * Keeps a list of language toggles in step with the current language. Creating the panel creates
 * the scroll view, which collects its items and lets each set its starting state. When an item
 * goes on, it sets the language and tells the view, which turns the other items off. An item's
 * object name serves as its language key, so renaming the object breaks the match.
 */
#include "ui/screens/ks_ui_language_panel.h"

#include "audio/ks_sound_fx_manager.h"
#include "platform/localization.h"

namespace game {

void KSUILanguageScrollItemBtn::Create() {
    img = FindChildComponent<hl::Image>(*this, "Bg");
    labelText = FindChildComponent<hl::Text>(*this, "Label");
    toggle = GetComponent<hl::Toggle>();
    if (img) img->color = offColor;
    const bool current = hl::Localization::currentLanguage() == gameObject().name();
    if (toggle) {
        // Old handlers go first and the new one comes after the starting state, so Create can run
        // again without doubling them or switching the language.
        toggle->onValueChanged.clear();
        toggle->SetIsOn(current, false);
        toggle->onValueChanged.push_back([this](bool on) { OnValueChanged(on); });
    }
    Apply(current);
}

void KSUILanguageScrollItemBtn::Apply(bool isOn) {
    if (img) img->color = isOn ? onColor : offColor;
    if (labelText) labelText->color = isOn ? hl::Color(1, 1, 1, 1) : hl::Color(0, 0, 0, 1);
}

void KSUILanguageScrollItemBtn::OnValueChanged(bool isOn) {
    const bool current = hl::Localization::currentLanguage() == gameObject().name();
    if (!isOn && current) {
        // The chosen language cannot be switched off, only replaced by another.
        if (toggle) toggle->SetIsOn(true, false);
        Apply(true);
        return;
    }
    if (isOn) {
        PlayClickNormal();
        hl::Localization::SetCurrentLanguage(gameObject().name());
        // Climbs to the nearest scroll view above, however deep the item sits, and stops there.
        for (hl::Transform* t = transform().parent(); t; t = t->parent())
            if (auto* view = t->gameObject().GetComponent<KSUILanguageScrollView>()) {
                view->OnItemChosen(this);
                break;
            }
    }
    Apply(isOn);
}

void KSUILanguageScrollView::Create() {
    scrollRect = GetComponent<hl::ScrollRect>();
    items.clear();
    // Without a scroll rect or its content, the view's own direct children serve as the list.
    hl::Transform* content = scrollRect && scrollRect->content ? &scrollRect->content->transform() : &transform();
    for (int i = 0; i < content->childCount(); ++i)
        if (auto* item = content->GetChild(i)->gameObject().GetComponent<KSUILanguageScrollItemBtn>()) {
            item->Create();
            items.push_back(item);
        }
    if (scrollRect) {
        scrollRect->onBeginDrag = [this] { OnBeginDrag(); };
        scrollRect->onEndDrag = [this] { OnEndDrag(); };
        // 1 is the top of the list, 0 the bottom.
        scrollRect->SetVerticalNormalizedPosition(1);
    }
}

// Skips the chosen item, items without a toggle and those already off. The rest are repainted here
// by hand, because their toggles change without calling OnValueChanged.
void KSUILanguageScrollView::OnItemChosen(KSUILanguageScrollItemBtn* chosen) {
    for (KSUILanguageScrollItemBtn* item : items) {
        if (item == chosen || !item->toggle || !item->toggle->isOn()) continue;
        item->toggle->SetIsOn(false, false);
        item->Apply(false);
    }
}

void KSUILanguagePanel::Bind(hl::FieldBinder& f) { f("scrollView", scrollView); }

void KSUILanguagePanel::Create() {
    KSUIScenePanel::Create();
    if (scrollView) scrollView->Create();
}

HL_REGISTER_COMPONENT(KSUILanguagePanel);
HL_REGISTER_COMPONENT(KSUILanguageScrollView);
HL_REGISTER_COMPONENT(KSUILanguageScrollItemBtn);

}  // namespace game
