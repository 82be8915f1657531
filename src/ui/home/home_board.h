#pragma once

#include <QFrame>
#include <QString>

#include <vector>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quillet::ui {

class IconSet;

// A frame that carries a link and emits it on a left-button release.
class LinkFrame : public QFrame {
  Q_OBJECT

 public:
  explicit LinkFrame(const QString& url, QWidget* parent = nullptr);
  const QString& url() const { return url_; }

 signals:
  void activated(const QString& url);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString url_;
};

// The frame of every home board: a header row (icon, title, kicker, actions,
// "查看更多" when a more link is given) over a body the boards fill.
class HomeBoard : public QFrame {
  Q_OBJECT

 public:
  HomeBoard(const QString& title, const QString& kicker, const QString& more_url,
            QWidget* parent = nullptr);

  void add_header_action(QWidget* widget);
  void set_header_icon(IconSet& icons, const QString& name);
  void set_more_url(const QString& url) { more_url_ = url; }
  const QString& more_url() const { return more_url_; }

  QVBoxLayout* body = nullptr;
  QLabel* title_label = nullptr;
  QPushButton* more_button = nullptr;

 signals:
  void link_activated(const QString& url);

 private:
  QHBoxLayout* header_ = nullptr;
  QLabel* icon_ = nullptr;
  QString more_url_;
};

// One announcement: date, title (elided to its width) and source.
class HomeNewsRow : public LinkFrame {
 public:
  HomeNewsRow(const QString& title, const QString& date, const QString& url, const QString& source,
              QWidget* parent = nullptr);
  const QString& title() const { return title_; }
  QLabel* title_label = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void elide_later();
  QString title_;
};

// One row's content, whichever source it came from.
struct NewsRowData {
  QString title;
  QString date;
  QString url;
};

// "游戏公告": up to two update and two server announcements.
class GameNewsBoard : public HomeBoard {
 public:
  GameNewsBoard(const QString& more_url, QString bracketed_title, QWidget* parent = nullptr);

  void set_items(const std::vector<NewsRowData>& updates, const std::vector<NewsRowData>& servers);
  std::vector<HomeNewsRow*> update_rows() const;
  std::vector<HomeNewsRow*> server_rows() const;

 private:
  void fill(QVBoxLayout* list, const std::vector<NewsRowData>& items, const QString& empty_text);

  QString bracketed_title_;
  QVBoxLayout* updates_ = nullptr;
  QVBoxLayout* servers_ = nullptr;
};

// Removes and deletes every item of a layout (and the widgets it holds).
void clear_layout(QLayout* layout);

}  // namespace quillet::ui
