// The local player scene: the order of its start-up, the spawn it adopts, arming and casting,
// the spell results, the look, the loot walk, chase mode and the HUD notice.

#include "client/player/player_scene.hpp"

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "client/app/game_keys.hpp"
#include "client/app/player_scene_setup.hpp"
#include "client/audio/audio_manager.hpp"
#include "client/effects/area_spell_effect.hpp"
#include "client/effects/throwing_weapon.hpp"
#include "client/entities/remote_ground_item.hpp"
#include "client/entities/remote_monster.hpp"
#include "client/managers/equipment_manager.hpp"
#include "client/managers/gold_wallet.hpp"
#include "client/managers/inventory_manager.hpp"
#include "client/managers/map_manager.hpp"
#include "client/managers/stats_manager.hpp"
#include "client/markers/click_indicator.hpp"
#include "client/network/network_client.hpp"
#include "client/network/network_session.hpp"
#include "client/player/combat_state_machine.hpp"
#include "client/player/targeting_manager.hpp"
#include "client/ui/kit/hud_panel.hpp"
#include "engine/button.hpp"
#include "engine/label.hpp"
#include "engine/panel.hpp"
#include "engine/sprite.hpp"
#include "platform/log.hpp"
#include "shared/events/network_protocol.hpp"
#include "tests/support/connected_link.hpp"
#include "tests/support/fake_client_transport.hpp"
#include "tests/support/puppet_fixture.hpp"
#include "tests/support/spell_effects.hpp"

namespace kasdor {
namespace {

using Step = PlayerSceneComponent::Step;
using Field = OwnCharacter::Field;
using P = NetworkProtocol;

// Writes down every hook the scene calls, with what the scene looked like at that moment.
class RecordingComponent : public PlayerSceneComponent {
public:
  // Each call notes the step's number, so the vector holds the order in which the scene drove the
  // component. had_client is overwritten at each step, so what a test reads is the state at the
  // last one.
  void on_start_up(PlayerScene& scene, Step step, NetworkClient* client) override {
    steps.push_back(static_cast<int>(step));
    had_client = client != nullptr;
    if (step == Step::FILL_HUD)
      in_group_at_fill = scene.is_in_group("player");
    // The listener has to be in place before the scene adopts the spawn, or the adoption's changes
    // would go unrecorded. The scene's lifetime goes with the connection because the lambda keeps
    // a reference to the scene.
    if (step == Step::CONNECT_PUSHES)
      scene.own_character().changed.connect(scene.lifetime(), [this, &scene](Field f) {
        changes.push_back(f);
        // Starts as true and is and-ed, so a single change outside the adoption turns it false for
        // good.
        adopting_at_change = adopting_at_change && scene.is_adopting_spawn();
        const OwnCharacter& own = scene.own_character();
        // Read at the moment of the GUILD change, so the text shows whether the two guild values
        // were already in place when listeners were told.
        if (f == Field::GUILD)
          guild = (own.local_spawn_in_guild ? "in " : "out ") + own.local_spawn_guild_abbreviation;
      });
    // The choice between silent and announced is made when the signal fires, not here: the same
    // listener puts the rises of the spawn in one list and later ones in the other.
    if (step == Step::CONNECT_STATS) {
      // Stands for the HUD: counts what it would announce, and whether it may.
      scene.stats_manager->player_leveled_up.connect([this, &scene](std::int64_t) {
        (scene.is_adopting_spawn() ? silent : announced).push_back("level");
      });
      scene.stats_manager->skill_leveled_up.connect(
          [this, &scene](const std::string& s, std::int64_t) {
            (scene.is_adopting_spawn() ? silent : announced).push_back(s);
          });
    }
  }
  void apply_quest_events(PlayerScene&, const Array& events) override {
    quest_events.push_back(events.size());
  }
  void show_xp_gain(PlayerScene&, double amount) override { xp_gains.push_back(amount); }
  void start_spell_cooldown(PlayerScene&, const std::string& name, double seconds) override {
    // std::to_string writes six decimals, so one second reads "Heal 1.000000". Tests build the
    // expected text with the same call instead of writing the digits.
    cooldowns.push_back(name + " " + std::to_string(seconds));
  }

  std::vector<int> steps;
  // What the own character announced.
  std::vector<Field> changes;
  bool had_client = false;
  bool in_group_at_fill = false;
  bool adopting_at_change = true;
  std::vector<std::string> announced, silent;
  std::string guild;
  std::vector<std::size_t> quest_events;
  std::vector<double> xp_gains;
  std::vector<std::string> cooldowns;
};

// A line that ends with the text (the log adds its level prefix).
bool logged(const std::vector<std::string>& lines, std::string_view text) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.ends_with(text); });
}

