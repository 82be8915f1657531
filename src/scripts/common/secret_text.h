#pragma once

#include <optional>
#include <string>

#include "adb/adb_timeouts.h"
#include "platform/runtime.h"

namespace quillet {

// Types text that must stay secret (a secondary password) with the device
// shell's `input text`, as one argument quoted for the device's shell, so
// that blanks, ';' or '$' in it are typed and never run. The text is never
// printed: a failure prints one line that starts with `failure_prefix` and
// names the command with the text masked, a time-out included. True when
// the device typed it.
bool type_secret_text(const Runtime& runtime, const std::string& adb_path,
                      const std::optional<std::string>& device_id, const std::string& secret,
                      const std::string& failure_prefix);

// How a secret is typed: the bound on the call, and whether the device's
// exit status counts (when it does not, only a call that could not start or
// was cut is a failure).
struct SecretTyping {
  double timeout = kAdbInputTimeout;
  bool exit_status_matters = true;
};
bool type_secret_text(const Runtime& runtime, const std::string& adb_path,
                      const std::optional<std::string>& device_id, const std::string& secret,
                      const std::string& failure_prefix, const SecretTyping& how);

// The secret's length in characters (UTF-8), the one thing about it a line
// may tell.
size_t secret_length(const std::string& secret);

// `text` with every occurrence of the secret, plain or quoted for the
// device's shell, replaced by the mask.
std::string redact_secret(std::string text, const std::string& secret);

inline constexpr const char* kSecretMask = "******";

}  // namespace quillet
