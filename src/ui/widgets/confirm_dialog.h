#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quillet::ui {

// A frameless, modal question on a card, centred on its parent's window.
class ConfirmDialog : public QDialog {
 public:
  // The card's corner radius; the window is cut to it.
  static constexpr int kCornerRadius = 14;

  ConfirmDialog(const QString& title, const QString& message, const QString& confirm_text = "确定",
                const QString& cancel_text = "取消", bool danger = false,
                QWidget* parent = nullptr);

  QPushButton* confirm_button = nullptr;
  QPushButton* cancel_button = nullptr;

 protected:
  // Puts a widget of the dialog's own under the message, above the buttons.
  void add_content(QWidget* content);
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void centre_on_parent_window();

  QVBoxLayout* column_ = nullptr;
};

}  // namespace quillet::ui