class PlayerSceneTest : public PuppetTest {
protected:
  void SetUp() override {
    PuppetTest::SetUp();
    GameKeys::bind(screen->input_map());
    spell_table_from_source_tree();
    client = testing::connected_fake_link(net);
    session = std::make_shared<NetworkSession>();
    session->player_entity_id = 1;
    recorder = std::make_shared<RecordingComponent>();
  }
  void TearDown() override {
    scene.reset();
    session.reset();
    PuppetTest::TearDown();
  }
  // Creates the scene and enters it on the floor. Adding it to the tree runs the start-up, spawn
  // adoption included, so a test that wants stored values must write them to the session before
  // this call. The position is set before that too, because start-up snaps it to the tile and
  // keeps it as initial_position.
  PlayerScene& enter(Vector2 at = {16, 16}) {
    PlayerScene::Options o;
    o.client = client;
    o.session = session.get();
    o.components = {recorder};
    o.targeting_debug_path = debug_path();
    scene = PlayerScene::create(std::move(o));
    scene->set_position(at);
    floor->add_child(scene);
    // Forgets what start-up sent, so that sent() lists only the messages a test causes itself.
    net.last().sent.clear();
    return *scene;
  }
  std::filesystem::path debug_path() const {
    return std::filesystem::path(KASDOR_BINARY_DIR) / "player_scene_targeting_debug.cfg";
  }
  std::vector<Dictionary> sent() const { return net.wires.back()->sent_envelopes(); }
  // Returns a reference into the envelope, so the vector from sent() must be held in a local while
  // the payload is read; sent() returns a new vector on each call.
  static const Dictionary& payload(const Dictionary& envelope) {
    return envelope.get("payload").as_dictionary();
  }
  std::string notice() const { return scene->level_up_notification_label()->text(); }
  float notice_alpha() const { return scene->level_up_notification_label()->modulate().a; }
  // The effects now on the floor, of one kind.
  template <typename T> std::vector<T*> effects_on_floor() const {
    // Walks the floor's direct children and matches by dynamic_cast, so classes derived from T
    // count too. An effect already queued for deletion can still be a child until the queue is
    // flushed, and is left out.
    std::vector<T*> out;
    for (const auto& c : floor->children())
      if (auto* e = dynamic_cast<T*>(c.get()); e && !e->is_queued_for_deletion())
        out.push_back(e);
    return out;
  }
  std::size_t spell_effects() const {
    return effects_on_floor<AreaSpellEffect>().size() + effects_on_floor<AttackProjectile>().size();
  }
  // One-shot sounds started since the last frame.
  int sounds() const {
    // rfind() with position 0 can match only at the start, which makes it a prefix test. Each true
    // adds 1 to n.
    int n = 0;
    for (const auto& c : scene->audio_manager->children())
      n += c->name().rfind("OneShotSound", 0) == 0;
    return n;
  }
  RemoteMonster& monster(std::int64_t id, Vector2 at) {
    return place<RemoteMonster>(Dictionary{
        {"entity_id", id}, {"position", at}, {"species", "slime"}, {"hp", 10.0}, {"max_hp", 10.0}});
  }

  testing::FakeNetwork net;
  std::shared_ptr<NetworkClient> client;
  std::shared_ptr<NetworkSession> session;
  std::shared_ptr<RecordingComponent> recorder;
  std::shared_ptr<PlayerScene> scene;
};

TEST_F(PlayerSceneTest, StartUpRunsItsStepsInOrderOnce) {
  PlayerScene& p = enter({100, 70});
  // The numbers are the steps at which the scene called the component. 4, 5, 13 and 14 are missing
  // because the component is not called there, not because it ignored them: it notes each call.
  EXPECT_EQ(recorder->steps, (std::vector<int>{2, 3, 6, 7, 8, 9, 10, 11, 12, 15, 16}));
  EXPECT_TRUE(recorder->had_client);
  EXPECT_TRUE(recorder->in_group_at_fill);
  EXPECT_EQ(screen->first_in_group("player"), &p);
  EXPECT_EQ(p.z_index(), 29);
  // Tiles are 32 wide with centres at 16, 48, 80 and so on: x 100 lies in the tile from 96 to 128
  // and becomes 112, y 70 in the one from 64 to 96 and becomes 80.
  EXPECT_EQ(p.position(), (Vector2{112, 80})); // snapped to its tile's centre
  EXPECT_EQ(p.initial_position, (Vector2{112, 80}));
  EXPECT_NE(p.stats_manager, nullptr);
  EXPECT_NE(p.inventory_manager, nullptr);
  EXPECT_NE(p.equipment_manager, nullptr);
  EXPECT_NE(p.gold_wallet, nullptr);
  EXPECT_NE(p.texture, nullptr);
  EXPECT_EQ(p.find_component<RecordingComponent>(), recorder.get());

  // A floor change moves the same scene; nothing starts again.
  auto other = std::make_shared<Visual>("OtherFloor");
  // Re-parenting puts the scene into the tree a second time. The step count must stay at the 11
  // listed above, or a component would connect its listeners twice.
  screen->change_scene(other);
  other->add_child(scene);
  EXPECT_EQ(recorder->steps.size(), 11u);
}

