// The rule of who holds the transport's slots, on a clock the test holds.
#include "server/network/peer_admission.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace kasdor {
namespace {

PeerAdmission small_admission() {
  PeerAdmissionSettings s;
  s.grace_ms = 1000;
  s.pending_per_address = 2;
  s.pending_peers = 3;
  return PeerAdmission(2, s);
}

TEST(PeerAdmission, PendingRoomIsSharedOutByAddressAndNeverTakesAPlayersPlace) {
  PeerAdmission a = small_admission();
  EXPECT_EQ(a.transport_slots(), 5u); // two players, three pending
  struct Step {
    const char* what;
    std::int64_t peer;
    const char* address;
    bool admitted;
  };
  const Step steps[] = {
      {"the first of an address", 10, "10.0.0.1", true},
      {"its second", 11, "10.0.0.1", true},
      {"its third is over its share", 12, "10.0.0.1", false},
      {"another address has room", 20, "10.0.0.2", true},
      {"the pending room is full, whatever the address", 30, "10.0.0.3", false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(a.admit(s.peer, s.address, 0), s.admitted);
  }
  // Signing in frees a pending place (and the address's share) and takes a player's place.
  EXPECT_TRUE(a.sign_in(10));
  EXPECT_TRUE(a.admit(12, "10.0.0.1", 0));
  EXPECT_TRUE(a.sign_in(11));
  EXPECT_FALSE(a.has_room_to_sign_in());
  EXPECT_FALSE(a.sign_in(12)); // both player places are taken; it stays pending
  EXPECT_TRUE(a.is_pending(12));
  a.forget(10);
  EXPECT_TRUE(a.sign_in(12));
  EXPECT_FALSE(a.sign_in(99)); // never admitted
  EXPECT_EQ(a.signed_in_count(), 2u);
}

TEST(PeerAdmission, APendingConnectionIsDroppedExactlyAtItsGraceASignedInOneNever) {
  PeerAdmission a = small_admission();
  ASSERT_TRUE(a.admit(1, "10.0.0.1", 0));
  ASSERT_TRUE(a.admit(2, "10.0.0.1", 500));
  ASSERT_TRUE(a.admit(3, "10.0.0.2", 0));
  ASSERT_TRUE(a.sign_in(3));
  EXPECT_TRUE(a.take_expired(999).empty());
  EXPECT_EQ(a.take_expired(1000), std::vector<std::int64_t>{1});
  EXPECT_EQ(a.take_expired(1000 + 3'600'000), std::vector<std::int64_t>{2});
  EXPECT_EQ(a.pending_count(), 0u);
  EXPECT_TRUE(a.is_signed_in(3));
  // The address's share came back with the dropped ones.
  EXPECT_TRUE(a.admit(4, "10.0.0.1", 2000));
  EXPECT_TRUE(a.admit(5, "10.0.0.1", 2000));
}

TEST(PeerAdmission, AConnectionWhosePasswordIsBeingCheckedIsSparedAndGetsANewGrace) {
  PeerAdmission a = small_admission();
  ASSERT_TRUE(a.admit(1, "10.0.0.1", 0));
  bool checking = true;
  const auto busy = [&](std::int64_t id) { return id == 1 && checking; };
  EXPECT_TRUE(a.take_expired(5000, busy).empty());
  EXPECT_TRUE(a.is_pending(1));
  checking = false;
  a.extend(1, 5000); // answered at 5000: a whole grace from there
  EXPECT_TRUE(a.take_expired(5999, busy).empty());
  EXPECT_EQ(a.take_expired(6000, busy), std::vector<std::int64_t>{1});
  a.extend(1, 7000); // gone: nothing to extend
  EXPECT_FALSE(a.is_pending(1));
}

TEST(PeerAdmission, NoAddressMeansNoShareOfItsOwn) {
  PeerAdmission a = small_admission();
  EXPECT_TRUE(a.admit(1, "", 0));
  EXPECT_TRUE(a.admit(2, "", 0));
  EXPECT_TRUE(a.admit(3, "", 0));
  EXPECT_FALSE(a.admit(4, "", 0));
}

} // namespace
} // namespace kasdor
