// Every page of the window at the common screen sizes: nothing reaches past
// the right edge of the area that shows it, no scroll area needs a
// horizontal bar, and the gift packs' dates break only where they are
// written to. Offscreen for given available areas; under a real X server
// (see tests/CMakeLists.txt) at that server's screen size, where it also
// draws each page into the folder named by QLT_PAGE_SNAPSHOTS.
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>

#include "ui/main_window/navigation.h"
#include "window_fixture.h"

namespace quillet::ui {
namespace {

// File names of the pages, in the rail's order.
const char* const kPageNames[] = {"home",     "announcement", "daily", "pipelines", "arena",
                                  "rotating", "summer",       "debug", "studio"};

std::string describe(const QWidget* widget) {
  std::string text = widget->metaObject()->className();
  if (!widget->objectName().isEmpty())
    text += " \"" + widget->objectName().toStdString() + "\"";
  return text;
}

// The widget that clips `widget`: the viewport of the scroll area it sits in,
// or `page` itself.
const QWidget* clip_of(const QWidget* widget, const QWidget* page) {
  for (const QWidget* up = widget->parentWidget(); up && up != page; up = up->parentWidget()) {
    if (auto* area = qobject_cast<const QAbstractScrollArea*>(up->parentWidget());
        area && area->viewport() == up)
      return up;
  }
  return page;
}

class PageFitTest : public MainWindowTest {
 protected:
  void expect_every_page_fits(const QString& snapshot_folder = {}, const QString& screen = {}) {
    MainWindow& w = *window;
    const QStringList functions = Navigation::function_names();
    ASSERT_EQ(functions.size(), 9);
    for (int i = 0; i < functions.size(); ++i) {
      SCOPED_TRACE(functions[i].toStdString());
      w.select_function(i);
      QApplication::processEvents();
      QWidget* page = w.page_stage->currentWidget();
      ASSERT_NE(page, nullptr);
      const QRect in_window(page->mapTo(&w, QPoint(0, 0)), page->size());
      EXPECT_LE(in_window.right(), w.rect().right());
      expect_fits(page);
      if (!snapshot_folder.isEmpty()) {
        QTest::qWait(50);  // painted once more with everything in place
        const QString file =
            QDir(snapshot_folder).filePath(QString("page-%1-%2.png").arg(kPageNames[i], screen));
        EXPECT_TRUE(w.grab().save(file)) << file.toStdString();
      }
    }
  }

  static void expect_fits(QWidget* page) {
    for (QAbstractScrollArea* area : page->findChildren<QAbstractScrollArea*>()) {
      if (!area->isVisibleTo(page))
        continue;
      SCOPED_TRACE(describe(area));
      EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
      if (auto* scroll = qobject_cast<QScrollArea*>(area); scroll && scroll->widget()) {
        EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width());
      }
    }
    for (QWidget* widget : page->findChildren<QWidget*>()) {
      if (!widget->isVisibleTo(page) || widget->width() <= 0 || widget->isWindow())
        continue;
      const QWidget* clip = clip_of(widget, page);
      const int right = widget->mapTo(clip, QPoint(widget->width() - 1, 0)).x();
      EXPECT_LE(right, clip->width() - 1) << describe(widget) << " ends at " << right << " in "
                                          << describe(clip) << " of width " << clip->width();
    }
    for (QLabel* period : page->findChildren<QLabel*>("giftPackPeriod")) {
      if (!period->isVisibleTo(page))
        continue;
      // Two lines as written ("…日\n至…日"), none broken inside a date.
      const int lines = period->text().count('\n') + 1;
      EXPECT_LE(period->height(), lines * period->fontMetrics().lineSpacing() + 4)
          << period->text().toStdString() << " in " << period->width() << " px";
    }
  }
};

TEST_F(PageFitTest, EveryPageFitsAtTheCommonScreenSizes) {
  // Available areas: the screens less a 40-pixel taskbar.
  for (const QRect area :
       {QRect(0, 0, 1280, 680), QRect(0, 0, 1366, 728), QRect(0, 0, 1920, 1040)}) {
    SCOPED_TRACE(std::to_string(area.width()) + "x" + std::to_string(area.height()));
    customize = [area](WindowServices& services) {
      services.available_area = [area] { return area; };
    };
    open();
    expect_every_page_fits();
    window.reset();
  }
}

TEST_F(PageFitTest, EveryPageFitsOnThisScreen) {
  if (QGuiApplication::platformName() == "offscreen")
    GTEST_SKIP() << "needs a real X server; ctest runs it under xvfb-run";
  customize = [](WindowServices& services) {
    services.available_area = [] { return QGuiApplication::primaryScreen()->availableGeometry(); };
  };
  MainWindow& w = open();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  const QSize screen = QGuiApplication::primaryScreen()->size();
  const QString size = QString("%1x%2").arg(screen.width()).arg(screen.height());
  RecordProperty("screen", size.toStdString());
  expect_every_page_fits(QString::fromLocal8Bit(qgetenv("QLT_PAGE_SNAPSHOTS")), size);
}

}  // namespace
}  // namespace quillet::ui
