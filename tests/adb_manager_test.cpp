#include "adb/adb_manager.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/fake_runner.h"
#include "support/print_capture.h"

namespace quillet {
namespace {

using testing::FakeRunner;
using testing::PrintCapture;

struct Fixture {
  std::shared_ptr<FakeRunner> runner = std::make_shared<FakeRunner>();
  ADBManager manager{"adb", Runtime{runner, std::make_shared<SystemClock>()}};
};

struct DeviceListCase {
  const char* name;
  std::string output;
  std::vector<std::string> serials;
};

class DeviceListTest : public ::testing::TestWithParam<DeviceListCase> {};

TEST_P(DeviceListTest, KeepsOnlySerialsInDeviceState) {
  EXPECT_EQ(parse_device_list(GetParam().output), GetParam().serials);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, DeviceListTest,
    ::testing::Values(
        DeviceListCase{"header_then_states",
                       "List of devices attached\n127.0.0.1:5555\tdevice\nemulator-5556\toffline\n",
                       {"127.0.0.1:5555"}},
        DeviceListCase{
            "crlf", "List of devices attached\r\nA\tdevice\r\nB\tdevice\r\n\r\n", {"A", "B"}},
        DeviceListCase{
            "three_fields", "List of devices attached\nA\tdevice\textra\nB\tdevice\n", {"B"}},
        DeviceListCase{"empty_list", "List of devices attached\n\n", {}},
        DeviceListCase{"server_notice",
                       "* daemon not running; starting now at tcp:5037\n* daemon started "
                       "successfully\nList of devices attached\nX\tdevice\n",
                       {"X"}},
        DeviceListCase{"unauthorized_and_blank_lines",
                       "List of devices attached\n\nP\tunauthorized\n\nQ\tdevice\n",
                       {"Q"}},
        DeviceListCase{"nothing", "", {}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ADBManagerTest, GetDevicesSuccessPrintsNothing) {
  Fixture f;
  f.runner->answer("adb devices", FakeRunner::exited(0, "List of devices attached\nS1\tdevice\n"));
  PrintCapture printed;
  EXPECT_EQ(f.manager.get_devices(), std::vector<std::string>{"S1"});
  EXPECT_TRUE(printed.lines().empty());
  EXPECT_EQ(f.runner->joined_calls(), std::vector<std::string>{"adb devices"});
}

TEST(ADBManagerTest, GetDevicesStartsServerOnceOnFailure) {
  Fixture f;
  f.runner->answer("adb devices", FakeRunner::exited(1, "", "cannot connect to daemon"));
  f.runner->answer("adb devices", FakeRunner::exited(0, "List of devices attached\nS1\tdevice\n"));
  PrintCapture printed;
  EXPECT_EQ(f.manager.get_devices(), std::vector<std::string>{"S1"});
  EXPECT_EQ(f.runner->joined_calls(),
            (std::vector<std::string>{"adb devices", "adb start-server", "adb devices"}));
  EXPECT_EQ(printed.lines(), (std::vector<std::string>{
                                 "获取设备列表失败: 命令返回非零退出码 1: cannot connect to daemon",
                                 "尝试启动ADB服务...", "ADB服务已启动，再次尝试获取设备列表...",
                                 "重试后获取到 1 个设备"}));
}

TEST(ADBManagerTest, GetDevicesGivesEmptyListWhenRetryFails) {
  Fixture f;
  f.runner->fallback = FakeRunner::not_started();
  PrintCapture printed;
  EXPECT_TRUE(f.manager.get_devices().empty());
  auto lines = printed.lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines.back(), "启动ADB服务并获取设备列表失败: 无法启动 adb: No such file or directory");
}

TEST(ADBManagerTest, TimedOutListingTakesFailurePathWithItsBound) {
  Fixture f;
  f.runner->fallback = FakeRunner::timed_out(30);
  PrintCapture printed;
  EXPECT_TRUE(f.manager.get_devices().empty());
  EXPECT_EQ(printed.lines().front(), "获取设备列表失败: 命令超时，30 秒后已终止");
  for (double bound : f.runner->timeouts)
    EXPECT_GT(bound, 0.0);
}

TEST(ADBManagerTest, ValidateRejectsForeignVersionTextWithoutTouchingServer) {
  Fixture f;
  f.runner->answer("adb version", FakeRunner::exited(0, "Some Other Tool 1.0\n"));
  EXPECT_FALSE(f.manager.validate_adb_path());
  EXPECT_EQ(f.runner->joined_calls(), std::vector<std::string>{"adb version"});
}

TEST(ADBManagerTest, ValidateStartsServerOnceWhenDown) {
  Fixture f;
  f.runner->answer("adb version",
                   FakeRunner::exited(0, "Android Debug Bridge version 1.0.41\nVersion 29.0.6\n"));
  f.runner->answer("adb devices", FakeRunner::exited(1));
  f.runner->answer("adb devices", FakeRunner::exited(0, "List of devices attached\n"));
  EXPECT_TRUE(f.manager.validate_adb_path());
  EXPECT_EQ(
      f.runner->joined_calls(),
      (std::vector<std::string>{"adb version", "adb devices", "adb start-server", "adb devices"}));
}

TEST(ADBManagerTest, ValidateTable) {
  struct Case {
    ProcessResult version;
    ProcessResult devices;
    bool expected;
  };
  const std::string banner = "Android Debug Bridge version 1.0.41\n";
  std::vector<Case> cases = {
      {FakeRunner::exited(0, banner), FakeRunner::exited(0), true},
      {FakeRunner::exited(1, banner), FakeRunner::exited(0), false},
      {FakeRunner::not_started(), FakeRunner::exited(0), false},
      {FakeRunner::exited(0, banner), FakeRunner::exited(1), false},
  };
  for (const auto& c : cases) {
    Fixture f;
    f.runner->answer("adb version", c.version);
    f.runner->answer("adb devices", c.devices);
    EXPECT_EQ(f.manager.validate_adb_path(), c.expected);
  }
}

TEST(ADBManagerTest, ConnectAndDisconnect) {
  Fixture f;
  f.runner->answer("adb connect 127.0.0.1:7555",
                   FakeRunner::exited(0, "already connected to 127.0.0.1:7555\n"));
  f.runner->answer("adb connect 10.0.0.9:5555",
                   FakeRunner::exited(0, "failed to connect to '10.0.0.9:5555'\n"));
  f.runner->answer("adb disconnect X", FakeRunner::exited(1, "", "no such device 'X'"));
  PrintCapture printed;
  EXPECT_TRUE(f.manager.connect("127.0.0.1:7555"));
  EXPECT_FALSE(f.manager.connect("10.0.0.9:5555"));
  EXPECT_FALSE(f.manager.disconnect("X"));
  EXPECT_TRUE(printed.contains("断开连接失败: 命令返回非零退出码 1: no such device 'X'"));
}

TEST(ADBManagerTest, DevicePropertiesParsedFromGetprop) {
  Fixture f;
  f.runner->answer("adb -s S shell getprop", FakeRunner::exited(0,
                                                                "[ro.product.model]: [Pixel]\r\n"
                                                                "[multi.line]: [first\r\n"
                                                                "second]\r\n"
                                                                "garbage line\r\n"
                                                                "[ro.product.model]: [Later]\r\n"
                                                                "[empty]: []\r\n"));
  auto properties = f.manager.get_device_info("S");
  EXPECT_EQ(properties.at("ro.product.model"), "Later");
  EXPECT_EQ(properties.at("empty"), "");
  EXPECT_EQ(properties.count("multi.line"), 0u);
  EXPECT_EQ(properties.size(), 2u);
}

TEST(ADBManagerTest, DevicePropertiesFailureGivesEmptyMap) {
  Fixture f;
  f.runner->fallback = FakeRunner::exited(1, "", "device offline");
  PrintCapture printed;
  EXPECT_TRUE(f.manager.get_device_info("S").empty());
  EXPECT_TRUE(printed.contains("获取设备信息失败: 命令返回非零退出码 1: device offline"));
}

TEST(ADBManagerTest, IsDeviceConnectedLooksOnlyAtDeviceState) {
  Fixture f;
  f.runner->answer("adb devices",
                   FakeRunner::exited(0, "List of devices attached\nA\tdevice\nB\toffline\n"));
  EXPECT_TRUE(f.manager.is_device_connected("A"));
  EXPECT_FALSE(f.manager.is_device_connected("B"));
}

TEST(ADBManagerTest, RealMissingAdbFailsCleanly) {
  ADBManager manager("/nonexistent/adb-binary");
  PrintCapture printed;
  EXPECT_FALSE(manager.validate_adb_path());
  EXPECT_FALSE(manager.check_adb_server_status());
  EXPECT_TRUE(manager.get_devices().empty());
  EXPECT_EQ(printed.count_prefix("启动ADB服务并获取设备列表失败: "), 1u);
}

}  // namespace
}  // namespace quillet
