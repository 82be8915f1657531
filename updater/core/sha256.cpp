#include "core/sha256.h"

#ifdef _WIN32
#include <windows.h>

#include <bcrypt.h>
#else
#include <sodium.h>
#endif

namespace quillet::updater {

namespace {

std::string to_hex(const unsigned char* bytes, std::size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < size; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
  }
  return text;
}

}  // namespace

#ifdef _WIN32

struct Sha256::State {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  bool failed = false;
};

Sha256::Sha256() : state_(new State) {
  state_->failed =
      BCryptOpenAlgorithmProvider(&state_->algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0 ||
      BCryptCreateHash(state_->algorithm, &state_->hash, nullptr, 0, nullptr, 0, 0) != 0;
}

Sha256::~Sha256() {
  if (state_->hash)
    BCryptDestroyHash(state_->hash);
  if (state_->algorithm)
    BCryptCloseAlgorithmProvider(state_->algorithm, 0);
}

void Sha256::update(const void* data, std::size_t size) {
  auto* bytes = static_cast<unsigned char*>(const_cast<void*>(data));
  while (!state_->failed && size > 0) {
    const ULONG piece = size > (1u << 30) ? (1u << 30) : static_cast<ULONG>(size);
    state_->failed = BCryptHashData(state_->hash, bytes, piece, 0) != 0;
    bytes += piece;
    size -= piece;
  }
}

std::string Sha256::hex_digest() {
  unsigned char digest[32];
  if (state_->failed || BCryptFinishHash(state_->hash, digest, sizeof digest, 0) != 0)
    return {};
  return to_hex(digest, sizeof digest);
}

#else

struct Sha256::State {
  crypto_hash_sha256_state hash;
  bool failed = false;
};

Sha256::Sha256() : state_(new State) {
  state_->failed = sodium_init() < 0 || crypto_hash_sha256_init(&state_->hash) != 0;
}

Sha256::~Sha256() = default;

void Sha256::update(const void* data, std::size_t size) {
  if (!state_->failed)
    state_->failed = crypto_hash_sha256_update(&state_->hash,
                                               static_cast<const unsigned char*>(data), size) != 0;
}

std::string Sha256::hex_digest() {
  unsigned char digest[crypto_hash_sha256_BYTES];
  if (state_->failed || crypto_hash_sha256_final(&state_->hash, digest) != 0)
    return {};
  return to_hex(digest, sizeof digest);
}

#endif

bool is_sha256_hex(const std::string& text) {
  if (text.size() != 64)
    return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
      return false;
  return true;
}

}  // namespace quillet::updater
