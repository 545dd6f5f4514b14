#include "ui/ks_ui_screen_block_btn.h"

namespace game {

// Its look and the waiting animation come with the common widgets' issue.
void KSUIScreenBlockBtn::Create() {}

void KSUIScreenBlockBtn::Show(const hl::Color& c) {
    color = c;
    isShown = true;
}

void KSUIScreenBlockBtn::Hide() { isShown = false; }

HL_REGISTER_COMPONENT(KSUIScreenBlockBtn);

}  // namespace game
