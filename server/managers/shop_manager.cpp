/*
 * Credits a coin package to a connected character and supporter time to its account, provided test
 * mode is on. A purchase passes its checks, loads the account, gathers both changes in one
 * ChangeSet and commits it. Only after the commit does go_live run and produce the reply.
 */
#include "server/managers/shop_manager.hpp"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/clock.hpp"
#include "platform/readers.hpp"
#include "server/entities/player_session.hpp"
#include "server/services/account_service.hpp"
#include "server/services/coin_package_credit.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/world.hpp"
#include "shared/data/shop_data.hpp"
#include "shared/events/request_result.hpp"

namespace kasdor {

namespace {

// Atomic, so the switch can be set and read from different threads; it starts off.
std::atomic<bool> g_test_mode{false};

} // namespace

void ShopManager::set_test_mode_from_environment() {
  const char* value = std::getenv(TEST_MODE_ENV);
  // Just the exact text "1" turns it on; "true", "01" or an unset variable turn it off, even if it
  // was on before.
  set_test_mode(value != nullptr && std::strcmp(value, "1") == 0);
}

void ShopManager::set_test_mode(bool on) { g_test_mode.store(on); }

bool ShopManager::test_mode() { return g_test_mode.load(); }

Dictionary ShopManager::handle_purchase(World& world, ClientConnection& connection,
                                        const Dictionary& payload) {
  if (!test_mode())
    return RequestResult::refuse("shop_disabled");
  if (!connection.session || !connection.session->entity)
    return RequestResult::refuse("not_authenticated");
  PlayerSession& session = *connection.session;
  const std::string package_id = readers::read_string(payload, "package_id");
  const CoinPackage* package = ShopData::find(package_id);
  if (package == nullptr)
    return RequestResult::refuse("invalid_package");
  Loaded<std::shared_ptr<AccountEntity>> account =
      AccountService::load_account(session.account_username);
  // A failed read is told apart from a missing account, so a storage problem is not reported as a
  // sign-in problem.
  if (account.unreadable())
    return RequestResult::refuse("storage_error");
  if (!account.found())
    return RequestResult::refuse("not_authenticated");

  ChangeSet change(world);
  ChangeSet::Character& me = change.connected(connection);
  CoinPackageCredit credit(*package, Clock::unix_seconds_int());
  // Returning from here leaves the change set uncommitted.
  if (!credit.add_coins(me))
    return RequestResult::refuse("storage_error");
  credit.grant_supporter(change, *account.value);
  if (!change.commit())
    return RequestResult::refuse("storage_error");
  return credit.go_live(world, me);
}

} // namespace kasdor
