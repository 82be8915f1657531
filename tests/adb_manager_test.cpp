#include "adb/adb_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "support/fake_runner.h"
#include "support/print_capture.h"

namespace quillet {
namespace {

using testing::FakeRunner;
using testing::PrintCapture;

struct AdbFixture {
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
  AdbFixture f;
  f.runner->answer("adb devices", FakeRunner::exited(0, "List of devices attached\nS1\tdevice\n"));
  PrintCapture printed;
  EXPECT_EQ(f.manager.get_devices(), std::vector<std::string>{"S1"});
  EXPECT_TRUE(printed.lines().empty());
  EXPECT_EQ(f.runner->joined_calls(), std::vector<std::string>{"adb devices"});
}

TEST(ADBManagerTest, GetDevicesStartsServerOnceOnFailure) {
  AdbFixture f;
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
  AdbFixture f;
  f.runner->fallback = FakeRunner::not_started();
  PrintCapture printed;
  EXPECT_TRUE(f.manager.get_devices().empty());
  auto lines = printed.lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines.back(), "启动ADB服务并获取设备列表失败: 无法启动 adb: No such file or directory");
}

TEST(ADBManagerTest, ATimeOutStopsTheListingAndTheValidationAtOnce) {
  // A hung server would hold every further step for its whole bound.
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, ProcessResult>> answers;
    std::function<bool(ADBManager&)> operation;
    std::vector<std::string> calls;
  };
  const std::string banner = "Android Debug Bridge version 1.0.41\n";
  const Case cases[] = {
      {"listing", {}, [](ADBManager& m) { return m.list_devices().has_value(); }, {"adb devices"}},
      {"listing, the server start hangs",
       {{"adb devices", FakeRunner::exited(1, "", "cannot connect")},
        {"adb start-server", FakeRunner::timed_out(60)}},
       [](ADBManager& m) { return m.list_devices().has_value(); },
       {"adb devices", "adb start-server"}},
      {"validation, the status hangs",
       {{"adb version", FakeRunner::exited(0, banner)}},
       [](ADBManager& m) { return m.validate_adb_path(); },
       {"adb version", "adb devices"}},
      {"validation, the server start hangs",
       {{"adb version", FakeRunner::exited(0, banner)},
        {"adb devices", FakeRunner::exited(1)},
        {"adb start-server", FakeRunner::timed_out(60)}},
       [](ADBManager& m) { return m.validate_adb_path(); },
       {"adb version", "adb devices", "adb start-server"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdbFixture f;
    f.runner->fallback = FakeRunner::timed_out(30);
    for (const auto& [command, result] : c.answers)
      f.runner->answer(command, result);
    PrintCapture printed;
    EXPECT_FALSE(c.operation(f.manager));
    EXPECT_EQ(f.runner->joined_calls(), c.calls);
    for (double bound : f.runner->timeouts)
      EXPECT_GT(bound, 0.0);
  }
  AdbFixture f;
  f.runner->fallback = FakeRunner::timed_out(30);
  PrintCapture printed;
  EXPECT_TRUE(f.manager.get_devices().empty());
  EXPECT_EQ(printed.lines(), std::vector<std::string>{"获取设备列表失败: 命令超时，30 秒后已终止"});
}

TEST(ADBManagerTest, ListingTellsAFailureFromNoDevice) {
  AdbFixture f;
  f.runner->answer("adb devices", FakeRunner::exited(0, "List of devices attached\n\n"));
  EXPECT_EQ(f.manager.list_devices(), std::vector<std::string>{});
  AdbFixture failing;
  failing.runner->fallback = FakeRunner::exited(1, "", "cannot connect");
  PrintCapture printed;
  EXPECT_EQ(failing.manager.list_devices(), std::nullopt);
}

TEST(ADBManagerTest, ValidateRejectsForeignVersionTextWithoutTouchingServer) {
  AdbFixture f;
  f.runner->answer("adb version", FakeRunner::exited(0, "Some Other Tool 1.0\n"));
  EXPECT_FALSE(f.manager.validate_adb_path());
  EXPECT_EQ(f.runner->joined_calls(), std::vector<std::string>{"adb version"});
}

TEST(ADBManagerTest, ValidateStartsServerOnceWhenDown) {
  AdbFixture f;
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
    AdbFixture f;
    f.runner->answer("adb version", c.version);
    f.runner->answer("adb devices", c.devices);
    EXPECT_EQ(f.manager.validate_adb_path(), c.expected);
  }
}

TEST(ADBManagerTest, ConnectAndDisconnect) {
  AdbFixture f;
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
  AdbFixture f;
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

TEST(ADBManagerTest, DevicePropertiesTakeTheShortestBrackets) {
  struct Case {
    const char* line;
    std::map<std::string, std::string> properties;
  };
  const Case cases[] = {
      {"[a]: [x]: [y]", {{"a", "x"}}},
      {"[a]]: [b]", {{"a]", "b"}}},
      {"[a]: [b] trailing", {{"a", "b"}}},
      {"x[a]: [b]", {}},
      {"[a]: [b", {}},
      {"[a]:[b]", {}},
      {"[a\r]: [b]", {}},
      {"[]: []", {{"", ""}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(parse_getprop(c.line), c.properties) << c.line;
  // A line far longer than any property; a pattern matcher that recurses per
  // character would overflow the stack here.
  const std::string value(2'000'000, 'v');
  EXPECT_EQ(parse_getprop("[big]: [" + value + "]").at("big").size(), value.size());
  EXPECT_TRUE(parse_getprop("[" + value).empty());
}

TEST(ADBManagerTest, DevicePropertiesFailureGivesEmptyMap) {
  AdbFixture f;
  f.runner->fallback = FakeRunner::exited(1, "", "device offline");
  PrintCapture printed;
  EXPECT_TRUE(f.manager.get_device_info("S").empty());
  EXPECT_TRUE(printed.contains("获取设备信息失败: 命令返回非零退出码 1: device offline"));
}

TEST(ADBManagerTest, IsDeviceConnectedLooksOnlyAtDeviceState) {
  AdbFixture f;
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