TEST_F(PlayerSceneTest, AdoptsTheStoredSpawnSilently) {
  // The stored values are written to the session before enter(), since the adoption reads them
  // during start-up. The bow goes into an otherwise empty equipment set, and its attack_speed 1.2
  // must end up as the player's own.
  Dictionary bow{
      {"name", "Bow"}, {"slot", "weapon"}, {"weapon_type", "distance"}, {"attack_speed", 1.2}};
  Dictionary slots = PlayerEntity::empty_equipment();
  slots.set("weapon", bow);
  session->own_character->local_spawn_items =
      Array{Dictionary{{"name", "Small Mana Potion"}, {"quantity", 3}}};
  session->own_character->local_spawn_equipment = slots;
  session->own_character->local_spawn_stats =
      Dictionary{{"level", 8},      {"vocation", 3}, {"hp", 150.0},
                 {"max_hp", 150.0}, {"xp", 10.0},    {"max_xp", 900.0}};
  session->own_character->local_spawn_skills =
      Dictionary{{"magic", Dictionary{{"level", 6}, {"exp", 3.0}, {"exp_to_next", 40.0}}},
                 {"sword", Dictionary{{"level", 14}, {"exp", 0.0}, {"exp_to_next", 90.0}}}};
  session->own_character->set_bank_gold(250);
  session->own_character->set_bank_bank_gold(4000);
  session->own_character->set_kasdor_coins(700);
  session->own_character->set_supporter(true, 3600);
  session->own_character->local_spawn_in_guild = true;
  session->own_character->local_spawn_guild_abbreviation = "KNT";
  // The spawn's quest list is turned into a dictionary keyed by quest_id. The second entry has no
  // id to be keyed by, which leaves one quest of the two.
  session->own_character->set_active_quests(OwnCharacter::quests_from_spawn(
      Array{Dictionary{{"quest_id", "slimes"},
                       {"quest_name", "Slime Hunt"},
                       {"progress", Array{2}},
                       {"objectives", Array{Dictionary{{"required_count", 5}}}}},
            Dictionary{{"quest_name", "no id"}}}));
  session->own_character->set_stamina(2400.0, 60.0);
  session->own_character->set_combat_state(3);
  session->own_character->set_training_seconds(900);
  session->own_character->set_pk_mode_enabled(true);
  session->own_character->set_in_pz(true);
  session->own_character->set_in_login_protect(true);

  PlayerScene& p = enter();
  EXPECT_EQ(p.inventory_manager->get_item_count("Small Mana Potion"), 3);
  EXPECT_DOUBLE_EQ(p.attack_speed, 1.2);
  EXPECT_EQ(p.stats_manager->level(), 8);
  EXPECT_EQ(p.stats_manager->skills().size(), 2u);
  EXPECT_EQ(p.own_character().bank_gold(), 250);
  EXPECT_EQ(p.own_character().bank_bank_gold(), 4000);
  EXPECT_EQ(p.own_character().kasdor_coins(), 700);
  EXPECT_TRUE(p.own_character().is_supporter());
  EXPECT_EQ(p.own_character().supporter_seconds_left(), 3600);
  EXPECT_EQ(recorder->guild, "in KNT");
  ASSERT_EQ(p.own_character().active_quests().size(), 1u);
  const Dictionary& quest = p.own_character().active_quests().get("slimes").as_dictionary();
  EXPECT_EQ(quest.get("quest_name").as_string(), "Slime Hunt");
  EXPECT_EQ(quest.get("progress").as_array().size(), 1u);
  EXPECT_DOUBLE_EQ(p.own_character().stamina_minutes(), 2400.0);
  EXPECT_DOUBLE_EQ(p.own_character().bonus_stamina_minutes(), 60.0);
  EXPECT_EQ(p.own_character().combat_state(), 3);
  EXPECT_EQ(p.own_character().training_seconds(), 900);
  EXPECT_TRUE(p.own_character().pk_mode_enabled());
  EXPECT_TRUE(p.own_character().in_pz());
  EXPECT_TRUE(p.own_character().in_login_protect());
  EXPECT_FALSE(p.is_adopting_spawn());

  // Each field announced once, in the adoption's order, all while adopting.
  EXPECT_EQ(recorder->changes,
            (std::vector<Field>{Field::BANK_GOLD, Field::BANK_BANK_GOLD, Field::KASDOR_COINS,
                                Field::SUPPORTER, Field::GUILD, Field::ACTIVE_QUESTS,
                                Field::STAMINA, Field::TRAINING, Field::PK_MODE,
                                Field::COMBAT_STATE, Field::IN_PZ, Field::LOGIN_PROTECT}));
  // The list above is the adoption's own order, not the order of the writes before enter(): combat
  // state was written before training but is announced after it. Those writes are absent because
  // the recorder was not connected yet.
  EXPECT_TRUE(recorder->adopting_at_change);

  // Level 1 to 8 and the raised sword skill are rises, but none may be announced; the level
  // line and the look follow the character.
  EXPECT_TRUE(recorder->announced.empty());
  EXPECT_EQ(recorder->silent, (std::vector<std::string>{"level", "magic", "sword"}));
  EXPECT_EQ(notice(), "");
  EXPECT_EQ(p.vocation_label()->text(), "Vocation: Sorcerer");
  EXPECT_EQ(p.texture->texture_path(), "entities/sorcerer.png");

  // After entering, a rise is announced again.
  p.stats_manager->apply_authoritative_stats(Dictionary{{"level", 9}});
  EXPECT_EQ(recorder->announced, (std::vector<std::string>{"level"}));
}

