#pragma once

#include <cstdint>

#include "platform/variant.hpp"
#include "server/services/change_set.hpp"
#include "shared/data/shop_data.hpp"
#include "shared/entities/account_entity.hpp"

namespace kasdor {

class World;

// The one credit of a coin package, for a purchase in the shop and for one through the purchase
// bridge alike: the package's coins on the character and 30 days of supporter status from now on
// its account, staged in the purchase's change set; once that is committed, a connected buyer's
// session takes the new status, its floor is told, and the buyer gets the purchase result.
class CoinPackageCredit {
public:
  CoinPackageCredit(const CoinPackage& package, std::int64_t now) : _package(package), _now(now) {}

  // The package's coins on the buyer's copy; false, nothing staged, when the balance would pass
  // the 64-bit range.
  bool add_coins(ChangeSet::Character& buyer) const;
  // The account's supporter expiry reset to 30 days from now, written with the group.
  void grant_supporter(ChangeSet& change, AccountEntity& account);

  // Once the group is committed: a connected buyer whose account got the status has it in its
  // session, and its floor is told. The ShopPurchaseResultPayload, with the live balance (an
  // expiry of 0 when no account was granted).
  Dictionary go_live(World& world, const ChangeSet::Character& buyer) const;

private:
  const CoinPackage& _package;
  std::int64_t _now = 0;
  std::int64_t _supporter_expires_at = 0;
};

} // namespace kasdor
