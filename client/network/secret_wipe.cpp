#include "client/network/secret_wipe.hpp"

#include <openssl/crypto.h>

namespace kasdor {

void wipe_secret(std::string& secret) {
  // The whole capacity: characters of an earlier, longer value may still sit past size().
  secret.resize(secret.capacity());
  OPENSSL_cleanse(secret.data(), secret.size());
  secret.clear();
}

void wipe_secret_in(Dictionary& payload, std::string_view key) {
  Variant* v = payload.find(key);
  if (v == nullptr || !v->is_string())
    return;
  // The value is ours (not a constant); the text is only reachable read-only through Variant.
  auto& text = const_cast<std::string&>(v->as_string());
  wipe_secret(text);
}

} // namespace kasdor
