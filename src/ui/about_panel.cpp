#include "ui/about_panel.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPauseAnimation>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>
#include <QVBoxLayout>

namespace quillet::ui {

namespace {

// Animations without a start value start from the property's value when
// they run, so every fold and fade starts from wherever the panel is.
QPropertyAnimation* animation(QObject* target, const char* property, int ms, const QVariant& end,
                              QEasingCurve::Type easing, QObject* parent) {
  auto* motion = new QPropertyAnimation(target, property, parent);
  motion->setDuration(ms);
  motion->setEndValue(end);
  motion->setEasingCurve(easing);
  return motion;
}

QString mail_link(const QString& address) {
  const QString shown = address.toHtmlEscaped();
  return QString(
             "邮箱：<a href=\"mailto:%1\" style=\"color: #d9b08e; text-decoration: none;\">%2</a>")
      .arg(shown, shown);
}

}  // namespace

AboutCard::AboutCard(const QString& kicker, const QString& title, const QString& body,
                     Qt::TextFormat format, QWidget* parent)
    : QFrame(parent) {
  setObjectName("aboutCard");
  setAttribute(Qt::WA_StyledBackground, true);
  setMinimumHeight(138);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(15, 12, 15, 12);
  column->setSpacing(4);
  kicker_label = new QLabel(kicker, this);
  kicker_label->setObjectName("aboutCardKicker");
  title_label = new QLabel(title, this);
  title_label->setObjectName("aboutCardTitle");
  text_label = new QLabel(body, this);
  text_label->setObjectName("aboutCardText");
  text_label->setTextFormat(format);
  text_label->setWordWrap(true);
  text_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  if (format == Qt::RichText)
    text_label->setOpenExternalLinks(true);  // a mailto link opens the mail program
  column->addWidget(kicker_label);
  column->addWidget(title_label);
  column->addWidget(text_label, 1);
}

AboutPanel::AboutPanel(QWidget* parent, const AboutContacts& contacts) : QFrame(parent) {
  setObjectName("aboutPanel");
  setAttribute(Qt::WA_StyledBackground, true);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(24, 4, 24, 14);
  row->setSpacing(12);
  const QString group = QString::fromStdString(contacts.group_number);
  cards_ = {
      new AboutCard("COMMUNITY", "加入群聊", QString("群号 %1\n搜索群号加入交流群。").arg(group),
                    Qt::PlainText, this),
      new AboutCard("ORIGIN", "关于Quill",
                    QString::fromStdString(contacts.origin) + "\n不参与盈利，免费使用。",
                    Qt::PlainText, this),
      new AboutCard("FEEDBACK", "联系与反馈",
                    mail_link(QString::fromStdString(contacts.feedback_email)), Qt::RichText, this),
  };

  opening_ = new QSequentialAnimationGroup(this);
  opening_->addAnimation(
      animation(this, "maximumHeight", kOpenMs, kTargetHeight, QEasingCurve::OutCubic, opening_));
  auto* cards_in = new QParallelAnimationGroup(opening_);
  auto* cards_out = new QParallelAnimationGroup(this);
  for (int i = 0; i < 3; ++i) {
    AboutCard* card = cards_[i];
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(card, 1);
    effects_[i] = new QGraphicsOpacityEffect(card);
    effects_[i]->setOpacity(0);
    card->setGraphicsEffect(effects_[i]);
    // Each card waits for its turn inside the opening, so closing the panel
    // before the turn comes skips that card's fade.
    auto* turn = new QSequentialAnimationGroup(cards_in);
    turn->addPause(kCardDelayMs + kCardStaggerMs * i);
    turn->addAnimation(
        animation(effects_[i], "opacity", kCardFadeInMs, 1.0, QEasingCurve::OutCubic, turn));
    cards_in->addAnimation(turn);
    cards_out->addAnimation(
        animation(effects_[i], "opacity", kCardFadeOutMs, 0.0, QEasingCurve::Linear, cards_out));
  }
  opening_->addAnimation(cards_in);

  closing_ = new QSequentialAnimationGroup(this);
  closing_->addAnimation(cards_out);
  closing_->addAnimation(
      animation(this, "maximumHeight", kCloseMs, 0, QEasingCurve::InCubic, closing_));
  // Only a fold that ran to its end hides the panel; an interrupted one is
  // stopped, which does not count as its end.
  connect(closing_, &QAbstractAnimation::finished, this, &QWidget::hide);

  setMaximumHeight(0);
  hide();
}

double AboutPanel::card_opacity(int index) const {
  return effects_.at(index)->opacity();
}

QAbstractAnimation* AboutPanel::opening() const {
  return opening_;
}

QAbstractAnimation* AboutPanel::closing() const {
  return closing_;
}

void AboutPanel::toggle() {
  if (open_)
    close_panel();
  else
    open_panel();
}

void AboutPanel::open_panel() {
  if (open_)
    return;
  open_ = true;
  emit state_changed(true);
  stop_all();
  setMaximumHeight(0);
  for (auto* effect : effects_)
    effect->setOpacity(0);
  show();
  opening_->start();
}

void AboutPanel::close_panel() {
  if (!open_)
    return;
  open_ = false;
  emit state_changed(false);
  stop_all();
  closing_->start();
}

void AboutPanel::stop_all() {
  opening_->stop();
  closing_->stop();
}

}  // namespace quillet::ui
