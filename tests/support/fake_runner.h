#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/process_runner.h"

namespace quillet::testing {

// A ProcessRunner that records every argument vector and answers from a table
// of canned results keyed by the joined command line. Unlisted commands get
// `fallback`.
class FakeRunner : public ProcessRunner {
 public:
  ProcessResult run(const std::vector<std::string>& argv, double timeout_seconds) override {
    std::lock_guard<std::mutex> lock(mutex_);
    calls.push_back(argv);
    timeouts.push_back(timeout_seconds);
    if (handler)
      return handler(argv);
    auto answer = answers.find(join_command(argv));
    if (answer == answers.end())
      return fallback;
    if (answer->second.size() > 1) {
      ProcessResult first = answer->second.front();
      answer->second.erase(answer->second.begin());
      return first;
    }
    return answer->second.front();
  }

  // Answers `command` with `result`; several answers are given out in turn,
  // the last one repeating.
  void answer(const std::string& command, ProcessResult result) {
    answers[command].push_back(std::move(result));
  }

  std::vector<std::string> joined_calls() const {
    std::vector<std::string> lines;
    for (const auto& call : calls)
      lines.push_back(join_command(call));
    return lines;
  }

  std::vector<std::vector<std::string>> calls;
  std::vector<double> timeouts;
  std::map<std::string, std::vector<ProcessResult>> answers;
  std::function<ProcessResult(const std::vector<std::string>&)> handler;
  ProcessResult fallback = exited(0);

  static ProcessResult exited(int code, std::string out = {}, std::string err = {}) {
    return ProcessResult::exited(code, std::move(out), std::move(err));
  }
  static ProcessResult not_started(std::string error = "无法启动 adb: No such file or directory") {
    ProcessResult result;
    result.error = std::move(error);
    return result;
  }
  static ProcessResult timed_out(double seconds) {
    ProcessResult result;
    result.started = true;
    result.timed_out = true;
    result.error = "命令超时，" + std::to_string(static_cast<int>(seconds)) + " 秒后已终止";
    return result;
  }

 private:
  std::mutex mutex_;
};

}  // namespace quillet::testing
