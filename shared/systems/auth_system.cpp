/*
 * Hashes and checks passwords, draws random salts and tokens, and derives the digests and codes
 * used at sign-in. Password work goes through `hash_with_cost`, either directly from
 * `hash_password` or by way of a job that carries its own inputs. The one piece of shared state
 * here is the current cost, which is copied into each job when it is made. Binary values leave as
 * lowercase hexadecimal or URL-safe Base64, and a failed hash or digest comes back as "".
 */
#include "shared/systems/auth_system.hpp"

#include "platform/hex.hpp"

#include <argon2.h>
#include <openssl/evp.h>
#include <sodium.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/password_memory.hpp"
#include "shared/entities/account_entity.hpp"

namespace kasdor {

namespace {

// Read when a job is made, not when it runs: changing the cost leaves jobs already made at their
// old one.
AuthSystem::PasswordCost g_cost;

bool sodium_ready() {
  // `sodium_init` returns 0 the first time, 1 if the library was already set up and -1 on failure.
  // The static local makes the call happen once, even with several threads arriving together.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

std::string to_hex(const unsigned char* bytes, std::size_t n) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string out(n * 2, '0');
  for (std::size_t i = 0; i < n; ++i) {
    // High half first: the byte 0xa7 gives DIGITS[10] and DIGITS[7], so "a7".
    out[2 * i] = DIGITS[bytes[i] >> 4];
    out[2 * i + 1] = DIGITS[bytes[i] & 0x0f];
  }
  return out;
}

bool from_hex(std::string_view text, unsigned char* out, std::size_t n) {
  // The exact length is required up front, so the loop never reads past the text. On a bad digit,
  // `out` may already be partly written and must not be used.
  if (text.size() != n * 2)
    return false;
  for (std::size_t i = 0; i < n; ++i) {
    int hi = hex_value(text[2 * i]);
    int lo = hex_value(text[2 * i + 1]);
    if (hi < 0 || lo < 0)
      return false;
    out[i] = static_cast<unsigned char>(hi * 16 + lo);
  }
  return true;
}

std::string random_hex(std::size_t n) {
  // `n` must not exceed these 64 bytes; the salt asks for 16 and the token for 32.
  std::array<unsigned char, 64> buf{};
  sodium_ready();
  randombytes_buf(buf.data(), n);
  std::string out = to_hex(buf.data(), n);
  // Unlike a plain `memset` on a dying buffer, this wipe is not dropped by the optimiser.
  sodium_memzero(buf.data(), buf.size());
  return out;
}

} // namespace

AuthSystem::PasswordCost AuthSystem::PasswordCost::minimum() {
  return PasswordCost{crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

void AuthSystem::set_password_cost(PasswordCost cost) {
  // The upper limits also matter to `hash_with_cost`, which narrows the passes and the KiB count
  // to 32 bits: within them neither cast loses anything.
  cost.opslimit = std::clamp<std::uint64_t>(cost.opslimit, crypto_pwhash_OPSLIMIT_MIN,
                                            crypto_pwhash_OPSLIMIT_MAX);
  cost.memlimit_bytes = std::clamp<std::size_t>(cost.memlimit_bytes, crypto_pwhash_MEMLIMIT_MIN,
                                                crypto_pwhash_MEMLIMIT_MAX);
  g_cost = cost;
}

AuthSystem::PasswordCost AuthSystem::password_cost() { return g_cost; }

std::string AuthSystem::generate_salt() { return random_hex(SALT_BYTES); }

std::string AuthSystem::generate_token() { return random_hex(TOKEN_BYTES); }

namespace {

// The hash works in this thread's kept memory (PasswordMemory), never in memory taken from the
// system for one hash. The library wipes the memory before it hands it back.
int lend_hashing_memory(std::uint8_t** memory, std::size_t bytes) {
  *memory = PasswordMemory::lend(bytes);
  // An error here makes `argon2_ctx` fail, so running out of memory ends as a "" hash rather than
  // a crash.
  return *memory != nullptr ? ARGON2_OK : ARGON2_MEMORY_ALLOCATION_ERROR;
}

// Deliberately does nothing: the memory still belongs to PasswordMemory. Without this callback the
// library would call `free` on a block it did not allocate.
void keep_hashing_memory(std::uint8_t*, std::size_t) {}

// Argon2id v1.3, one lane, the cost's memory in whole KiB: the same hash as libsodium's
// crypto_pwhash with ARGON2ID13, so every stored hash stays valid.
std::string hash_with_cost(std::string_view password, std::string_view salt,
                           const AuthSystem::PasswordCost& cost) {
  // The salt is hashed as its 16 decoded bytes, not as its 32 characters; feeding in the text
  // would change every hash.
  std::array<std::uint8_t, AuthSystem::SALT_BYTES> salt_bytes{};
  if (!from_hex(salt, salt_bytes.data(), salt_bytes.size()) ||
      password.size() > ARGON2_MAX_PWD_LENGTH) {
    return "";
  }
  std::array<std::uint8_t, AuthSystem::HASH_BYTES> out{};
  argon2_context context{};
  context.out = out.data();
  context.outlen = static_cast<std::uint32_t>(out.size());
  // The library only reads the password (no clearing flag is set).
  context.pwd = reinterpret_cast<std::uint8_t*>(const_cast<char*>(password.data()));
  context.pwdlen = static_cast<std::uint32_t>(password.size());
  context.salt = salt_bytes.data();
  context.saltlen = static_cast<std::uint32_t>(salt_bytes.size());
  context.t_cost = static_cast<std::uint32_t>(cost.opslimit);
  // Argon2 counts memory in KiB: the default 19 MiB becomes 19456.
  context.m_cost = static_cast<std::uint32_t>(cost.memlimit_bytes / 1024u);
  // The lane count is part of what Argon2 hashes, so changing it invalidates stored hashes. One
  // thread keeps the work on the caller, whose memory was lent.
  context.lanes = 1;
  context.threads = 1;
  context.version = ARGON2_VERSION_13;
  context.allocate_cbk = lend_hashing_memory;
  context.free_cbk = keep_hashing_memory;
  context.flags = ARGON2_DEFAULT_FLAGS;
  if (argon2_ctx(&context, Argon2_id) != ARGON2_OK)
    return "";
  return to_hex(out.data(), out.size());
}

bool matches(std::string_view computed, std::string_view stored) {
  // `sodium_memcmp` needs equal lengths, and this also turns away the "" of a failed hash. The
  // digits are compared as text, so a stored hash in upper case does not match.
  if (stored.size() != AuthSystem::HASH_BYTES * 2 || computed.size() != stored.size())
    return false;
  return sodium_memcmp(computed.data(), stored.data(), computed.size()) == 0;
}

} // namespace

std::string AuthSystem::hash_password(std::string_view password, std::string_view salt) {
  return hash_with_cost(password, salt, g_cost);
}

bool AuthSystem::verify_password(const AccountEntity& account, std::string_view password) {
  // Runs the same job a worker would, but on the calling thread, which waits for the whole hash.
  return run_password_job(verify_job(account, password)).verified;
}

AuthSystem::PasswordJob AuthSystem::make_hash_job(std::string_view password,
                                                  std::string_view salt) {
  return PasswordJob{std::string(password), std::string(salt), {}, g_cost};
}

AuthSystem::PasswordJob AuthSystem::verify_job(const AccountEntity& account,
                                               std::string_view password) {
  return PasswordJob{std::string(password), account.password_salt, account.password_hash, g_cost};
}

AuthSystem::PasswordJobResult AuthSystem::run_password_job(const PasswordJob& job) {
  PasswordJobResult result;
  // An empty `stored_hash` asks for a new hash, and `verified` then stays false whatever comes
  // out. That is also how checking an account without a hash ends up refused.
  const bool checking = !job.stored_hash.empty();
  // A stored hash of the wrong shape (a provider account has none) is refused without work.
  if (checking && job.stored_hash.size() != HASH_BYTES * 2)
    return result;
  result.hash = hash_with_cost(job.password, job.salt, job.cost);
  result.verified = checking && matches(result.hash, job.stored_hash);
  return result;
}

std::string AuthSystem::base64url_encode(std::string_view bytes) {
  // Four characters for every started group of three bytes, plus the NUL that `EVP_EncodeBlock`
  // writes. For 32 bytes that is 4 * 11 + 1 = 45; the call returns 44, and dropping one "=" leaves
  // 43.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(bytes.data()),
                          static_cast<int>(bytes.size()));
  out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  for (char& c : out) {
    if (c == '+')
      c = '-';
    if (c == '/')
      c = '_';
  }
  while (!out.empty() && out.back() == '=')
    out.pop_back();
  return out;
}

std::string AuthSystem::generate_pkce_verifier() {
  std::array<unsigned char, 32> buf{};
  sodium_ready();
  randombytes_buf(buf.data(), buf.size());
  return base64url_encode(std::string_view(reinterpret_cast<const char*>(buf.data()), buf.size()));
}

std::string AuthSystem::pkce_challenge(std::string_view verifier) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> md{};
  unsigned int len = 0;
  if (EVP_Digest(verifier.data(), verifier.size(), md.data(), &len, EVP_sha256(), nullptr) != 1) {
    return "";
  }
  // The digest is taken over the verifier's characters as sent, not over the random bytes they
  // encode. Its 32 bytes also encode to 43 characters.
  return base64url_encode(std::string_view(reinterpret_cast<const char*>(md.data()), len));
}

bool AuthSystem::is_token_expired(double issued_at_unix_sec, double now_unix_sec, double ttl_sec) {
  // With a NaN age the comparison at the end would be false and the token would count as valid, so
  // that case has to be caught before it.
  double age = now_unix_sec - issued_at_unix_sec;
  // A damaged issue time must not make a token live for ever.
  if (!std::isfinite(age))
    return true;
  return age > ttl_sec;
}

std::string AuthSystem::sha256_hex(std::string_view bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> md{};
  unsigned int len = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), md.data(), &len, EVP_sha256(), nullptr) != 1) {
    return "";
  }
  // `len` is 32 for SHA-256, giving 64 digits; the buffer is sized for the largest digest OpenSSL
  // has.
  return to_hex(md.data(), len);
}

} // namespace kasdor
