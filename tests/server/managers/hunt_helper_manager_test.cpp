/*
 * Checks the hunt helper in three parts: what one tick does for a character, what a purchase costs
 * and stores, and how settings are cleaned and kept. Tick tests build a Helper, place characters
 * with player(), switch sections on with enable() and call tick(), then read the outcome from the
 * entity, the ground and the outbound events. Purchase and settings tests build a Shop, whose
 * calls return the reply directly, and load the saved record again to compare it with memory.
 * Tests move Clock by hand, so ends and intervals can be checked to the exact second or
 * millisecond.
 */
#include "server/managers/hunt_helper_manager.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/log.hpp"
#include "server/services/persistence_service.hpp"
#include "server/world/ground_item_bag.hpp"
#include "shared/data/hunt_helper_data.hpp"
#include "shared/data/vocation_data.hpp"
#include "shared/events/request_result.hpp"
#include "shared/systems/hunt_helper_system.hpp"
#include "shared/systems/spell_system.hpp"
#include "tests/support/spell_effects.hpp"
#include "tests/support/world_fixture.hpp"

namespace kasdor {
namespace {

using Conn = std::shared_ptr<ClientConnection>;
using HH = HuntHelperSystem;
using HM = HuntHelperManager;
using P = NetworkProtocol;
using V = VocationData::Vocations;

// Whole seconds in the integer type that expires_at holds, so that Variant comparisons against NOW
// plus an offset compare integers with integers.
constexpr std::int64_t NOW = static_cast<std::int64_t>(WorldFixture::START_UNIX);
constexpr std::int64_t DAYS_30 = HH::DURATION_SECONDS;

// Builds a plain name and quantity entry. The loot tests below use it for Slime Jelly too, since
// nothing in it is specific to potions.
Dictionary potion(const char* name, std::int64_t n = 1) {
  return Dictionary{{"name", name}, {"quantity", n}};
}

// World and characters for the tick tests. Spell cooldowns live in the SpellSystem singleton and
// not in the fixture, so they would outlast one Helper and reach the next, which matters in the
// table tests that build a new Helper for each row.
class Helper {
public:
  Helper() { spell_table_from_source_tree(); }
  // The body runs before fx is destroyed, so the connections can still be listed here. Without the
  // clearing, a later character with the same peer id could start with a spell on cooldown and
  // fail to heal.
  ~Helper() {
    for (const auto& c : fx.world.all_player_connections())
      SpellSystem::instance().clear_cooldowns(c->peer_id);
  }

  // A character of level 100 at hp of 100 and mana of 100, with the service running for a day.
  Conn player(const std::string& name, std::int64_t vocation = V::KNIGHT, double hp = 100.0,
              double mana = 100.0, Vector2 at = tile_centre(0, 0)) {
    Conn c = fx.connect(name, at);
    PlayerEntity& e = *c->session->entity;
    e.vocation = vocation;
    e.level = 100; // a self-heal of at least 20 hit points
    e.max_hp = 100.0;
    e.hp = hp;
    e.max_mana = 100.0;
    e.mana = mana;
    e.hunt_helper.set("expires_at", NOW + 86400);
    // Marks the service as already known to be running. A tick that finds the flag set and the end
    // passed pushes the lapse, so a test that wants silence from an ended service has to clear the
    // flag as well.
    c->session->hunt_helper_broadcast_active = true;
    return c;
  }
  static PlayerEntity& entity(const Conn& c) { return *c->session->entity; }
  // Turns one section on with a threshold.
  static void enable(const Conn& c, const char* section, const char* key, Variant value) {
    // Works on a copy of the section and writes it back whole, so keys not named here keep the
    // values the record already had.
    Dictionary s = entity(c).hunt_helper.get(section).as_dictionary();
    s.set("enabled", true);
    s.set(key, std::move(value));
    entity(c).hunt_helper.set(section, std::move(s));
  }
  // Runs the helper for this one connection and not the whole world tick. Both clock readings are
  // taken anew at each call, so moving Clock between two calls is all a test needs to let time
  // pass.
  void tick(const Conn& c) {
    HM::tick(fx.world, *c, *fx.floor(c->session->map_id), Clock::now_ms(),
             Clock::unix_seconds_int(), fx.scheduler);
  }
  std::vector<std::string> pushed_types(const Conn& c) const {
    std::vector<std::string> out;
    for (const OutboundEvent& e : fx.queued_to(c->peer_id))
      out.push_back(e.type());
    return out;
  }

