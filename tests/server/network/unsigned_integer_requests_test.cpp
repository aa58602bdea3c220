// Numbers above INT64_MAX, as a client library sends them (MessagePack's unsigned 64-bit
// integer), reach both servers' handlers as wrongly typed values and get the same answer as
// any other wrongly typed value: never silence.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/worker_pool.hpp"
#include "server/network/login_server.hpp"
#include "server/network/sign_in_throttle.hpp"
#include "server/services/persistence_service.hpp"
#include "shared/data/vocation_data.hpp"
#include "shared/systems/auth_system.hpp"
#include "tests/server/network/game_server_fixture.hpp"
#include "tests/support/unsigned_payload.hpp"

namespace kasdor {
namespace {

using P = NetworkProtocol;
using testing::envelope_with_unsigned;
using testing::EnvelopeClient;
using testing::TWO_TO_THE_63;
using testing::TWO_TO_THE_64_MINUS_1;
using testing::with_real_in_slot;

// Marks a place in a payload and is never sent as such: the helpers replace it with the large
// value, as a real or as an unsigned integer.
constexpr std::int64_t BIG = testing::UNSIGNED_SLOT;

// Sends the packet and a probe (a type each server answers at once); the first message back,
// or nothing when the probe's answer came first. What the packet's handler queued is drained.
std::optional<EnvelopeClient::Message> first_answer(EnvelopeClient& c, const std::string& bytes,
                                                    std::string_view probe_type,
                                                    std::string_view probe_reply) {
  // Empties the queue first, so that a late push from the previous row is not taken for this
  // packet's answer.
  c.drain(3);
  c.send_raw(bytes);
  // The probe follows on the same connection, so its reply arriving first shows that the packet
  // got no answer. Silence is found this way without waiting for a timeout.
  c.send(probe_type, Dictionary{});
  std::optional<EnvelopeClient::Message> first = c.next();
  // The packet was answered, so the probe's own reply is still to come; it is read here or the
  // next call would find it.
  if (first && first->type != probe_reply)
    c.next_of(probe_reply);
  c.drain(3); // what the request's handler queued went out with the probe's frame
  // Covers both a dead connection and a packet that was passed over. This works only if
  // probe_reply differs from the type the packet itself is answered with.
  if (!first || first->type == probe_reply)
    return std::nullopt;
  return first;
}

// One request with a single field, or several, holding the large number, and the type its answer
// must have.
struct Row {
  const char* type;
  Dictionary payload; // BIG marks where the large number goes
  const char* reply_type;
};

// Sends the row twice with the same number, first as a real and then as an unsigned integer, and
// expects equal payloads. The real gives the reference answer, so the table needs no refusal
// reason for each request. For this to hold, the first packet must not change any state that the
// second one's answer depends on.
void expect_answered_as_a_wrong_type(EnvelopeClient& c, const Row& row, std::uint64_t value,
                                     std::string_view probe_type, std::string_view probe_reply) {
  // Names the row and the value in every failure, since all rows share the assertions below.
  SCOPED_TRACE(std::string(row.type) + " " + to_debug_string(Variant(row.payload)) + " with " +
               std::to_string(value));
  const auto as_real = first_answer(c, P::encode(row.type, with_real_in_slot(row.payload, value)),
                                    probe_type, probe_reply);
  const auto as_unsigned = first_answer(c, envelope_with_unsigned(row.type, row.payload, value),
                                        probe_type, probe_reply);
  // A failed ASSERT leaves only this function, so the loops in the tests go on with the next row.
  ASSERT_TRUE(as_real) << "a real in its place is answered";
  ASSERT_TRUE(as_unsigned) << "no answer";
  // The type is checked against the table and not just against the real's answer, so two answers
  // that are equally wrong in type do not pass.
  EXPECT_EQ(as_unsigned->type, row.reply_type);
  EXPECT_EQ(as_unsigned->payload, as_real->payload)
      << to_debug_string(Variant(as_unsigned->payload)) << " against "
      << to_debug_string(Variant(as_real->payload));
}

// The first part uses one signed-in client for the whole table, the second a client that has not
// signed in. Handlers that read several fields have a row for each of them where the other fields
// are valid, so that the large number is what decides the answer.
TEST(UnsignedIntegerRequests, EveryGameRequestThatReadsANumberOrAnIdAnswersAsForAWrongType) {
  testing::GameServerFixture f;
  ASSERT_TRUE(f.started);
  // Types are written out as strings, which also ties the test to the names on the wire. A request
  // appears more than once when it reads the number from different fields:
  // market_create_offer_request has it once as quantity and once as unit_price.
  const Row rows[] = {
      {"move_request", {{"seq", BIG}}, "move_result"},
      {"map_transition_request", {{"transition_id", BIG}}, "map_transition_result"},
      {"attack_request", {{"target_id", BIG}}, "attack_result"},
      {"cast_spell_request", {{"spell_name", BIG}}, "spell_result"},
      {"cast_spell_request",
       {{"spell_name", "Throwing Weapon"}, {"target_id", BIG}},
       "spell_result"},
      {"set_vocation_request", {{"vocation", BIG}}, "vocation_result"},
      {"set_outfit_request", {{"outfit", BIG}}, "outfit_result"},
      {"npc_interact_request", {{"npc_id", BIG}, {"action", "talk"}}, "npc_interact_result"},
      {"quest_action_request", {{"quest_id", BIG}, {"action", "accept"}}, "quest_action_result"},
      {"equip_request", {{"item_index", BIG}}, "equip_result"},
      {"unequip_request", {{"slot", BIG}}, "equip_result"},
      {"use_item_request", {{"item_name", BIG}}, "use_item_result"},
      {"pickup_request", {{"drop_id", BIG}}, "pickup_result"},
      {"depot_open", {{"npc_id", BIG}}, "depot_error"},
      {"depot_deposit_request", {{"item_index", BIG}}, "depot_error"},
      {"depot_withdraw_request", {{"depot_uid", BIG}}, "depot_error"},
      {"market_open", {{"npc_id", BIG}}, "market_error"},
      {"market_create_offer_request",
       {{"offer_type", "sell"}, {"item_name", "Sword"}, {"quantity", BIG}, {"unit_price", 1}},
       "market_error"},
      {"market_create_offer_request",
       {{"offer_type", "sell"}, {"item_name", "Sword"}, {"quantity", 1}, {"unit_price", BIG}},
       "market_error"},
      {"market_cancel_offer_request", {{"offer_id", BIG}}, "market_error"},
      {"market_accept_offer_request", {{"offer_id", BIG}, {"quantity", 1}}, "market_error"},
      {"market_accept_offer_request", {{"offer_id", 1}, {"quantity", BIG}}, "market_error"},
      {"trade_request_send", {{"target_id", BIG}}, "trade_error"},
      {"trade_add_item_request", {{"item_index", BIG}, {"quantity", BIG}}, "trade_error"},
      {"trade_remove_item_request", {{"trade_uid", BIG}}, "trade_error"},
      {"trade_offer_gold_request", {{"amount", BIG}}, "trade_error"},
      {"shop_purchase_request", {{"package_id", BIG}}, "shop_purchase_result"},
      {"hunt_helper_config_request",
       {{"heal", Dictionary{{"enabled", true}, {"hp_percent", BIG}}}},
       "hunt_helper_update"},
      {"party_invite_send", {{"target_id", BIG}}, "party_error"},
      {"party_invite_send", {{"target_name", BIG}}, "party_error"},
      {"party_kick", {{"target_id", BIG}}, "party_error"},
      {"party_pass_leadership", {{"target_id", BIG}}, "party_error"},
      {"guild_invite_send", {{"target_id", BIG}}, "guild_error"},
      {"guild_invite_send", {{"target_name", BIG}}, "guild_error"},
      {"guild_kick", {{"target_name", BIG}}, "guild_error"},
      {"guild_promote", {{"target_name", BIG}}, "guild_error"},
      {"guild_demote", {{"target_name", BIG}}, "guild_error"},
      {"guild_transfer_leadership", {{"target_name", BIG}}, "guild_error"},
      {"guild_disband", {{"confirm_name", BIG}}, "guild_error"},
      {"chat_message_request", {{"text", BIG}, {"channel", BIG}}, "error_result"},
      {"friend_add_request", {{"character_name", BIG}}, "friend_error"},
      {"friend_remove_request", {{"character_name", BIG}}, "friend_error"},
      {"private_message_request", {{"target_name", BIG}, {"text", "hi"}}, "private_message_error"},
      {"ping_request", {{"client_time_ms", BIG}}, "ping_result"},
  };
  EnvelopeClient c = f.signed_in("acc_big", "Bignum", tile_centre(3, 3));
  for (const Row& row : rows) {
    // The two ends of the range that fits only an unsigned integer: 9223372036854775808, one above
    // INT64_MAX, and 18446744073709551615, the largest 64-bit value. The friend list serves as the
    // probe because no row is answered with FRIEND_LIST_UPDATE, whereas the chat row does expect
    // error_result.
    for (std::uint64_t value : {TWO_TO_THE_63, TWO_TO_THE_64_MINUS_1})
      expect_answered_as_a_wrong_type(c, row, value, P::FRIEND_LIST_REQUEST, P::FRIEND_LIST_UPDATE);
  }

  // Before sign-in: the token and any other request.
  EnvelopeClient stranger = f.client();
  // The same connection takes four refused sign-ins, two values in two encodings each, and has to
  // stay open and answering throughout. Before sign-in a move request is answered with
  // ERROR_RESULT, which makes it a usable probe.
  for (std::uint64_t value : {TWO_TO_THE_63, TWO_TO_THE_64_MINUS_1}) {
    expect_answered_as_a_wrong_type(stranger, {"auth_request", {{"token", BIG}}, "auth_result"},
                                    value, P::MOVE_REQUEST, P::ERROR_RESULT);
  }
}

// The same comparison against the login server. Its replies have their own types, so the
// ERROR_RESULT that "probe_request" draws cannot be confused with an answer from the table.
TEST(UnsignedIntegerRequests, EveryLoginRequestAnswersAsForAWrongType) {
  TempStore store;
  ScopedPasswordCost cheap;
  LoginServer server;
  server.set_worker_pool(std::make_shared<WorkerPool>(0));
  // Wrong passwords are part of the table; the guessing brake is not what it is about.
  SignInThrottle::Settings lenient;
  // The table makes 9 rows x 2 values x 2 encodings = 36 requests from one address, so a limit of
  // 1000 is never reached and the answers do not change halfway through.
  lenient.pair_failures = 1000;
  lenient.account_failures = 1000;
  lenient.address_failures = 1000;
  // Set before the server starts, so the first request already meets these limits.
  server.set_sign_in_throttle(std::make_shared<SignInThrottle>(lenient));
  ASSERT_TRUE(server.start(0, "127.0.0.1"));
  // The client polls the server while it waits, so both run on this thread and the server must
  // outlive the client.
  EnvelopeClient c([&] { server.poll(); });
  ASSERT_TRUE(c.connect(server.port()));
  const Dictionary account{{"username", "bignum"}, {"password", "secret123"}};
  // The account must exist, so that rows with the right name and password get past the credentials
  // and fail on the large number alone.
  ASSERT_EQ(c.request(P::REGISTER_REQUEST, account)->payload, (Dictionary{{"ok", true}}));

  const Row rows[] = {
      {"register_request", {{"username", BIG}, {"password", "secret123"}}, "register_result"},
      {"register_request", {{"username", "newcomer"}, {"password", BIG}}, "register_result"},
      {"login_request", {{"username", BIG}, {"password", "secret123"}}, "login_result"},
      {"login_request", {{"username", "bignum"}, {"password", BIG}}, "login_result"},
      {"login_request", {{"session_token", BIG}}, "login_result"},
      {"google_login_request", {{"id_token", BIG}}, "login_result"},
      {"create_character_request",
       {{"username", "bignum"}, {"password", "secret123"}, {"character_name", BIG}},
       "create_character_result"},
      {"select_character_request",
       {{"username", "bignum"}, {"password", "secret123"}, {"character_name", BIG}},
       "select_character_result"},
      {"select_character_request",
       {{"session_token", BIG}, {"character_name", "Bignumber"}},
       "select_character_result"},
  };
  for (const Row& row : rows) {
    for (std::uint64_t value : {TWO_TO_THE_63, TWO_TO_THE_64_MINUS_1})
      expect_answered_as_a_wrong_type(c, row, value, "probe_request", P::ERROR_RESULT);
  }

  // A vocation of the wrong type makes a Knight, as a missing one does; the creation is not
  // repeatable, so each value names its own character.
  for (const auto& [value, name] :
       {std::pair{TWO_TO_THE_63, "Bigone"}, std::pair{TWO_TO_THE_64_MINUS_1, "Bigtwo"}}) {
    SCOPED_TRACE(name);
    // Works on a copy of the credentials, so each turn starts without the previous character name.
    Dictionary create = account;
    create.set("character_name", name);
    create.set("vocation", BIG);
    // There is no reference answer from a real here; the expected result is a plain success,
    // checked below.
    const auto created =
        first_answer(c, envelope_with_unsigned(P::CREATE_CHARACTER_REQUEST, create, value),
                     "probe_request", P::ERROR_RESULT);
    ASSERT_TRUE(created) << "no answer";
    EXPECT_EQ(created->type, P::CREATE_CHARACTER_RESULT);
    EXPECT_EQ(created->payload, (Dictionary{{"ok", true}}));
    // The reply does not mention the vocation, so the stored character is read to see which one
    // was chosen.
    const auto stored = PersistenceService::load_player(name);
    ASSERT_TRUE(stored.found());
    EXPECT_EQ(stored.value->vocation, VocationData::KNIGHT);
  }
}

} // namespace
} // namespace kasdor