TEST_F(PlayerSceneTest, ArmingTheArmedSpellDisarmsIt) {
  PlayerScene& p = enter();
  int signals = 0;
  // Counts one signal for each call: arming, then swapping Fire Storm for Ice Storm, which is one
  // change and not a disarm plus an arm, and finally disarming.
  p.armed_spell_changed.connect([&] { ++signals; });
  p.set_armed_spell("Fire Storm");
  EXPECT_EQ(p.armed_spell_name, "Fire Storm");
  p.set_armed_spell("Ice Storm");
  EXPECT_EQ(p.armed_spell_name, "Ice Storm");
  p.set_armed_spell("Ice Storm");
  EXPECT_EQ(p.armed_spell_name, "");
  EXPECT_EQ(signals, 3);
}

TEST_F(PlayerSceneTest, CastSendsTheTargetsIdOrMinusOneAndTheFacing) {
  PlayerScene& p = enter();
  // No target is set for this cast, so the request carries -1 as target_id, and the facing is
  // still the starting one, down {0, 1}.
  p.cast_spell("Fire Storm", {200, 150});
  RemoteMonster& slime = monster(7, {80, 16});
  p.target_mob = slime.shared();
  p.cast_spell("Throwing Weapon", {80, 16}, "slime");
  auto out = sent();
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].get("type").as_string(), P::CAST_SPELL_REQUEST);
  const Dictionary& first = payload(out[0]);
  EXPECT_EQ(first.get("spell_name").as_string(), "Fire Storm");
  EXPECT_EQ(first.get("target_id").as_int(), -1);
  EXPECT_EQ(first.get("target_position").as_vector2(), (Vector2{200, 150}));
  EXPECT_EQ(first.get("direction").as_vector2(), (Vector2{0, 1}));
  const Dictionary& second = payload(out[1]);
  EXPECT_EQ(second.get("target_id").as_int(), 7);
  EXPECT_EQ(second.get("target_name").as_string(), "slime");
  // The last cast's aim is the pending one.
  EXPECT_EQ(p.pending_target_position, (Vector2{80, 16}));
  // The spell results in these tests bring no aim back, so these two fields are what the effect is
  // placed by when the answer arrives.
  EXPECT_EQ(p.pending_target.lock().get(), &slime);
}

struct RefusalCase {
  const char* name;
  Dictionary result;
  const char* notice;
  int sounds = 0; // the failure sound
};

class SpellRefusals : public PlayerSceneTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(SpellRefusals, ShowTheirNoticeAndChangeNothingElse) {
  PlayerScene& p = enter();
  p.stats_manager->set_mp(20);
  Dictionary result = GetParam().result;
  // Each refusal also reports 3 mana against the 20 set above. The mirror must stay at 20, as the
  // figure counts only in a successful result.
  result.set("mana", 3.0);
  client->spell_result_received.emit(result);
  EXPECT_EQ(notice(), GetParam().notice);
  EXPECT_EQ(sounds(), GetParam().sounds);
  EXPECT_EQ(p.stats_manager->mp(), 20);
  EXPECT_EQ(spell_effects(), 0u);
  EXPECT_TRUE(recorder->cooldowns.empty());
}

// The last rows are the edges: protection_zone has no wording of its own and appears as sent, a
// missing reason reads as unknown, and a missing ok counts as a refusal even though the result
// names a spell.
INSTANTIATE_TEST_SUITE_P(
    Rows, SpellRefusals,
    ::testing::Values(
        RefusalCase{"WrongVocation",
                    {{"ok", false}, {"reason", "wrong_vocation"}},
                    "Your vocation can't use this spell!"},
        RefusalCase{"LevelTooLow",
                    {{"ok", false}, {"reason", "level_too_low"}},
                    "Level too low for this spell!"},
        RefusalCase{"OnCooldown",
                    {{"ok", false}, {"reason", "on_cooldown"}},
                    "Spell is still on cooldown.",
                    1},
        RefusalCase{"OnGlobalCooldown",
                    {{"ok", false}, {"reason", "on_global_cooldown"}},
                    "Wait to cast another spell.",
                    1},
        RefusalCase{"InsufficientMana",
                    {{"ok", false}, {"reason", "insufficient_mana"}},
                    "Insufficient mana!"},
        RefusalCase{
            "OutOfRange", {{"ok", false}, {"reason", "out_of_range"}}, "Target out of range!"},
        RefusalCase{"NoLineOfSight",
                    {{"ok", false}, {"reason", "no_line_of_sight"}},
                    "No line of sight to target!"},
        RefusalCase{
            "PlayerNotFound", {{"ok", false}, {"reason", "player_not_found"}}, "Player not found!"},
        RefusalCase{"ProtectionZoneAsItComes",
                    {{"ok", false}, {"reason", "protection_zone"}},
                    "Spell failed: protection_zone"},
        RefusalCase{"MissingReasonIsUnknown", {{"ok", false}}, "Spell failed: unknown"},
        RefusalCase{"MissingOkIsARefusal",
                    {{"spell_name", "Heal"}, {"reason", "odd"}},
                    "Spell failed: odd"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerSceneTest, SuccessfulHealAdoptsManaAndHealthWithoutAnEffect) {
  PlayerScene& p = enter();
  p.stats_manager->set_mp(30);
  p.stats_manager->set_hp(50);
  // mana and hp are the amounts left after the spell, not changes: 30 becomes 5 and 50 becomes 80.
  // healed supplies the floating +30.
  client->spell_result_received.emit(Dictionary{
      {"ok", true}, {"spell_name", "Heal"}, {"mana", 5.0}, {"healed", 30}, {"hp", 80.0}});
  EXPECT_EQ(p.stats_manager->mp(), 5);
  EXPECT_EQ(p.stats_manager->hp(), 80);
  EXPECT_EQ(floating("+30").size(), 1u);
  EXPECT_EQ(sounds(), 1); // the spell sound
  EXPECT_EQ(recorder->cooldowns, (std::vector<std::string>{"Heal " + std::to_string(1.0)}));
  EXPECT_EQ(spell_effects(), 0u);
  EXPECT_EQ(notice(), "");
}

TEST_F(PlayerSceneTest, SuccessWithoutManaKeepsTheMirrorsMana) {
  PlayerScene& p = enter();
  p.stats_manager->set_mp(17);
  // With no mana key the mirror must keep 17; reading the missing key as 0 would empty it.
  client->spell_result_received.emit(Dictionary{{"ok", true}, {"spell_name", "Nothing Known"}});
  EXPECT_EQ(p.stats_manager->mp(), 17);
  // A spell the client does not know shows no effect and starts no cooldown.
  EXPECT_EQ(spell_effects(), 0u);
  EXPECT_TRUE(recorder->cooldowns.empty());
}

TEST_F(PlayerSceneTest, FireStormPlaysWhereItWasAimed) {
  enter();
  // The result below has no position in it, so the effect can find {200, 150} only through the aim
  // this cast left behind.
  scene->cast_spell("Fire Storm", {200, 150});
  client->spell_result_received.emit(
      Dictionary{{"ok", true}, {"spell_name", "Fire Storm"}, {"mana", 10.0}});
  auto shown = effects_on_floor<AreaSpellEffect>();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]->global_position(), (Vector2{200, 150}));
  // A local roll of the spell's range, with the scene's number label.
  EXPECT_GE(shown[0]->damage(), 40);
  EXPECT_LE(shown[0]->damage(), 60);
  EXPECT_TRUE(shown[0]->has_label_scene());
  EXPECT_EQ(recorder->cooldowns, (std::vector<std::string>{"Fire Storm " + std::to_string(2.0)}));
}

