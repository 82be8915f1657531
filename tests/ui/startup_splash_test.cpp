// The start-up splash: when it shows, its timeline at set animation times,
// its painting maths, and every way of dismissing it.
#include <gtest/gtest.h>
#include <QApplication>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>
#include <fstream>
#include <functional>
#include <optional>

#include "config/startup_setting.h"
#include "support/temp_dir.h"
#include "ui/startup_splash.h"
#include "ui/startup_splash_frame.h"

namespace quillet::ui {
namespace {

using testing::TempDir;

struct EnabledCase {
  std::optional<std::string> skip;
  std::optional<std::string> file;  // nothing: no config.json at all
  bool shows;
};

TEST(StartupSettingTest, TheEnvironmentThenATruthValueOrAMapDecide) {
  const EnabledCase cases[] = {
      {" true ", R"({"startup_animation": true})", false},
      {"1", std::nullopt, false},
      {"True", R"({"startup_animation": {"enabled": true}})", false},
      {"yes", std::nullopt, true},
      {"yes", R"({"startup_animation": false})", false},
      {"TRUE", std::nullopt, true},
      {"0", std::nullopt, true},
      {std::nullopt, R"({"startup_animation": false})", false},
      {std::nullopt, R"({"startup_animation": {"enabled": false}})", false},
      {std::nullopt, R"({"startup_animation": {"enabled": 0}})", false},
      {std::nullopt, R"({"startup_animation": {"seconds": 6}})", true},
      {std::nullopt, R"({"startup_animation": 0})", true},
      {std::nullopt, R"({"startup_animation": "false"})", true},
      {std::nullopt, R"({"startup_animation": []})", true},
      {std::nullopt, R"({"adb_path": "adb"})", true},
      {std::nullopt, R"({"startup_animation": fal)", true},
      {std::nullopt, R"([false])", true},
      {std::nullopt, std::nullopt, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((c.skip ? "'" + *c.skip + "'" : "unset") + " / " + c.file.value_or("no file"));
    TempDir dir;
    if (c.file)
      std::ofstream(dir.file("config.json")) << *c.file;
    EXPECT_EQ(startup_enabled(c.skip, dir.file("config.json")), c.shows);
  }
}

TEST(StartupSettingTest, OnlyANonZeroNumberInTheMapSetsTheLength) {
  const std::pair<const char*, double> cases[] = {
      {R"({"startup_animation": {"seconds": 6}})", 6.0},
      {R"({"startup_animation": {"seconds": 0.5}})", 0.5},
      {R"({"startup_animation": {"seconds": 2.5, "enabled": false}})", 2.5},
      {R"({"startup_animation": {"seconds": 0}})", 3.6},
      {R"({"startup_animation": {"seconds": ""}})", 3.6},
      {R"({"startup_animation": {"seconds": "6"}})", 3.6},
      {R"({"startup_animation": {"seconds": null}})", 3.6},
      {R"({"startup_animation": {}})", 3.6},
      {R"({"startup_animation": true})", 3.6},
      {R"(not json)", 3.6},
  };
  for (const auto& [text, seconds] : cases) {
    SCOPED_TRACE(text);
    TempDir dir;
    std::ofstream(dir.file("config.json")) << text;
    EXPECT_DOUBLE_EQ(startup_seconds(dir.file("config.json")), seconds);
  }
  EXPECT_DOUBLE_EQ(startup_seconds("/nonexistent/config.json"), 3.6);
}

TEST(SplashFrameTest, TitleGeometryAndFadesFollowTheirFormulas) {
  // At 720 pixels of height: 44-pixel characters, 62 pixels apart.
  const splash::TitleLayout at720 = splash::title_layout(1280, 720, 7);
  EXPECT_EQ(at720.font_size, 44);
  EXPECT_EQ(at720.step, 62);
  EXPECT_EQ(at720.total, 62 * 6 + 44);
  EXPECT_DOUBLE_EQ(at720.top, 360 - 416 / 2.0);
  EXPECT_EQ(at720.x, 1280 - 112);
  EXPECT_EQ(at720.character_rect(2), QRectF(1168 - 44, 152 + 124 - 8.8, 88, 44 * 1.6));
  EXPECT_EQ(at720.seal_font_size(), 18);
  // The font stays between 24 and 46 pixels; the column at least 64 from the edge.
  EXPECT_EQ(splash::title_layout(500, 300, 7).font_size, 24);
  EXPECT_EQ(splash::title_layout(500, 300, 7).x, 500 - 64);
  EXPECT_EQ(splash::title_layout(2560, 1440, 7).font_size, 46);

  EXPECT_DOUBLE_EQ(splash::title_appear(0.7), 0);
  EXPECT_NEAR(splash::title_appear(2.0), 0.684, 0.001);
  EXPECT_DOUBLE_EQ(splash::title_appear(2.6), 1);
  EXPECT_DOUBLE_EQ(splash::character_cue(0.08, 1), 0);  // the second waits its turn
  EXPECT_NEAR(splash::character_cue(1, 6), 0.52 / 0.62, 1e-9);
  EXPECT_DOUBLE_EQ(splash::seal_level(0.75), 0);
  EXPECT_DOUBLE_EQ(splash::seal_level(0.875), 0.5);
  EXPECT_EQ(splash::stroke_alpha(0.5), 45);
  EXPECT_EQ(splash::hint_alpha(3.4), 0);
  EXPECT_EQ(splash::hint_alpha(3.7), 70);
  EXPECT_EQ(splash::hint_alpha(9), 140);
  EXPECT_EQ(splash::button_fade_ms(), 600);
  EXPECT_EQ(splash::button_top(700), 626);
}

// A splash on the heap: it deletes itself once it has finished.
QPointer<StartupSplash> started(double seconds,
                                std::optional<QRect> area = QRect(100, 80, 800, 500)) {
  auto* splash = new StartupSplash(seconds, nullptr, area);
  splash->start();
  return splash;
}

void at(StartupSplash& splash, double t) {
  splash.timeline()->setCurrentTime(static_cast<int>(t * 1000 + 0.5));
}

TEST(StartupSplashTest, TheButtonFadesInAtItsTimeAndTheTimelineWaitsAtItsEnd) {
  QPointer<StartupSplash> splash = started(3.6);
  EXPECT_TRUE(splash->isVisible());
  EXPECT_EQ(splash->geometry(), QRect(100, 80, 800, 500));
  EXPECT_EQ(splash->windowTitle(), "Quillet");
  EXPECT_TRUE(splash->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(splash->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(splash->timeline()->duration(), 3600);
  EXPECT_EQ(splash->button()->text(), "开始使用");
  EXPECT_EQ(splash->button()->focusPolicy(), Qt::NoFocus);

  at(*splash, 2.799);
  EXPECT_DOUBLE_EQ(splash->time(), 2.799);
  EXPECT_TRUE(splash->button()->isHidden());
  at(*splash, 2.8);
  EXPECT_FALSE(splash->button()->isHidden());
  EXPECT_EQ(splash->button_fade()->state(), QAbstractAnimation::Running);
  EXPECT_DOUBLE_EQ(splash->button_opacity(), 0);
  splash->button_fade()->setCurrentTime(300);  // half way, easing out cubically
  EXPECT_NEAR(splash->button_opacity(), 0.875, 1e-6);
  // Centred, its top at 0.895 of the height, laid out again on a resize.
  EXPECT_EQ(splash->button()->y(), 447);
  EXPECT_EQ(splash->button()->x(), (800 - splash->button()->width()) / 2);
  splash->resize(1000, 600);
  EXPECT_EQ(splash->button()->y(), 537);
  EXPECT_EQ(splash->button()->x(), (1000 - splash->button()->width()) / 2);

  at(*splash, 3.6);
  EXPECT_EQ(splash->timeline()->state(), QAbstractAnimation::Stopped);
  EXPECT_DOUBLE_EQ(splash->time(), 3.6);
  EXPECT_DOUBLE_EQ(splash->button_opacity(), 1);
  EXPECT_TRUE(splash->isVisible());  // waiting for the user
  EXPECT_FALSE(splash->is_closed());
  delete splash.data();
}

TEST(StartupSplashTest, TheLengthOnlyMovesTheEndOfTheTimeline) {
  {
    // Six seconds: the same fades at the same times, then the hint, then the end.
    QPointer<StartupSplash> splash = started(6);
    EXPECT_EQ(splash->timeline()->duration(), 6000);
    at(*splash, 2.8);
    EXPECT_FALSE(splash->button()->isHidden());
    splash->button_fade()->setCurrentTime(600);
    EXPECT_DOUBLE_EQ(splash->button_opacity(), 1);
    at(*splash, 4.0);
    EXPECT_EQ(splash::hint_alpha(splash->time()), 140);
    EXPECT_EQ(splash->timeline()->state(), QAbstractAnimation::Running);
    at(*splash, 6.0);
    EXPECT_EQ(splash->timeline()->state(), QAbstractAnimation::Stopped);
    delete splash.data();
  }
  {
    // Two seconds: the title stays as far as it got, the button comes at once, whole.
    QPointer<StartupSplash> splash = started(2);
    at(*splash, 1.5);
    EXPECT_TRUE(splash->button()->isHidden());
    at(*splash, 2.0);
    EXPECT_NEAR(splash::title_appear(splash->time()), 0.684, 0.001);
    EXPECT_FALSE(splash->button()->isHidden());
    EXPECT_DOUBLE_EQ(splash->button_opacity(), 1);
    EXPECT_NE(splash->button_fade()->state(), QAbstractAnimation::Running);
    delete splash.data();
  }
  {
    // Three seconds: the button's fade is cut short by the end, not left to
    // pull the button back below full opacity.
    QPointer<StartupSplash> splash = started(3);
    at(*splash, 2.9);
    splash->button_fade()->setCurrentTime(100);
    at(*splash, 3.0);
    EXPECT_DOUBLE_EQ(splash->button_opacity(), 1);
    EXPECT_NE(splash->button_fade()->state(), QAbstractAnimation::Running);
    delete splash.data();
  }
  EXPECT_DOUBLE_EQ(StartupSplash(0.5).seconds(), 1.2);
  EXPECT_EQ(StartupSplash(0.5).timeline()->duration(), 1200);
  EXPECT_DOUBLE_EQ(StartupSplash(1e12).seconds(), kStartupMaximumSeconds);
}

TEST(StartupSplashTest, WithoutTheWindowsAreaItCoversTheScreen) {
  QPointer<StartupSplash> splash = started(3.6, std::nullopt);
  EXPECT_TRUE(splash->windowState() & Qt::WindowFullScreen);
  delete splash.data();
}

TEST(StartupSplashTest, TheTitleAndHintArePaintedAsTheyFadeIn) {
  QPointer<StartupSplash> splash = started(3.6, QRect(0, 0, 640, 400));
  auto frame = [&] {
    QImage image(splash->size(), QImage::Format_RGB32);
    splash->render(&image);
    return image;
  };
  auto changed = [](const QImage& a, const QImage& b, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        count += a.pixel(x, y) != b.pixel(x, y);
    return count;
  };
  const splash::TitleLayout layout = splash::title_layout(640, 400, 7);
  const QRect title = layout.character_rect(0).united(layout.character_rect(6)).toRect();
  const QRect hint(480, 366, 130, 22);  // the hint's right end, clear of the button
  const QRect corner(0, 0, 200, 200);
  const QImage start = frame();
  at(*splash, 2.0);
  const QImage middle = frame();
  EXPECT_GT(changed(start, middle, title), 100);
  EXPECT_EQ(changed(start, middle, hint), 0);
  at(*splash, 3.6);
  const QImage end = frame();
  EXPECT_GT(changed(middle, end, title), 100);  // the later characters and the seal
  EXPECT_GT(changed(middle, end, hint), 20);
  EXPECT_EQ(changed(start, end, corner), 0);
  delete splash.data();
}

struct Dismissal {
  const char* name;
  std::function<void(StartupSplash&)> act;
};

TEST(StartupSplashTest, EveryDismissalShowsTheWindowAndFinishesOnce) {
  const Dismissal dismissals[] = {
      {"Escape at 0.3 s", [](StartupSplash& s) { QTest::keyClick(&s, Qt::Key_Escape); }},
      {"Space", [](StartupSplash& s) { QTest::keyClick(&s, Qt::Key_Space); }},
      {"Return", [](StartupSplash& s) { QTest::keyClick(&s, Qt::Key_Return); }},
      {"Enter", [](StartupSplash& s) { QTest::keyClick(&s, Qt::Key_Enter); }},
      {"a click anywhere", [](StartupSplash& s) { QTest::mouseClick(&s, Qt::LeftButton); }},
      {"the button",
       [](StartupSplash& s) {
         at(s, 3.6);
         QTest::mouseClick(s.button(), Qt::LeftButton);
       }},
      // Alt+F4 or the window system closing it.
      {"closing it", [](StartupSplash& s) { s.close(); }},
  };
  for (const auto& dismissal : dismissals) {
    SCOPED_TRACE(dismissal.name);
    QWidget window;
    window.setGeometry(60, 40, 900, 600);
    QApplication& app = *qApp;
    app.setQuitOnLastWindowClosed(true);
    QPointer<StartupSplash> splash = show_startup(app, window, true, 3.6);
    ASSERT_TRUE(splash);
    QSignalSpy finished(splash.data(), &StartupSplash::finished);
    EXPECT_EQ(splash->geometry(), QRect(60, 40, 900, 600));
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(app.quitOnLastWindowClosed());
    at(*splash, 0.3);
    QTest::keyClick(splash.data(), Qt::Key_A);  // other keys do nothing
    EXPECT_FALSE(window.isVisible());

    dismissal.act(*splash);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(splash->isVisible());
    EXPECT_TRUE(app.quitOnLastWindowClosed());
    splash->finish();
    QTest::keyClick(splash.data(), Qt::Key_Escape);
    EXPECT_EQ(finished.count(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(splash.isNull());
  }
}

TEST(StartupSplashTest, SwitchedOffTheWindowShowsAtOnce) {
  QWidget window;
  EXPECT_EQ(show_startup(*qApp, window, false, 3.6), nullptr);
  EXPECT_TRUE(window.isVisible());
}

}  // namespace
}  // namespace quillet::ui
