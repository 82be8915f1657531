#include "cli/cli_app.h"

#include <map>

#include "adb/capture_method.h"
#include "cli/cli_context.h"
#include "event_text.h"
#include "image_recognition/user_template_run.h"
#include "platform/environment.h"
#include "platform/print_sink.h"
#include "sim_session.h"

namespace quillet::cli {

int usage_error(const std::string& message) {
  print(message);
  return 2;
}

int run_command(const CliOptions& options, const Runtime& runtime) {
  std::map<std::string, CliCommand> table;
  add_device_commands(table);
  add_input_commands(table);
  add_match_command(table);
  add_replay_command(table);
  add_run_command(table);
  add_report_command(table);
  add_templates_command(table);
  add_schedule_command(table);
  auto command = table.find(options.command);
  if (command == table.end())
    return usage_error("未知命令: " + options.command + "\n" + cli_usage());
  CliContext context{options.adb_path, options.device_id, runtime, TemplateFolders::installed()};
  if (options.user_templates)
    context.templates.user = *options.user_templates;
  // One command is one run: its recognizers look in the user's folder first;
  // a run of scripts says how many of each directory's templates are the user's.
  if (!context.runtime.user_templates && !context.templates.user.empty()) {
    const bool scripts = options.command == "run" || options.command == "replay";
    context.runtime.user_templates = std::make_shared<UserTemplateRun>(context.templates, scripts);
  }
  return command->second(context, options.arguments);
}

Runtime device_runtime() {
  Runtime runtime = Runtime::system();
  // QLT_CAPTURE=png keeps every capture on `shell screencap -p`.
  runtime.capture_methods =
      std::make_shared<CaptureMethodRegistry>(environment_variable("QLT_CAPTURE") == "png");
  return runtime;
}

int run_cli(const std::vector<std::string>& args) {
  std::string error;
  auto options = parse_cli_options(args, error);
  if (!options)
    return usage_error(error + "\n" + cli_usage());
  if (!options->sim_scenario) {
    Runtime runtime = device_runtime();
    // Choosing a method takes nine captures and a log line: worth it for a
    // script that captures for minutes, not for one look whose output may
    // be a single line of JSON.
    if (options->command != "run" && options->command != "replay" && options->command != "schedule")
      runtime.capture_methods.reset();
    return run_command(*options, runtime);
  }
  try {
    auto session = sim::make_sim_session_from_file(*options->sim_scenario);
    if (options->events)
      session.device->set_event_listener(
          [](const sim::InputEvent& e) { print(sim::event_line(e)); });
    return run_command(*options, session.runtime);
  } catch (const std::runtime_error& failure) {
    return usage_error(std::string("无法加载模拟场景: ") + failure.what());
  }
}

}  // namespace quillet::cli