TEST_F(PlayerSceneTest, SelfSpellsPlayAtTheBodyAndWavesTurnToTheFacing) {
  enter({48, 48});
  // The aim at {300, 300} is a decoy: this spell plays around the caster, who stands at {48, 48}.
  scene->cast_spell("Fire Blast", {300, 300});
  client->spell_result_received.emit(
      Dictionary{{"ok", true}, {"spell_name", "Fire Blast"}, {"mana", 10.0}});
  auto shown = effects_on_floor<AreaSpellEffect>();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]->global_position(), (Vector2{48, 48}));
  EXPECT_EQ(shown[0]->direction(), (Vector2{0, 1})); // down before the first step
}

TEST_F(PlayerSceneTest, SingleTargetEffectFliesOnlyToATargetThatStillExists) {
  PlayerScene& p = enter({48, 48});
  RemoteMonster& slime = monster(9, {144, 48});
  p.target_mob = slime.shared();
  p.cast_spell("Throwing Weapon", {144, 48});
  // Kept in a variable because the same answer is given twice, once with the target alive and once
  // after it is gone.
  const Dictionary ok{{"ok", true}, {"spell_name", "Throwing Weapon"}, {"mana", 1.0}};
  client->spell_result_received.emit(ok);
  auto shots = effects_on_floor<ThrowingWeapon>();
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0]->damage(), 0);
  EXPECT_EQ(shots[0]->shape(), AttackProjectile::Shape::ARROW);

  // Lets the first shot finish. If it were still on the floor, the last check could not tell it
  // from a second one.
  run(1.0);
  ASSERT_TRUE(effects_on_floor<ThrowingWeapon>().empty());
  // Queued and flushed at once, so the monster is really destroyed and the remembered target has
  // expired before the second answer. The slime reference must not be used from here on.
  slime.queue_free();
  Node::flush_queued_frees();
  client->spell_result_received.emit(ok);
  EXPECT_TRUE(effects_on_floor<ThrowingWeapon>().empty());
}

TEST_F(PlayerSceneTest, KillBySpellAdoptsExperienceAndHandsOnTheQuestEvents) {
  PlayerScene& p = enter();
  // new_xp 45 and new_max_xp 100 are totals for the mirror, while xp_gained 45 is the amount for
  // the session's count and the component's hook. 45 is below 100, so the level stays 1. The two
  // quest events can be empty because the recorder only counts them.
  client->spell_result_received.emit(
      Dictionary{{"ok", true},
                 {"spell_name", "Fire Storm"},
                 {"mana", 10.0},
                 {"died", true},
                 {"xp_gained", 45.0},
                 {"new_xp", 45.0},
                 {"new_max_xp", 100.0},
                 {"quest_events", Array{Dictionary{}, Dictionary{}}}});
  EXPECT_EQ(p.stats_manager->xp(), 45);
  EXPECT_EQ(p.stats_manager->level(), 1);
  EXPECT_DOUBLE_EQ(p.gold_wallet->session_xp(), 45.0);
  EXPECT_EQ(recorder->xp_gains, (std::vector<double>{45.0}));
  EXPECT_EQ(recorder->quest_events, (std::vector<std::size_t>{2}));
}

