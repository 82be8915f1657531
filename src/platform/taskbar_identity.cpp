#include "platform/taskbar_identity.h"

#ifdef _WIN32
#include <shobjidl.h>
#include <windows.h>

#include "platform/windows_text.h"
#endif

namespace quillet {

#ifdef _WIN32
bool set_taskbar_identity(const std::string& app_id) {
  return SUCCEEDED(SetCurrentProcessExplicitAppUserModelID(widen(app_id).c_str()));
}
#else
bool set_taskbar_identity(const std::string&) {
  return false;
}
#endif

}  // namespace quillet
