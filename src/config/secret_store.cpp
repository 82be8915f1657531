#include "config/secret_store.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "utils/base64.h"

#ifdef _WIN32
// The data-protection declarations need the crypto header, which the lean
// windows.h leaves out.
#include <windows.h>

#include <wincrypt.h>

#include <dpapi.h>
#else
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quillet {

namespace fs = std::filesystem;

std::optional<std::string> SecretStore::unprotect(const std::string& stored) {
  Opened opened = open(stored);
  if (opened.kind != Opened::Kind::kSecret)
    return std::nullopt;
  return std::move(opened.secret);
}

std::string default_secret_key_file() {
  fs::path base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = fs::path(home) / ".config";
  } else {
    base = fs::temp_directory_path();
  }
  return (base / "quillet" / "secret.key").string();
}

#ifdef _WIN32

std::optional<std::string> UserDataProtection::protect(const std::string& secret,
                                                       std::string& error) {
  DATA_BLOB in{static_cast<DWORD>(secret.size()),
               reinterpret_cast<BYTE*>(const_cast<char*>(secret.data()))};
  DATA_BLOB out{};
  if (!CryptProtectData(&in, L"", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
    error = "CryptProtectData failed with error " + std::to_string(GetLastError());
    return std::nullopt;
  }
  std::string bytes(reinterpret_cast<char*>(out.pbData), out.cbData);
  LocalFree(out.pbData);
  return to_base64(bytes);
}

SecretStore::Opened UserDataProtection::open(const std::string& stored) {
  auto bytes = from_base64(stored);
  if (!bytes || bytes->size() < kLeastProtectedBytes)
    return {};
  DATA_BLOB in{static_cast<DWORD>(bytes->size()), reinterpret_cast<BYTE*>(bytes->data())};
  DATA_BLOB out{};
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                          &out)) {
    return {Opened::Kind::kUnopenable,
            {},
            "CryptUnprotectData failed with error " + std::to_string(GetLastError())};
  }
  std::string secret(reinterpret_cast<char*>(out.pbData), out.cbData);
  SecureZeroMemory(out.pbData, out.cbData);
  LocalFree(out.pbData);
  return {Opened::Kind::kSecret, std::move(secret), {}};
}

std::unique_ptr<SecretStore> make_user_secret_store() {
  return std::make_unique<UserDataProtection>();
}

std::unique_ptr<SecretStore> make_secret_store_in(const std::string&) {
  return std::make_unique<UserDataProtection>();
}

#else

KeyFileSecretStore::KeyFileSecretStore(std::string key_file) : key_file_(std::move(key_file)) {}

std::optional<std::string> KeyFileSecretStore::read_key(bool create, std::string& error) {
  const fs::path path(key_file_);
  std::error_code failure;
  if (create && !fs::exists(path, failure)) {
    fs::create_directories(path.parent_path(), failure);
    ::chmod(path.parent_path().c_str(), 0700);
    // O_EXCL: of two first uses at once, one makes the key and both read it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) {
      unsigned char key[crypto_secretbox_KEYBYTES];
      randombytes_buf(key, sizeof key);
      const bool written = ::write(fd, key, sizeof key) == static_cast<ssize_t>(sizeof key);
      sodium_memzero(key, sizeof key);
      ::close(fd);
      if (!written) {
        fs::remove(path, failure);
        error = "cannot write the key file " + key_file_;
        return std::nullopt;
      }
    } else if (errno != EEXIST) {
      error = "cannot create the key file " + key_file_ + ": " + std::strerror(errno);
      return std::nullopt;
    }
  }
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    error = "no key file " + key_file_;
    return std::nullopt;
  }
  if ((info.st_mode & 077) != 0)
    ::chmod(path.c_str(), 0600);  // the key is the owner's alone
  std::ifstream file(path, std::ios::binary);
  std::string key((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (key.size() != crypto_secretbox_KEYBYTES) {
    error = "the key file " + key_file_ + " is damaged";
    return std::nullopt;
  }
  return key;
}

std::optional<std::string> KeyFileSecretStore::protect(const std::string& secret,
                                                       std::string& error) {
  if (sodium_init() < 0) {
    error = "libsodium could not start";
    return std::nullopt;
  }
  auto key = read_key(true, error);
  if (!key)
    return std::nullopt;
  std::string sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + secret.size(), '\0');
  auto* out = reinterpret_cast<unsigned char*>(sealed.data());
  randombytes_buf(out, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(out + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(secret.data()), secret.size(), out,
                        reinterpret_cast<const unsigned char*>(key->data()));
  sodium_memzero(key->data(), key->size());
  return to_base64(sealed);
}

SecretStore::Opened KeyFileSecretStore::open(const std::string& stored) {
  auto sealed = from_base64(stored);
  constexpr size_t kOverhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
  static_assert(kOverhead == kLeastProtectedBytes);
  if (!sealed || sealed->size() < kOverhead)
    return {};
  if (sodium_init() < 0)
    return {Opened::Kind::kUnopenable, {}, "libsodium could not start"};
  std::string error;
  auto key = read_key(false, error);
  if (!key)
    return {Opened::Kind::kUnopenable, {}, error};
  std::string secret(sealed->size() - kOverhead, '\0');
  const auto* in = reinterpret_cast<const unsigned char*>(sealed->data());
  const int opened = crypto_secretbox_open_easy(
      reinterpret_cast<unsigned char*>(secret.data()), in + crypto_secretbox_NONCEBYTES,
      sealed->size() - crypto_secretbox_NONCEBYTES, in,
      reinterpret_cast<const unsigned char*>(key->data()));
  sodium_memzero(key->data(), key->size());
  if (opened != 0)
    return {Opened::Kind::kUnopenable, {}, "the key file " + key_file_ + " does not open it"};
  return {Opened::Kind::kSecret, std::move(secret), {}};
}

std::unique_ptr<SecretStore> make_user_secret_store() {
  return std::make_unique<KeyFileSecretStore>(default_secret_key_file());
}

std::unique_ptr<SecretStore> make_secret_store_in(const std::string& folder) {
  return std::make_unique<KeyFileSecretStore>((fs::path(folder) / "secret.key").string());
}

#endif

}  // namespace quillet
