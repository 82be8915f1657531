#pragma once

#include <QWidget>
#include <optional>

class QHBoxLayout;
class QLabel;

namespace quillet::ui {

// A page's head: kicker, title and description on the left, actions on the right.
class PageHeader : public QWidget {
 public:
  explicit PageHeader(const QString& kicker = {}, const QString& title = {},
                      const QString& description = {}, QWidget* parent = nullptr);

  // Changes only the parts that are given.
  void set_text(const std::optional<QString>& kicker, const std::optional<QString>& title = {},
                const std::optional<QString>& description = {});

  QHBoxLayout* actions = nullptr;
  QLabel* kicker_label = nullptr;
  QLabel* title_label = nullptr;
  QLabel* description_label = nullptr;
};

}  // namespace quillet::ui
