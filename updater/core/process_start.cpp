#include "core/process_start.h"

#include <string>

#include "core/system_error.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace quillet::updater {

#ifdef _WIN32

Status start_detached(const std::filesystem::path& program,
                      const std::filesystem::path& working_directory) {
  std::wstring command_line = L"\"" + program.wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.wstring().c_str(), command_line.data(), nullptr, nullptr, FALSE,
                      CREATE_NO_WINDOW, nullptr, working_directory.wstring().c_str(), &startup,
                      &process))
    return Status::failure(last_system_error());
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return Status::success();
}

#else

Status start_detached(const std::filesystem::path& program,
                      const std::filesystem::path& working_directory) {
  // Everything the child needs is prepared before fork: after it, the child
  // calls only async-signal-safe functions.
  const std::string program_text = program.string();
  const std::string directory_text = working_directory.string();
  char* const argv[] = {const_cast<char*>(program_text.c_str()), nullptr};

  // The child reports a failed chdir or exec as its errno through this pipe;
  // a successful exec closes it unread.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0)
    return Status::failure(std::strerror(errno));

  pid_t child = fork();
  if (child < 0) {
    int error = errno;
    close(report[0]);
    close(report[1]);
    return Status::failure(std::strerror(error));
  }
  if (child == 0) {
    close(report[0]);
    setsid();
    int error = 0;
    if (chdir(directory_text.c_str()) == 0) {
      int null_device = open("/dev/null", O_RDWR);
      if (null_device >= 0) {
        dup2(null_device, 0);
        dup2(null_device, 1);
        dup2(null_device, 2);
        if (null_device > 2)
          close(null_device);
      }
      execv(program_text.c_str(), argv);
    }
    error = errno;
    ssize_t written = write(report[1], &error, sizeof(error));
    (void)written;
    _exit(127);
  }

  close(report[1]);
  int child_error = 0;
  ssize_t got;
  do {
    got = read(report[0], &child_error, sizeof(child_error));
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  if (got == static_cast<ssize_t>(sizeof(child_error))) {
    waitpid(child, nullptr, 0);
    return Status::failure(std::string(std::strerror(child_error)) + ": " + program_text);
  }
  return Status::success();
}

#endif

}  // namespace quillet::updater
