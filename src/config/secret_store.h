#pragma once

#include <memory>
#include <optional>
#include <string>

namespace quillet {

// Protects short secrets for the current user, so that they can be kept in a
// file without being readable there. The protected form is Base64 text.
class SecretStore {
 public:
  // What a stored text turned out to be.
  struct Opened {
    enum class Kind {
      kSecret,        // protected by this user: `secret` holds it
      kNotProtected,  // not a protected form at all (an older clear-text value)
      kUnopenable,    // a protected form that cannot be opened: `error` says why
    };
    Kind kind = Kind::kNotProtected;
    std::string secret;
    std::string error;
  };

  virtual ~SecretStore() = default;
  // The protected form, or nothing (with `error` set) when protection fails.
  virtual std::optional<std::string> protect(const std::string& secret, std::string& error) = 0;
  // Opens a stored text.
  virtual Opened open(const std::string& stored) = 0;
  // The secret, or nothing when the text is not something this user can open.
  std::optional<std::string> unprotect(const std::string& stored);
};

// The least number of bytes a protected form decodes to; clear-text
// passwords of a few characters never reach it.
inline constexpr size_t kLeastProtectedBytes = 40;

#ifdef _WIN32
// The data-protection API in user scope.
class UserDataProtection : public SecretStore {
 public:
  std::optional<std::string> protect(const std::string& secret, std::string& error) override;
  Opened open(const std::string& stored) override;
};
#else
// A secret box (XSalsa20-Poly1305) under a random key of the user's own,
// kept in `key_file` and readable by its owner alone. The key is made on the
// first protection; without it nothing unprotects.
class KeyFileSecretStore : public SecretStore {
 public:
  explicit KeyFileSecretStore(std::string key_file);
  std::optional<std::string> protect(const std::string& secret, std::string& error) override;
  Opened open(const std::string& stored) override;

  const std::string& key_file() const { return key_file_; }

 private:
  std::optional<std::string> read_key(bool create, std::string& error);

  std::string key_file_;
};
#endif

// The user's key file: "quillet/secret.key" in the user's configuration
// directory ($XDG_CONFIG_HOME, or ~/.config).
std::string default_secret_key_file();

// The platform's store: the data-protection API on Windows, the key file elsewhere.
std::unique_ptr<SecretStore> make_user_secret_store();

// A store for a program that keeps its files in `folder` (the tests' stand-in
// windows): the data-protection API on Windows, a key file in `folder`
// ("secret.key") elsewhere.
std::unique_ptr<SecretStore> make_secret_store_in(const std::string& folder);

}  // namespace quillet
