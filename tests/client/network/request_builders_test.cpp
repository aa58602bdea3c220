// The request builders: each one's type, exact keys, value types and defaults, as they decode
// on the other side, and which of them write a development line.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client/network/network_client.hpp"
#include "shared/events/network_protocol.hpp"
#include "tests/support/connected_link.hpp"
#include "tests/support/fake_client_transport.hpp"

namespace kasdor {
namespace {

using P = NetworkProtocol;
using testing::FakeNetwork;

// Holds a client on a fake network and the development lines it writes. A test that needs a link
// calls connect() first, since SetUp leaves the client without one.
class RequestBuildersTest : public ::testing::Test {
protected:
  // The first hook throws its lines away and the second collects them. The text is copied into
  // dev, because a string_view need not outlive the call. The hook holds this, so the fixture has
  // to live as long as the client may log.
  NetworkClient::LogHooks hooks() {
    return {[](std::string_view) {}, [this](std::string_view m) { dev.emplace_back(m); }};
  }
  void SetUp() override { client = std::make_shared<NetworkClient>(net.factory(), hooks()); }
  // Replaces the client from SetUp by one whose link is already up, then drops the lines written
  // on the way, so that dev starts out empty for the test.
  void connect() {
    client = testing::connected_fake_link(net, hooks());
    dev.clear();
  }

