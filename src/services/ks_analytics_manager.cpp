#include "services/ks_analytics_manager.h"

namespace game {

bool KSAnalyticsManager::BuyIAPProduct(std::string_view productName, float priceValue, std::string_view isoCurrencyCode,
                                       bool, std::string_view, std::string_view) {
    const std::string product = productName.empty() ? "None" : std::string(productName);
    const std::string currency = isoCurrencyCode.empty() ? "None" : std::string(isoCurrencyCode);
    HL_TRACE("analytics", {{"name", "BuyIAPProduct"}, {"params", {{"Product", product}, {"Price", priceValue}, {"Currency", currency}}}});
    for (const auto& backEnd : lPurchaseBackEnds)
        if (backEnd && !backEnd(product, priceValue, currency)) return false;
    return true;
}

void KSAnalyticsManager::AdCrossPromoClick(std::string_view crossPromoType) {
    HL_TRACE("analytics", {{"name", "AdCrossPromoClick"}, {"params", {{"CrossPromoType", std::string(crossPromoType)}}}});
}

// The back-ends and the other events come with the analytics issue.
void KSAnalyticsManager::Create() {}
void KSAnalyticsManager::Enable() {}
void KSAnalyticsManager::Disable() {}
void KSAnalyticsManager::Continue(int) {}

HL_REGISTER_COMPONENT(KSAnalyticsManager);

}  // namespace game
