#pragma once

#include <cstddef>
#include <cstdint>

namespace kasdor {

// The memory a thread's password hashes work in (19 MiB at the deployment cost), taken from the
// system at its first hash and kept for the thread's life. Taking it and giving it back at every
// hash would change the process's address space twice per password, and each such change waits
// for, and holds up, every other thread's: with the workers hashing side by side, the main loop
// stalls as soon as it has to grow its own heap. Kept, the address space stays as it is.
class PasswordMemory {
public:
  // At least `bytes` of this thread's memory, the same block at every call until a larger size is
  // asked for (the block then grows once); nullptr when the system has none to give. What the
  // caller leaves in it stays until the next hash overwrites it: wipe it before giving it back.
  static std::uint8_t* lend(std::size_t bytes);
  // The size this thread keeps; 0 before its first hash.
  static std::size_t kept_bytes();
};

} // namespace kasdor
