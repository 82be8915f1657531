#include "core/program.h"

#include <ctime>
#include <iostream>

#include "core/arguments.h"
#include "core/process_wait.h"
#include "core/update_root.h"
#include "core/updater.h"

namespace quillet::updater {

namespace {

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

}  // namespace

int run_program(const std::vector<std::string>& args, SystemOps& ops) {
  ParsedArguments parsed = parse_arguments(args);
  if (!parsed.arguments) {
    std::cerr << parsed.error << '\n' << usage_text() << '\n';
    return 2;
  }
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

}  // namespace quillet::updater
