#include "server/services/purchase_bridge_service.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/clock.hpp"
#include "platform/log.hpp"
#include "server/entities/player_session.hpp"
#include "server/services/account_service.hpp"
#include "server/services/database_service.hpp"
#include "server/services/persistence_service.hpp"
#include "server/services/world_sync_service.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/world.hpp"
#include "shared/data/shop_data.hpp"
#include "shared/events/network_protocol.hpp"
#include "shared/events/request_result.hpp"
#include "shared/systems/supporter_system.hpp"

namespace kasdor {

namespace fs = std::filesystem;

namespace {

// A payment file is a few hundred bytes; anything far larger is not one.
constexpr std::uintmax_t MAX_FILE_BYTES = 1 << 20;

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

std::shared_ptr<ClientConnection> find_online(World& world, std::string_view name) {
  for (const auto& [peer, connection] : world.connections) {
    if (connection && connection->session &&
        equals_ignoring_case(connection->session->display_name, name)) {
      return connection;
    }
  }
  return nullptr;
}

// Moves a file into a folder under the same name; false (logged) when it stays where it is.
bool move_into(const fs::path& file, const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  const fs::path target = folder / file.filename();
  if (!ec)
    fs::rename(file, target, ec);
  if (ec) {
    char line[1024];
    std::snprintf(line, sizeof line, "PurchaseBridgeService: falha ao mover %s pra %s (err=%d).",
                  file.string().c_str(), target.string().c_str(), ec.value());
    Log::error(line);
    return false;
  }
  return true;
}

std::optional<std::string> read_small_file(const fs::path& file) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(file, ec);
  if (ec)
    return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in)
    return std::nullopt;
  if (size > MAX_FILE_BYTES)
    return std::string(); // read as not JSON
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string text_member(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void refuse(const fs::path& file, const fs::path& root, const std::string& payment_id,
            const std::string& character, const std::string& package_id) {
  char line[1024];
  std::snprintf(line, sizeof line,
                "PurchaseBridgeService: payment_id=%s character='%s' package_id='%s' inválido, "
                "movendo pra failed/ (dinheiro real, precisa de correção manual).",
                payment_id.c_str(), character.c_str(), package_id.c_str());
  Log::error(line);
  move_into(file, root / "failed");
}

void process_file(World& world, const fs::path& file, const fs::path& root) {
  const std::string name = file.filename().string();
  const std::string payment_id = file.stem().string();
  std::error_code ec;
  // A payment delivered again after it was credited.
  if (fs::exists(root / "processed" / name, ec)) {
    fs::remove(file, ec);
    return;
  }
  // Credited earlier, but its file could not be moved then.
  if (DatabaseService::is_safe_key(payment_id) &&
      DatabaseService::record_exists(PurchaseBridgeService::PAYMENTS_TABLE, payment_id)) {
    move_into(file, root / "processed");
    return;
  }
  std::optional<std::string> text = read_small_file(file);
  if (!text)
    return; // tried again at the next scan
  nlohmann::json json = nlohmann::json::parse(*text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    Log::error("PurchaseBridgeService: JSON inválido em " + name + ", movendo pra failed/.");
    move_into(file, root / "failed");
    return;
  }
  const std::string character = text_member(json, "character_name");
  const std::string package_id = text_member(json, "package_id");
  const CoinPackage* package = ShopData::find(package_id);
  Loaded<std::shared_ptr<PlayerEntity>> stored;
  if (!character.empty())
    stored = PersistenceService::load_player(character);
  // A payment id the store cannot key could be credited twice; it is left for a person.
  if (!stored.found() || package == nullptr || !DatabaseService::is_safe_key(payment_id)) {
    refuse(file, root, payment_id, character, package_id);
    return;
  }

  const std::int64_t now = Clock::unix_seconds_int();
  PlayerEntity& record = *stored.value;
  record.kasdor_coins += package->coins;

  std::vector<RecordWrite> writes;
  std::int64_t expires_at = 0;
  if (!record.owner_account.empty()) {
    Loaded<std::shared_ptr<AccountEntity>> account =
        AccountService::load_account(record.owner_account);
    if (account.found()) {
      account.value->supporter_expires_at = SupporterSystem::grant(now);
      expires_at = account.value->supporter_expires_at;
      writes.push_back(AccountService::account_write(*account.value));
    }
  }

  // A character in the world is saved from its live record, so that its own later save keeps
  // the coins; a ghost is found by its exact name.
  std::shared_ptr<ClientConnection> online = find_online(world, character);
  std::shared_ptr<ClientConnection> live = online ? online : world.find_ghost_connection(character);
  std::int64_t coins_before = 0;
  if (live) {
    PlayerEntity& entity = *live->session->entity;
    coins_before = entity.kasdor_coins;
    entity.kasdor_coins = record.kasdor_coins;
    writes.push_back(PersistenceService::player_write(
        world.owned_character(live->session->entity_id, entity), live->session->display_name));
  } else {
    writes.push_back(PersistenceService::player_write(record, character));
  }
  writes.push_back(RecordWrite{
      PurchaseBridgeService::PAYMENTS_TABLE, payment_id,
      Dictionary{{"character_name", character}, {"package_id", package_id}, {"credited_at", now}}});
  if (!DatabaseService::save_group(writes)) {
    // Nothing was credited; the file stays pending and the next scan tries again.
    if (live)
      live->session->entity->kasdor_coins = coins_before;
    Log::error("PurchaseBridgeService: payment_id=" + payment_id +
               " could not be saved, trying again at the next scan.");
    return;
  }

  if (online) {
    PlayerSession& session = *online->session;
    if (expires_at > 0) {
      session.supporter_expires_at = expires_at;
      session.supporter_broadcast_active = true;
      WorldSyncService::broadcast_supporter_state(world, session, true);
    }
    world.push_to(online->peer_id, NetworkProtocol::SHOP_PURCHASE_RESULT,
                  RequestResult::ok({{"package_id", package_id},
                                     {"kasdor_coins", session.entity->kasdor_coins},
                                     {"supporter_expires_at", expires_at},
                                     {"supporter_seconds_left",
                                      SupporterSystem::seconds_left(expires_at, now)}}));
    world.push_to(online->peer_id, NetworkProtocol::SYSTEM_MESSAGE,
                  Dictionary{{"text", "Purchase confirmed! +" + std::to_string(package->coins) +
                                          " Kasdor Coins."},
                             {"level", "system"}});
  }
  move_into(file, root / "processed");
}

} // namespace

fs::path PurchaseBridgeService::bridge_root() {
  const char* dir = std::getenv("KASDOR_BRIDGE_DIR");
  if (dir != nullptr && *dir != '\0')
    return fs::path(dir);
  return DatabaseService::data_dir() / "bridge";
}

void PurchaseBridgeService::scan_pending_purchases(World& world) {
  const fs::path root = bridge_root();
  const fs::path pending = root / "pending_purchases";
  std::error_code ec;
  fs::directory_iterator it(pending, ec);
  if (ec)
    return;
  // Listed first: processing moves files out of the folder being walked.
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : it) {
    const fs::path& path = entry.path();
    if (path.extension() != ".json")
      continue;
    // Only plain files: a link could make the bridge read or move something else.
    if (!fs::is_regular_file(entry.symlink_status(ec)))
      continue;
    files.push_back(path);
  }
  for (const fs::path& file : files)
    process_file(world, file, root);
}

} // namespace kasdor
