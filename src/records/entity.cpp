/*
 * Turns a player record into its profile item; the values must follow Info's declaration order.
 */
#include "records/entity.h"

namespace tolvar {

Entity::Info Entity::UserToInfo(const User& user) {
  return Info{user.uid,  user.ctg,  user.nick, user.ham, user.clk, user.swt, user.mix,
              user.coin, user.life, user.star, user.pgs, user.grd, user.hdt, user.isNkCg};
}

}  // namespace tolvar
