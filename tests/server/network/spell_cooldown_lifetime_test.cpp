/*
 * Checks that a spell cooldown recorded under a connection's peer id is gone from the shared
 * SpellSystem once that client has disconnected and the server has run some frames.
 */
#include <gtest/gtest.h>

#include "shared/systems/spell_system.hpp"
#include "tests/server/network/game_server_fixture.hpp"

namespace kasdor {
namespace {

using testing::EnvelopeClient;
using testing::GameServerFixture;

TEST(SpellCooldownLifetime, AConnectionsCooldownsGoWithIt) {
  GameServerFixture f;
  EnvelopeClient c = f.signed_in("acc_c", "Cora");
  const int peer = f.connection_of("Cora")->peer_id;
  std::shared_ptr<const SpellData> heal = SpellSystem::instance().get_spell("Blade Storm");
  ASSERT_TRUE(heal);
  SpellSystem::instance().record_cast(*heal, Clock::now_ms(), peer);
  // Proves the cooldown was recorded; without it the final zero would show nothing.
  ASSERT_GT(SpellSystem::instance().cooldown_ready_ms(peer, heal->name), 0);
  c.disconnect();
  for (int i = 0; i < 20; ++i)
    f.frame();
  EXPECT_EQ(SpellSystem::instance().cooldown_ready_ms(peer, heal->name), 0);
}

} // namespace
} // namespace kasdor
