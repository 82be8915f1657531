// A child for the process tests, the same program on every platform. The
// first argument names what it does:
//   args A B ...        writes each argument followed by a NUL byte
//   exit N              exits with N
//   bytes               writes "a\r\nb\0c" to stdout, "err" to stderr, exits 3
//   stdin               reads standard input to its end, writes the count
//   sleep S             sleeps S seconds
//   flood N out|err|both writes N bytes (forever when N < 0) to that stream
//   spawn-wait MODE...  starts itself with MODE..., writes the child's pid and
//                       a newline, and waits for it
//   spawn-leave MODE... the same, then writes "done" to stderr and exits at
//                       once, leaving the child holding both streams
//   mark FILE           writes its working folder into FILE (UTF-8)
//   die                 crashes
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/system_paths.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "platform/command_line.h"
#include "platform/windows_text.h"
#else
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace {

using quillet::executable_path;

void write_all(std::FILE* stream, const std::string& bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stream);
  std::fflush(stream);
}

// Starts this program again with `args`, sharing the standard streams; its
// pid, or -1.
long long start_self(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {executable_path()};
  argv.insert(argv.end(), args.begin(), args.end());
#ifdef _WIN32
  std::wstring command_line = quillet::widen(quillet::windows_command_line(argv));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  for (HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError})
    SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &started))
    return -1;
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return static_cast<long long>(started.dwProcessId);
#else
  std::vector<char*> pointers;
  for (auto& arg : argv)
    pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, pointers[0], nullptr, nullptr, pointers.data(), environ) != 0)
    return -1;
  return pid;
#endif
}

void wait_for(long long pid) {
#ifdef _WIN32
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (process) {
    WaitForSingleObject(process, INFINITE);
    CloseHandle(process);
  }
#else
  waitpid(static_cast<pid_t>(pid), nullptr, 0);
#endif
}

[[noreturn]] void die() {
#ifdef _WIN32
  volatile int* volatile nowhere = nullptr;  // unknown to the optimizer
  *nowhere = 1;                              // an access violation
#else
  ::raise(SIGKILL);  // a death by signal that no sanitizer takes for its own
#endif
  std::abort();
}

int run(const std::vector<std::string>& args) {
  if (args.empty())
    return 100;
  const std::string& mode = args[0];
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (mode == "args") {
    for (const auto& arg : rest)
      write_all(stdout, arg + '\0');
    return 0;
  }
  if (mode == "exit" && rest.size() == 1)
    return std::atoi(rest[0].c_str());
  if (mode == "bytes") {
    write_all(stdout, std::string("a\r\nb\0c", 6));
    write_all(stderr, "err");
    return 3;
  }
  if (mode == "stdin") {
    size_t count = 0;
    while (std::fgetc(stdin) != EOF)
      ++count;
    write_all(stdout, std::to_string(count));
    return 0;
  }
  if (mode == "sleep" && rest.size() == 1) {
    std::this_thread::sleep_for(std::chrono::duration<double>(std::atof(rest[0].c_str())));
    return 0;
  }
  if (mode == "flood" && rest.size() == 2) {
    long long left = std::atoll(rest[0].c_str());
    const bool both = rest[1] == "both";
    std::FILE* stream = rest[1] == "err" ? stderr : stdout;
    const std::string chunk(64 * 1024, 'x');
    while (left != 0) {
      const size_t size = left < 0 ? chunk.size() : std::min<size_t>(chunk.size(), left);
      if (std::fwrite(chunk.data(), 1, size, stream) != size ||
          (both && std::fwrite(chunk.data(), 1, size, stderr) != size))
        return 1;
      if (left > 0)
        left -= static_cast<long long>(size);
    }
    std::fflush(stream);
    std::fflush(stderr);
    return 0;
  }
  if ((mode == "spawn-wait" || mode == "spawn-leave") && !rest.empty()) {
    const long long child = start_self(rest);
    if (child < 0)
      return 101;
    write_all(stdout, std::to_string(child) + "\n");
    if (mode == "spawn-leave") {
      write_all(stderr, "done");
      return 0;
    }
    wait_for(child);
    return 0;
  }
  if (mode == "mark" && rest.size() == 1) {
    const std::string folder = std::filesystem::current_path().u8string();
    const auto target = std::filesystem::u8path(rest[0]);
    const auto partial = std::filesystem::u8path(rest[0] + ".part");
    std::ofstream(partial, std::ios::binary) << folder;
    std::filesystem::rename(partial, target);  // a reader never sees half of it
    return 0;
  }
  if (mode == "die")
    die();
  return 100;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  // Bytes as written, with no CR added before each LF.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  _setmode(_fileno(stdin), _O_BINARY);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i)
    args.push_back(quillet::narrow(argv[i]));
  return run(args);
}
#else
int main(int argc, char** argv) {
  return run(std::vector<std::string>(argv + 1, argv + argc));
}
#endif
