#include "server/network/login_server.hpp"

#include <exception>
#include <string>

#include "platform/log.hpp"
#include "platform/readers.hpp"
#include "server/managers/account_manager.hpp"
#include "shared/config/game_version_config.hpp"
#include "shared/events/network_protocol.hpp"
#include "shared/events/request_result.hpp"

namespace kasdor {

namespace {

using P = NetworkProtocol;

// Login requests are small; a peer may not make the server hold more than this.
constexpr std::size_t MAX_REQUEST_BYTES = 64 * 1024;
constexpr std::size_t MAX_WAITING_BYTES = 256 * 1024;

// The reply type of each version-gated request; empty for any other type.
std::string_view gated_reply_type(std::string_view type) {
  if (type == P::REGISTER_REQUEST)
    return P::REGISTER_RESULT;
  if (type == P::LOGIN_REQUEST)
    return P::LOGIN_RESULT;
  if (type == P::GOOGLE_LOGIN_REQUEST)
    return P::LOGIN_RESULT;
  if (type == P::CREATE_CHARACTER_REQUEST)
    return P::CREATE_CHARACTER_RESULT;
  if (type == P::SELECT_CHARACTER_REQUEST)
    return P::SELECT_CHARACTER_RESULT;
  return {};
}

} // namespace

bool LoginServer::start(std::uint16_t port, const std::string& bind_address) {
  EnetServer::Options options;
  options.port = port;
  options.bind_address = bind_address;
  options.max_clients = MAX_CLIENTS;
  options.max_packet_bytes = MAX_REQUEST_BYTES;
  options.max_waiting_bytes = MAX_WAITING_BYTES;
  int error = _transport.listen(options);
  if (error != EnetServer::OK) {
    Log::error("LoginServer: failed to listen on port " + std::to_string(port) + " (error " +
               std::to_string(error) + ")");
    return false;
  }
  return true;
}

void LoginServer::stop() {
  _transport.close();
  _generation = std::make_shared<int>(0);
}

void LoginServer::poll() {
  if (!_transport.is_listening())
    return;
  _transport.poll();
  std::size_t waiting = _transport.available_packet_count();
  for (std::size_t i = 0; i < waiting && _transport.is_listening(); ++i) {
    std::optional<EnetServer::Packet> packet = _transport.take_packet();
    if (!packet)
      break; // the rest wait for the next frame
    handle_packet(packet->peer_id, packet->bytes);
  }
  _transport.flush();
}

void LoginServer::handle_packet(std::int64_t peer_id, std::string_view bytes) {
  Dictionary envelope = NetworkProtocol::decode(bytes);
  if (envelope.empty())
    return;
  const std::string type = envelope.get("type").as_string();
  const Dictionary& payload = envelope.get("payload").as_dictionary();

  std::string_view gated = gated_reply_type(type);
  if (!gated.empty() && GameVersionConfig::is_enforced() &&
      readers::read_string(payload, "client_version") != GameVersionConfig::current()) {
    send(peer_id, gated,
         RequestResult::refuse("client_outdated",
                               {{"latest_version", GameVersionConfig::current()},
                                {"download_url", GameVersionConfig::download_url()}}));
    return;
  }

  std::string_view reply_type = P::ERROR_RESULT;
  Dictionary reply;
  try {
    if (type == P::GOOGLE_LOGIN_REQUEST) {
      start_provider_sign_in(peer_id, payload);
      return;
    } else if (type == P::REGISTER_REQUEST) {
      reply_type = P::REGISTER_RESULT;
      reply = AccountManager::handle_register(payload);
    } else if (type == P::LOGIN_REQUEST) {
      reply_type = P::LOGIN_RESULT;
      reply = AccountManager::handle_login(payload);
    } else if (type == P::CREATE_CHARACTER_REQUEST) {
      reply_type = P::CREATE_CHARACTER_RESULT;
      reply = AccountManager::handle_create_character(payload);
    } else if (type == P::SELECT_CHARACTER_REQUEST) {
      reply_type = P::SELECT_CHARACTER_RESULT;
      reply = AccountManager::handle_select_character(payload);
    } else {
      reply = RequestResult::refuse("unknown_request_type");
    }
  } catch (const std::exception& e) {
    Log::error("LoginServer: request '" + type + "' failed: " + e.what());
    reply_type = P::ERROR_RESULT;
    reply = RequestResult::refuse("internal_error");
  }
  send(peer_id, reply_type, reply);
}

void LoginServer::start_provider_sign_in(std::int64_t peer_id, const Dictionary& payload) {
  if (!_provider_check) {
    send(peer_id, P::LOGIN_RESULT, RequestResult::refuse("google_auth_unavailable"));
    return;
  }
  const std::string id_token = readers::read_string(payload, "id_token");
  if (id_token.empty()) {
    send(peer_id, P::LOGIN_RESULT, RequestResult::refuse("invalid_google_token"));
    return;
  }
  std::weak_ptr<int> generation = _generation;
  _provider_check(id_token, [this, generation, peer_id](const Dictionary& checked) {
    if (generation.expired() || !_transport.is_listening())
      return; // stopped meanwhile
    Dictionary reply;
    try {
      reply = readers::read_bool(checked, "ok") ? AccountManager::handle_google_login(checked)
                                                : RequestResult::refuse(readers::read_string(
                                                      checked, "reason", "invalid_google_token"));
    } catch (const std::exception& e) {
      Log::error(std::string("LoginServer: provider sign-in failed: ") + e.what());
      reply = RequestResult::refuse("internal_error");
    }
    send(peer_id, P::LOGIN_RESULT, reply);
  });
}

void LoginServer::send(std::int64_t peer_id, std::string_view type, const Dictionary& payload) {
  // A reply to a peer that has gone is lost; nothing is retried.
  _transport.send(peer_id, NetworkProtocol::encode(type, payload));
}

} // namespace kasdor