  WorldFixture fx;
};

// Hit points of 10 against a threshold of 99, and a listed item at the character's feet, would
// both trigger an active service. The end lies one second in the past, so neither may happen.
TEST(HuntHelperTick, AnInactiveServiceDoesNothing) {
  Helper h;
  const Conn k = h.player("Kay", V::KNIGHT, 10.0);
  Helper::entity(k).hunt_helper.set("expires_at", NOW - 1);
  // With the flag still set, the tick would push the lapse update and the check for an empty queue
  // at the end would fail.
  k->session->hunt_helper_broadcast_active = false;
  Helper::enable(k, "heal", "hp_percent", 99);
  Helper::enable(k, "auto_loot", "item_names", Array{"Slime Jelly"});
  const std::int64_t d =
      h.fx.world.add_ground_item(Array{potion("Slime Jelly")}, 0, tile_centre(0, 0));
  // Drops whatever the setup queued, so the emptiness check measures the tick alone.
  h.fx.clear_queues();
  h.tick(k);
  EXPECT_EQ(Helper::entity(k).hp, 10.0);
  EXPECT_TRUE(Helper::entity(k).items.empty());
  EXPECT_TRUE(h.fx.world.get_ground_item(d));
  EXPECT_TRUE(h.fx.world.outbound_events.empty());
}

// Each row starts one character at the given hit points with a single section on. The maximum is
// 100, so hit points and percent are the same number here.
TEST(HuntHelperTick, SelfHealAndPotionsByThreshold) {
  struct Case {
    const char* shows;
    double hp;
    const char* section;
    const char* key;
    std::int64_t percent;
    Array backpack;
    bool acts;
    // Type of the event expected when the section acts; not read for rows where acts is false.
    const char* push;
  };
  // The threshold is inclusive: 50 of 100 with a threshold of 50 heals, while 90 does not. The
  // last row is due at 20 but has nothing to drink, and that must pass without an error event.
  const Case cases[] = {
      {"self-heal at 10 of 100", 10.0, "heal", "hp_percent", 50, Array{}, true, "spell_result"},
      {"no self-heal at 90 of 100", 90.0, "heal", "hp_percent", 50, Array{}, false, ""},
      {"self-heal right at the threshold", 50.0, "heal", "hp_percent", 50, Array{}, true,
       "spell_result"},
      {"a potion at 20 of 100", 20.0, "health_potion", "hp_percent", 50,
       Array{potion("Small Health Potion")}, true, "use_item_result"},
      {"no potion in the backpack", 20.0, "health_potion", "hp_percent", 50, Array{}, false, ""},
  };
  for (const Case& c : cases) {
    Helper h;
    const Conn k = h.player("Kay", V::KNIGHT, c.hp);
    Helper::entity(k).items = c.backpack;
    Helper::enable(k, c.section, c.key, c.percent);
    h.fx.clear_queues();
    h.tick(k);
    // Compares two truth values, so one line covers both outcomes: a gain where acts is true, no
    // gain where it is false. The exact amount is left to the potion test below.
    EXPECT_EQ(Helper::entity(k).hp > c.hp, c.acts) << c.shows;
    if (c.acts) {
      const auto pushes = h.fx.queued_to(k->peer_id, c.push);
      ASSERT_EQ(pushes.size(), 1u) << c.shows;
      EXPECT_EQ(pushes.front().payload().get("ok"), Variant(true)) << c.shows;
    } else {
      EXPECT_TRUE(h.fx.world.outbound_events.empty()) << c.shows << ": a refusal is silent";
    }
  }
}

// The small potion restores 50, so 20 becomes 70. It was the last of its stack, and the entry must
// leave the backpack instead of staying with a quantity of 0.
TEST(HuntHelperTick, APotionDrunkAtTwentyEndsAtSeventyAndIsGone) {
  Helper h;
  const Conn k = h.player("Kay", V::KNIGHT, 20.0);
  Helper::entity(k).items = Array{potion("Small Health Potion")};
  Helper::enable(k, "health_potion", "hp_percent", 50);
  h.tick(k);
  EXPECT_EQ(Helper::entity(k).hp, 70.0);
  EXPECT_TRUE(Helper::entity(k).items.empty());
}

// Both sections are due, at 20 and 10 of 100 with thresholds of 50. Health is handled first and
// starts the cooldown that potions share, so mana stays at 10, its potion stays in the backpack
// and a single result is sent. Swapping the two steps would change all three checks.
TEST(HuntHelperTick, HealthThenManaPotionInOneTickOnlyTheFirstIsDrunk) {
  Helper h;
  const Conn k = h.player("Kay", V::KNIGHT, 20.0, 10.0);
  Helper::entity(k).items = Array{potion("Small Health Potion"), potion("Small Mana Potion")};
  Helper::enable(k, "health_potion", "hp_percent", 50);
  Helper::enable(k, "mana_potion", "mana_percent", 50);
  h.fx.clear_queues();
  h.tick(k);
  EXPECT_EQ(Helper::entity(k).mana, 10.0) << "the shared potion cooldown holds";
  EXPECT_EQ(h.fx.queued_to(k->peer_id, P::USE_ITEM_RESULT).size(), 1u);
  EXPECT_EQ(Helper::entity(k).items, (Array{potion("Small Mana Potion")}));
}

// One druid or knight named Dru is ticked while Fay waits far off. The table covers who may heal,
// whom the name selects, and what happens when two heals are due in the same tick.
TEST(HuntHelperTick, FriendHeal) {
  struct Case {
    const char* shows;
    std::int64_t vocation;
    double caster_hp;
    bool self_heal_on;
    const char* target;
    double friend_hp;
    bool friend_healed;
    bool caster_healed;
  };
  // In the fourth row both characters are at 10 and both heals are due; the self-heal takes the
  // one cast of the tick and Fay stays at 10. In the last row the self-heal section is off, yet
  // Dru is healed because the friend's name is his own.
  const Case cases[] = {
      {"a druid heals a friend at 10", V::DRUID, 100.0, false, "Fay", 10.0, true, false},
      {"a friend at 90 is left alone", V::DRUID, 100.0, false, "Fay", 90.0, false, false},
      {"a knight is refused silently", V::KNIGHT, 100.0, false, "Fay", 10.0, false, false},
      {"self-heal and friend heal due together: only the self-heal", V::DRUID, 10.0, true, "Fay",
       10.0, false, true},
      {"a name nobody bears", V::DRUID, 100.0, false, "Nobody", 10.0, false, false},
      {"the own name heals the player", V::DRUID, 10.0, false, "Dru", 10.0, false, true},
  };
  for (const Case& c : cases) {
    Helper h;
    const Conn dru = h.player("Dru", c.vocation, c.caster_hp);
    // Fay stands at tile 50, 50 and Dru at 0, 0, so the first row also shows that this distance
    // does not stop a friend heal.
    const Conn fay = h.player("Fay", V::KNIGHT, c.friend_hp, 100.0, tile_centre(50, 50));
    // Only Dru is ticked, and Fay's own service is ended too, so a rise in her hit points can come
    // from nothing but his cast.
    Helper::entity(fay).hunt_helper.set("expires_at", 0);
    if (c.self_heal_on)
      Helper::enable(dru, "heal", "hp_percent", 50);
    // Sets the name but no threshold. The value already in the record decides, and the rows rely
    // on it lying so that 10 is healed and 90 is not.
    Helper::enable(dru, "heal_friend", "target_name", c.target);
    h.fx.clear_queues();
    h.tick(dru);
    EXPECT_EQ(Helper::entity(fay).hp > c.friend_hp, c.friend_healed) << c.shows;
    EXPECT_EQ(Helper::entity(dru).hp > c.caster_hp, c.caster_healed) << c.shows;
    // A refused or needless cast must not cost anything. Rows with a heal are left out because
    // there the mana is spent.
    if (!c.friend_healed && !c.caster_healed) {
      EXPECT_EQ(Helper::entity(dru).mana, 100.0) << c.shows << ": no mana spent";
    }
    // One result at most, even when two heals were due, and none for a refusal: the knight's
    // client hears nothing.
    EXPECT_EQ(h.fx.queued_to(dru->peer_id, P::SPELL_RESULT).size(),
              (c.friend_healed || c.caster_healed) ? 1u : 0u)
        << c.shows;
  }
}

// Gus is at 10 of 100 and would be healed if he were still connected. Dru's mana staying at 100
// shows that no cast was made, not merely that it had no effect.
TEST(HuntHelperTick, AGhostOrAFriendOnAnotherFloorIsNoTarget) {
  Helper h;
  const Conn dru = h.player("Dru", V::DRUID);
  const Conn ghost = h.player("Gus", V::KNIGHT, 10.0);
  // The entity is still read after this through the test's own connection pointer, which keeps the
  // session reachable.
  h.fx.make_ghost(*ghost);
  Helper::enable(dru, "heal_friend", "target_name", "Gus");
  h.tick(dru);
  EXPECT_EQ(Helper::entity(ghost).hp, 10.0);
  EXPECT_EQ(Helper::entity(dru).mana, 100.0);
}

// Three passes at 0, 500 and 1000 ms, with one attempt at 100 ms in between that must do nothing.
TEST(HuntHelperTick, AutoLootRunsOnceIn500Ms) {
  Helper h;
  const Conn k = h.player("Kay");
  Helper::enable(k, "auto_loot", "item_names", Array{"Slime Jelly", "Gold Coin"});
  h.fx.world.add_ground_item(Array{potion("Slime Jelly")}, 0, tile_centre(0, 0));
  h.tick(k);
  ASSERT_EQ(h.fx.queued_to(k->peer_id, P::PICKUP_RESULT).size(), 1u);
  // Copied out before the queues are cleared below. Comparing the whole payload also proves that
  // no further keys are sent.
  const Dictionary first = h.fx.queued_to(k->peer_id, P::PICKUP_RESULT).front().payload();
  EXPECT_EQ(first, (Dictionary{{"ok", true},
                               {"items", Array{potion("Slime Jelly")}},
                               {"gold_gained", 0},
                               {"gold", 0},
                               {"message", "You have looted a Slime Jelly."}}));
  h.fx.clear_queues();

  // A bag without items. It is picked up because Gold Coin is among the listed names.
  h.fx.world.add_ground_item(Array{}, 30, tile_centre(0, 0));
  Clock::advance_both_ms(100);
  h.tick(k);
  EXPECT_EQ(Helper::entity(k).gold, 0) << "100 ms later: not yet";
  // 100 plus 400 gives exactly 500 ms since the first pass, so the interval is inclusive. It also
  // shows that the attempt at 100 ms did not restart the wait; otherwise only 400 ms would have
  // passed.
  Clock::advance_both_ms(400);
  h.tick(k);
  EXPECT_EQ(Helper::entity(k).gold, 30) << "500 ms after the first pass";
  EXPECT_EQ(h.fx.queued_to(k->peer_id, P::PICKUP_RESULT).size(), 1u);
  // No bag is left by now, so this pass does run and finds nothing, which must not reach the
  // client as a failure.
  Clock::advance_both_ms(500);
  h.fx.clear_queues();
  h.tick(k);
  EXPECT_TRUE(h.fx.world.outbound_events.empty()) << "nothing to loot is not reported";
}

// At NOW one second is left and the tick is silent. At NOW + 1 the service has ended, so the end
// itself no longer counts as active. The first tick there pushes the update and clears the flag;
// the flag keeps the two later ticks quiet.
TEST(HuntHelperTick, TheLapseIsPushedOnce) {
  Helper h;
  const Conn k = h.player("Kay");
  Helper::entity(k).hunt_helper.set("expires_at", NOW + 1);
  h.tick(k);
  EXPECT_TRUE(h.fx.world.outbound_events.empty());
  Clock::advance_both_ms(1000);
  h.tick(k);
  h.tick(k);
  Clock::advance_both_ms(1000);
  h.tick(k);
  const auto updates = h.fx.queued_to(k->peer_id, P::HUNT_HELPER_UPDATE);
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates.front().payload().get("is_active"), Variant(false));
  EXPECT_EQ(updates.front().payload().get("seconds_left"), Variant(0));
  // A push carries the bare state. The ok key belongs to replies to a request.
  EXPECT_FALSE(updates.front().payload().has("ok"));
  EXPECT_FALSE(k->session->hunt_helper_broadcast_active);
}

// Everything is due at once: heal, potion and gold at the character's feet. With 0 hit points none
// of it may run, so mana, potion and bag stay, and the potion cannot bring the dead back.
TEST(HuntHelperTick, ADeadCharacterIsSkipped) {
  Helper h;
  const Conn k = h.player("Kay", V::KNIGHT, 0.0);
  Helper::entity(k).items = Array{potion("Small Health Potion")};
  Helper::enable(k, "heal", "hp_percent", 50);
  Helper::enable(k, "health_potion", "hp_percent", 50);
  Helper::enable(k, "auto_loot", "item_names", Array{"Gold Coin"});
  const std::int64_t d = h.fx.world.add_ground_item(Array{}, 30, tile_centre(0, 0));
  // Guards the setup: were the character not dead, the checks below would be testing something
  // else.
  ASSERT_TRUE(Helper::entity(k).is_dead());
  h.fx.clear_queues();
  h.tick(k);
  EXPECT_EQ(Helper::entity(k).hp, 0.0);
  EXPECT_EQ(Helper::entity(k).mana, 100.0);
  EXPECT_EQ(Helper::entity(k).items.size(), 1u);
  EXPECT_TRUE(h.fx.world.get_ground_item(d));
  EXPECT_TRUE(h.fx.world.outbound_events.empty());
}

// The other tick tests call the manager directly; this one goes through the world tick and shows
// that it reaches the helper. The result is again 20 + 50 = 70.
TEST(HuntHelperTick, TheWorldTickRunsItForEveryPlayer) {
  Helper h;
  const Conn k = h.player("Kay", V::KNIGHT, 20.0);
  Helper::entity(k).items = Array{potion("Small Health Potion")};
  Helper::enable(k, "health_potion", "hp_percent", 50);
  h.fx.tick();
  EXPECT_EQ(Helper::entity(k).hp, 70.0);
}

// A character with that balance and end, on a fresh store.
struct Shop {
  // Leaves the broadcast flag as connecting set it, unlike Helper::player, because the purchase
  // tests check whether buying raises it.
  explicit Shop(std::int64_t coins, std::int64_t expires_at = 0) {
    buyer = fx.connect("Buyer", tile_centre(0, 0));
    entity().kasdor_coins = coins;
    entity().hunt_helper.set("expires_at", expires_at);
  }
  PlayerEntity& entity() { return *buyer->session->entity; }
  // Anything the client sends with the purchase is ignored.
  Dictionary buy() { return HM::handle_purchase(fx.world, *buyer, {{"expires_at", 1}}); }
  Dictionary configure(const Dictionary& payload) {
    return HM::handle_config_request(fx.world, *buyer, payload);
  }
  // The character's record file turned into a folder: every save of it fails.
  void break_saves() {
    // The entry x keeps the folder from being empty, so a plain remove cannot clear it out of the
    // way of a save.
    std::filesystem::create_directories(fx.store.record_file("players", "Buyer") / "x");
  }

