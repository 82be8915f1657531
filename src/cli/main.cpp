#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "utils/crash_log.h"

int main(int argc, char** argv) {
  quillet::install_crash_handler();
  std::vector<std::string> args(argv + 1, argv + argc);
  return quillet::cli::run_cli(args);
}
