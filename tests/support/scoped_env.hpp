#pragma once

#include <stdlib.h>

#include <optional>
#include <string>

namespace kasdor::testing {

// Sets (or, with nullptr, clears) one environment variable for a scope.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const char* value) : _name(name) {
    if (const char* old = ::getenv(name))
      _old = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~ScopedEnv() { _old ? ::setenv(_name, _old->c_str(), 1) : ::unsetenv(_name); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  const char* _name;
  std::optional<std::string> _old;
};

} // namespace kasdor::testing
