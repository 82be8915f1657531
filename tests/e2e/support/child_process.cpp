#include "child_process.h"

#include <fstream>
#include <sstream>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include "platform/clock.h"

namespace quillet::e2e {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& output_file,
                           const std::map<std::string, std::string>& environment)
    : process_(std::make_unique<QProcess>()), output_file_(output_file) {
  QStringList args;
  for (const auto& argument : arguments)
    args << QString::fromStdString(argument);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const auto& [name, value] : environment)
    env.insert(QString::fromStdString(name), QString::fromStdString(value));
  process_->setProcessEnvironment(env);
  process_->setProcessChannelMode(QProcess::MergedChannels);
  process_->setStandardOutputFile(QString::fromStdString(output_file));
  process_->setStandardInputFile(QProcess::nullDevice());
  process_->start(QString::fromStdString(program), args);
  if (process_->waitForStarted(10000))
    pid_ = process_->processId();
}

ChildProcess::~ChildProcess() {
  kill();
}

bool ChildProcess::running() const {
  return process_->state() != QProcess::NotRunning;
}

void ChildProcess::kill() {
  if (!running())
    return;
  // QProcess kills by the child's process id (SIGKILL on POSIX).
  process_->kill();
  process_->waitForFinished(10000);
}

std::string ChildProcess::output() const {
  std::ifstream file(output_file_, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

bool ChildProcess::wait_for_output(const std::string& needle, double timeout) const {
  SystemClock clock;
  const double until = clock.monotonic() + timeout;
  for (;;) {
    if (output().find(needle) != std::string::npos)
      return true;
    if (clock.monotonic() > until || !running())
      return output().find(needle) != std::string::npos;
    clock.sleep(0.05);
  }
}

int ChildProcess::wait_for_exit(double timeout) {
  if (!process_->waitForFinished(static_cast<int>(timeout * 1000)) && running())
    return -1;
  return process_->exitStatus() == QProcess::NormalExit ? process_->exitCode() : -1;
}

}  // namespace quillet::e2e
