/*
 * Checks password hashing, password jobs, tokens, PKCE values and token expiry. Hashes are
 * compared with libsodium's own Argon2id results, so stored hashes stay valid when the hashing
 * code changes. The cost of hashing is ambient state that ScopedPasswordCost replaces until the
 * end of its scope, so a hash and its later check need the same cost in force. Password jobs are
 * the exception, since they carry the cost they were made with.
 */
#include "shared/systems/auth_system.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>

#include "platform/password_memory.hpp"
#include "shared/entities/account_entity.hpp"
#include "shared/systems/account_system.hpp"

namespace kasdor {
namespace {

bool is_lower_hex(const std::string& s, std::size_t length) {
  return s.size() == length && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// Converts hex to unpadded base64, the form in which an encoded Argon2 string holds its salt and
// hash. A salt of 32 hex digits is 16 bytes and becomes 22 characters; a hash of 64 digits becomes
// 43.
std::string standard_base64(const std::string& hex) {
  std::string raw(hex.size() / 2, '\0');
  sodium_hex2bin(reinterpret_cast<unsigned char*>(raw.data()), raw.size(), hex.data(), hex.size(),
                 nullptr, nullptr, nullptr);
  // The length libsodium reports includes the terminating zero that it writes.
  std::string out(sodium_base64_encoded_len(raw.size(), sodium_base64_VARIANT_ORIGINAL_NO_PADDING),
                  '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(raw.data()),
                    raw.size(), sodium_base64_VARIANT_ORIGINAL_NO_PADDING);
  // Drops that zero; left in, it would end the joined string early when it is passed on as a C
  // string.
  out.resize(out.size() - 1);
  return out;
}

// Hashes at the cost in force during the call, so a caller has to set up its ScopedPasswordCost
// first and keep it until verification is done.
AccountEntity account_with_password(const std::string& password) {
  AccountEntity a;
  a.username = "alice";
  a.password_salt = AuthSystem::generate_salt();
  a.password_hash = AuthSystem::hash_password(password, a.password_salt);
  return a;
}

TEST(AuthSystem, HashIsDeterministicPerSaltAndDiffersAcrossSalts) {
  ScopedPasswordCost cheap;
  std::string salt = AuthSystem::generate_salt();
  std::string other_salt = AuthSystem::generate_salt();
  EXPECT_TRUE(is_lower_hex(salt, 32));
  EXPECT_NE(salt, other_salt);
  std::string hash = AuthSystem::hash_password("hunter2", salt);
  EXPECT_TRUE(is_lower_hex(hash, 64));
  EXPECT_EQ(AuthSystem::hash_password("hunter2", salt), hash);
  EXPECT_NE(AuthSystem::hash_password("hunter2", other_salt), hash);
  EXPECT_NE(AuthSystem::hash_password("hunter3", salt), hash);
  EXPECT_NE(hash, "hunter2");
  // The salts are empty, too short, and of the right length but not hex. Each yields an empty
  // string, so callers must treat an empty hash as a failure.
  for (const char* bad_salt : {"", "abc", "zz0102030405060708090a0b0c0d0e0f"}) {
    EXPECT_EQ(AuthSystem::hash_password("hunter2", bad_salt), "") << bad_salt;
  }
}

TEST(AuthSystem, HashIsArgon2idOfTheRawSaltAtTheDeploymentCost) {
  // No reduced cost is set here, because the encoded string below spells out the deployment cost:
  // 19 * 1024 * 1024 bytes are 19456 KiB, and two passes give t=2.
  ASSERT_EQ(AuthSystem::password_cost(), (AuthSystem::PasswordCost{2, 19u * 1024u * 1024u}));
  std::string salt = AuthSystem::generate_salt();
  std::string hash = AuthSystem::hash_password("correct horse", salt);
  // The standard encoded form, checked by the library's own verifier.
  std::string encoded =
      "$argon2id$v=19$m=19456,t=2,p=1$" + standard_base64(salt) + "$" + standard_base64(hash);
  // The last argument is the password's length in bytes; a result of 0 means a match.
  EXPECT_EQ(crypto_pwhash_str_verify(encoded.c_str(), "correct horse", 13), 0);
  EXPECT_NE(crypto_pwhash_str_verify(encoded.c_str(), "wrong horse", 11), 0);
}

TEST(AuthSystem, HashesAreLibsodiumsArgon2idAtEveryCost) {
  // Hashes stored before the hashing moved to kept memory must verify unchanged.
  const struct {
    const char* name;
    // The third cost is 300 bytes more than 100 KiB, which shows that a leftover part of a KiB is
    // treated as libsodium treats it.
    AuthSystem::PasswordCost cost;
  } costs[] = {
      {"the minimum", AuthSystem::PasswordCost::minimum()},
      {"three passes over 64 KiB", {3, 64u * 1024u}},
      {"memory not a whole number of KiB", {1, 100u * 1024u + 300u}},
  };
  const std::string long_password(300, 'x');
  const std::string salt = AuthSystem::generate_salt();
  std::array<unsigned char, crypto_pwhash_SALTBYTES> raw_salt{};
  ASSERT_EQ(sodium_hex2bin(raw_salt.data(), raw_salt.size(), salt.data(), salt.size(), nullptr,
                           nullptr, nullptr),
            0);
  for (const auto& c : costs) {
    // hash_password picks the cost up from this scope, while the direct libsodium call below
    // receives the same figures as arguments.
    ScopedPasswordCost scoped(c.cost);
    for (const std::string& password :
         {std::string(), std::string("hunter2"), std::string("s3cret pässword"), long_password}) {
      std::array<unsigned char, AuthSystem::HASH_BYTES> expected{};
      ASSERT_EQ(crypto_pwhash(expected.data(), expected.size(), password.data(), password.size(),
                              raw_salt.data(), c.cost.opslimit, c.cost.memlimit_bytes,
                              crypto_pwhash_ALG_ARGON2ID13),
                0);
      // sodium_bin2hex ends its output with a zero, so the buffer has one place more than the 64
      // digits, and that place is removed afterwards.
      std::string expected_hex(expected.size() * 2 + 1, '\0');
      sodium_bin2hex(expected_hex.data(), expected_hex.size(), expected.data(), expected.size());
      expected_hex.pop_back();
      EXPECT_EQ(AuthSystem::hash_password(password, salt), expected_hex)
          << c.name << ", password of " << password.size() << " bytes";
    }
  }
}

TEST(AuthSystem, HashingWorksInTheThreadsKeptMemoryAndLeavesItWiped) {
  // A new thread starts without memory kept from hashes in earlier tests. A failed ASSERT leaves
  // only the lambda, so the join still takes place.
  std::thread([] {
    ScopedPasswordCost cheap;
    const std::size_t bytes = AuthSystem::password_cost().memlimit_bytes;
    const std::string salt = AuthSystem::generate_salt();
    ASSERT_FALSE(AuthSystem::hash_password("hunter2", salt).empty());
    EXPECT_EQ(PasswordMemory::kept_bytes(), bytes);
    // The pointer is taken before the second hash, so that the same block can be recognised after
    // it and then searched for leftovers.
    const std::uint8_t* block = PasswordMemory::lend(bytes);
    ASSERT_FALSE(AuthSystem::hash_password("hunter3", salt).empty());
    EXPECT_EQ(PasswordMemory::lend(bytes), block) << "a second hash takes no new memory";
    EXPECT_TRUE(std::all_of(block, block + bytes, [](std::uint8_t b) { return b == 0; }))
        << "nothing of the password's work stays in the kept memory";
  }).join();
}

TEST(AuthSystem, APasswordJobKeepsTheCostItWasMadeWith) {
  // Jobs run on worker threads later: a cost change in between must not reach them.
  const std::string salt = AuthSystem::generate_salt();
  // Declared outside the inner scope so that the job outlives the reduced cost it is made under.
  AuthSystem::PasswordJob job;
  std::string cheap_hash;
  {
    ScopedPasswordCost cheap;
    job = AuthSystem::make_hash_job("hunter2", salt);
    cheap_hash = AuthSystem::hash_password("hunter2", salt);
  }
  // By now the reduced cost has ended, so the hashes agree only if the job kept its own cost.
  const AuthSystem::PasswordJobResult made = AuthSystem::run_password_job(job);
  EXPECT_EQ(made.hash, cheap_hash);
  EXPECT_FALSE(made.verified); // making a hash checks nothing

  // The account is built from a name, a salt and a hash, with no cost, so the verify jobs must be
  // made under the cost that produced the hash.
  ScopedPasswordCost cheap;
  AccountEntity account = AccountSystem::password_account("someone", salt, cheap_hash);
  EXPECT_TRUE(AuthSystem::run_password_job(AuthSystem::verify_job(account, "hunter2")).verified);
  EXPECT_FALSE(AuthSystem::run_password_job(AuthSystem::verify_job(account, "hunter3")).verified);
  account.password_hash.clear(); // a provider account
  EXPECT_FALSE(AuthSystem::run_password_job(AuthSystem::verify_job(account, "")).verified);
}

TEST(AuthSystem, VerifyAcceptsOnlyTheRightPassword) {
  ScopedPasswordCost cheap;
  AccountEntity account = account_with_password("s3cret pässword");
  EXPECT_TRUE(AuthSystem::verify_password(account, "s3cret pässword"));
  // The near misses differ by an accent, by case and by a trailing space, so passwords are neither
  // folded nor trimmed.
  for (const char* wrong : {"", "s3cret password", "S3cret pässword", "s3cret pässword "}) {
    EXPECT_FALSE(AuthSystem::verify_password(account, wrong)) << wrong;
  }
  AccountEntity damaged = account;
  // A salt that cannot be decoded makes hashing fail, and that has to end as a refused password.
  damaged.password_salt = "not hex";
  EXPECT_FALSE(AuthSystem::verify_password(damaged, "s3cret pässword"));
}

TEST(AuthSystem, ProviderAccountNeverVerifies) {
  ScopedPasswordCost cheap;
  AccountEntity provider;
  provider.username = "google_1234";
  provider.google_sub = "1234";
  for (const char* password : {"", "x", "google_1234"}) {
    EXPECT_FALSE(AuthSystem::verify_password(provider, password)) << password;
  }
  // Nor does a salt without a hash.
  provider.password_salt = AuthSystem::generate_salt();
  EXPECT_FALSE(AuthSystem::verify_password(provider, ""));
}

TEST(AuthSystem, TokensAreFreshHex) {
  std::string a = AuthSystem::generate_token();
  EXPECT_TRUE(is_lower_hex(a, 64));
  EXPECT_NE(a, AuthSystem::generate_token());
  // A token's record is filed under the SHA-256 of the token, not under the token itself.
  EXPECT_EQ(AuthSystem::token_record_key(a), AuthSystem::sha256_hex(a));
  EXPECT_EQ(AuthSystem::sha256_hex("abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(AuthSystem, Base64UrlFollowsRfc4648) {
  struct Case {
    std::string bytes;
    const char* text;
  };
  // One, two and three input bytes give two, three and four characters, without padding. The bytes
  // fb ff tell the alphabets apart: standard base64 would give "+/8" where this one gives "-_8".
  const Case cases[] = {{"", ""},
                        {"f", "Zg"},
                        {"fo", "Zm8"},
                        {"foo", "Zm9v"},
                        {"foob", "Zm9vYg"},
                        {"fooba", "Zm9vYmE"},
                        {"\xfb\xff", "-_8"},
                        {std::string("\0\0\0", 3), "AAAA"}};
  for (const Case& c : cases)
    EXPECT_EQ(AuthSystem::base64url_encode(c.bytes), c.text);
}

TEST(AuthSystem, PkceMatchesRfc7636AppendixB) {
  EXPECT_EQ(AuthSystem::pkce_challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
  std::string verifier = AuthSystem::generate_pkce_verifier();
  // 43 characters are 32 bytes in unpadded base64; a challenge has the same length because a
  // SHA-256 digest is also 32 bytes.
  EXPECT_EQ(verifier.size(), 43u);
  EXPECT_EQ(verifier.find_first_of("+/="), std::string::npos);
  EXPECT_NE(verifier, AuthSystem::generate_pkce_verifier());
  EXPECT_EQ(AuthSystem::pkce_challenge(verifier).size(), 43u);
}

TEST(AuthSystem, TokenExpiresOnlyWhenStrictlyOlderThanItsLifetime) {
  struct Case {
    double issued, now, ttl;
    bool expired;
  };
  // At 1060 the age equals the lifetime of 60 and the token still holds; at 1061 it has expired.
  // NAN needs care, since a plain "age > ttl" is false for it and would keep the token alive
  // forever.
  const Case cases[] = {{1000.0, 1059.0, 60.0, false}, {1000.0, 1060.0, 60.0, false},
                        {1000.0, 1061.0, 60.0, true},  {1000.0, 1000.0 + 6 * 3600, 6 * 3600, false},
                        {NAN, 1000.0, 60.0, true},     {-INFINITY, 1000.0, 60.0, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(AuthSystem::is_token_expired(c.issued, c.now, c.ttl), c.expired)
        << c.issued << " " << c.now;
  }
  // Without a third argument the lifetime is 60 seconds: an age of 60 passes and 60.5 does not.
  EXPECT_FALSE(AuthSystem::is_token_expired(1000.0, 1060.0));
  EXPECT_TRUE(AuthSystem::is_token_expired(1000.0, 1060.5));
}

} // namespace
} // namespace kasdor
