#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace quillet::ui {

// The side rail's sections and the functions each holds, in order.
struct NavSection {
  QString label;
  QStringList functions;
};

struct FunctionMeta {
  QString kicker;
  QString description;
};

// The window's navigation and settings tables: which functions exist, their
// icons and headers, each function's scripts and which settings cards a
// script shows. Plain data and rules, so that tests need no window.
class Navigation {
 public:
  static const QString kHome;          // "首页"
  static const QString kAnnouncement;  // "Quill公告"
  static const QString kDaily;         // "日常任务"
  static const QString kPipelines;     // "日常组合技"
  static const QString kArena;         // "竞技场功能"
  static const QString kRotating;      // "轮转活动"
  static const QString kSummer;        // the retired summer collection
  static const QString kDebug;         // "ADB连接调试功能"
  static const QString kStudio;        // "模板工坊"

  static const std::vector<NavSection>& sections();
  // The nine function names, section by section (indices 0 to 8).
  static const QStringList& function_names();
  static QString icon_for(const QString& function_name);
  static FunctionMeta meta_for(const QString& function_name);
  static QStringList scripts_for(const QString& function_name);
  // True for the summer collection: its entries show but cannot be chosen.
  static bool scripts_disabled(const QString& function_name);

  // The settings cards in registration (and screen) order.
  static const QStringList& card_keys();
  static QString card_title(const QString& key);
  static QString card_hint(const QString& key);
  // The cards shown for a function and script, in card order; never empty.
  static QStringList visible_cards(const QString& function_name, const QString& script_name);
};

}  // namespace quillet::ui
