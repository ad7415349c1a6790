#include "board/power_up.h"

#include <cctype>

#include "board/all_levels.h"
#include "board/block.h"
#include "board/level.h"
#include "board/tile.h"
#include "game/game_manager.h"
#include "game/panels.h"
#include "presentation/message_handler.h"
#include "presentation/multi_text.h"
#include "presentation/sound_manager.h"

namespace tolvar {

namespace {

constexpr Behaviour::ChildPath kShopPanel{"boosterShop", "GameObject/Panel"};
constexpr Behaviour::ChildPath kShopTitle{"boosterShop", "GameObject/Panel/Title/Text"};
constexpr Behaviour::ChildPath kShopCoins{"boosterShop", "GameObject/Panel/Coins/Text"};

constexpr float kGuideSeconds = 2, kShopMessageSeconds = 1;
constexpr const char* kTypeNames[] = {"HAMMER", "CLOCK", "SWITCH", "MIX"};
// What the player reads each kind as, in PowerupType order.
constexpr std::string (MultiText::*kNames[])() const = {&MultiText::Hammer, &MultiText::Clock, &MultiText::Swap,
                                                       &MultiText::Mix};

GameManager& Gm() { return *GameManager::_instance; }

Level* LiveBoard() { return AllLevels::_instance ? AllLevels::_instance->currentLevel : nullptr; }

// A transient message of the text service's `text`.
void Show(std::string (MultiText::*text)() const, float seconds, Color c) {
  if (MessageHandler::_instance && MultiText::lm) MessageHandler::_instance->ShowMessage((MultiText::lm->*text)(), seconds, c);
}

SoundManager* Sound() { return SoundManager::instance; }

void SetImageColor(GameObject& object, Color c) {
  if (auto* image = object.Get<Image>()) image->color = c;
}

// The picked block is tinted red as a whole, the digit drawn in its picture too: while it is
// picked its digit is written over the picture, so the player still reads which it is.
void MarkPicked(Block& block, bool picked) {
  if (auto* picture = block.gameObject().Get<PictureRenderer>()) picture->color = picked ? PowerUp::kPickedBlockColor : MessageColor::white;
  if (!GameManager::_instance || !GameManager::_instance->useSprites || !block.level) return;  // the meshes carry it
  const std::string& value = block.level->TileAt({block.x, block.y}).currentValue;
  const bool digit = value.size() == 1 && std::isdigit(static_cast<unsigned char>(value[0]));
  for (GameObject* text : {block.letterText, block.shadowText})
    if (auto* mesh = text ? text->Get<TextMesh>() : nullptr) mesh->text = picked && digit ? value : "";
}

// Power-ups act, as drags do, only while the stage runs; what changes the grid waits, too,
// for the board to rest, so no block is moved under a slide.
bool MayChangeBoard(const GameManager& gm, const Level& live) { return gm.IsStageRunning() && live.IsAtRest(); }

// Taps on the board reach the selected power-up only when it is of the kind that waits for
// them, and only on the live board: the old board still takes taps while it slides out.
void ConnectBoardTaps() {
  Tile::powerUpTap = [](Tile& tile) {
    GameManager* gm = GameManager::_instance;
    if (!gm || !gm->powerUp || gm->powerUp->type != PowerUp::HAMMER) return;
    if (Level* live = LiveBoard(); live && tile.gameObject().GetInParents<Level>() == live && MayChangeBoard(*gm, *live))
      gm->powerUp->BombPowerUp(tile);
  };
  Block::powerUpTap = [](Block& block) {
    GameManager* gm = GameManager::_instance;
    if (!gm || !gm->powerUp || gm->powerUp->type != PowerUp::SWITCH) return;
    if (Level* live = LiveBoard(); live && block.level == live && MayChangeBoard(*gm, *live))
      gm->powerUp->SwitchPowerUp(block);
  };
}

}  // namespace

std::vector<Behaviour::ChildPath> GameManager::PowerUpPaths() { return {kShopPanel, kShopTitle, kShopCoins}; }

void PowerUp::Fields(FieldTable& t) {
  t("kind", typeName_);  // "type" names the component in a scene file
  t("usageQuantity", usageQuantity);
  t("quantityText", quantityText);
  t("hoverOverPanel", hoverOverPanel);
  t("itemPage", itemPage);
  t("effect", effect);
}

std::optional<PowerUp::PowerupType> PowerUp::TypeNamed(std::string_view name) {
  for (int k = HAMMER; k <= MIX; ++k)
    if (name == kTypeNames[k]) return static_cast<PowerupType>(k);
  return std::nullopt;
}

PowerUp* PowerUp::OfType(Scene& scene, PowerupType type) {
  for (Behaviour* b : scene.behaviours())
    if (auto* button = dynamic_cast<PowerUp*>(b); button && button->type == type && !b->gameObject().destroyed())
      return button;
  return nullptr;
}

void PowerUp::Awake() {
  if (auto named = TypeNamed(typeName_)) type = *named;
  else scene().services().log->Write(LogLevel::Error, gameObject().Path() + ": unknown power-up type '" + typeName_ + "'");
  ConnectBoardTaps();
}

void PowerUp::Start() { PrintItemCount(); }

void PowerUp::OnPointerEnter() {
  if (hoverOverPanel) hoverOverPanel->SetActive(true);
}

void PowerUp::OnPointerExit() {
  if (hoverOverPanel) hoverOverPanel->SetActive(false);
}

int& PowerUp::StockField() const {
  Entity::User& user = Gm().user;
  switch (type) {
    case HAMMER: return user.ham;
    case CLOCK: return user.clk;
    case SWITCH: return user.swt;
    case MIX: break;
  }
  return user.mix;
}

void PowerUp::PrintItemCount() {
  usageQuantity = StockField();
  SetText();
  // A new stage: a hammer or swap still selected from the last one gets its unit back. The
  // block picked on the old board is gone, or going, with it.
  if (Gm().powerUp == this) {
    fromBlock = nullptr;
    AddQuantity(1);
    EndPowerUp();
  }
}

void PowerUp::SetText() {
  if (!quantityText) return;
  if (auto* label = quantityText->Get<TextLabel>()) label->text = std::to_string(usageQuantity);
}

void PowerUp::AddQuantity(int n) {
  usageQuantity += n;
  StockField() = usageQuantity;
  SetText();
}

void PowerUp::OnClick() {
  GameManager& gm = Gm();
  if (gm.powerUp == this) {
    AddQuantity(1);
    EndPowerUp();
    return;
  }
  if (usageQuantity <= 0) {
    OpenBoosterShop();
    return;
  }
  Level* board = LiveBoard();
  if (!gm.IsStageRunning() || (type == MIX && board && !MayChangeBoard(gm, *board))) {
    if (Sound()) Sound()->PlayDisable();
    return;
  }
  // At most one power-up waits for taps: the one waiting gets its unit back.
  if (PowerUp* waiting = gm.powerUp) {
    waiting->AddQuantity(1);
    waiting->EndPowerUp();
  }
  AddQuantity(-1);
  switch (type) {
    case HAMMER:
      Show(&MultiText::HammerGuide, kGuideSeconds, MessageColor::white);
      SelectPowerUp();
      break;
    case CLOCK:
      Show(&MultiText::ClockGuide, kGuideSeconds, MessageColor::white);
      gm.gameTime = RewoundTime(gm.gameTime);
      if (board) board->powerUpsUsed = true;
      if (Sound()) Sound()->PlayClock();
      break;
    case SWITCH:
      Show(&MultiText::SwapGuide, kGuideSeconds, MessageColor::white);
      SelectPowerUp();
      break;
    case MIX:
      Show(&MultiText::MixGuide, kGuideSeconds, MessageColor::white);
      if (board) {
        if (effect) scene().Instantiate(effect, board->gameObject()).SetWorldPosition({0, 0, 0});
        board->ShuffleLetters();
        board->powerUpsUsed = true;
      }
      if (Sound()) Sound()->PlaySwap();
      break;
  }
}

void PowerUp::OpenBoosterShop() {
  GameManager& gm = Gm();
  gm.isReady = false;
  for (GameObject* page : itemPage)
    if (page) page->SetActive(false);
  if (static_cast<size_t>(type) < itemPage.size() && itemPage[type]) itemPage[type]->SetActive(true);
  // The shop is titled with what it sells and shows what the player has to pay with.
  if (MultiText::lm) SetLabel(&gm.ChildAt(kShopTitle), (MultiText::lm->*kNames[type])());
  SetLabel(&gm.ChildAt(kShopCoins), CoinText(gm.user.coin));
  if (GameObject* shop = gm.boosterShop) {
    if (auto* canvas = shop->Get<Canvas>()) canvas->enabled = true;
    shop->SetActive(true);
    if (Sound()) Sound()->PlayOpenPopup();
    gm.SetClipAndPlay(&gm.ChildAt(kShopPanel), "PopupShow");
  }
  scene().services().analytics->LogEvent("view_item", "item_id", GetItemId(type));
}

void PowerUp::SelectPowerUp() {
  Gm().powerUp = this;
  SetImageColor(gameObject(), kSelectedColor);
}

void PowerUp::EndPowerUp() {
  Gm().powerUp = nullptr;
  SetImageColor(gameObject(), MessageColor::white);
  if (type == SWITCH && fromBlock) {
    MarkPicked(*fromBlock, false);
    fromBlock = nullptr;
  }
}

float PowerUp::HammerEffectScale(int wordLength) {
  return (1.f / static_cast<float>(wordLength)) * (wordLength < 5 ? 3.f : 5.f);
}

float PowerUp::RewoundTime(float gameTime) { return gameTime - gameTime / 3; }

void PowerUp::BombPowerUp(Tile& t) {
  t.currentValue = "x";
  t.defaultValue = "x";
  Level* board = LiveBoard();
  if (board) {
    board->powerUpsUsed = true;
    board->SetAllBoardTiles();
    if (effect) {
      GameObject& strike = scene().Instantiate(effect, *t.gameObject().parent());
      strike.localPosition = t.gameObject().localPosition;
      const float s = HammerEffectScale(static_cast<int>(board->entry().word.size()));
      strike.localScale = {s, s, 0};
    }
  }
  if (Sound()) Sound()->PlayHammer();
  EndPowerUp();
}

void PowerUp::SwitchPowerUp(Block& block) {
  if (!fromBlock) {
    MarkPicked(block, true);
    fromBlock = &block;
    return;
  }
  if (fromBlock == &block) {
    MarkPicked(block, false);
    fromBlock = nullptr;
    return;
  }
  if (Sound()) Sound()->PlaySwap();
  if (Level* board = LiveBoard()) board->powerUpsUsed = true;
  fromBlock->SwapTile(block);
  fromBlock->StartRoutine(fromBlock->TranslateToPos(1));
  block.StartRoutine(block.TranslateToPos(1));
  EndPowerUp();
}

void PowerUp::BuyPowerUp(int price) {
  Entity::User& user = Gm().user;
  if (user.coin < price) {
    Show(&MultiText::NotEnoughCoin, kShopMessageSeconds, MessageColor::red);
    return;
  }
  scene().services().analytics->LogEvent("purchase", "item_id", GetItemId(type));
  if (Sound()) Sound()->PlayGetCoin();
  user.coin -= price;
  SetLabel(&Gm().ChildAt(kShopCoins), CoinText(user.coin));
  AddQuantity(1);
  Show(&MultiText::PurchaseSuccess, kShopMessageSeconds, MessageColor::green);
}

void PowerUp::ResumeGame() {
  GameManager& gm = Gm();
  if (GameObject* shop = gm.boosterShop) {
    if (auto* canvas = shop->Get<Canvas>()) canvas->enabled = false;
    shop->SetActive(false);
  }
  gm.ResumePlay();
}

// The id of this button's own kind, whichever kind is asked about: a shop page sells only
// the kind of the button that opened it.
std::string PowerUp::GetItemId(PowerupType /*aType*/) const {
  switch (type) {
    case HAMMER: return "Hammer";
    case CLOCK: return "Clock";
    case SWITCH: return "Swap";
    case MIX: return "Mix";
  }
  return "";
}

}  // namespace tolvar
