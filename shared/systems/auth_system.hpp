#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kasdor {

struct AccountEntity;

// Password hashes, random salts and tokens, URL-safe Base64, the sign-in code challenge and the
// expiry rule of every timed token.
class AuthSystem {
public:
  static constexpr double TOKEN_TTL_SEC = 60.0;
  static constexpr std::size_t SALT_BYTES = 16;
  static constexpr std::size_t HASH_BYTES = 32;
  static constexpr std::size_t TOKEN_BYTES = 32;

  // Argon2id work factor. Every stored hash depends on it, so a deployment keeps it fixed once
  // accounts exist; tests lower it to the minimum to stay fast.
  struct PasswordCost {
    std::uint64_t opslimit = 2;
    std::size_t memlimit_bytes = 19u * 1024u * 1024u;
    static PasswordCost minimum();
    bool operator==(const PasswordCost&) const = default;
  };
  // Values outside what the hash function accepts are clamped into its range.
  static void set_password_cost(PasswordCost cost);
  static PasswordCost password_cost();

  // 16 random bytes as 32 lowercase hexadecimal digits.
  static std::string generate_salt();
  // Argon2id of the password with the salt's 16 bytes, as 64 lowercase hexadecimal digits;
  // "" when the salt is not 32 hexadecimal digits or the hash could not be computed.
  static std::string hash_password(std::string_view password, std::string_view salt);
  // Constant-time; an account without a hash (a provider account) never verifies.
  static bool verify_password(const AccountEntity& account, std::string_view password);

  // One password's hashing work, made on the main thread and run anywhere: it carries copies of
  // everything it reads, the cost included, so a worker thread touches nothing shared.
  struct PasswordJob {
    std::string password;
    std::string salt;
    std::string stored_hash; // empty: make the hash; else: check the password against it
    PasswordCost cost;
  };
  struct PasswordJobResult {
    std::string hash;      // the hash made ("" when it could not be made)
    bool verified = false; // the password matches stored_hash
  };
  static PasswordJob make_hash_job(std::string_view password, std::string_view salt);
  static PasswordJob verify_job(const AccountEntity& account, std::string_view password);
  static PasswordJobResult run_password_job(const PasswordJob& job);

  // 32 random bytes as 64 lowercase hexadecimal digits.
  static std::string generate_token();
  // RFC 4648 Base64 with "-" and "_" and without padding.
  static std::string base64url_encode(std::string_view bytes);
  // RFC 7636: 43 characters from 32 random bytes, and its S256 challenge.
  static std::string generate_pkce_verifier();
  static std::string pkce_challenge(std::string_view verifier);

  // Strictly greater: a token exactly ttl_sec old still holds.
  static bool is_token_expired(double issued_at_unix_sec, double now_unix_sec,
                               double ttl_sec = TOKEN_TTL_SEC);

  static std::string sha256_hex(std::string_view bytes);
  // Bearer tokens are stored under their SHA-256, so a leaked store holds no usable token.
  static std::string token_record_key(std::string_view token) { return sha256_hex(token); }
};

// Lowers the password cost for the life of a scope (tests).
class ScopedPasswordCost {
public:
  explicit ScopedPasswordCost(AuthSystem::PasswordCost cost = AuthSystem::PasswordCost::minimum())
      : _saved(AuthSystem::password_cost()) {
    AuthSystem::set_password_cost(cost);
  }
  ~ScopedPasswordCost() { AuthSystem::set_password_cost(_saved); }
  ScopedPasswordCost(const ScopedPasswordCost&) = delete;
  ScopedPasswordCost& operator=(const ScopedPasswordCost&) = delete;

private:
  AuthSystem::PasswordCost _saved;
};

} // namespace kasdor
