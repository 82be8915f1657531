#include "ui/main_window/game_identity_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include "config/config_codec.h"

namespace quillet::ui {

namespace {

QLineEdit* identity_input(const QString& text, const QString& hint, QWidget* parent) {
  auto* input = new QLineEdit(text, parent);
  input->setPlaceholderText(hint);
  input->setClearButtonEnabled(true);
  return input;
}

}  // namespace

GameIdentityDialog::GameIdentityDialog(const QString& package, const QString& activity,
                                       QWidget* parent)
    : ConfirmDialog("游戏设置",
                    "看门狗在游戏退出或卡住时用它们重启游戏。留空包名则不自动重启；"
                    "留空启动页则由桌面启动器决定。",
                    "保存", "取消", false, parent) {
  auto* fields = new QWidget(this);
  auto* column = new QVBoxLayout(fields);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  auto* package_label = new QLabel("游戏包名", fields);
  package_label->setObjectName("dialogField");
  package_input = identity_input(package, "例如 com.studio.ninja", fields);
  auto* activity_label = new QLabel("启动页 (Activity)", fields);
  activity_label->setObjectName("dialogField");
  activity_input = identity_input(activity, "例如 .MainActivity，可留空", fields);
  error_label = new QLabel(fields);
  error_label->setObjectName("dialogError");
  error_label->setWordWrap(true);
  error_label->hide();
  column->addWidget(package_label);
  column->addWidget(package_input);
  column->addSpacing(4);
  column->addWidget(activity_label);
  column->addWidget(activity_input);
  column->addWidget(error_label);
  add_content(fields);
}

QString GameIdentityDialog::package() const {
  return package_input->text().trimmed();
}

QString GameIdentityDialog::activity() const {
  return activity_input->text().trimmed();
}

void GameIdentityDialog::accept() {
  for (const auto& [name, text] :
       {std::pair<QString, QString>{"游戏包名", package()}, {"启动页", activity()}}) {
    if (!is_game_identity_text(text.toStdString())) {
      error_label->setText(name + "只能包含字母、数字、下划线、点和斜杠");
      error_label->show();
      return;
    }
  }
  if (package().isEmpty() && !activity().isEmpty()) {
    error_label->setText("填写启动页时也要填写游戏包名");
    error_label->show();
    return;
  }
  ConfirmDialog::accept();
}

}  // namespace quillet::ui
