// The booster shop's pages and the registry entries of the power-ups.
#include "board/power_up.h"
#include "platform/components.h"

namespace tolvar {

void BoosterShopItem::Fields(FieldTable& t) {
  t("powerUp", powerUp);
  t("price", price);
  t("priceLabel", priceLabel);
}

// The price is written to the label once; changing it later does not refresh the text.
void BoosterShopItem::Start() {
  if (!priceLabel) return;
  if (auto* label = priceLabel->Get<TextLabel>()) label->text = std::to_string(price);
}

void BoosterShopItem::Buy() {
  // With no powerUp set, or an object without a PowerUp on it, the purchase is silently dropped.
  if (PowerUp* seller = powerUp ? powerUp->Get<PowerUp>() : nullptr) seller->BuyPowerUp(price);
}

void RegisterPowerUps(BehaviourTypes& types, Operations& operations) {
  types.Add<PowerUp, BoosterShopItem>();
  using P = PowerUp;
  operations.Add("OnClick", &P::OnClick);
  operations.Add("PrintItemCount", &P::PrintItemCount);
  operations.Add("AddQuantity", &P::AddQuantity);
  operations.Add("SelectPowerUp", &P::SelectPowerUp);
  operations.Add("EndPowerUp", &P::EndPowerUp);
  operations.Add("BuyPowerUp", &P::BuyPowerUp);
  operations.Add("ResumeGame", &P::ResumeGame);
  // The one operation here that acts on a shop item; it passes the item's price on to BuyPowerUp,
  // which can also be called by name itself.
  operations.Add("Buy", &BoosterShopItem::Buy);
}

}  // namespace tolvar
