#include "cli/cli_app.h"
#include "platform/command_line.h"
#include "utils/crash_log.h"

int main(int argc, char** argv) {
  quillet::install_crash_handler();
  return quillet::cli::run_cli(quillet::program_arguments(argc, argv));
}
