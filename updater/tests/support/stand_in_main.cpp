// The main program as the Windows end-to-end tests see it. With "wait" it
// runs until it is ended (the program the updater waits for); without
// arguments (started by the updater) it writes the text of "version.txt"
// beside it and its working folder, one a line, into the file named by
// QLT_TEST_MARKER, under a temporary name first.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

int wmain(int argc, wchar_t** argv) {
  if (argc > 1 && std::wstring(argv[1]) == L"wait") {
    Sleep(120 * 1000);
    return 0;
  }
  wchar_t self[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
  const fs::path folder = fs::path(std::wstring(self, length)).parent_path();
  std::ifstream version_file(folder / "version.txt", std::ios::binary);
  const std::string version((std::istreambuf_iterator<char>(version_file)),
                            std::istreambuf_iterator<char>());
  const wchar_t* marker = _wgetenv(L"QLT_TEST_MARKER");
  if (marker == nullptr)
    return 2;
  const fs::path target(marker);
  fs::path partial = target;
  partial += L".part";
  {
    std::ofstream out(partial, std::ios::binary);
    out << version << '\n' << fs::current_path().u8string() << '\n';
  }
  fs::rename(partial, target);
  return 0;
}
