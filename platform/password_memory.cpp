#include "platform/password_memory.hpp"

#include <memory>
#include <new>

namespace kasdor {

namespace {

struct Kept {
  std::unique_ptr<std::uint8_t[]> block;
  std::size_t size = 0;
};

thread_local Kept t_kept;

} // namespace

std::uint8_t* PasswordMemory::lend(std::size_t bytes) {
  if (t_kept.size < bytes) {
    // The old block goes first, so a thread never holds two.
    t_kept.block.reset();
    t_kept.size = 0;
    // Left uninitialised: the hash writes every byte before it reads one.
    t_kept.block.reset(new (std::nothrow) std::uint8_t[bytes]);
    if (!t_kept.block)
      return nullptr;
    t_kept.size = bytes;
  }
  return t_kept.block.get();
}

std::size_t PasswordMemory::kept_bytes() { return t_kept.size; }

} // namespace kasdor
