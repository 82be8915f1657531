#include "cli/cli_context.h"
#include "platform/print_sink.h"
#include "utils/resource_path.h"
#include "watchdog/bug_report.h"

namespace quillet::cli {

namespace {

// `report FILE.zip`: the bug report of this installation and its device.
int report(CliContext& context, const std::vector<std::string>& args) {
  if (args.size() != 1)
    return usage_error("用法: report FILE.zip");
  const BugReportExport done = export_bug_report(args[0], application_dir(), context.adb_path,
                                                 context.device_id.value_or(""), context.runtime);
  print(done.line);
  return done.written ? 0 : 1;
}

}  // namespace

void add_report_command(std::map<std::string, CliCommand>& table) {
  table["report"] = report;
}

}  // namespace quillet::cli
