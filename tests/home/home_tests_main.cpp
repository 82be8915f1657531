#include <gtest/gtest.h>
#include <QCoreApplication>

#include "support/loopback_guard.h"

// The services hand their results over through the event loop, and no
// request leaves loopback.
int main(int argc, char** argv) {
  qunsetenv("QLT_OFFLINE");
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  quillet::testing::install_loopback_guard();
  return RUN_ALL_TESTS();
}
