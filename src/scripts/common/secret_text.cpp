#include "scripts/common/secret_text.h"

#include "adb/adb_command.h"
#include "adb/adb_timeouts.h"
#include "platform/print_sink.h"

namespace quillet {

namespace {

void replace_all(std::string& text, const std::string& what, const std::string& with) {
  if (what.empty())
    return;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

}  // namespace

std::string redact_secret(std::string text, const std::string& secret) {
  // The quoted form first: it contains the plain one.
  replace_all(text, quote_for_device_shell(secret), kSecretMask);
  replace_all(text, secret, kSecretMask);
  return text;
}

bool type_secret_text(const Runtime& runtime, const std::string& adb_path,
                      const std::optional<std::string>& device_id, const std::string& secret,
                      const std::string& failure_prefix) {
  return type_secret_text(runtime, adb_path, device_id, secret, failure_prefix, SecretTyping{});
}

size_t secret_length(const std::string& secret) {
  size_t count = 0;
  for (char c : secret)
    count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

bool type_secret_text(const Runtime& runtime, const std::string& adb_path,
                      const std::optional<std::string>& device_id, const std::string& secret,
                      const std::string& failure_prefix, const SecretTyping& how) {
  const auto argv = device_command(adb_path, device_id,
                                   {"shell", "input", "text", quote_for_device_shell(secret)});
  const ProcessResult result = runtime.runner->run(argv, how.timeout);
  if (result.ok() || (!how.exit_status_matters && result.finished()))
    return true;
  std::string failure;
  if (result.timed_out) {
    // The runner's own line quotes the whole argument vector: rebuilt masked.
    auto masked = argv;
    masked.back() = kSecretMask;
    failure = timeout_message(masked, how.timeout);
  } else {
    failure = redact_secret(strict_failure(result), secret);
  }
  print(failure_prefix + failure);
  return false;
}

}  // namespace quillet
