#pragma once

#include <QString>
#include <QWidget>
#include <array>

namespace quillet::ui {

// The page of "Quill公告": this version's name, its release notes and where
// to download the program. Fixed for a given version.
class AnnouncementPage : public QWidget {
 public:
  static constexpr const char* VERSION = "Quillet4.0-beta.261023";
  static constexpr std::array<const char*, 4> NOTES = {
      "1.重构了整体的UI表现，并新增首页标签。",
      "2.接管了另一款辅助工具中的部分活动功能。",
      "3.新增登录动画，可自行开关。",
      "4.新增冠军赛功能。",
  };
  // Two lines; the first names the project's download page.
  static QString NOTICE();

  explicit AnnouncementPage(QWidget* parent = nullptr);
};

}  // namespace quillet::ui
