#pragma once
// The four power-up buttons of the play screen (hammer, clock, swap, mix) and the booster
// shop that sells their units. A press takes a unit; the clock and the mix act at once, the
// hammer and the swap wait for taps on the board (Tile and Block hand their taps here).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/behaviour.h"
#include "platform/color.h"
#include "platform/fields.h"
#include "platform/operations.h"
#include "platform/scene.h"

namespace tolvar {

class Block;
class Tile;

class PowerUp : public BehaviourOf<PowerUp> {
 public:
  static constexpr std::string_view kClassName = "PowerUp";
  enum PowerupType { HAMMER = 0, CLOCK = 1, SWITCH = 2, MIX = 3 };
  static constexpr Color kSelectedColor{1, 0.9215686f, 0.01568628f, 1};
  static constexpr Color kPickedBlockColor{1, 0, 0, 1};

  PowerupType type = HAMMER;
  int usageQuantity = 0;
  GameObject* quantityText = nullptr;
  GameObject* hoverOverPanel = nullptr;
  std::vector<GameObject*> itemPage;  // the shop's pages, in PowerupType order
  Template effect;
  Block* fromBlock = nullptr;

  void Fields(FieldTable& t) override;
  void Awake() override;
  void Start() override;
  void OnPointerEnter() override;
  void OnPointerExit() override;

  void PrintItemCount();
  void SetText();
  void AddQuantity(int n);
  void OnClick();
  void SelectPowerUp();
  void EndPowerUp();
  void BombPowerUp(Tile& t);
  void SwitchPowerUp(Block& block);
  void BuyPowerUp(int price);
  void ResumeGame();
  std::string GetItemId(PowerupType aType) const;

  // The hammer effect's scale for a word of `wordLength` digits.
  static float HammerEffectScale(int wordLength);
  // The elapsed stage time after the clock: a third of it is given back.
  static float RewoundTime(float gameTime);
  // "HAMMER", "CLOCK", "SWITCH", "MIX"; nothing for another name.
  static std::optional<PowerupType> TypeNamed(std::string_view name);
  // The scene's button of that kind, if any.
  static PowerUp* OfType(Scene& scene, PowerupType type);

 private:
  int& StockField() const;  // the player record's count of this kind
  void OpenBoosterShop();
  // The kind as the scene writes it ("HAMMER"); scene files use "type" for the component.
  std::string typeName_ = "HAMMER";
};

// One page of the booster shop: its buy button buys one unit, at this page's price, for the
// power-up button of its kind.
class BoosterShopItem : public BehaviourOf<BoosterShopItem> {
 public:
  static constexpr std::string_view kClassName = "BoosterShopItem";

  GameObject* powerUp = nullptr;     // the power-up button this page sells for
  int price = 0;                     // coins per unit
  GameObject* priceLabel = nullptr;  // shows the price

  void Fields(FieldTable& t) override;
  void Start() override;
  void Buy();
};

void RegisterPowerUps(BehaviourTypes& types, Operations& operations);

}  // namespace tolvar
