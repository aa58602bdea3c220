/*
 * Maps each request type the login server serves to its reply type, its staging function and a
 * rule on password hashing. find() yields the row for a type, and needs_password_job() applies
 * that row's rule to one payload before anything is staged.
 */
#include "server/network/login_request_table.hpp"

#include <string>
#include <unordered_map>

#include "platform/readers.hpp"
#include "shared/events/network_protocol.hpp"

namespace kasdor {

namespace {

using P = NetworkProtocol;
using Job = LoginRequestRoute::PasswordJob;

std::unordered_map<std::string, LoginRequestRoute> build_routes() {
  std::unordered_map<std::string, LoginRequestRoute> r;
  r.emplace(P::REGISTER_REQUEST,
            LoginRequestRoute{P::REGISTER_RESULT, Job::always, &AccountManager::stage_register});
  r.emplace(P::LOGIN_REQUEST,
            LoginRequestRoute{P::LOGIN_RESULT, Job::without_session, &AccountManager::stage_login});
  r.emplace(P::GOOGLE_LOGIN_REQUEST, LoginRequestRoute{P::LOGIN_RESULT, Job::never, nullptr});
  r.emplace(P::CREATE_CHARACTER_REQUEST,
            LoginRequestRoute{P::CREATE_CHARACTER_RESULT, Job::without_session,
                              &AccountManager::stage_create_character});
  r.emplace(P::SELECT_CHARACTER_REQUEST,
            LoginRequestRoute{P::SELECT_CHARACTER_RESULT, Job::without_session,
                              &AccountManager::stage_select_character});
  return r;
}

} // namespace

bool LoginRequestRoute::needs_password_job(const Dictionary& payload) const {
  switch (password_job) {
  case PasswordJob::always:
    return true;
  case PasswordJob::without_session:
    // Presence alone decides: a session token of "abc" gives false here, whether or not it later
    // proves valid.
    return readers::read_string(payload, "session_token").empty();
  case PasswordJob::never:
    break;
  }
  return false;
}

const LoginRequestRoute* LoginRequestTable::find(std::string_view type) {
  // Built once, at the first call, and not changed afterwards, so callers may keep the returned
  // pointers while the program runs.
  static const std::unordered_map<std::string, LoginRequestRoute> routes = build_routes();
  auto it = routes.find(std::string(type));
  return it == routes.end() ? nullptr : &it->second;
}

} // namespace kasdor
