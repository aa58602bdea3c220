// The stats mirror: the blank record, the order of its signals, what each server update copies
// and clamps, the floating numbers of hits and heals, and the status screen's figures.

#include "client/managers/stats_manager.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client/effects/blood_splat.hpp"
#include "tests/support/puppet_fixture.hpp"

namespace kasdor {
namespace {

// A body on the floor with the mirror under it, every signal written down as it fires.
class StatsMirror : public PuppetTest {
protected:
  void SetUp() override {
    // The base fixture must run first, because the floor that the body is added to comes from it.
    PuppetTest::SetUp();
    body = &floor->add<Visual>("Player");
    // The floating number and blood checks below are offsets from this point: a heal, for example,
    // is expected at y 80 - 40 = 40.
    body->set_position({112, 80});
    stats = &body->add<StatsManager>();
    stats->health_updated.connect([this](double v) { log.push_back("health " + num(v)); });
    stats->mana_updated.connect([this](double v) { log.push_back("mana " + num(v)); });
    stats->xp_updated.connect(
        [this](double a, double b) { log.push_back("xp " + num(a) + "/" + num(b)); });
    stats->player_died.connect([this] { log.push_back("died"); });
    // The payload is left out of the line; its keys are checked in the test of the full refresh.
    stats->stats_updated.connect([this](const Dictionary&) { log.push_back("stats"); });
    stats->level_up_updated.connect(
        [this](std::int64_t l) { log.push_back("level " + std::to_string(l)); });
    stats->skill_updated.connect([this](const std::string& s, double e, double n) {
      log.push_back("skill " + s + " " + num(e) + "/" + num(n));
    });
    stats->skill_leveled_up.connect([this](const std::string& s, std::int64_t l) {
      log.push_back("skill_up " + s + " " + std::to_string(l));
    });
    stats->player_leveled_up.connect(
        [this](std::int64_t l) { log.push_back("leveled " + std::to_string(l)); });
    stats->vocation_changed.connect(
        [this](std::int64_t v) { log.push_back("vocation " + std::to_string(v)); });
    stats->outfit_changed.connect(
        [this](std::int64_t o) { log.push_back("outfit " + std::to_string(o)); });
    // Tests compare the whole log, so it must start empty and hold nothing but what the test
    // itself caused.
    log.clear();
  }
  // %g drops trailing zeros, so 200.0 is logged as "200" and 12.5 as "12.5". It keeps six
  // significant digits, so larger figures would not come out exactly.
  static std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
  }
  // Matches the whole line, so "level 5" is not found in "leveled 5". The order of the lines is
  // not looked at.
  bool logged(const std::string& line) const {
    return std::find(log.begin(), log.end(), line) != log.end();
  }
  static Dictionary skill(std::int64_t level, double exp = 0, double next = 50) {
    return Dictionary{{"level", level}, {"exp", exp}, {"exp_to_next", next}};
  }

