#pragma once

#include <QApplication>

namespace quillet::ui {

// The application object; a failure that escapes an event handler (a slot,
// a timer) is reported to the crash log and the event loop goes on.
class GuardedApplication : public QApplication {
 public:
  GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace quillet::ui
