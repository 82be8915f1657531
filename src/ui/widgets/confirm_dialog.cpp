#include "ui/widgets/confirm_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainterPath>
#include <QPolygon>
#include <QPushButton>
#include <QRegion>
#include <QShowEvent>
#include <QVBoxLayout>

namespace quillet::ui {

ConfirmDialog::ConfirmDialog(const QString& title, const QString& message,
                             const QString& confirm_text, const QString& cancel_text, bool danger,
                             QWidget* parent)
    : QDialog(parent) {
  setObjectName("confirmDialog");
  setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::Dialog);
  // Without a compositor a translucent window shows black where the card's
  // round corners leave it empty; a window cut to the card's shape has no
  // such area (see resizeEvent).
  setAttribute(Qt::WA_TranslucentBackground, false);
  setModal(true);
  setFixedWidth(440);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* card = new QFrame(this);
  card->setObjectName("confirmCard");
  card->setAttribute(Qt::WA_StyledBackground, true);
  outer->addWidget(card);

  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(24, 20, 24, 18);
  column->setSpacing(12);
  auto* head = new QHBoxLayout();
  auto* mark = new QLabel("忍", card);
  mark->setObjectName("brandMark");
  mark->setFixedSize(26, 26);
  mark->setAlignment(Qt::AlignCenter);
  auto* title_label = new QLabel(title, card);
  title_label->setObjectName("dialogTitle");
  head->addWidget(mark);
  head->addWidget(title_label, 1);
  column->addLayout(head);

  auto* message_label = new QLabel(message, card);
  message_label->setObjectName("dialogMessage");
  message_label->setWordWrap(true);
  column->addWidget(message_label);

  auto* buttons = new QHBoxLayout();
  buttons->setContentsMargins(0, 6, 0, 0);
  buttons->setSpacing(8);
  buttons->addStretch(1);
  cancel_button = new QPushButton(cancel_text, card);
  cancel_button->setObjectName("dialogCancel");
  cancel_button->setCursor(Qt::PointingHandCursor);
  confirm_button = new QPushButton(confirm_text, card);
  confirm_button->setObjectName(danger ? "dialogDanger" : "dialogConfirm");
  confirm_button->setCursor(Qt::PointingHandCursor);
  confirm_button->setDefault(true);
  buttons->addWidget(cancel_button);
  buttons->addWidget(confirm_button);
  column->addLayout(buttons);

  column_ = column;

  connect(cancel_button, &QPushButton::clicked, this, &QDialog::reject);
  connect(confirm_button, &QPushButton::clicked, this, &QDialog::accept);
}

void ConfirmDialog::add_content(QWidget* content) {
  column_->insertWidget(column_->count() - 1, content);
}

void ConfirmDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  centre_on_parent_window();
}

void ConfirmDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
  setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

void ConfirmDialog::centre_on_parent_window() {
  if (!parentWidget())
    return;
  const QWidget* window = parentWidget()->window();
  const QRect frame = window->geometry();
  const QPoint centre(frame.x() + frame.width() / 2, frame.y() + frame.height() / 2);
  move(centre.x() - width() / 2, centre.y() - height() / 2);
}

}  // namespace quillet::ui
