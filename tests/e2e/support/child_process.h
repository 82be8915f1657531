#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

class QProcess;

namespace quillet::e2e {

// A program the test starts and owns, with standard output and error going
// to a file. It is killed by its process id when the object goes.
class ChildProcess {
 public:
  ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& output_file,
               const std::map<std::string, std::string>& environment = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  long long pid() const { return pid_; }
  bool running() const;
  // Everything it printed so far.
  std::string output() const;
  // True once the output holds `needle`; false when `timeout` seconds pass
  // or the process ends first.
  bool wait_for_output(const std::string& needle, double timeout) const;
  // Waits for the process to end by itself; its exit code, or -1 after `timeout`.
  int wait_for_exit(double timeout);
  void kill();

 private:
  std::unique_ptr<QProcess> process_;
  std::string output_file_;
  long long pid_ = 0;
};

}  // namespace quillet::e2e
