#pragma once

#include <string>
#include <vector>

namespace quillet {

// The updater's file name beside the program: "QLTUpdater.exe" on Windows.
const char* updater_file_name();

// What a file picker for a program offers. Windows knows a program by its
// ".exe"; elsewhere any file with execute permission is one, whatever its
// name (`/usr/bin/adb`).
struct ExecutableNames {
  const char* filter;  // the picker's name filter
  bool needs_execute_permission;
};
ExecutableNames executable_names();

// The command that ends every adb process by force once the server's own
// kill-server has run: taskkill of each adb.exe on Windows; none elsewhere,
// so that no other program's process is touched.
std::vector<std::string> adb_force_kill_command();

}  // namespace quillet
