#include "ui/main_window/executable_filter.h"

namespace quillet::ui {

ExecutableFilter executable_file_filter() {
#ifdef _WIN32
  return {"可执行文件 (*.exe)", QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot};
#else
  return {"可执行文件 (*)", QDir::AllDirs | QDir::Files | QDir::Executable | QDir::NoDotAndDotDot};
#endif
}

}  // namespace quillet::ui
