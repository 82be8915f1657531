#pragma once

#include <string>

namespace quillet::updater {

// The text of the calling thread's last system error, as UTF-8: Windows'
// own message for GetLastError() there, strerror(errno) elsewhere.
std::string last_system_error();

}  // namespace quillet::updater
