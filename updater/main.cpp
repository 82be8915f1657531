// QLTUpdater: replaces the installation the main program runs from with the
// contents of a downloaded package, keeping the user's data. See core/updater.h.
#include <string>
#include <vector>

#include "core/program.h"
#include "core/system_ops.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

int run(const std::vector<std::string>& args) {
  quillet::updater::RealSystemOps ops;
  return quillet::updater::run_program(args, ops);
}

}  // namespace

#ifdef _WIN32
// Arguments arrive as UTF-16 so that paths outside the ANSI code page survive.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    int size = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(size > 0 ? static_cast<std::size_t>(size - 1) : 0, '\0');
    if (size > 1)
      WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, utf8.data(), size, nullptr, nullptr);
    args.push_back(utf8);
  }
  return run(args);
}
#else
int main(int argc, char** argv) {
  return run(std::vector<std::string>(argv + 1, argv + argc));
}
#endif
