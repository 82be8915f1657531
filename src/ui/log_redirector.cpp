#include "ui/log_redirector.h"

#include "platform/print_sink.h"

namespace quillet::ui {

LogRedirector::LogRedirector(QObject* parent) : QObject(parent) {
  previous_ =
      set_print_sink([this](const std::string& line) { write(QString::fromStdString(line)); });
}

LogRedirector::~LogRedirector() {
  set_print_sink(std::move(previous_));
}

void LogRedirector::write(const QString& text) {
  int end = text.size();
  while (end > 0 && text[end - 1].isSpace())
    --end;
  if (end == 0)
    return;
  emit log_signal(text.left(end));
}

}  // namespace quillet::ui
