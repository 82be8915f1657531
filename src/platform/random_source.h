#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>

namespace quillet {

// Uniform choices for the few script decisions left to chance. Tests hand a
// seeded one to a script through its runtime, so its choices repeat.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // One of 0 ... count - 1, each equally likely; 0 when count is 0.
  virtual size_t uniform_index(size_t count) = 0;

  // Seeded from the system's entropy, one engine per calling thread, so it
  // can be shared by scripts on different workers without a lock.
  static std::shared_ptr<RandomSource> system();
  // The same sequence for the same seed; keep it on one thread.
  static std::shared_ptr<RandomSource> seeded(uint32_t seed);
};

}  // namespace quillet
