// QLTUpdater: replaces the installation the main program runs from with the
// contents of a downloaded package, keeping the user's data. See core/updater.h.
#include <ctime>
#include <iostream>
#include <string>
#include <vector>

#include "core/arguments.h"
#include "core/process_wait.h"
#include "core/system_ops.h"
#include "core/update_root.h"
#include "core/updater.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using namespace quillet::updater;

std::tm local_now() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  return local;
}

int run(const std::vector<std::string>& args) {
  ParsedArguments parsed = parse_arguments(args);
  if (!parsed.arguments) {
    std::cerr << parsed.error << '\n' << usage_text() << '\n';
    return 2;
  }
  RealSystemOps ops;
  UpdaterContext context;
  context.update_root = update_root(process_environment);
  context.home = home_directory(process_environment);
  context.local_time = local_now;
  context.wait_for_pid = [](std::int64_t pid, int timeout_ms) {
    return wait_for_pid(pid, timeout_ms);
  };
  context.rules = platform_name_rules();
  context.ops = &ops;
  return Updater(context).run(*parsed.arguments);
}

}  // namespace

#ifdef _WIN32
// Arguments arrive as UTF-16 so that paths outside the ANSI code page survive.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    int size = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(size > 0 ? static_cast<std::size_t>(size - 1) : 0, '\0');
    if (size > 1)
      WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, utf8.data(), size, nullptr, nullptr);
    args.push_back(utf8);
  }
  return run(args);
}
#else
int main(int argc, char** argv) {
  return run(std::vector<std::string>(argv + 1, argv + argc));
}
#endif
