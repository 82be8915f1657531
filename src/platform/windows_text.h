#pragma once

#include <string>

namespace quillet {

// UTF-8 to UTF-16 and back, for the Windows API's wide calls. Invalid input
// becomes U+FFFD rather than failing. Built only for Windows.
std::wstring widen(const std::string& utf8);
std::string narrow(const std::wstring& utf16);

// The text the system gives for the calling thread's last error, as UTF-8:
// "error N" when it has none.
std::string last_error_text();

}  // namespace quillet