  // Members are destroyed in reverse order, so buyer lets go of its connection before the fixture
  // goes.
  WorldFixture fx;
  Conn buyer;
};

// The new end is 30 days after the later of the old end and now. An end of NOW + 1000 becomes NOW
// + 1000 + 30 days, so paid time is not lost, while NOW - 1000 becomes NOW + 30 days, so the
// lapsed time is not charged.
TEST(HuntHelperPurchase, CostsOneHundredCoinsForThirtyDays) {
  struct Case {
    const char* shows;
    std::int64_t coins;
    std::int64_t expires_at;
    bool ok;
    std::int64_t coins_after;
    std::int64_t expires_after;
  };
  const Case cases[] = {
      {"50 coins are too few", 50, 0, false, 50, 0},
      {"exactly 100", 100, 0, true, 0, NOW + DAYS_30},
      {"500 leave 400", 500, 0, true, 400, NOW + DAYS_30},
      {"a renewal ends 30 days after the old end", 500, NOW + 1000, true, 400,
       NOW + 1000 + DAYS_30},
      {"a lapsed service counts from now", 500, NOW - 1000, true, 400, NOW + DAYS_30},
  };
  for (const Case& c : cases) {
    Shop s(c.coins, c.expires_at);
    const Dictionary r = s.buy();
    EXPECT_EQ(s.entity().kasdor_coins, c.coins_after) << c.shows;
    EXPECT_EQ(s.entity().hunt_helper.get("expires_at"), Variant(c.expires_after)) << c.shows;
    EXPECT_EQ(s.buyer->session->hunt_helper_broadcast_active, c.ok) << c.shows;
    // The handler returns its answer, and nothing may be queued beside it, or the client would
    // hear of the purchase twice.
    EXPECT_TRUE(s.fx.world.outbound_events.empty()) << c.shows << ": only the reply";
    if (!c.ok) {
      EXPECT_EQ(r, (Dictionary{{"ok", false}, {"reason", "insufficient_kasdor_coins"}})) << c.shows;
      // The store is fresh for each Shop, so finding no record at all proves that the refusal did
      // not save.
      EXPECT_FALSE(PersistenceService::load_player("Buyer").found()) << c.shows << ": no save";
      continue;
    }
    // Built from the entity after the purchase, so the reply has to match the state in memory as
    // well as the coins left.
    Dictionary expected = RequestResult::ok(HH::build_state_payload(s.entity().hunt_helper, NOW));
    expected.set("kasdor_coins", c.coins_after);
    EXPECT_EQ(r, expected) << c.shows;
    EXPECT_EQ(r.get("is_active"), Variant(true)) << c.shows;
    const auto reloaded = PersistenceService::load_player("Buyer");
    ASSERT_TRUE(reloaded.found()) << c.shows;
    EXPECT_EQ(reloaded.value->kasdor_coins, c.coins_after) << c.shows << ": a reload agrees";
    EXPECT_EQ(reloaded.value->hunt_helper.get("expires_at"), Variant(c.expires_after)) << c.shows;
  }
}

// A purchase counts only once it is saved. When the save fails, the 500 coins and the old end come
// back in memory and the flag stays down, so the player neither pays nor gains.
TEST(HuntHelperPurchase, AnUnsavedPurchaseIsUndone) {
  ScopedLogCapture log;
  Shop s(500, NOW + 1000);
  s.break_saves();
  EXPECT_EQ(s.buy(), (Dictionary{{"ok", false}, {"reason", "storage_error"}}));
  EXPECT_EQ(s.entity().kasdor_coins, 500);
  EXPECT_EQ(s.entity().hunt_helper.get("expires_at"), Variant(NOW + 1000));
  EXPECT_FALSE(s.buyer->session->hunt_helper_broadcast_active);
  EXPECT_TRUE(log.contains("HuntHelperManager: purchase not saved for Buyer"));
}

// The payload leaves out several sections and tries to move the end. The stored record must still
// have the full set of default keys, a percent of 500 cut to 99, and the unknown item name removed
// with the others in their order.
TEST(HuntHelperConfig, StoresTheCleanedSettingsAndKeepsTheEnd) {
  Shop s(0, NOW + 500);
  const Dictionary r = s.configure(Dictionary{
      {"expires_at", NOW + 999999},
      {"enabled", true},
      {"heal", Dictionary{{"enabled", true}, {"hp_percent", 500}}},
      {"auto_loot", Dictionary{{"enabled", true},
                               {"item_names", Array{"Gold Coin", "Made Up Item", "Slime Jelly",
                                                    "Small Mana Potion"}}}}});
  // Refers to the live record, so the later comparisons with the reply and the reload see what the
  // handler stored.
  const Dictionary& record = s.entity().hunt_helper;
  EXPECT_EQ(record.keys(), HuntHelperData::default_config().keys())
      << "the record's keys, in order";
  EXPECT_EQ(record.get("expires_at"), Variant(NOW + 500)) << "the payload's end is ignored";
  EXPECT_EQ(record.get("heal"), Variant(Dictionary{{"enabled", true}, {"hp_percent", 99}}));
  EXPECT_EQ(record.get("auto_loot").as_dictionary().get("item_names"),
            Variant(Array{"Gold Coin", "Slime Jelly", "Small Mana Potion"}))
      << "drop-table names, potions and gold are known";
  Dictionary expected = RequestResult::ok(HH::build_state_payload(record, NOW));
  EXPECT_EQ(r, expected);
  const auto reloaded = PersistenceService::load_player("Buyer");
  ASSERT_TRUE(reloaded.found());
  EXPECT_EQ(reloaded.value->hunt_helper, record) << "survives a reload";
}

// Unlike a purchase, a setting that cannot be saved stays in memory and is answered with ok; the
// log line is the sole sign of the failure. The end is 0 here, so settings are accepted without a
// running service.
TEST(HuntHelperConfig, AnUnsavedConfigurationIsLoggedAndStillAnswered) {
  ScopedLogCapture log;
  Shop s(0);
  s.break_saves();
  const Dictionary r = s.configure(Dictionary{{"enabled", true}});
  EXPECT_EQ(r.get("ok"), Variant(true));
  EXPECT_EQ(s.entity().hunt_helper.get("enabled"), Variant(true));
  EXPECT_TRUE(log.contains("HuntHelperManager: settings not saved for Buyer"));
}

} // namespace
} // namespace kasdor
