// The rail's device controls at the common screen sizes: each keeps at least
// its minimum size and lies inside the window, with the about panel open or
// closed. Offscreen for given available areas; under a real X server (see
// tests/CMakeLists.txt) at the size that server's screen has.
#include <QAbstractAnimation>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include "ui/about_panel.h"
#include "ui/main_window/status_lamp.h"
#include "window_fixture.h"

namespace quillet::ui {
namespace {

class WindowFitTest : public MainWindowTest {
 protected:
  void expect_device_controls_fit() {
    MainWindow& w = *window;
    for (bool about_open : {false, true}) {
      SCOPED_TRACE(about_open ? "about panel open" : "about panel closed");
      if (w.about_panel->isVisible() != about_open)
        w.toggle_about();
      // The panel as it stands once its unfolding has run to the end.
      if (auto* panel = qobject_cast<AboutPanel*>(w.about_panel); panel && about_open)
        panel->opening()->setCurrentTime(panel->opening()->totalDuration());
      QApplication::processEvents();
      const std::vector<std::pair<const char*, QWidget*>> controls{
          {"device picker", w.device_combo}, {"refresh", w.refresh_button},
          {"ADB path", w.adb_path_input},    {"validate", w.validate_button},
          {"device lamp", w.device_lamp},    {"ADB lamp", w.adb_lamp},
          {"game settings", w.game_button},  {"bug report", w.report_button}};
      for (const auto& [name, control] : controls) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(control->isVisible());
        const QSize least = control->minimumSizeHint().expandedTo(control->minimumSize());
        EXPECT_GE(control->height(), least.height());
        EXPECT_GE(control->width(), least.width());
        const QRect in_window(control->mapTo(&w, QPoint(0, 0)), control->size());
        EXPECT_TRUE(w.rect().contains(in_window))
            << in_window.x() << "," << in_window.y() << " " << in_window.width() << "x"
            << in_window.height() << " in " << w.width() << "x" << w.height();
      }
      // The navigation stays reachable: it scrolls when it cannot show whole.
      EXPECT_GE(w.nav_buttons.front()->visibleRegion().boundingRect().height(),
                w.nav_buttons.front()->minimumSizeHint().height());
    }
  }
};

TEST_F(WindowFitTest, DeviceControlsFitAtTheCommonScreenSizes) {
  // Available areas: the screens less a 40-pixel taskbar.
  for (const QRect area : {QRect(0, 0, 1280, 680), QRect(0, 0, 1366, 728), QRect(0, 0, 1600, 960),
                           QRect(0, 0, 1920, 1040)}) {
    SCOPED_TRACE(std::to_string(area.width()) + "x" + std::to_string(area.height()));
    customize = [area](WindowServices& services) {
      services.available_area = [area] { return area; };
    };
    open();
    expect_device_controls_fit();
    window.reset();
  }
}

TEST_F(WindowFitTest, DeviceControlsFitOnThisScreen) {
  if (QGuiApplication::platformName() == "offscreen")
    GTEST_SKIP() << "needs a real X server; ctest runs it under xvfb-run";
  customize = [](WindowServices& services) {
    services.available_area = [] { return QGuiApplication::primaryScreen()->availableGeometry(); };
  };
  MainWindow& w = open();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  const QSize screen = QGuiApplication::primaryScreen()->size();
  RecordProperty("screen", std::to_string(screen.width()) + "x" + std::to_string(screen.height()));
  expect_device_controls_fit();
}

}  // namespace
}  // namespace quillet::ui
