// Widget tests run on Qt's offscreen platform: no display is needed.
#include <gtest/gtest.h>
#include <QApplication>

#include "support/loopback_guard.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  // The window comes up without its update check and off the network; the
  // update tests switch the network back on for their loopback server.
  qputenv("QLT_SKIP_UPDATE_CHECK", "1");
  qputenv("QLT_OFFLINE", "1");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  quillet::testing::install_loopback_guard();
  return RUN_ALL_TESTS();
}
