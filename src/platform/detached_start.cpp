#include "platform/detached_start.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/command_line.h"
#include "platform/windows_text.h"
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>

extern char** environ;
#endif

namespace quillet {

#ifdef _WIN32

std::string start_detached_process(const std::vector<std::string>& argv,
                                   const std::string& working_directory) {
  if (argv.empty() || argv.front().empty())
    return "没有可执行的程序";
  const std::wstring directory = widen(working_directory);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  DWORD flags = CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | CREATE_NEW_PROCESS_GROUP |
                CREATE_BREAKAWAY_FROM_JOB;
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::wstring command_line = widen(windows_command_line(argv));
    if (CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, flags, nullptr,
                       directory.empty() ? nullptr : directory.c_str(), &startup, &started)) {
      CloseHandle(started.hThread);
      CloseHandle(started.hProcess);
      return {};
    }
    // A job that allows no breakaway: the child stays in it.
    if (GetLastError() != ERROR_ACCESS_DENIED || !(flags & CREATE_BREAKAWAY_FROM_JOB))
      break;
    flags &= ~static_cast<DWORD>(CREATE_BREAKAWAY_FROM_JOB);
  }
  return last_error_text();
}

#else

std::string start_detached_process(const std::vector<std::string>& argv,
                                   const std::string& working_directory) {
  if (argv.empty() || argv.front().empty())
    return "没有可执行的程序";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  if (!working_directory.empty())
    posix_spawn_file_actions_addchdir_np(&actions, working_directory.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
  std::vector<char*> arguments;
  for (const auto& arg : argv)
    arguments.push_back(const_cast<char*>(arg.c_str()));
  arguments.push_back(nullptr);
  pid_t pid = -1;
  const int failure =
      posix_spawnp(&pid, arguments[0], &actions, &attributes, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (failure != 0)
    return std::string(std::strerror(failure)) + ": " + argv.front();
  // Reaped when it ends, so that no zombie is left while this process lives.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return {};
}

#endif

}  // namespace quillet
