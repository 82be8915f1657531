// QLTUpdater as it ships, but for a kill point: a test build that ends itself
// with SIGKILL at the file operation numbered by QLT_UPDATER_KILL_AT, and
// traces its operations into QLT_UPDATER_TRACE. The shipped program has
// neither.
#include <cstdlib>
#include <string>
#include <vector>

#include "core/program.h"
#include "support/kill_point_ops.h"

int main(int argc, char** argv) {
  const char* kill_at = std::getenv("QLT_UPDATER_KILL_AT");
  const char* trace = std::getenv("QLT_UPDATER_TRACE");
  quillet::updater::testing::KillPointOps ops(kill_at ? std::atol(kill_at) : 0,
                                              trace ? std::filesystem::path(trace) : "");
  return quillet::updater::run_program(std::vector<std::string>(argv + 1, argv + argc), ops);
}
