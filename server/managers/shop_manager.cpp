#include "server/managers/shop_manager.hpp"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/clock.hpp"
#include "platform/readers.hpp"
#include "server/entities/player_session.hpp"
#include "server/services/account_service.hpp"
#include "server/services/appearance_broadcasts.hpp"
#include "server/services/database_service.hpp"
#include "server/services/persistence_service.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/world.hpp"
#include "shared/data/shop_data.hpp"
#include "shared/events/request_result.hpp"
#include "shared/systems/supporter_system.hpp"

namespace kasdor {

namespace {

std::atomic<bool> g_test_mode{false};

} // namespace

void ShopManager::set_test_mode_from_environment() {
  const char* value = std::getenv(TEST_MODE_ENV);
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
  if (account.unreadable())
    return RequestResult::refuse("storage_error");
  if (!account.found())
    return RequestResult::refuse("not_authenticated");

  const std::int64_t now = Clock::unix_seconds_int();
  PlayerEntity changed = *session.entity;
  if (!ShopData::add_coins(changed.kasdor_coins, package->coins))
    return RequestResult::refuse("storage_error");
  AccountEntity& stored_account = *account.value;
  stored_account.supporter_expires_at = SupporterSystem::grant(now);
  if (!DatabaseService::save_group(
          {PersistenceService::player_write(world.owned_character(session.entity_id, changed),
                                            session.display_name),
           AccountService::account_write(stored_account)})) {
    return RequestResult::refuse("storage_error");
  }

  session.entity->kasdor_coins = changed.kasdor_coins;
  session.supporter_expires_at = stored_account.supporter_expires_at;
  session.supporter_broadcast_active = true;
  AppearanceBroadcasts::supporter_state(world, session, true);
  return RequestResult::ok({{"package_id", package_id},
                            {"kasdor_coins", session.entity->kasdor_coins},
                            {"supporter_expires_at", session.supporter_expires_at},
                            {"supporter_seconds_left",
                             SupporterSystem::seconds_left(session.supporter_expires_at, now)}});
}

} // namespace kasdor
