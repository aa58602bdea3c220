/*
 * Decides which connections may hold a transport slot. A peer enters as pending with a deadline,
 * under a total and a per-address limit, and leaves that state by signing in, being forgotten or
 * expiring. The per-address counts mirror the pending entries, so each removal must release its
 * address too.
 */
#include "server/network/peer_admission.hpp"

#include <algorithm>

#include "platform/env_setting.hpp"

namespace kasdor {

PeerAdmissionSettings PeerAdmissionSettings::from_environment() {
  PeerAdmissionSettings s;
  // The setting is in seconds and the field in milliseconds: 45 becomes 45000.
  s.grace_ms = EnvSetting::positive("KASDOR_SIGN_IN_GRACE_SEC", s.grace_ms / 1000, 3600) * 1000;
  s.pending_per_address = static_cast<std::size_t>(EnvSetting::positive(
      "KASDOR_PENDING_PER_ADDRESS", static_cast<std::int64_t>(s.pending_per_address), 4096));
  s.pending_peers = static_cast<std::size_t>(EnvSetting::positive(
      "KASDOR_PENDING_PEERS", static_cast<std::int64_t>(s.pending_peers), 4096));
  return s;
}

PeerAdmission::PeerAdmission(std::size_t max_signed_in, Settings settings)
    : _max_signed_in(max_signed_in), _settings(settings) {}

bool PeerAdmission::admit(std::int64_t peer_id, const std::string& address, std::int64_t now_ms) {
  // The total is tested before the address count is raised, so a refusal here leaves no count
  // behind. A peer with an empty address is bound by the total alone.
  if (_pending.size() >= _settings.pending_peers)
    return false;
  if (!address.empty()) {
    std::size_t& from_address = _pending_by_address[address];
    if (from_address >= _settings.pending_per_address)
      return false;
    ++from_address;
  }
  _pending[peer_id] = Pending{address, now_ms + _settings.grace_ms};
  return true;
}

void PeerAdmission::release_address(const std::string& address) {
  auto it = _pending_by_address.find(address);
  if (it == _pending_by_address.end())
    return;
  if (--it->second == 0)
    _pending_by_address.erase(it);
}

bool PeerAdmission::sign_in(std::int64_t peer_id) {
  auto it = _pending.find(peer_id);
  if (it == _pending.end() || !has_room_to_sign_in())
    return false;
  release_address(it->second.address);
  _pending.erase(it);
  _signed_in.insert(peer_id);
  return true;
}

// Safe to repeat for one peer: its address is released only while the pending entry exists.
void PeerAdmission::forget(std::int64_t peer_id) {
  if (auto it = _pending.find(peer_id); it != _pending.end()) {
    release_address(it->second.address);
    _pending.erase(it);
  }
  _signed_in.erase(peer_id);
}

void PeerAdmission::clear() {
  _pending.clear();
  _pending_by_address.clear();
  _signed_in.clear();
}

void PeerAdmission::extend(std::int64_t peer_id, std::int64_t now_ms) {
  if (auto it = _pending.find(peer_id); it != _pending.end())
    it->second.deadline_ms = std::max(it->second.deadline_ms, now_ms + _settings.grace_ms);
}

std::vector<std::int64_t>
PeerAdmission::take_expired(std::int64_t now_ms, const std::function<bool(std::int64_t)>& busy) {
  std::vector<std::pair<std::int64_t, std::int64_t>> due; // deadline, peer
  for (const auto& [id, p] : _pending) {
    if (now_ms >= p.deadline_ms && !(busy && busy(id)))
      due.emplace_back(p.deadline_ms, id);
  }
  // Oldest deadline first, ties by id: (500, 9), (400, 3), (500, 2) yield 3, 2, 9.
  std::sort(due.begin(), due.end());
  std::vector<std::int64_t> out;
  out.reserve(due.size());
  for (const auto& [deadline, id] : due) {
    forget(id);
    out.push_back(id);
  }
  return out;
}

} // namespace kasdor
