#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <list>
#include <map>
#include <tuple>

namespace quillet::ui {

// The tinted line icons of "assets/icons/naruto": each SVG drawn at twice
// the size it is shown at, in one colour, kept for the 96 most recent uses.
class IconSet {
 public:
  static constexpr const char* kDefaultColour = "#d7cbbb";
  static constexpr int kDefaultSize = 24;
  static constexpr size_t kCacheSize = 96;

  explicit IconSet(QString directory);

  // Empty when the icon has no file.
  QPixmap icon_pixmap(const QString& name, const QString& color = kDefaultColour,
                      int size = kDefaultSize);
  QIcon icon(const QString& name, const QString& color = kDefaultColour, int size = kDefaultSize);

  size_t cached() const { return cache_.size(); }

 private:
  using Key = std::tuple<QString, QString, int>;
  QPixmap render(const QString& name, const QString& color, int size) const;

  QString directory_;
  std::list<Key> recent_;  // most recent first
  std::map<Key, std::pair<QPixmap, std::list<Key>::iterator>> cache_;
};

// The shipped icon folder under the resource root.
QString default_icon_directory();

}  // namespace quillet::ui
