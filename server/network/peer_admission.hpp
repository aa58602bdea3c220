#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kasdor {

struct PeerAdmissionSettings {
  // How long a connection may stay without signing in before the server drops it.
  std::int64_t grace_ms = 10'000;
  // Connections not signed in yet that one address may hold at once.
  std::size_t pending_per_address = 32;
  // Connections not signed in yet, from all addresses, on top of the signed-in players.
  std::size_t pending_peers = 64;

  // KASDOR_SIGN_IN_GRACE_SEC, KASDOR_PENDING_PER_ADDRESS and KASDOR_PENDING_PEERS: whole
  // numbers of at least 1; anything else keeps the default.
  static PeerAdmissionSettings from_environment();
};

// Who may hold a server's transport slots. The transport has room for the signed-in players
// and, beside them, for a bounded number of pending connections (not signed in yet), so a
// pending connection never takes a player's place. Each address may hold only part of the
// pending room, and a pending connection is dropped once its grace has passed, so connections
// that never sign in (whose transport keep-alives would hold them for ever) cannot lock anyone
// out. A signed-in connection is never dropped for being quiet. Time is the caller's monotonic
// milliseconds.
class PeerAdmission {
public:
  using Settings = PeerAdmissionSettings;

  PeerAdmission(std::size_t max_signed_in, Settings settings = Settings{});

  // The transport slots to open: the signed-in players plus the pending room.
  std::size_t transport_slots() const { return _max_signed_in + _settings.pending_peers; }

  // A new connection: true when it is admitted as pending; false when the pending room, or its
  // address's share of it, is full, and the caller drops it at once. An empty address (no
  // transport) has no share of its own.
  bool admit(std::int64_t peer_id, const std::string& address, std::int64_t now_ms);
  // Whether one more connection may sign in.
  bool has_room_to_sign_in() const { return _signed_in.size() < _max_signed_in; }
  // The pending connection signs in: it leaves the pending room and is never dropped for its
  // grace. False (nothing changes) when it is not pending or no room is left.
  bool sign_in(std::int64_t peer_id);
  void forget(std::int64_t peer_id);
  // Forgets every connection, as when the server stops; the settings stay.
  void clear();
  // A sign-in step of a pending connection that cost the server real work (a password check)
  // has just been answered: its grace starts again, so a slow server does not drop a client
  // that is signing in. Cheap requests never extend it.
  void extend(std::int64_t peer_id, std::int64_t now_ms);
  // The pending connections whose grace has passed, oldest first, forgotten here; the caller
  // drops them. One for which `busy` holds (its password check is under way) is spared until
  // it is answered.
  std::vector<std::int64_t> take_expired(std::int64_t now_ms,
                                         const std::function<bool(std::int64_t)>& busy = {});

  bool is_pending(std::int64_t peer_id) const { return _pending.count(peer_id) != 0; }
  bool is_signed_in(std::int64_t peer_id) const { return _signed_in.count(peer_id) != 0; }
  // Pending or signed in: a connection the server still answers.
  bool holds(std::int64_t peer_id) const { return is_pending(peer_id) || is_signed_in(peer_id); }
  std::size_t pending_count() const { return _pending.size(); }
  std::size_t signed_in_count() const { return _signed_in.size(); }
  const Settings& settings() const { return _settings; }

private:
  struct Pending {
    std::string address;
    std::int64_t deadline_ms = 0;
  };
  void release_address(const std::string& address);

  std::size_t _max_signed_in;
  Settings _settings;
  std::unordered_map<std::int64_t, Pending> _pending;
  std::unordered_map<std::string, std::size_t> _pending_by_address;
  std::unordered_set<std::int64_t> _signed_in;
};

} // namespace kasdor
