#pragma once

#include <QString>

#include "ui/widgets/confirm_dialog.h"

class QLabel;
class QLineEdit;

namespace quillet::ui {

// The game as an app on the device, which the watchdog needs to relaunch it:
// its package and launch activity. Both may be left empty; a text the
// device's shell could read as more than a name is refused in the dialog.
class GameIdentityDialog : public ConfirmDialog {
 public:
  GameIdentityDialog(const QString& package, const QString& activity, QWidget* parent = nullptr);

  QString package() const;
  QString activity() const;

  QLineEdit* package_input = nullptr;
  QLineEdit* activity_input = nullptr;
  QLabel* error_label = nullptr;

 public slots:
  void accept() override;
};

}  // namespace quillet::ui