  FakeNetwork net;
  std::shared_ptr<NetworkClient> client;
  std::vector<std::string> dev;
};

// 2 to the power of 40 is 1099511627776, and its lower 32 bits are all zero. An id that passes
// through a 32-bit integer anywhere would arrive as 0 and fail the comparison.
constexpr std::int64_t BIG = std::int64_t{1} << 40; // an id beyond 32 bits
// Has a fraction and a negative part, so rounding to whole numbers or losing the sign would show.
// Both values are exact in binary.
const Vector2 AT{48.5f, -16.0f};
// 0.85 and 0.2 have no exact binary form, so the comparison holds only if the channels come back
// as the same floats that were sent.
const Color GOLD{1.0f, 0.85f, 0.2f, 1.0f};

// One request: the call that builds it and what the receiving side must decode. The payload is the
// complete expectation, so a key the builder adds or leaves out fails the row. For requests
// without parameters it is an empty dictionary.
struct Row {
  const char* name;
  std::function<void(NetworkClient&)> build;
  // A view and not a copy, which works because the protocol's type names outlive the table.
  std::string_view type;
  Dictionary payload;
};

// Both tests walk the same table. It is built on the first call, when the constants above are
// ready, and reused after that.
const std::vector<Row>& rows() {
  // Rows that leave out arguments fix the defaults as part of the message: a move carries seq 0, a
  // trade item quantity 0, an invite without a target id -1 and an empty name. A default changed
  // in the client therefore has to be changed here too. A new builder is covered only once it has
  // a row.
  static const std::vector<Row> r = {
      {"auth",
       [](NetworkClient& c) { c.send_auth_request("tok"); },
       P::AUTH_REQUEST,
       {{"token", "tok"}}},
      {"ping",
       [](NetworkClient& c) { c.send_ping_request(BIG); },
       P::PING_REQUEST,
       {{"client_time_ms", BIG}}},
      {"logout", [](NetworkClient& c) { c.send_logout_request(); }, P::LOGOUT_REQUEST, {}},
      {"snapshot", [](NetworkClient& c) { c.send_snapshot_request(); }, P::SNAPSHOT_REQUEST, {}},
      {"move with the position alone carries seq 0",
       [](NetworkClient& c) { c.send_move_request(AT); },
       P::MOVE_REQUEST,
       {{"target_position", AT}, {"seq", 0}}},
      {"map transition",
       [](NetworkClient& c) { c.send_map_transition_request("stairs_1"); },
       P::MAP_TRANSITION_REQUEST,
       {{"transition_id", "stairs_1"}}},
      {"training portal",
       [](NetworkClient& c) { c.send_training_portal_request(false); },
       P::TRAINING_PORTAL_REQUEST,
       {{"is_entrance", false}}},
      {"respawn", [](NetworkClient& c) { c.send_respawn_request(); }, P::RESPAWN_REQUEST, {}},
      {"attack",
       [](NetworkClient& c) { c.send_attack_request(BIG); },
       P::ATTACK_REQUEST,
       {{"target_id", BIG}}},
      {"cast with the name alone takes every default",
       [](NetworkClient& c) { c.send_cast_spell_request("Heal"); },
       P::CAST_SPELL_REQUEST,
       {{"spell_name", "Heal"},
        {"target_id", -1},
        {"target_position", Vector2{}},
        {"target_name", ""},
        {"direction", Vector2{}}}},
      {"cast with every value",
       [](NetworkClient& c) {
         // All the arguments differ from their defaults, and the position differs from the
         // direction, so a value that is dropped or swapped with its neighbour is noticed.
         c.send_cast_spell_request("Exori", 9, AT, "Ally", {0, -1});
       },
       P::CAST_SPELL_REQUEST,
       {{"spell_name", "Exori"},
        {"target_id", 9},
        {"target_position", AT},
        {"target_name", "Ally"},
        {"direction", Vector2{0, -1}}}},
      {"pk mode",
       [](NetworkClient& c) { c.send_pk_mode_toggle_request(); },
       P::PK_MODE_TOGGLE_REQUEST,
       {}},
      {"equip",
       [](NetworkClient& c) { c.send_equip_request(3); },
       P::EQUIP_REQUEST,
       {{"item_index", 3}}},
      {"unequip",
       [](NetworkClient& c) { c.send_unequip_request("head"); },
       P::UNEQUIP_REQUEST,
       {{"slot", "head"}}},
      {"use item",
       [](NetworkClient& c) { c.send_use_item_request("Small Mana Potion"); },
       P::USE_ITEM_REQUEST,
       {{"item_name", "Small Mana Potion"}}},
      {"pickup",
       [](NetworkClient& c) { c.send_pickup_request(BIG); },
       P::PICKUP_REQUEST,
       {{"drop_id", BIG}}},
      {"outfit",
       [](NetworkClient& c) { c.send_set_outfit_request(-1); },
       P::SET_OUTFIT_REQUEST,
       {{"outfit", -1}}},
      {"vocation",
       [](NetworkClient& c) { c.send_set_vocation_request(2); },
       P::SET_VOCATION_REQUEST,
       {{"vocation", 2}}},
      {"npc interact merges its parameters after npc_id and action",
       [](NetworkClient& c) {
         // The amount ends up beside npc_id and action in the same dictionary, not in a nested
         // one.
         c.send_npc_interact_request(7, "deposit", {{"amount", 50}});
       },
       P::NPC_INTERACT_REQUEST,
       {{"npc_id", 7}, {"action", "deposit"}, {"amount", 50}}},
      {"npc interact parameters never override npc_id or action",
       [](NetworkClient& c) {
         // The parameters bring their own npc_id 99 and action "sell", but 7 and "buy" are what is
         // sent, while item_name passes through. Merging must therefore not overwrite the two keys
         // the builder sets itself.
         c.send_npc_interact_request(7, "buy",
                                     {{"npc_id", 99}, {"item_name", "Rope"}, {"action", "sell"}});
       },
       P::NPC_INTERACT_REQUEST,
       {{"npc_id", 7}, {"action", "buy"}, {"item_name", "Rope"}}},
      {"npc interact without parameters",
       [](NetworkClient& c) { c.send_npc_interact_request(7, "dialogue"); },
       P::NPC_INTERACT_REQUEST,
       {{"npc_id", 7}, {"action", "dialogue"}}},
      {"quest action",
       [](NetworkClient& c) { c.send_quest_action_request("", "list"); },
       P::QUEST_ACTION_REQUEST,
       {{"quest_id", ""}, {"action", "list"}}},
      {"depot open",
       [](NetworkClient& c) { c.send_depot_open_request(12); },
       P::DEPOT_OPEN,
       {{"npc_id", 12}}},
      {"depot deposit",
       [](NetworkClient& c) { c.send_depot_deposit_request(0); },
       P::DEPOT_DEPOSIT_REQUEST,
       {{"item_index", 0}}},
      {"depot withdraw",
       [](NetworkClient& c) { c.send_depot_withdraw_request(BIG); },
       P::DEPOT_WITHDRAW_REQUEST,
       {{"depot_uid", BIG}}},
      {"market open",
       [](NetworkClient& c) { c.send_market_open_request(13); },
       P::MARKET_OPEN,
       {{"npc_id", 13}}},
      {"market create offer",
       [](NetworkClient& c) { c.send_market_create_offer_request("sell", "Rope", 2, 15); },
       P::MARKET_CREATE_OFFER_REQUEST,
       {{"offer_type", "sell"}, {"item_name", "Rope"}, {"quantity", 2}, {"unit_price", 15}}},
      {"market cancel offer",
       [](NetworkClient& c) { c.send_market_cancel_offer_request(BIG); },
       P::MARKET_CANCEL_OFFER_REQUEST,
       {{"offer_id", BIG}}},
      {"market accept offer",
       [](NetworkClient& c) { c.send_market_accept_offer_request(4, 1); },
       P::MARKET_ACCEPT_OFFER_REQUEST,
       {{"offer_id", 4}, {"quantity", 1}}},
      {"trade request",
       [](NetworkClient& c) { c.send_trade_request_send(42); },
       P::TRADE_REQUEST_SEND,
       {{"target_id", 42}}},
      {"trade accept",
       [](NetworkClient& c) { c.send_trade_accept_request(); },
       P::TRADE_ACCEPT_REQUEST,
       {}},
      {"trade decline",
       [](NetworkClient& c) { c.send_trade_decline_request(); },
       P::TRADE_DECLINE_REQUEST,
       {}},
      {"trade confirm",
       [](NetworkClient& c) { c.send_trade_confirm_request(); },
       P::TRADE_CONFIRM_REQUEST,
       {}},
      {"trade cancel",
       [](NetworkClient& c) { c.send_trade_cancel_request(); },
       P::TRADE_CANCEL_REQUEST,
       {}},
      {"trade add item with the index alone offers quantity 0",
       [](NetworkClient& c) { c.send_trade_add_item_request(5); },
       P::TRADE_ADD_ITEM_REQUEST,
       {{"item_index", 5}, {"quantity", 0}}},
      {"trade remove item",
       [](NetworkClient& c) { c.send_trade_remove_item_request(BIG); },
       P::TRADE_REMOVE_ITEM_REQUEST,
       {{"trade_uid", BIG}}},
      {"trade offer gold",
       [](NetworkClient& c) { c.send_trade_offer_gold_request(0); },
       P::TRADE_OFFER_GOLD_REQUEST,
       {{"amount", 0}}},
      {"party invite by id carries an empty name",
       [](NetworkClient& c) { c.send_party_invite_send(42); },
       P::PARTY_INVITE_SEND,
       {{"target_id", 42}, {"target_name", ""}}},
      {"party invite by name carries id -1",
       [](NetworkClient& c) { c.send_party_invite_send(-1, "Bob"); },
       P::PARTY_INVITE_SEND,
       {{"target_id", -1}, {"target_name", "Bob"}}},
      {"party accept",
       [](NetworkClient& c) { c.send_party_invite_accept(); },
       P::PARTY_INVITE_ACCEPT,
       {}},
      {"party reject",
       [](NetworkClient& c) { c.send_party_invite_reject(); },
       P::PARTY_INVITE_REJECT,
       {}},
      {"party leave", [](NetworkClient& c) { c.send_party_leave(); }, P::PARTY_LEAVE, {}},
      {"party shared exp",
       [](NetworkClient& c) { c.send_party_toggle_shared_exp(); },
       P::PARTY_TOGGLE_SHARED_EXP,
       {}},
      {"party kick",
       [](NetworkClient& c) { c.send_party_kick(8); },
       P::PARTY_KICK,
       {{"target_id", 8}}},
      {"party pass leadership",
       [](NetworkClient& c) { c.send_party_pass_leadership(8); },
       P::PARTY_PASS_LEADERSHIP,
       {{"target_id", 8}}},
      {"create guild keeps the colour a colour",
       [](NetworkClient& c) { c.send_create_guild_request("Knights", "KN", GOLD); },
       P::CREATE_GUILD_REQUEST,
       {{"name", "Knights"}, {"abbreviation", "KN"}, {"shield_color", GOLD}}},
      {"guild info",
       [](NetworkClient& c) { c.send_guild_info_request(); },
       P::GUILD_INFO_REQUEST,
       {}},
      {"guild invite by name",
       [](NetworkClient& c) { c.send_guild_invite_send(-1, "Ana"); },
       P::GUILD_INVITE_SEND,
       {{"target_id", -1}, {"target_name", "Ana"}}},
      {"guild invite with no argument",
       [](NetworkClient& c) { c.send_guild_invite_send(); },
       P::GUILD_INVITE_SEND,
       {{"target_id", -1}, {"target_name", ""}}},
      {"guild accept",
       [](NetworkClient& c) { c.send_guild_invite_accept(); },
       P::GUILD_INVITE_ACCEPT,
       {}},
      {"guild reject",
       [](NetworkClient& c) { c.send_guild_invite_reject(); },
       P::GUILD_INVITE_REJECT,
       {}},
      {"guild leave", [](NetworkClient& c) { c.send_guild_leave(); }, P::GUILD_LEAVE, {}},
      {"guild kick",
       [](NetworkClient& c) { c.send_guild_kick("Ana"); },
       P::GUILD_KICK,
       {{"target_name", "Ana"}}},
      {"guild promote",
       [](NetworkClient& c) { c.send_guild_promote("Ana"); },
       P::GUILD_PROMOTE,
       {{"target_name", "Ana"}}},
      {"guild demote",
       [](NetworkClient& c) { c.send_guild_demote("Ana"); },
       P::GUILD_DEMOTE,
       {{"target_name", "Ana"}}},
      {"guild transfer",
       [](NetworkClient& c) { c.send_guild_transfer_leadership("Ana"); },
       P::GUILD_TRANSFER_LEADERSHIP,
       {{"target_name", "Ana"}}},
      {"guild disband",
       [](NetworkClient& c) { c.send_guild_disband("Knights"); },
       P::GUILD_DISBAND,
       {{"confirm_name", "Knights"}}},
      {"shop purchase",
       [](NetworkClient& c) { c.send_shop_purchase_request("coins_100"); },
       P::SHOP_PURCHASE_REQUEST,
       {{"package_id", "coins_100"}}},
      {"hunt helper purchase",
       [](NetworkClient& c) { c.send_hunt_helper_purchase_request(); },
       P::HUNT_HELPER_PURCHASE_REQUEST,
       {}},
      {"hunt helper config is sent as given",
       [](NetworkClient& c) {
         // The given dictionary becomes the payload itself, without a key around it, and its
         // nested list has to survive the encoding as well.
         c.send_hunt_helper_config({{"enabled", true}, {"heal_at", 0.5}, {"spells", Array{"a"}}});
       },
       P::HUNT_HELPER_CONFIG_REQUEST,
       {{"enabled", true}, {"heal_at", 0.5}, {"spells", Array{"a"}}}},
      {"chat defaults to the global channel",
       [](NetworkClient& c) { c.send_chat_message_request("hi"); },
       P::CHAT_MESSAGE_REQUEST,
       {{"text", "hi"}, {"channel", "global"}}},
      {"private message",
       [](NetworkClient& c) { c.send_private_message_request("Ana", "hey"); },
       P::PRIVATE_MESSAGE_REQUEST,
       {{"target_name", "Ana"}, {"text", "hey"}}},
      {"friend add",
       [](NetworkClient& c) { c.send_friend_add_request("Ana"); },
       P::FRIEND_ADD_REQUEST,
       {{"character_name", "Ana"}}},
      {"friend remove",
       [](NetworkClient& c) { c.send_friend_remove_request("Ana"); },
       P::FRIEND_REMOVE_REQUEST,
       {{"character_name", "Ana"}}},
      {"friend list",
       [](NetworkClient& c) { c.send_friend_list_request(); },
       P::FRIEND_LIST_REQUEST,
       {}},
      {"ranking", [](NetworkClient& c) { c.send_ranking_request(); }, P::RANKING_REQUEST, {}},
  };
  return r;
}

TEST_F(RequestBuildersTest, EachBuilderSendsItsTypeWithExactlyItsKeysAndTypes) {
  // The builders send nothing without a peer, so the link has to be up before the loop.
  connect();
  for (const Row& row : rows()) {
    // Messages and development lines are both cleared for each row, so the checks below see what
    // this one builder did.
    net.last().sent.clear();
    dev.clear();
    row.build(*client);
    // Exactly one message per call. The ASSERT also guards the access to sent[0] on the next line,
    // which would be out of range if nothing had been sent.
    ASSERT_EQ(net.last().sent.size(), 1u) << row.name;
    // The bytes are decoded again before they are compared, so the check covers the encoding as
    // well as the dictionary the builder put together.
    Dictionary envelope = P::decode(net.last().sent[0]);
    EXPECT_EQ(envelope.get("type"), Variant(row.type)) << row.name;
    // Compares whole dictionaries instead of looking up single keys, so a surplus key fails just
    // like a missing one.
    EXPECT_EQ(envelope.get("payload"), Variant(row.payload)) << row.name;
    // Moves and pings are the two requests that write no development line; a running game sends
    // them steadily and they would bury the others.
    bool steady = row.type == P::MOVE_REQUEST || row.type == P::PING_REQUEST;
    std::vector<std::string> expected_dev;
    // For the logout request, for example, the expected line ends in 'logout_request'. A new
    // request that should stay silent has to be added to the condition above.
    if (!steady)
      expected_dev.push_back("NetworkClient: Sending request '" + std::string(row.type) + "'");
    // For a move or a ping the expected list is empty, so their silence is checked too and not
    // just skipped.
    EXPECT_EQ(dev, expected_dev) << row.name;
  }
}

TEST_F(RequestBuildersTest, WithoutAPeerNothingIsSentOrLogged) {
  // The link is first made and then dropped, which leaves a wire for net.last() to look at and
  // tests a client that has lost its peer.
  connect();
  client->disconnect_from_server();
  // Lines written while disconnecting do not count; from here on only the builders could write
  // one.
  dev.clear();
  // Runs the whole table without a peer, so a builder that bypassed the common check and sent or
  // logged by itself would be found.
  for (const Row& row : rows())
    row.build(*client);
  // The list was not cleared in this test, so it also shows that making and dropping the link sent
  // no request.
  EXPECT_TRUE(net.last().sent.empty());
  EXPECT_TRUE(dev.empty());
}

} // namespace
} // namespace kasdor
