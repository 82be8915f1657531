#include "adb/adb_command.h"

namespace quillet {

std::vector<std::string> device_command(const std::string& adb_path,
                                        const std::optional<std::string>& device_id,
                                        const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{adb_path};
  if (device_id && !device_id->empty()) {
    argv.push_back("-s");
    argv.push_back(*device_id);
  }
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return argv;
}

std::string strict_failure(const ProcessResult& result) {
  if (!result.finished())
    return result.error;
  if (result.exit_code == 0)
    return {};
  std::string detail = trim(decode_process_text(result.err));
  if (detail.empty())
    detail = trim(decode_process_text(result.out));
  std::string line = "命令返回非零退出码 " + std::to_string(result.exit_code);
  return detail.empty() ? line : line + ": " + detail;
}

std::string quote_for_device_shell(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

}  // namespace quillet
