#include "ui/guarded_application.h"

#include "utils/crash_log.h"

namespace quillet::ui {

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    report_uncaught_exception(std::current_exception());
    return false;
  }
}

}  // namespace quillet::ui
