#include "core/arguments.h"

#include <limits>

#include "core/sha256.h"

namespace quillet::updater {

namespace {

// A whole number that a process id can take: digits only, no sign.
std::optional<std::int64_t> parse_pid(const std::string& text) {
  if (text.empty() || text.size() > 10)
    return std::nullopt;
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9')
      return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return value;
}

}  // namespace

std::string usage_text() {
  return "usage: QLTUpdater [--pid PID] --install-dir DIR --package ZIP --exe NAME "
         "[--version VERSION] [--sha256 DIGEST]\n"
         "       QLTUpdater --recover [--pid PID] --install-dir DIR --exe NAME";
}

ParsedArguments parse_arguments(const std::vector<std::string>& args) {
  Arguments result;
  bool have_install = false, have_package = false, have_exe = false;
  for (std::size_t i = 0; i < args.size(); i += 2) {
    const std::string& option = args[i];
    if (option == "--recover") {
      result.recover = true;
      --i;  // takes no value
      continue;
    }
    if (i + 1 >= args.size())
      return {std::nullopt, "option " + option + " needs a value"};
    const std::string& value = args[i + 1];
    if (option == "--pid") {
      std::optional<std::int64_t> pid = parse_pid(value);
      if (!pid)
        return {std::nullopt, "--pid must be a whole number: " + value};
      result.pid = *pid;
    } else if (option == "--install-dir") {
      result.install_dir = value;
      have_install = true;
    } else if (option == "--package") {
      result.package = value;
      have_package = true;
    } else if (option == "--exe") {
      result.exe = value;
      have_exe = true;
    } else if (option == "--version") {
      result.version = value;
    } else if (option == "--sha256") {
      if (!is_sha256_hex(value))
        return {std::nullopt, "--sha256 must be 64 hexadecimal digits: " + value};
      result.sha256 = value;
      for (char& c : result.sha256)
        if (c >= 'A' && c <= 'F')
          c = static_cast<char>(c - 'A' + 'a');
    } else {
      return {std::nullopt, "unknown option: " + option};
    }
  }
  if (!have_install)
    return {std::nullopt, "--install-dir is required"};
  if (!have_package && !result.recover)
    return {std::nullopt, "--package is required"};
  if (!have_exe)
    return {std::nullopt, "--exe is required"};
  return {result, ""};
}

}  // namespace quillet::updater
