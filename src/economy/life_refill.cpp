#include "economy/life_refill.h"

#include <algorithm>

#include "game/game_manager.h"

namespace tolvar {

LifeRefill ComputeLifeRefill(int life, int64_t hdt, int64_t now) {
  constexpr int64_t period = GameManager::LIFE_REWARD_TIME;
  LifeRefill r;
  r.remaining = hdt + period - now;
  r.life = life;
  r.hdt = hdt;
  if (r.remaining > 0) return r;
  // The part of an interval already elapsed carries over: hdt moves by whole steps only.
  r.due = -r.remaining / period + 1;
  r.life = static_cast<int>(std::min<int64_t>(int64_t(life) + r.due, GameManager::MAX_LIFE));
  r.hdt = hdt + r.due * period;
  return r;
}

}  // namespace tolvar