TEST_F(PlayerSceneTest, HealOfAnotherPlayerIsANotice) {
  enter();
  client->spell_result_received.emit(Dictionary{{"ok", true},
                                                {"spell_name", "Heal Friend"},
                                                {"mana", 1.0},
                                                {"healed_target_name", "Bob"},
                                                {"healed_amount", 25}});
  EXPECT_EQ(notice(), "Healed Bob for +25 HP!");
}

struct LookCase {
  const char* name;
  std::int64_t vocation;
  std::int64_t outfit;
  const char* sheet;
  Vector2 position;
};

class Looks : public PlayerSceneTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(Looks, FollowTheOutfitOrTheVocation) {
  PlayerScene& p = enter();
  // A clip is started beforehand because the change of look swaps the sheet on the same sprite;
  // the walk must go on and not fall back to a starting clip.
  p.texture->play("walk_left");
  p.stats_manager->apply_authoritative_stats(
      Dictionary{{"vocation", GetParam().vocation}, {"outfit", GetParam().outfit}});
  EXPECT_EQ(p.texture->texture_path(), GetParam().sheet);
  EXPECT_NEAR(p.texture->position().x, GetParam().position.x, 1e-4);
  EXPECT_NEAR(p.texture->position().y, GetParam().position.y, 1e-4);
  EXPECT_EQ(p.texture->clip(), "walk_left"); // the clip that was playing goes on
}

// Outfit -1 leaves the choice to the vocation, 1 and 3 override vocations 2 and 0, and the unknown
// 9 falls back to the knight, not to the druid of vocation 2. Each sheet comes with its own sprite
// offset.
INSTANTIATE_TEST_SUITE_P(
    Rows, Looks,
    ::testing::Values(
        LookCase{"OutfitMinusOneIsTheVocation", 2, -1, "entities/druid.png", {0.72f, -18.58f}},
        LookCase{"OutfitBeatsTheVocation", 2, 1, "entities/paladin.png", {-1.88f, -16.68f}},
        LookCase{"SorcererLook", 0, 3, "entities/sorcerer.png", {-3, -21.24f}},
        LookCase{"UnknownIdIsTheKnight", 2, 9, "entities/knight.png", {-3, -22}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerSceneTest, OutfitResultSetsTheOutfitOnlyWhenAccepted) {
  PlayerScene& p = enter();
  client->outfit_result_received.emit(Dictionary{{"ok", false}, {"reason", "invalid_outfit"}});
  EXPECT_EQ(p.stats_manager->current_outfit(), -1);
  client->outfit_result_received.emit(Dictionary{{"ok", true}, {"outfit", 2}});
  EXPECT_EQ(p.stats_manager->current_outfit(), 2);
  EXPECT_EQ(p.texture->texture_path(), "entities/druid.png");
}

TEST_F(PlayerSceneTest, ServerPushesReachTheMirror) {
  PlayerScene& p = enter();
  client->stats_update_received.emit(Dictionary{{"level", 3}, {"mana", 12.0}});
  client->skills_update_received.emit(
      Dictionary{{"skills", Dictionary{{"magic", Dictionary{{"level", 2}}}}}});
  EXPECT_EQ(p.stats_manager->level(), 3);
  EXPECT_EQ(p.stats_manager->mp(), 12);
  EXPECT_EQ(p.stats_manager->skills().size(), 1u);
}

TEST_F(PlayerSceneTest, AnEquipmentClickInTheBackpackAsksToEquip) {
  PlayerScene& p = enter();
  // The handler is called directly with an item that has a slot and the backpack index 6; that
  // index is what the request carries as item_index.
  p.inventory_manager->_on_inventory_item_used(Dictionary{{"name", "Bow"}, {"slot", "weapon"}}, 6);
  auto out = sent();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].get("type").as_string(), P::EQUIP_REQUEST);
  EXPECT_EQ(payload(out[0]).get("item_index").as_int(), 6);
}

struct LootCase {
  const char* name;
  Vector2 bag_at;
  bool with_id;
  bool picked;
};

class LootWalk : public PlayerSceneTest, public ::testing::WithParamInterface<LootCase> {};

