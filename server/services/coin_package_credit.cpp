/*
 * Credits coins and supporter time in two phases around a ChangeSet commit. add_coins() and
 * grant_supporter() only stage, and go_live() must follow a successful commit, using the expiry
 * that the grant remembered.
 */
#include "server/services/coin_package_credit.hpp"

#include <string>

#include "server/entities/player_session.hpp"
#include "server/services/account_service.hpp"
#include "server/services/appearance_broadcasts.hpp"
#include "server/world/client_connection.hpp"
#include "shared/events/request_result.hpp"
#include "shared/systems/supporter_system.hpp"

namespace kasdor {

bool CoinPackageCredit::add_coins(ChangeSet::Character& buyer) const {
  if (!ShopData::add_coins(buyer.entity.kasdor_coins, _package.coins))
    return false;
  // Without this flag the commit would skip the character's record and the coins would be lost.
  buyer.entity_changed = true;
  return true;
}

void CoinPackageCredit::grant_supporter(ChangeSet& change, AccountEntity& account) {
  // The new expiry depends on _now alone, so remaining time is not added: an account with 10 days
  // left ends at 30, not 40.
  account.supporter_expires_at = SupporterSystem::grant(_now);
  _supporter_expires_at = account.supporter_expires_at;
  change.write(AccountService::account_write(account));
}

Dictionary CoinPackageCredit::go_live(World& world, const ChangeSet::Character& buyer) const {
  PlayerSession& session = *buyer.found.connection->session;
  // A ghost still gets a result, but its session and floor are left alone.
  if (buyer.online() && _supporter_expires_at > 0) {
    session.supporter_expires_at = _supporter_expires_at;
    session.supporter_broadcast_active = true;
    AppearanceBroadcasts::supporter_state(world, session, true);
  }
  return RequestResult::ok(
      {{"package_id", std::string(_package.id)},
       {"kasdor_coins", session.entity->kasdor_coins},
       {"supporter_expires_at", _supporter_expires_at},
       {"supporter_seconds_left", SupporterSystem::seconds_left(_supporter_expires_at, _now)}});
}

} // namespace kasdor
