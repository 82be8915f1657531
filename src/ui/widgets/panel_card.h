#pragma once

#include <QFrame>
#include <QString>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace quillet::ui {

// A card: a header row (title, hint, a stretch, an action area) above a body.
class PanelCard : public QFrame {
 public:
  explicit PanelCard(const QString& title = {}, const QString& hint = {},
                     const QString& object_name = "panelCard", QWidget* parent = nullptr);

  // Shows the hint only when it is not empty.
  void set_hint(const QString& text);
  // At the very left of the header, before the title.
  void add_header_widget(QWidget* widget);
  void add_header_action(QWidget* widget);

  QHBoxLayout* header = nullptr;
  QVBoxLayout* body = nullptr;
  QLabel* title_label = nullptr;
  QLabel* hint_label = nullptr;
  QHBoxLayout* header_actions = nullptr;
};

// The same card, for the settings of a function.
class SettingsCard : public PanelCard {
 public:
  explicit SettingsCard(const QString& title = {}, const QString& hint = {},
                        QWidget* parent = nullptr);
};

}  // namespace quillet::ui
