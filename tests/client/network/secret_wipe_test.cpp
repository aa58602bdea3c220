/*
 * Checks that wiping a secret empties the string in place, and that wiping a payload entry blanks
 * a text but keeps its key, without adding an absent key.
 */
#include "client/network/secret_wipe.hpp"

#include <gtest/gtest.h>

namespace kasdor {
namespace {

TEST(SecretWipe, EmptiesTheSecretAndItsValueInAPayload) {
  std::string password = "correct-horse-42";
  wipe_secret(password);
  EXPECT_TRUE(password.empty());
  Dictionary payload{{"username", "ana"}, {"password", "correct-horse-42"}, {"n", 3}};
  wipe_secret_in(payload, "password");
  wipe_secret_in(payload, "n");       // not a text: left alone
  wipe_secret_in(payload, "missing"); // absent: nothing
  EXPECT_EQ(payload, (Dictionary{{"username", "ana"}, {"password", ""}, {"n", 3}}));
}

} // namespace
} // namespace kasdor
