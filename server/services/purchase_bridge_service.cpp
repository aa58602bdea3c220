#include "server/services/purchase_bridge_service.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cerrno>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/clock.hpp"
#include "platform/log.hpp"
#include "server/entities/player_session.hpp"
#include "server/services/account_service.hpp"
#include "server/services/change_set.hpp"
#include "server/services/character_lookup_service.hpp"
#include "server/services/coin_package_credit.hpp"
#include "server/services/database_service.hpp"
#include "server/services/persistence_service.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/world.hpp"
#include "shared/data/shop_data.hpp"
#include "shared/events/network_protocol.hpp"

namespace kasdor {

namespace fs = std::filesystem;

namespace {

// A payment file is a few hundred bytes; anything far larger is not one.
constexpr std::uintmax_t MAX_FILE_BYTES = 1 << 20;
// Refused files of one name kept side by side in failed/ before a move gives up.
constexpr int MAX_FAILED_COPIES = 1000;

// Names and ids come from outside files; a control byte must not forge or break a log line.
std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) {
      char code[5];
      std::snprintf(code, sizeof code, "\\x%02x", c);
      out += code;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

void log_move_failure(const fs::path& file, const fs::path& target, int err) {
  char line[2048];
  std::snprintf(line, sizeof line, "PurchaseBridgeService: falha ao mover %s pra %s (err=%d).",
                printable(file.string()).c_str(), printable(target.string()).c_str(), err);
  Log::error(line);
}

// Moves a file into a folder under the same name; false (logged) when it stays where it is.
bool move_into(const fs::path& file, const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  const fs::path target = folder / file.filename();
  if (!ec)
    fs::rename(file, target, ec);
  if (ec) {
    log_move_failure(file, target, ec.value());
    return false;
  }
  return true;
}

// A refused file waits in failed/ for a person: one already there under the same name is kept,
// and this one gets a numbered suffix instead.
bool move_into_failed(const fs::path& file, const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  fs::path target = folder / file.filename();
  int err = ec.value();
  for (int copy = 1; !ec && copy <= MAX_FAILED_COPIES; ++copy) {
    if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
      return true;
    err = errno;
    if (err != EEXIST)
      break;
    target = folder / (file.filename().string() + "." + std::to_string(copy));
  }
  log_move_failure(file, target, err);
  return false;
}

// The pending file is opened once, without following a link and without waiting on a pipe,
// and read only when what was opened is a plain file: a file swapped after the listing is not
// read. Nothing when it cannot be read now (tried again at the next scan).
std::optional<std::string> read_pending_file(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0)
    return std::nullopt;
  struct stat st {};
  std::optional<std::string> text;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    if (static_cast<std::uintmax_t>(st.st_size) > MAX_FILE_BYTES) {
      text = std::string(); // read as not JSON
    } else {
      std::string data;
      char buffer[4096];
      ssize_t n = 0;
      while ((n = ::read(fd, buffer, sizeof buffer)) > 0 && data.size() <= MAX_FILE_BYTES)
        data.append(buffer, static_cast<std::size_t>(n));
      if (n == 0)
        text = data.size() > MAX_FILE_BYTES ? std::string() : std::move(data);
    }
  }
  ::close(fd);
  return text;
}

std::string text_member(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void refuse(const fs::path& file, const fs::path& root, const std::string& payment_id,
            const std::string& character, const std::string& package_id) {
  char line[2048];
  std::snprintf(line, sizeof line,
                "PurchaseBridgeService: payment_id=%s character='%s' package_id='%s' inválido, "
                "movendo pra failed/ (dinheiro real, precisa de correção manual).",
                printable(payment_id).c_str(), printable(character).c_str(),
                printable(package_id).c_str());
  Log::error(line);
  move_into_failed(file, root / "failed");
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
  std::optional<std::string> text = read_pending_file(file);
  if (!text)
    return; // tried again at the next scan
  nlohmann::json json = nlohmann::json::parse(*text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    Log::error("PurchaseBridgeService: JSON inválido em " + printable(name) +
               ", movendo pra failed/.");
    move_into_failed(file, root / "failed");
    return;
  }
  const std::string character = text_member(json, "character_name");
  const std::string package_id = text_member(json, "package_id");
  const CoinPackage* package = ShopData::find(package_id);
  // The one lookup of every credit: a connected buyer in any letter case, else a ghost or the
  // save under the exact name. A save must exist under the name exactly as the file gives it.
  FoundCharacter buyer = CharacterLookupService::find(world, character);
  // Its account is the one its save names.
  std::shared_ptr<PlayerEntity> stored = buyer.stored;
  if (buyer.in_world()) {
    Loaded<std::shared_ptr<PlayerEntity>> loaded = PersistenceService::load_player(character);
    stored = loaded.value;
    if (loaded.unreadable())
      buyer.where = FoundCharacter::Where::UNREADABLE;
  }
  if (buyer.where == FoundCharacter::Where::UNREADABLE) {
    Log::error("PurchaseBridgeService: payment_id=" + printable(payment_id) + " character='" +
               printable(character) + "': " +
               DatabaseService::unreadable_record(PersistenceService::PLAYERS_TABLE, character) +
               ", trying again at the next scan.");
    return;
  }
  // A payment id the store cannot key could be credited twice; it is left for a person.
  if (!stored || buyer.entity() == nullptr || package == nullptr ||
      !DatabaseService::is_safe_key(payment_id)) {
    refuse(file, root, payment_id, character, package_id);
    return;
  }

  // Everything is written as one group from copies; the live character changes only once the
  // group is committed. A ghost keeps the credit in its live character, so that its release
  // saves it again.
  ChangeSet change(world);
  ChangeSet::Character& credited = change.stage(std::move(buyer));
  const std::int64_t now = Clock::unix_seconds_int();
  CoinPackageCredit credit(*package, now);
  if (!credit.add_coins(credited)) {
    refuse(file, root, payment_id, character, package_id);
    return;
  }
  const std::string& owner_account = stored->owner_account;
  if (!owner_account.empty()) {
    Loaded<std::shared_ptr<AccountEntity>> account = AccountService::load_account(owner_account);
    if (account.unreadable()) {
      Log::error("PurchaseBridgeService: payment_id=" + printable(payment_id) + ": " +
                 DatabaseService::unreadable_record(AccountService::ACCOUNTS_TABLE, owner_account) +
                 ", trying again at the next scan.");
      return;
    }
    if (account.found())
      credit.grant_supporter(change, *account.value);
  }
  change.write(RecordWrite{
      PurchaseBridgeService::PAYMENTS_TABLE, payment_id,
      Dictionary{{"character_name", character}, {"package_id", package_id}, {"credited_at", now}}});
  if (!change.commit()) {
    // Nothing was written; the file stays pending and the next scan tries again.
    Log::error("PurchaseBridgeService: payment_id=" + printable(payment_id) +
               " could not be saved, trying again at the next scan.");
    return;
  }

  if (credited.online()) {
    const int peer_id = credited.found.connection->peer_id;
    world.push_to(peer_id, NetworkProtocol::SHOP_PURCHASE_RESULT, credit.go_live(world, credited));
    world.push_to(peer_id, NetworkProtocol::SYSTEM_MESSAGE,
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
