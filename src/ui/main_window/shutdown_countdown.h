#pragma once

#include <QString>

namespace quillet::ui {

// The timed shutdown's count: set from the chosen delay, one tick a second.
class ShutdownCountdown {
 public:
  void start(int seconds) { remaining_ = seconds; }
  void cancel() { remaining_ = 0; }
  int remaining() const { return remaining_; }
  // One second passes: true when the time was already up (the shutdown is
  // due); otherwise the count goes down by one.
  bool tick() {
    if (remaining_ <= 0)
      return true;
    --remaining_;
    return false;
  }
  QString text() const { return countdown_text(remaining_); }

  // "剩余 hh:mm:ss"; the hours take more digits above 99.
  static QString countdown_text(int seconds) {
    return QString("剩余 %1:%2:%3")
        .arg(seconds / 3600, 2, 10, QChar('0'))
        .arg(seconds % 3600 / 60, 2, 10, QChar('0'))
        .arg(seconds % 60, 2, 10, QChar('0'));
  }

 private:
  int remaining_ = 0;
};

}  // namespace quillet::ui
