#include "ui/home/home_format.h"

#include <QDesktopServices>
#include <QLabel>
#include <QUrl>

namespace quillet::ui {

QString format_home_date(const QString& raw) {
  const QString text = raw.trimmed();
  if (text.size() >= 10 && text[4] == '-') {
    return text.mid(5, 2) + "/" + text.mid(8, 2);
  }
  return text;
}

QString strip_server_prefix(const QString& raw, const QString& bracketed_title) {
  const QString title = raw.trimmed();
  if (!bracketed_title.isEmpty() && title.startsWith(bracketed_title))
    return title.mid(bracketed_title.size()).trimmed();
  return title;
}

bool open_home_url(const QString& raw, const UrlOpener& opener) {
  const QString url = raw.trimmed();
  if (!url.startsWith("http://") && !url.startsWith("https://"))
    return false;
  return opener ? opener(QUrl(url)) : QDesktopServices::openUrl(QUrl(url));
}

QLabel* plain_label(const QString& text, const QString& object_name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  label->setObjectName(object_name);
  return label;
}

QString plain_tooltip(const QString& text) {
  if (text.isEmpty())
    return {};
  return "<span style=\"white-space:pre-wrap\">" + text.toHtmlEscaped() + "</span>";
}

}  // namespace quillet::ui
