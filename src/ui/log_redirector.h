#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <string>

namespace quillet::ui {

// Every printed line's way into the log console. Installed as the print sink
// it may be written from any thread; it only emits a signal, which reaches
// the window's thread queued.
class LogRedirector : public QObject {
  Q_OBJECT

 public:
  explicit LogRedirector(QObject* parent = nullptr);
  ~LogRedirector() override;

  // One write is one line: trailing white space goes, a write of nothing
  // but white space makes no line, leading white space stays.
  void write(const QString& text);
  void flush() {}

 signals:
  void log_signal(const QString& text);

 private:
  std::function<void(const std::string&)> previous_;
};

}  // namespace quillet::ui
