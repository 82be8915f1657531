#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QLabel;
class QWidget;

namespace quillet::ui {

// "2026-10-23" (any text of 10 or more characters with "-" fifth) becomes
// "10/23"; anything else is given back trimmed.
QString format_home_date(const QString& text);

// The title without a leading `bracketed_title` ("《game》"), trimmed.
QString strip_server_prefix(const QString& title, const QString& bracketed_title);

// Opens a link: by default the desktop's handler (tests record instead).
using UrlOpener = std::function<bool(const QUrl& url)>;

// Opens a trimmed http(s) address with `opener` (the desktop's handler when
// empty); anything else does nothing. False when nothing was opened.
bool open_home_url(const QString& url, const UrlOpener& opener = {});

// Text from the web, shown exactly as written: the label never reads markup.
QLabel* plain_label(const QString& text, const QString& object_name, QWidget* parent);
// A tooltip that shows `text` literally (tooltips read markup on their own).
QString plain_tooltip(const QString& text);

}  // namespace quillet::ui
