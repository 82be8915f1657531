#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace quillet::updater {

// SHA-256 through the system's own library: Windows' CNG (bcrypt.dll, part
// of every Windows) there, libsodium elsewhere.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void update(const void* data, std::size_t size);
  // The digest of everything given, as 64 lower-case hexadecimal digits;
  // empty when the system's hashing failed.
  std::string hex_digest();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// True when `text` is a SHA-256 digest written as 64 hexadecimal digits.
bool is_sha256_hex(const std::string& text);

}  // namespace quillet::updater
