#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

struct _ENetHost;
struct _ENetPeer;

namespace kasdor {

// The listening side of the reliable ordered datagram transport (ENet, one channel).
// Every connection gets a peer id that is never reused in the process. Connect and disconnect
// callbacks run inside poll(), so they are applied before any packet of that poll is read, and
// packets still queued from a peer that has gone are dropped.
class EnetServer {
public:
  struct Options {
    std::uint16_t port = 0;   // 0: the system picks a free port (tests); read it back with port()
    std::string bind_address; // empty: every interface
    std::size_t max_clients = 32; // transport slots: every connection, signed in or not
    // Limits for untrusted peers: ENet's defaults (32 MiB each) let one client pin a lot of memory.
    std::size_t max_packet_bytes = 1024 * 1024;
    std::size_t max_waiting_bytes = 4 * 1024 * 1024;
    // Packets taken from ENet in one poll; the rest stay in ENet for the next poll.
    std::size_t max_packets_per_poll = 4096;
  };

  // Error codes of listen().
  static constexpr int OK = 0;
  static constexpr int ERR_INIT = 1;
  static constexpr int ERR_ALREADY_LISTENING = 2;
  static constexpr int ERR_BAD_ADDRESS = 3;
  static constexpr int ERR_CANT_CREATE = 20;

  struct Packet {
    std::int64_t peer_id = 0;
    std::string bytes;
  };
  using PeerCallback = std::function<void(std::int64_t peer_id)>;

  EnetServer() = default;
  ~EnetServer();
  EnetServer(const EnetServer&) = delete;
  EnetServer& operator=(const EnetServer&) = delete;

  int listen(const Options& options);
  // Drops every peer at once, without callbacks, and every waiting packet.
  void close();
  bool is_listening() const { return _host != nullptr; }
  std::uint16_t port() const { return _port; }

  void set_peer_connected_callback(PeerCallback cb) { _on_connected = std::move(cb); }
  void set_peer_disconnected_callback(PeerCallback cb) { _on_disconnected = std::move(cb); }

  void poll();
  std::size_t available_packet_count() const { return _packets.size(); }
  // The oldest waiting packet; nothing when none waits.
  std::optional<Packet> take_packet();

  // Queues one reliable packet on the ordered channel; false when the peer is unknown or ENet
  // refuses it. Queued packets leave at the next poll() or flush().
  bool send(std::int64_t peer_id, std::string_view bytes);
  void flush();
  // Waits up to timeout_ms for incoming datagrams (an I/O wait, for loops and tests).
  void wait(int timeout_ms);
  // Asks the peer to disconnect; its disconnect callback follows in a later poll().
  void disconnect_peer(std::int64_t peer_id);
  // Drops the peer at once (it is told, without waiting for its answer): its slot is free
  // again, its waiting packets are dropped, and its disconnect callback runs before this
  // returns. For peers the server does not want, which must not hold a slot meanwhile.
  void drop_peer(std::int64_t peer_id);
  bool is_peer_connected(std::int64_t peer_id) const { return _peers.count(peer_id) != 0; }
  // The peer's IPv4 address as text ("127.0.0.1"); empty for an unknown peer.
  std::string peer_address(std::int64_t peer_id) const;
  std::size_t peer_count() const { return _peers.size(); }

private:
  void drop_packets_of(std::int64_t peer_id);

  _ENetHost* _host = nullptr;
  std::uint16_t _port = 0;
  std::size_t _max_packets_per_poll = 4096;
  std::unordered_map<std::int64_t, _ENetPeer*> _peers;
  std::deque<Packet> _packets;
  PeerCallback _on_connected;
  PeerCallback _on_disconnected;
};

} // namespace kasdor