TEST_P(LootWalk, PicksUpWithinEightyUnits) {
  PlayerScene& p = enter({16, 16});
  // Placed on the player's spot and moved afterwards, so that the distance is exactly the row's:
  // with the player at x 16, a bag at 96 is 80 units away and one at 96.5 is just outside.
  auto& bag = place<RemoteGroundItem>(
      Dictionary{{"entity_id", GetParam().with_id ? 33 : -1}, {"position", Vector2{16, 16}}});
  bag.set_position(GetParam().bag_at);
  p.target_loot = bag.shared();
  screen->step();
  auto out = sent();
  if (GetParam().picked) {
    // Two messages in this order: a move to the spot the player already stands on, then the pickup
    // with the bag's id.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].get("type").as_string(), P::MOVE_REQUEST);
    EXPECT_EQ(payload(out[0]).get("target_position").as_vector2(), (Vector2{16, 16}));
    EXPECT_EQ(out[1].get("type").as_string(), P::PICKUP_REQUEST);
    EXPECT_EQ(payload(out[1]).get("drop_id").as_int(), 33);
  } else {
    EXPECT_TRUE(out.empty());
  }
  // In range the target is dropped whether or not a request went out, so the bag without an id
  // does not stay selected. Out of range it is kept for the rest of the walk.
  const bool in_range = GetParam().bag_at.x <= 96;
  EXPECT_EQ(p.target_loot.expired(), in_range);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LootWalk,
    ::testing::Values(LootCase{"ExactlyEightyUnits", {96, 16}, true, true},
                      LootCase{"JustBeyond", {96.5f, 16}, true, false},
                      LootCase{"WithoutAnIdIsDroppedUnsent", {40, 16}, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerSceneTest, ALootClickMakesTheBagTheLootTarget) {
  PlayerScene& p = enter();
  auto& bag =
      place<RemoteGroundItem>(Dictionary{{"entity_id", 41}, {"position", Vector2{400, 400}}});
  p.targeting_manager->loot_selected.emit(bag);
  EXPECT_EQ(p.target_loot.lock().get(), &bag);
}

TEST_F(PlayerSceneTest, TheStateMachineWalksTheSceneAndAsksThroughItsLink) {
  PlayerScene& p = enter({16, 16});
  screen->step();
  p.combat_state_machine->set_current_path(TilePath{{48, 16}});
  auto out = sent();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].get("type").as_string(), P::MOVE_REQUEST);
  EXPECT_EQ(payload(out[0]).get("target_position").as_vector2(), (Vector2{48, 16}));
  // One tile is 32 units and takes 1.0 s at speed 32; the extra 0.1 s is margin, and the player
  // must stop on the point without overshooting.
  run(1.1);
  EXPECT_EQ(p.position(), (Vector2{48, 16})); // one straight tile at speed 32
  EXPECT_EQ(p.combat_state_machine->get_facing_direction(), (Vector2{1, 0}));
}

TEST_F(PlayerSceneTest, ADyingCharacterPicksNothingUpUntilTheSequenceEnds) {
  PlayerScene& p = enter({16, 16});
  // 24 units away, well inside the pickup range, so nothing but the dying flag holds the pickup
  // back.
  auto& bag = place<RemoteGroundItem>(Dictionary{{"entity_id", 33}, {"position", Vector2{40, 16}}});
  p.target_loot = bag.shared();
  p._is_dying = true;
  screen->step();
  EXPECT_TRUE(sent().empty());
  EXPECT_FALSE(p.target_loot.expired());
  p._is_dying = false;
  screen->step();
  EXPECT_EQ(sent().size(), 2u);
}

TEST_F(PlayerSceneTest, AVanishedBagIsDroppedWithoutARequest) {
  PlayerScene& p = enter();
  // Out of pickup range, so the first step leaves it as the target and the later loss can be put
  // down to the bag's being freed.
  auto& bag =
      place<RemoteGroundItem>(Dictionary{{"entity_id", 40}, {"position", Vector2{500, 500}}});
  p.target_loot = bag.shared();
  screen->step();
  EXPECT_FALSE(p.target_loot.expired());
  bag.queue_free();
  screen->step();
  screen->step();
  EXPECT_TRUE(p.target_loot.expired());
  EXPECT_TRUE(sent().empty());
}

TEST_F(PlayerSceneTest, ChaseModeTogglesByButtonAndKeyAndTintsTheButton) {
  std::vector<std::string> lines;
  Log::set_sink([&](Log::Level, std::string_view m) { lines.emplace_back(m); });
  PlayerScene& p = enter();
  Button* button = p.chase_mode_button();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->modulate(), (Color{1, 1, 1, 1}));
  // Button and key act on the same switch: the button turns chase mode on, F5 turns it off again,
  // and the tint goes green and back to white.
  button->pressed.emit();
  EXPECT_TRUE(p.chase_mode);
  EXPECT_EQ(button->modulate(), (Color{0.6f, 1.0f, 0.6f, 1}));
  screen->press_key(SDLK_F5); // a tap between two updates
  screen->step();
  EXPECT_FALSE(p.chase_mode);
  EXPECT_EQ(button->modulate(), (Color{1, 1, 1, 1}));
  // Removed here because the sink writes into lines, a local that ends with the test.
  Log::set_sink({});
  EXPECT_TRUE(logged(lines, "Modo de Perseguição: LIGADO"));
  EXPECT_TRUE(logged(lines, "Modo de Perseguição: DESLIGADO"));
}

TEST_F(PlayerSceneTest, WithoutAChaseButtonTheToggleOnlyWarns) {
  std::vector<std::string> lines;
  Log::set_sink([&](Log::Level, std::string_view m) { lines.emplace_back(m); });
  // enter() cannot be used: the button has to be removed after create() has built it and before
  // add_child() runs the start-up.
  PlayerScene::Options o;
  o.client = client;
  o.session = session.get();
  o.targeting_debug_path = debug_path();
  scene = PlayerScene::create(std::move(o));
  Node* button = scene->chase_mode_button();
  button->parent()->remove_child(*button);
  floor->add_child(scene);
  scene->_on_chase_mode_button_pressed();
  Log::set_sink({});
  EXPECT_TRUE(scene->chase_mode);
  EXPECT_NE(
      std::find(lines.begin(), lines.end(),
                "Aviso: O nó 'ChaseModeButton' não foi encontrado. A UI não será atualizada."),
      lines.end());
}

