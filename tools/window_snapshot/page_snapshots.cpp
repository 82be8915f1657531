#include "page_snapshots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QStackedWidget>
#include <cstdlib>
#include <iostream>
#include <map>

#include "ui/main_window/main_window.h"
#include "ui/main_window/navigation.h"

namespace quillet::snapshot {
namespace {

// File names of the pages, in the rail's order.
const char* const kPageNames[] = {"home",     "announcement", "daily", "pipelines", "arena",
                                  "rotating", "summer",       "debug", "studio"};

void settle(int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < milliseconds)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
}

QRgb commonest(const QImage& image) {
  std::map<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      ++counts[image.pixel(x, y)];
  QRgb best = 0;
  int most = -1;
  for (const auto& [colour, count] : counts) {
    if (count > most) {
      best = colour;
      most = count;
    }
  }
  return best;
}

int distance(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
         std::abs(qBlue(a) - qBlue(b));
}

// Pixels of `image` clearly unlike its commonest colour: the ink.
int ink_pixels(const QImage& image) {
  const QRgb ground = commonest(image);
  int ink = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      ink += distance(image.pixel(x, y), ground) >= 60 ? 1 : 0;
  return ink;
}

// The text of a widget that shows text and no picture.
QString shown_text(QWidget* widget) {
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    if (label->pixmap(Qt::ReturnByValue).isNull() && !label->movie())
      return label->text();
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    return button->text();
  }
  return {};
}

// Widgets with text whose place on the screen capture `shot` of the window
// holds no ink: text the fonts did not draw.
QStringList blank_texts(ui::MainWindow& window, const QImage& shot) {
  const QPoint origin = window.geometry().topLeft() - window.frameGeometry().topLeft();
  QStringList blank;
  for (QWidget* widget : window.findChildren<QWidget*>()) {
    const QString text = shown_text(widget).trimmed();
    if (text.isEmpty() || !widget->isVisible() || widget->width() < 4 || widget->height() < 4)
      continue;
    if (!widget->visibleRegion().boundingRect().contains(widget->rect()))
      continue;  // scrolled out of sight or cut by its parent
    const QRect place(widget->mapTo(&window, QPoint(0, 0)) + origin, widget->size());
    if (!shot.rect().contains(place))
      continue;
    if (ink_pixels(shot.copy(place)) < 3)
      blank << text.left(20).replace('\n', ' ');
  }
  return blank;
}

// The share of a screen capture that is not its commonest colour.
double ink_share(const QImage& shot) {
  return shot.isNull() ? 0 : double(ink_pixels(shot)) / (shot.width() * shot.height());
}

}  // namespace

int snapshot_pages(ui::MainWindow& window, const QString& dir) {
  QDir().mkpath(dir);
  QScreen* screen = window.screen();
  const QString size = QString("%1x%2").arg(screen->size().width()).arg(screen->size().height());
  const QStringList functions = ui::Navigation::function_names();
  int failed = 0;
  for (int i = 0; i < functions.size() && i < int(std::size(kPageNames)); ++i) {
    window.select_function(i);
    settle(700);
    // What the screen shows where the window is, as the user sees it.
    const QRect area = window.frameGeometry();
    const QImage shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    const QString file = QDir(dir).filePath(QString("page-%1-%2.png").arg(kPageNames[i], size));
    const bool saved = shot.save(file);
    const double ink = ink_share(shot);
    const QStringList blank = blank_texts(window, shot);
    const bool drawn = ink >= 0.02;
    const bool ok = saved && drawn && blank.isEmpty();
    failed += ok ? 0 : 1;
    std::cout << (ok ? "drawn: " : "FAILED: ") << kPageNames[i] << " " << size.toStdString() << " ("
              << int(ink * 100) << "% ink"
              << (blank.isEmpty() ? ""
                                  : ", " + std::to_string(blank.size()) + " texts not drawn: " +
                                        blank.mid(0, 6).join(" | ").toStdString())
              << (saved ? "" : ", not saved") << ")" << std::endl;
  }
  return failed;
}

bool snapshot_screen(const QString& file, int seconds) {
  settle(seconds * 1000);
  QScreen* screen = QGuiApplication::primaryScreen();
  const QImage shot = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
  const double ink = ink_share(shot);
  const bool ok = shot.save(file) && ink >= 0.02;
  std::cout << (ok ? "drawn: " : "FAILED: ") << "the screen " << shot.width() << "x"
            << shot.height() << " (" << int(ink * 100) << "% ink)" << std::endl;
  return ok;
}

}  // namespace quillet::snapshot
