#include <gtest/gtest.h>
#include <QCoreApplication>

#include "home/home_records.h"

// The services hand their results over through the event loop.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  qRegisterMetaType<nlohmann::json>();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
