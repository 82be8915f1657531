// The Windows runner: QProcess with a hidden console. CreateProcess copies no
// memory of the parent, so nothing here needs the care of the POSIX twin
// (process_runner_posix.cpp).
#ifdef _WIN32

#include <algorithm>
#include <chrono>
#include <limits>

#include <QProcess>
#include <QString>
#include <QStringList>

#include <windows.h>

#include "platform/clock.h"
#include "platform/process_runner.h"

namespace quillet {

namespace {

// No console window may flash up for any child: honour a hidden show-window
// value and ask for no console at all.
void hide_console(QProcess& process) {
  process.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments* args) {
    args->flags |= CREATE_NO_WINDOW;
    args->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
    args->startupInfo->wShowWindow = SW_HIDE;
  });
}

}  // namespace

ProcessResult SystemProcessRunner::run(const std::vector<std::string>& argv,
                                       double timeout_seconds) {
  ProcessResult result;
  if (argv.empty() || argv.front().empty()) {
    result.error = "没有可执行的程序";
    return result;
  }
  QStringList arguments;
  for (size_t i = 1; i < argv.size(); ++i)
    arguments << QString::fromStdString(argv[i]);

  QProcess process;
  hide_console(process);
  process.setProcessChannelMode(QProcess::SeparateChannels);
  process.setInputChannelMode(QProcess::ManagedInputChannel);
  process.start(QString::fromStdString(argv.front()), arguments, QIODevice::ReadWrite);
  if (!process.waitForStarted(-1)) {
    result.error = "无法启动 " + argv.front() + ": " + process.errorString().toStdString();
    return result;
  }
  result.started = true;
  process.closeWriteChannel();

  // waitForFinished takes an int of milliseconds; a longer bound waits that
  // long. (max) in brackets: windows.h defines a max macro.
  const long long bound_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(wait_duration(timeout_seconds)).count();
  const int limit_ms =
      static_cast<int>(std::clamp<long long>(bound_ms, 1, (std::numeric_limits<int>::max)()));
  if (!process.waitForFinished(limit_ms)) {
    process.kill();
    process.waitForFinished(5000);
    result.timed_out = true;
    result.out = process.readAllStandardOutput().toStdString();
    result.err = process.readAllStandardError().toStdString();
    result.error = timeout_message(argv, timeout_seconds);
    return result;
  }
  result.out = process.readAllStandardOutput().toStdString();
  result.err = process.readAllStandardError().toStdString();
  if (process.exitStatus() == QProcess::CrashExit) {
    result.exit_code = -1;
    result.error = argv.front() + " 异常退出";
  } else {
    result.exit_code = process.exitCode();
  }
  return result;
}

}  // namespace quillet

#endif  // _WIN32
