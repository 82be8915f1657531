#include "platform/program_names.h"

namespace quillet {

#ifdef _WIN32

const char* updater_file_name() {
  return "QLTUpdater.exe";
}

ExecutableNames executable_names() {
  return {"可执行文件 (*.exe)", false};
}

std::vector<std::string> adb_force_kill_command() {
  return {"taskkill", "/F", "/IM", "adb.exe"};
}

#else

const char* updater_file_name() {
  return "QLTUpdater";
}

ExecutableNames executable_names() {
  return {"可执行文件 (*)", true};
}

std::vector<std::string> adb_force_kill_command() {
  return {};
}

#endif

}  // namespace quillet
