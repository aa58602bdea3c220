/*
 * Looks characters up by name and checks where each is found and under which key. The search goes
 * from connected players to ghosts to saves, and the result carries the live connection or the
 * loaded save accordingly. Letter case is forgiven only for connected players; ghosts and saves
 * need the exact name.
 */
#include "server/services/character_lookup_service.hpp"

#include <gtest/gtest.h>

#include "server/services/persistence_service.hpp"
#include "tests/server/services/store_files.hpp"
#include "tests/support/world_fixture.hpp"

namespace kasdor {
namespace {

using Where = FoundCharacter::Where;

class CharacterLookupTest : public ::testing::Test {
protected:
  void SetUp() override {
    PlayerEntity saved;
    saved.level = 7;
    PersistenceService::save_player(saved, "Stored");
    // Ann has a save at level 7 and is live at level 42, so the level tells which of the two a
    // lookup returned.
    PersistenceService::save_player(saved, "Ann");
    store_files::write_bytes(fx.store.record_file(PersistenceService::PLAYERS_TABLE, "Broken"),
                             "\xc1");
    ann = fx.connect("Ann", {0, 0});
    ann->session->entity->level = 42;
    ghost = fx.add_ghost("Gil", {32, 0});
  }
  WorldFixture fx;
  std::shared_ptr<ClientConnection> ann, ghost;
};

TEST_F(CharacterLookupTest, OnlineIgnoringCaseThenGhostExactThenStoredExact) {
  struct Case {
    const char* what;
    const char* name;
    Where where;
    // The proper spelling when the character is found, so "aNN" gives "Ann"; otherwise the name as
    // it was asked for.
    const char* key;
  };
  const Case cases[] = {
      {"online, exact", "Ann", Where::ONLINE, "Ann"},
      {"online, other case", "aNN", Where::ONLINE, "Ann"},
      {"ghost, exact", "Gil", Where::GHOST, "Gil"},
      {"ghost, other case is not the ghost", "gil", Where::MISSING, "gil"},
      {"stored, exact", "Stored", Where::STORED, "Stored"},
      {"stored, other case is not found", "stored", Where::MISSING, "stored"},
      {"unreadable save", "Broken", Where::UNREADABLE, "Broken"},
      {"nobody", "Nobody", Where::MISSING, "Nobody"},
      {"empty", "", Where::MISSING, ""},
  };
  for (const Case& c : cases) {
    FoundCharacter found = CharacterLookupService::find(fx.world, c.name);
    EXPECT_EQ(found.where, c.where) << c.what;
    EXPECT_EQ(found.key, c.key) << c.what;
    // An unreadable save gives no entity, just like a missing one, so callers have to look at
    // where to tell them apart.
    EXPECT_EQ(found.entity() != nullptr,
              c.where == Where::ONLINE || c.where == Where::GHOST || c.where == Where::STORED)
        << c.what;
  }
  // The live character, not its save.
  EXPECT_EQ(CharacterLookupService::find(fx.world, "ann").entity()->level, 42);
  EXPECT_EQ(CharacterLookupService::find(fx.world, "Gil").connection, ghost);
}

TEST_F(CharacterLookupTest, TheExactSpellingWinsOverAnotherCase) {
  auto other = fx.connect("ANN", {64, 0});
  EXPECT_EQ(CharacterLookupService::find_online(fx.world, "ANN"), other);
  EXPECT_EQ(CharacterLookupService::find_online(fx.world, "Ann"), ann);
  // Neither "Ann" nor "ANN" matches exactly, so the one who connected first is taken.
  EXPECT_EQ(CharacterLookupService::find_online(fx.world, "ann"), ann); // first connected
  // Gil is in the world but not connected, so the online lookup passes him over.
  EXPECT_EQ(CharacterLookupService::find_online(fx.world, "Gil"), nullptr);
}

} // namespace
} // namespace kasdor
