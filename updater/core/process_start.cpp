#include "core/process_start.h"

#include <string>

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

namespace {

std::string last_error_text() {
  DWORD code = GetLastError();
  wchar_t* text = nullptr;
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string result = "error " + std::to_string(code);
  if (length > 0 && text != nullptr) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr,
                                   nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), utf8.data(), size, nullptr,
                        nullptr);
    while (!utf8.empty() && (utf8.back() == '\n' || utf8.back() == '\r'))
      utf8.pop_back();
    result = utf8;
  }
  if (text != nullptr)
    LocalFree(text);
  return result;
}

}  // namespace

Status start_detached(const std::filesystem::path& program,
                      const std::filesystem::path& working_directory) {
  std::wstring command_line = L"\"" + program.wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.wstring().c_str(), command_line.data(), nullptr, nullptr, FALSE,
                      CREATE_NO_WINDOW, nullptr, working_directory.wstring().c_str(), &startup,
                      &process))
    return Status::failure(last_error_text());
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