  // Both pointers only borrow: the nodes belong to the floor's tree and are gone once it is freed.
  Visual* body = nullptr;
  StatsManager* stats = nullptr;
  std::vector<std::string> log;
};

TEST_F(StatsMirror, StartsFromTheBlankRecord) {
  const PlayerEntity& e = stats->entity;
  EXPECT_EQ(e.level, 1);
  EXPECT_EQ(e.xp, 0);
  EXPECT_EQ(e.max_xp, 100);
  EXPECT_EQ(e.hp, 100);
  EXPECT_EQ(e.max_hp, 100);
  EXPECT_EQ(e.mana, 30);
  EXPECT_EQ(e.max_mana, 30);
  EXPECT_EQ(e.defense, 5);
  EXPECT_EQ(e.armor, 0);
  EXPECT_EQ(e.speed, 32.0);
  EXPECT_EQ(e.cap_total, 400.0);
  EXPECT_EQ(e.vocation, 0);
  // Here -1 stands in the record before an outfit has been sent, while the vocation starts at 0.
  EXPECT_EQ(e.outfit, -1);
  EXPECT_EQ(e.capacity, 20);
  EXPECT_EQ(e.equipment.size(), 8u);
  ASSERT_EQ(e.skills.size(), 7u);
  EXPECT_EQ(e.skills.get("sword").as_dictionary().get("level").as_int(), 10);
  EXPECT_EQ(e.skills.get("magic").as_dictionary().get("level").as_int(), 0);
}

TEST_F(StatsMirror, ReadyEmitsTheFullRefreshThenTheLevel) {
  // A mirror emits as it enters the tree, so this one gets its listeners before add_child(). The
  // fixture's own mirror was connected after it was added and would have missed the refresh.
  auto fresh = std::make_shared<StatsManager>();
  std::vector<std::string> order;
  fresh->health_updated.connect([&](double) { order.push_back("health"); });
  fresh->mana_updated.connect([&](double) { order.push_back("mana"); });
  fresh->xp_updated.connect([&](double, double) { order.push_back("xp"); });
  fresh->stats_updated.connect([&](const Dictionary& d) {
    order.push_back("stats");
    // Comparing the key list fixes the order of the keys as well as their names.
    EXPECT_EQ(d.keys(),
              (std::vector<std::string>{"speed", "attack_damage", "min_damage", "hit_chance"}));
    EXPECT_EQ(d.get("hit_chance").as_int(), 75);
  });
  fresh->level_up_updated.connect([&](std::int64_t) { order.push_back("level"); });
  floor->add_child(fresh);
  EXPECT_EQ(order, (std::vector<std::string>{"health", "mana", "xp", "stats", "level"}));
}

TEST_F(StatsMirror, StatsUpdateCopiesEveryKeyAndSignalsInOrder) {
  // Health 200 and mana 45 lie above the blank maxima of 100 and 30. They are expected unchanged,
  // so the new maxima must be in force before the current values could be limited by them.
  stats->apply_authoritative_stats(Dictionary{{"max_hp", 240.0},
                                              {"hp", 200.0},
                                              {"max_mana", 90.0},
                                              {"mana", 45.0},
                                              {"level", 8},
                                              {"xp", 120.0},
                                              {"max_xp", 900.0},
                                              {"speed", 40.0},
                                              {"attack", 14},
                                              {"defense", 9},
                                              {"armor", 3},
                                              {"cap_total", 470.0},
                                              {"vocation", 3},
                                              {"outfit", 1},
                                              {"pvp_kill_count", 2},
                                              {"skull_seconds", 77}});
  // Equality with the full list also rules out extra lines: the kill count and skull time change
  // without a signal of their own.
  EXPECT_EQ(log, (std::vector<std::string>{"health 200", "mana 45", "xp 120/900", "stats",
                                           "level 8", "leveled 8", "vocation 3", "outfit 1"}));
  const PlayerEntity& e = stats->entity;
  EXPECT_EQ(e.max_hp, 240);
  EXPECT_EQ(e.attack_damage, 14);
  EXPECT_EQ(e.defense, 9);
  EXPECT_EQ(e.armor, 3);
  EXPECT_EQ(e.cap_total, 470.0);
  EXPECT_EQ(e.speed, 40.0);
  EXPECT_EQ(e.pvp_kill_count, 2);
  EXPECT_EQ(stats->skull_seconds, 77);
}

// The update is judged against the record left by "before". Lines named in neither list are
// ignored, so a row states just the signals it is about.
struct StatsCase {
  const char* name;
  Dictionary before;
  Dictionary update;
  std::vector<std::string> present;
  std::vector<std::string> absent;
};

class StatsUpdates : public StatsMirror, public ::testing::WithParamInterface<StatsCase> {};

TEST_P(StatsUpdates, SignalTheChangesOnly) {
  stats->apply_authoritative_stats(GetParam().before);
  // Drops the signals caused by "before"; otherwise its "leveled 5" would break the rows that
  // expect no such line.
  log.clear();
  stats->apply_authoritative_stats(GetParam().update);
  for (const std::string& line : GetParam().present)
    EXPECT_TRUE(logged(line)) << line;
  for (const std::string& line : GetParam().absent)
    EXPECT_FALSE(logged(line)) << line;
}

// "level" repeats the current level after an update, while "leveled" needs a rise. From 5 to 4
// gives "level 4" alone. A level sent as text is skipped like a missing key, so 6 stays.
INSTANTIATE_TEST_SUITE_P(
    Rows, StatsUpdates,
    ::testing::Values(
        StatsCase{"WithoutLevelStillSendsTheLevel",
                  {{"level", 5}},
                  {{"hp", 50.0}},
                  {"health 50", "level 5"},
                  {"leveled 5"}},
        StatsCase{
            "LoweredLevelIsNoLevelUp", {{"level", 5}}, {{"level", 4}}, {"level 4"}, {"leveled 4"}},
        StatsCase{
            "SameVocationIsNoChange", {{"vocation", 2}}, {{"vocation", 2}}, {}, {"vocation 2"}},
        StatsCase{"OutfitOnlyChangesTheOutfit",
                  {{"vocation", 2}, {"outfit", -1}},
                  {{"vocation", 2}, {"outfit", 3}},
                  {"outfit 3"},
                  {"vocation 2"}},
        StatsCase{"WrongTypeCountsAsMissing",
                  {{"level", 6}},
                  {{"level", "seven"}},
                  {"level 6"},
                  {"leveled 6"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StatsMirror, SkillsUpdateReplacesTheSetAndAnnouncesRises) {
  // Sword rises from the blank record's 10 to 12 and is announced; fishing arrives at 3 but had no
  // earlier level to rise from.
  stats->apply_authoritative_skills(Dictionary{
      {"skills",
       Dictionary{{"sword", skill(12, 5, 60)}, {"shielding", skill(10)}, {"fishing", skill(3)}}}});
  // A rise is announced before the rows; a skill the record lacked is not a rise.
  EXPECT_EQ(log, (std::vector<std::string>{"skill_up sword 12", "skill sword 5/60",
                                           "skill shielding 0/50", "skill fishing 0/50"}));
  // The blank record held seven skills. Three remain, so skills missing from the message are
  // dropped and not merged.
  EXPECT_EQ(stats->skills().size(), 3u);
  EXPECT_FALSE(stats->skills().has("magic"));
  log.clear();
  // A message without "skills" counts as an empty set: the record is cleared, and no row is
  // signalled.
  stats->apply_authoritative_skills(Dictionary{});
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(stats->skills().empty());
}

// Both figures are checked twice over: "kept" must be the stored mana and also the value that the
// signal carries.
struct ClampCase {
  const char* name;
  double sent;
  double kept;
};

class ManaUpdates : public StatsMirror, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(ManaUpdates, StayWithinZeroAndTheMaximum) {
  stats->apply_authoritative_mana(GetParam().sent);
  EXPECT_EQ(stats->mp(), GetParam().kept);
  EXPECT_EQ(log, (std::vector<std::string>{"mana " + num(GetParam().kept)}));
}

// The limit is the blank record's maximum of 30, so 31 is cut by one and -5 is raised to 0. The
// fraction in 12.5 shows that mana is not rounded.
INSTANTIATE_TEST_SUITE_P(Rows, ManaUpdates,
                         ::testing::Values(ClampCase{"BelowZeroIsZero", -5, 0},
                                           ClampCase{"AboveMaxIsMax", 31, 30},
                                           ClampCase{"InsideIsKept", 12.5, 12.5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StatsMirror, HealShowsTheGreenGainOnlyWhenHealthRose) {
  // Lowers health first so that the heal to 100 is a gain of 100 - 90 = 10, shown as "+10".
  stats->set_hp(90);
  stats->apply_authoritative_heal(100);
  EXPECT_EQ(stats->hp(), 100);
  auto shown = floating("+10");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]->modulate(), (Color{0, 1, 0, 1}));
  // x is measured at the middle of the label, 112 - 10 = 102, so the check does not depend on how
  // wide the text is.
  EXPECT_FLOAT_EQ(shown[0]->position().x + shown[0]->size().x / 2, 112 - 10);
  EXPECT_FLOAT_EQ(shown[0]->position().y, 80 - 40);

  // Health is already 100, so the gain is 0. The single "+10" is the label of the first heal,
  // still on the floor.
  stats->apply_authoritative_heal(100);
  EXPECT_EQ(floating("+10").size(), 1u);
  EXPECT_EQ(floating("+0").size(), 0u);
  // Above the maximum: the gain as sent is shown, the health stays at the maximum.
  stats->apply_authoritative_heal(250);
  EXPECT_EQ(stats->hp(), 100);
  // The shown gain is 250 - 100 = 150, taken before the health is limited to its maximum.
  EXPECT_EQ(floating("+150").size(), 1u);
}

TEST_F(StatsMirror, MonsterHitShowsTheRedNumberBloodAndDeath) {
  stats->blood_splat_scene = [] { return std::make_shared<BloodSplat>(); };
  // The arguments are the new health, the new maximum and the damage to show. The mirror takes the
  // health as sent and does not subtract the damage.
  stats->apply_authoritative_damage(60, 120, 40);
  EXPECT_EQ(stats->hp(), 60);
  EXPECT_EQ(stats->max_hp(), 120);
  auto shown = floating("40");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]->modulate(), (Color{1, 0, 0, 1}));
  EXPECT_FLOAT_EQ(shown[0]->position().y, 80 - 25);
  int splats = 0;
  // The splat is looked for among the floor's children, beside the body and not under it, so its
  // position is compared directly with the body's.
  for (const auto& c : floor->children())
    if (auto* s = dynamic_cast<BloodSplat*>(c.get())) {
      ++splats;
      EXPECT_EQ(s->position(), (Vector2{112, 80}));
    }
  EXPECT_EQ(splats, 1);
  EXPECT_FALSE(logged("died"));

  // A miss while alive says "Miss"; a hit to zero dies, a second one dies again.
  stats->apply_authoritative_damage(60, 120, 0);
  EXPECT_EQ(floating("Miss").size(), 1u);
  EXPECT_FALSE(logged("died"));
  // Death follows from the health that is kept, not from the damage: -10 becomes 0 and "died"
  // fires although the damage is 0.
  stats->apply_authoritative_damage(-10, 120, 0);
  EXPECT_EQ(stats->hp(), 0);
  stats->apply_authoritative_damage(0, 120, 7);
  EXPECT_EQ(std::count(log.begin(), log.end(), "died"), 2);
}

TEST_F(StatsMirror, HitWithoutSplatSceneShowsNoBlood) {
  // blood_splat_scene is left unset here, so the hit has to go through without a factory to call.
  stats->apply_authoritative_damage(60, 100, 5);
  for (const auto& c : floor->children())
    EXPECT_EQ(dynamic_cast<BloodSplat*>(c.get()), nullptr);
}

TEST_F(StatsMirror, ExperienceLevelsOnlyWhenTold) {
  // Without the flag, the level 4 in the message is ignored: the record stays at 1 and just the
  // experience is signalled.
  stats->apply_authoritative_xp(50, 100, 4, false);
  EXPECT_EQ(log, (std::vector<std::string>{"xp 50/100"}));
  EXPECT_EQ(stats->level(), 1);
  log.clear();
  // With the flag, the whole refresh comes first and the level lines last, so listeners of
  // "leveled" find health, mana and experience already announced.
  stats->apply_authoritative_xp(10, 200, 1, true); // the same level still levels up
  EXPECT_EQ(log, (std::vector<std::string>{"health 100", "mana 30", "xp 10/200", "stats", "level 1",
                                           "leveled 1"}));
}

TEST_F(StatsMirror, RespawnRefillsWithoutLevelSignals) {
  stats->apply_authoritative_stats(Dictionary{{"level", 6}, {"hp", 0.0}, {"mana", 2.0}});
  log.clear();
  // The last argument decides whether the level sent is taken: with false the record stays at 6,
  // with true it drops to 5.
  stats->apply_authoritative_respawn(30, 400, 5, false);
  EXPECT_EQ(stats->level(), 6);
  stats->apply_authoritative_respawn(30, 400, 5, true);
  EXPECT_EQ(stats->level(), 5);
  EXPECT_EQ(stats->hp(), stats->max_hp());
  EXPECT_EQ(stats->mp(), stats->max_mp());
  for (const std::string& line : log)
    EXPECT_EQ(line.rfind("level", 0), std::string::npos) << line;
  EXPECT_FALSE(logged("leveled 5"));
}

TEST_F(StatsMirror, SetOutfitAlwaysAnnounces) {
  // The blank record already holds -1, so neither call changes anything, yet both must signal.
  stats->set_outfit(-1);
  stats->set_outfit(-1);
  EXPECT_EQ(log, (std::vector<std::string>{"outfit -1", "outfit -1"}));
}

TEST_F(StatsMirror, StatusDataCutsExperienceToWholeNumbers) {
  stats->apply_authoritative_stats(
      Dictionary{{"xp", 150.7}, {"max_xp", 300.0}, {"attack", 9}, {"pvp_kill_count", 3}});
  Dictionary d = stats->get_status_data();
  EXPECT_EQ(d.keys(), (std::vector<std::string>{"Level", "Ataque", "Defesa", "Armor", "Velocidade",
                                                "Capacidade", "XP", "Kills PVP"}));
  // 150.7 is cut to 150; rounding would have given 151.
  EXPECT_EQ(d.get("XP").as_string(), "150 / 300");
  EXPECT_EQ(d.get("Kills PVP").as_string(), "3 / 10");
  EXPECT_EQ(d.get("Ataque").as_int(), 9);
  // "Capacidade" shows cap_total, 400 in the blank record, and not the entity's capacity field,
  // which is 20.
  EXPECT_EQ(d.get("Capacidade").as_real(), 400.0);
}

} // namespace
} // namespace kasdor
