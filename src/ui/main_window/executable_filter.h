#pragma once

#include <QDir>
#include <QString>

namespace quillet::ui {

// What the ADB file picker lists: the platform's programs, and folders to
// walk through. Windows knows a program by its ".exe"; elsewhere any file
// with execute permission is one, whatever its name (`/usr/bin/adb`).
struct ExecutableFilter {
  QString name_filter;
  QDir::Filters entries;
};

ExecutableFilter executable_file_filter();

}  // namespace quillet::ui
