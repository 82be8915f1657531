#include "ui/main_window/executable_filter.h"

#include "platform/program_names.h"

namespace quillet::ui {

ExecutableFilter executable_file_filter() {
  const ExecutableNames names = executable_names();
  QDir::Filters entries = QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot;
  if (names.needs_execute_permission)
    entries |= QDir::Executable;
  return {QString::fromUtf8(names.filter), entries};
}

}  // namespace quillet::ui
