// The own character's record: every change is announced, the private spawn fills it with
// defaults for what is missing, and a late listener hears the whole record in one order.

#include "client/network/own_character.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace kasdor {
namespace {

using Field = OwnCharacter::Field;

// Listens just for the length of one act. The connection is tied to the token's object, which dies
// on return, so the handler that refers to out is not called afterwards and a second call on the
// same record starts with an empty list.
std::vector<Field> heard(OwnCharacter& own, const std::function<void()>& act) {
  std::vector<Field> out;
  auto life = std::make_shared<int>(0);
  own.changed.connect(LifetimeToken(life), [&](Field f) { out.push_back(f); });
  act();
  return out;
}

TEST(OwnCharacter, EverySetterAnnouncesItsFieldAlsoWhenTheValueStays) {
  struct Row {
    const char* name;
    std::function<void(OwnCharacter&)> set;
    Field field;
    // Checks the stored value through the getter, since an announcement alone does not show that
    // anything was kept.
    std::function<bool(const OwnCharacter&)> holds;
  };
  const Row rows[] = {
      {"gold in hand", [](OwnCharacter& o) { o.set_bank_gold(40); }, Field::BANK_GOLD,
       [](const OwnCharacter& o) { return o.bank_gold() == 40; }},
      {"gold in the bank", [](OwnCharacter& o) { o.set_bank_bank_gold(7); }, Field::BANK_BANK_GOLD,
       [](const OwnCharacter& o) { return o.bank_bank_gold() == 7; }},
      {"coins", [](OwnCharacter& o) { o.set_kasdor_coins(3); }, Field::KASDOR_COINS,
       [](const OwnCharacter& o) { return o.kasdor_coins() == 3; }},
      {"supporter and its time together", [](OwnCharacter& o) { o.set_supporter(true, 60); },
       Field::SUPPORTER,
       [](const OwnCharacter& o) { return o.is_supporter() && o.supporter_seconds_left() == 60; }},
      {"quests",
       [](OwnCharacter& o) {
         // The quests are held by id, so "rats" is a key here and not an entry in a list.
         o.set_active_quests(Dictionary{{"rats", Dictionary{}}});
       },
       Field::ACTIVE_QUESTS, [](const OwnCharacter& o) { return o.active_quests().has("rats"); }},
      {"stamina with its bonus", [](OwnCharacter& o) { o.set_stamina(100, 5); }, Field::STAMINA,
       [](const OwnCharacter& o) {
         // Both numbers come in through one setter and are announced once, as with the supporter
         // flag and its time.
         return o.stamina_minutes() == 100 && o.bonus_stamina_minutes() == 5;
       }},
      {"training time", [](OwnCharacter& o) { o.set_training_seconds(90); }, Field::TRAINING,
       [](const OwnCharacter& o) { return o.training_seconds() == 90; }},
      {"PK mode", [](OwnCharacter& o) { o.set_pk_mode_enabled(true); }, Field::PK_MODE,
       [](const OwnCharacter& o) { return o.pk_mode_enabled(); }},
      {"combat state", [](OwnCharacter& o) { o.set_combat_state(4); }, Field::COMBAT_STATE,
       [](const OwnCharacter& o) { return o.combat_state() == 4; }},
      {"protection zone", [](OwnCharacter& o) { o.set_in_pz(true); }, Field::IN_PZ,
       [](const OwnCharacter& o) { return o.in_pz(); }},
      {"login protection", [](OwnCharacter& o) { o.set_in_login_protect(true); },
       Field::LOGIN_PROTECT, [](const OwnCharacter& o) { return o.in_login_protect(); }},
  };
  for (const Row& row : rows) {
    // A new record for each row, so the first set really changes the value and the second one does
    // not.
    OwnCharacter own;
    // The comparison is with a list of one, so a setter that announces twice, or announces a
    // neighbouring field as well, fails.
    EXPECT_EQ(heard(own, [&] { row.set(own); }), std::vector<Field>{row.field}) << row.name;
    EXPECT_TRUE(row.holds(own)) << row.name;
    EXPECT_EQ(heard(own, [&] { row.set(own); }), std::vector<Field>{row.field})
        << row.name << ", set again to the same";
  }
}

TEST(OwnCharacter, ThePrivateSpawnFillsEveryFieldAndAnnouncesAllInOrder) {
  OwnCharacter own;
  // Set by hand because the fill leaves the position alone; the check below finds it unchanged.
  own.local_spawn_position = {48, 80};
  // The spawn below has no kasdor_coins, so 99 turning into 0 shows that the fill resets a missing
  // value instead of leaving the old one.
  own.set_kasdor_coins(99);
  const Dictionary spawn{
      {"map_id", "subsolo_1"},
      {"items", Array{Dictionary{{"name", "Rope"}}}},
      {"gold", 30},
      {"bank_gold", 700},
      {"in_guild", true},
      {"guild_abbreviation", "KN"},
      {"active_quests", Array{Dictionary{{"quest_id", "rats"}, {"quest_name", "Rats"}},
                              Dictionary{{"quest_name", "no id"}}, "not a record"}},
      {"stamina", Dictionary{{"stamina_minutes", 2520.0}}},
      {"login_protected", true},
      {"in_pz", 1}}; // not a flag: counts as missing
  // The listener is connected before the fill and hears twelve fields, among them TRAINING and
  // PK_MODE, for which the spawn has no value. A listener can therefore rely on hearing the full
  // set.
  const std::vector<Field> order = heard(own, [&] { own.fill_from_private_spawn(spawn); });
  EXPECT_EQ(order, (std::vector<Field>{Field::BANK_GOLD, Field::BANK_BANK_GOLD, Field::KASDOR_COINS,
                                       Field::SUPPORTER, Field::GUILD, Field::ACTIVE_QUESTS,
                                       Field::STAMINA, Field::TRAINING, Field::PK_MODE,
                                       Field::COMBAT_STATE, Field::IN_PZ, Field::LOGIN_PROTECT}));
  EXPECT_EQ(own.local_spawn_position, (Vector2{48, 80})) << "only a spawn of its own moves it";
  EXPECT_EQ(own.local_spawn_map_id, "subsolo_1");
  EXPECT_EQ(own.local_spawn_items, (Array{Dictionary{{"name", "Rope"}}}));
  EXPECT_EQ(own.bank_gold(), 30);
  EXPECT_EQ(own.bank_bank_gold(), 700);
  EXPECT_EQ(own.kasdor_coins(), 0) << "a value the spawn lacks takes its default";
  // The guild values are plain members without a row in the setter test; the fill announces them
  // together as GUILD.
  EXPECT_TRUE(own.local_spawn_in_guild);
  EXPECT_EQ(own.local_spawn_guild_abbreviation, "KN");
  // Three entries go in and one comes out: the one without a quest_id and the one that is no
  // record are dropped without spoiling the rest.
  ASSERT_EQ(own.active_quests().size(), 1u);
  EXPECT_EQ(own.active_quests().get("rats").as_dictionary().get("quest_name").as_string(), "Rats");
  EXPECT_EQ(own.stamina_minutes(), 2520.0);
  // A default also applies inside a nested record: stamina came without its bonus.
  EXPECT_EQ(own.bonus_stamina_minutes(), 0.0);
  EXPECT_TRUE(own.in_login_protect());
  EXPECT_FALSE(own.in_pz());
}

} // namespace
} // namespace kasdor
