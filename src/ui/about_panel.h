#pragma once

#include <QFrame>
#include <array>

#include "config/about_contacts.h"

class QAbstractAnimation;
class QAnimationGroup;
class QGraphicsOpacityEffect;
class QLabel;
class QSequentialAnimationGroup;

namespace quillet::ui {

// One card of the about strip: a kicker, a title and a wrapped body.
class AboutCard : public QFrame {
 public:
  AboutCard(const QString& kicker, const QString& title, const QString& body,
            Qt::TextFormat format = Qt::PlainText, QWidget* parent = nullptr);

  QLabel* kicker_label = nullptr;
  QLabel* title_label = nullptr;
  QLabel* text_label = nullptr;
};

// The strip of three cards under the title bar. It unfolds (the height grows,
// then the cards fade in one after another) and folds (the cards fade out,
// then the height shrinks); either can interrupt the other at any point.
class AboutPanel : public QFrame {
  Q_OBJECT

 public:
  static constexpr int kTargetHeight = 182;
  static constexpr int kOpenMs = 260;
  static constexpr int kCardDelayMs = 40;
  static constexpr int kCardStaggerMs = 85;
  static constexpr int kCardFadeInMs = 190;
  static constexpr int kCardFadeOutMs = 130;
  static constexpr int kCloseMs = 220;

  explicit AboutPanel(QWidget* parent = nullptr, const AboutContacts& contacts = about_contacts());

  void toggle();
  void open_panel();
  void close_panel();
  bool is_open() const { return open_; }

  AboutCard* card(int index) const { return cards_.at(index); }
  double card_opacity(int index) const;
  // The two sequences; tests set their current time instead of waiting.
  QAbstractAnimation* opening() const;
  QAbstractAnimation* closing() const;

 signals:
  // At the start of opening (true) and of closing (false).
  void state_changed(bool opened);

 private:
  void stop_all();

  bool open_ = false;
  std::array<AboutCard*, 3> cards_{};
  std::array<QGraphicsOpacityEffect*, 3> effects_{};
  QSequentialAnimationGroup* opening_ = nullptr;
  QSequentialAnimationGroup* closing_ = nullptr;
};

}  // namespace quillet::ui
