#include "platform/taskbar_identity.h"

#ifdef _WIN32
#include <shobjidl.h>
#include <windows.h>
#include <QString>
#endif

namespace quillet {

#ifdef _WIN32
bool set_taskbar_identity(const std::string& app_id) {
  const std::wstring wide = QString::fromStdString(app_id).toStdWString();
  return SUCCEEDED(SetCurrentProcessExplicitAppUserModelID(wide.c_str()));
}
#else
bool set_taskbar_identity(const std::string&) {
  return false;
}
#endif

}  // namespace quillet
