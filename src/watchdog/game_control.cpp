#include "watchdog/game_control.h"

#include <sstream>

#include "adb/adb_command.h"
#include "adb/adb_timeouts.h"

namespace quillet {

GameControl::GameControl(std::string adb_path, std::optional<std::string> device_id,
                         GameIdentity game, Runtime runtime)
    : adb_path_(std::move(adb_path)),
      device_id_(std::move(device_id)),
      game_(std::move(game)),
      runtime_(std::move(runtime)) {}

ProcessResult GameControl::shell(const std::vector<std::string>& words) {
  std::vector<std::string> arguments{"shell"};
  arguments.insert(arguments.end(), words.begin(), words.end());
  return runtime_.runner->run(device_command(adb_path_, device_id_, arguments), kAdbQueryTimeout);
}

std::optional<bool> GameControl::process_running() {
  const ProcessResult result = shell({"pidof", game_.package});
  if (!result.finished() || result.err.rfind("error: ", 0) == 0)
    return std::nullopt;
  const std::string pid = trim(decode_process_text(result.out));
  if (result.exit_code == 0 && !pid.empty())
    return true;
  // pidof answers 1 and nothing when no such process exists.
  if (result.exit_code == 1 && pid.empty())
    return false;
  return std::nullopt;
}

std::optional<std::string> GameControl::front_package() {
  const ProcessResult result = shell({"dumpsys", "activity", "activities"});
  if (!result.ok())
    return std::nullopt;
  auto component = parse_resumed_activity(decode_process_text(result.out));
  if (!component)
    return std::nullopt;
  return component->substr(0, component->find('/'));
}

bool GameControl::force_stop(std::string& error) {
  error = strict_failure(shell({"am", "force-stop", game_.package}));
  return error.empty();
}

bool GameControl::launch(std::string& error) {
  const ProcessResult result =
      game_.activity.empty()
          ? shell({"monkey", "-p", game_.package, "-c", "android.intent.category.LAUNCHER", "1"})
          : shell({"am", "start", "-n", game_.component()});
  error = strict_failure(result);
  // `am start` may answer 0 and print its error all the same.
  const std::string said = decode_process_text(result.out + result.err);
  if (error.empty() &&
      (said.find("Error") != std::string::npos || said.find("monkey aborted") != std::string::npos))
    error = trim(said);
  return error.empty();
}

std::optional<std::string> parse_resumed_activity(const std::string& dumpsys) {
  std::istringstream lines(dumpsys);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("ResumedActivity") == std::string::npos)
      continue;
    // The component is the word with a '/' inside the record's braces.
    const size_t open = line.find('{');
    const size_t close = line.find('}', open == std::string::npos ? 0 : open);
    if (open == std::string::npos || close == std::string::npos)
      continue;
    std::istringstream words(line.substr(open + 1, close - open - 1));
    for (std::string word; words >> word;) {
      if (word.find('/') != std::string::npos && word.front() != '/')
        return word;
    }
  }
  return std::nullopt;
}

}  // namespace quillet
