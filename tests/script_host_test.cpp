#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "scripts/common/script_host.h"
#include "support/print_capture.h"

namespace quillet {
namespace {

TEST(ScriptHostTest, AnErrorLeavingTheBodyEndsOnlyItsWorker) {
  testing::PrintCapture printed;
  std::optional<std::string> failed;
  std::optional<std::string> finished = std::string("not run");
  bool ran = false;
  std::thread([&] {
    failed = run_script_body([] { throw std::runtime_error("请将游戏分辨率设置为1280×720"); });
  }).join();
  std::thread([&] { finished = run_script_body([&] { ran = true; }); }).join();
  EXPECT_EQ(failed, std::string("请将游戏分辨率设置为1280×720"));
  EXPECT_TRUE(ran);
  EXPECT_FALSE(finished);
  // The error goes to the error stream, never through the print sink.
  EXPECT_TRUE(printed.lines().empty());
  EXPECT_EQ(run_script_body([] { throw 7; }), std::string("unknown error"));
}

}  // namespace
}  // namespace quillet