TEST_F(PlayerSceneTest, ASecondNoticeRestartsTheFade) {
  enter();
  // A notice starts at alpha 0, fades in, holds and then fades out again.
  scene->_show_level_notification("First");
  EXPECT_EQ(notice_alpha(), 0.0f);
  run(1.0);
  EXPECT_NEAR(notice_alpha(), 1.0f, 1e-3);
  scene->_show_level_notification("Second");
  EXPECT_EQ(notice(), "Second");
  EXPECT_EQ(notice_alpha(), 0.0f);
  run(0.5);
  EXPECT_NEAR(notice_alpha(), 1.0f, 1e-3);
  // Past the first notice's end the second still holds.
  run(1.0);
  // Now 2.5 s after the first notice and 1.5 s after the second. The last step shows a notice gone
  // 2.5 s after its start, so full alpha here means the first one's fade no longer acts on the
  // label.
  EXPECT_NEAR(notice_alpha(), 1.0f, 1e-3);
  run(1.0);
  EXPECT_NEAR(notice_alpha(), 0.0f, 1e-3);
}

TEST_F(PlayerSceneTest, TheClickIndicatorIsTheCurrentFloors) {
  auto& first = floor->add<ClickIndicator>();
  first.show();
  PlayerScene& p = enter();
  EXPECT_EQ(p.click_indicator(), &first);
  EXPECT_FALSE(first.visible()); // hidden at start-up

  // After a floor change the new floor's indicator is used; a floor without one has none.
  auto next = std::make_shared<Visual>("NextFloor");
  // click_indicator() has to answer for the floor the scene is on now; a pointer kept from
  // start-up would still lead to the first floor's marker.
  auto& second = next->add<ClickIndicator>();
  screen->change_scene(next);
  next->add_child(scene);
  EXPECT_EQ(p.click_indicator(), &second);
  auto bare = std::make_shared<Visual>("BareFloor");
  screen->change_scene(bare);
  bare->add_child(scene);
  EXPECT_EQ(p.click_indicator(), nullptr);
}

// A panel built in code, closed and faded through its own calls.
struct CountingHudPanel : Control, HudPanel {
  int closes = 0;
  // -1 lies outside the range of an opacity and marks a panel that was not reached.
  float opacity = -1;
  // Does not hide the panel, so a test can see whether the scene hid it in addition.
  void close() override { ++closes; }
  void set_ui_opacity(float alpha) override { opacity = alpha; }
};

TEST_F(PlayerSceneTest, CloseAllAndTheOpacityWalkTheAddedPanelsOnceEach) {
  enter();
  auto& plain = scene->canvas_layer->add<Panel>("BankPanel");
  auto& built = scene->canvas_layer->add<CountingHudPanel>();
  auto& other = scene->canvas_layer->add<Panel>("ChatWindow");
  scene->add_ui_panel(plain);
  scene->add_ui_panel(built);
  scene->add_ui_panel(built); // a second add changes nothing
  scene->close_all_ui_panels();
  EXPECT_FALSE(plain.visible()) << "a plain panel is hidden";
  EXPECT_EQ(built.closes, 1) << "a HudPanel closes itself, once";
  EXPECT_TRUE(built.visible());
  EXPECT_TRUE(other.visible()) << "a panel not added stays";
  scene->apply_ui_panels_opacity(0.25f);
  EXPECT_FLOAT_EQ(plain.modulate().a, 0.25f);
  // A HudPanel gets the opacity through its own call and its modulate stays at 1; doing both would
  // fade a panel twice if it tints itself.
  EXPECT_FLOAT_EQ(built.opacity, 0.25f);
  EXPECT_FLOAT_EQ(built.modulate().a, 1.0f);
  EXPECT_FLOAT_EQ(other.modulate().a, 1.0f);

  // A panel freed before the scene drops out of the list.
  auto gone = std::make_shared<Panel>("Gone");
  // This panel is never put into the tree; the local holds the sole reference, so reset() below
  // destroys it. Its list entry must go with it, or the next walk would touch freed memory.
  scene->add_ui_panel(*gone);
  ASSERT_EQ(scene->ui_panels().size(), 3u);
  gone.reset();
  EXPECT_EQ(scene->ui_panels(), (std::vector<Control*>{&plain, &built}));
  scene->close_all_ui_panels();
  EXPECT_EQ(built.closes, 2);
}

TEST_F(PlayerSceneTest, TheMapManagersHookBuildsThePlayerScene) {
  MapManager maps;
  // What is installed is a list of factories, not of components: each scene made by the hook runs
  // them again. Returning one shared recorder would make the comparison at the end fail.
  PlayerSceneSetup::install(maps, {[] { return std::make_shared<RecordingComponent>(); }});
  std::shared_ptr<Node> made = maps.make_player_scene();
  auto* player = dynamic_cast<PlayerScene*>(made.get());
  ASSERT_NE(player, nullptr);
  EXPECT_NE(player->find_component<RecordingComponent>(), nullptr);
  // Each scene gets components of its own.
  std::shared_ptr<Node> second = maps.make_player_scene();
  EXPECT_NE(dynamic_cast<PlayerScene*>(second.get())->find_component<RecordingComponent>(),
            player->find_component<RecordingComponent>());
}

} // namespace
} // namespace kasdor
