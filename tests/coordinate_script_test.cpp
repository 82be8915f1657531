#include "scripts/coordinate_script_executor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cli/cli_app.h"
#include "scripts/coordinate_replay.h"
#include "support/print_capture.h"
#include "support/sim_fixture.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;
using testing::PrintCapture;
using Lines = std::vector<std::string>;

// A script file written for one test, and an executor on the simulated device.
class ExecutorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("quillet-scripts-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::unique_ptr<CoordinateScriptExecutor> executor(const std::string& json,
                                                     const std::string& scene = "main_a") {
    std::ofstream(dir_ / "scripts.json") << json;
    session_ = testing::session_at("main_menu.json", scene);
    auto made = std::make_unique<CoordinateScriptExecutor>("", "adb", std::nullopt, dir_.string(),
                                                           "scripts.json", session_.runtime);
    made->start();
    return made;
  }

  Lines taps() { return testing::taps_of(*session_.device); }

  fs::path dir_;
  sim::SimSession session_;
};

TEST_F(ExecutorTest, LoadingKeepsFirstPositionAndStopsAtANamelessEntry) {
  PrintCapture printed;
  auto ex = executor(R"({"scripts": [
      {"name": "a", "description": "first"},
      {"name": "b"},
      {"name": "a", "description": "second"},
      {"description": "no name"},
      {"name": "c"}]})");
  EXPECT_EQ(ex->get_script_names(), (Lines{"a", "b"}));
  EXPECT_EQ(ex->get_script_info("a")->at("description"), "second");
  EXPECT_FALSE(ex->get_script_info("c"));
  EXPECT_EQ(printed.count_prefix("加载操作脚本失败: "), 1u);
  EXPECT_EQ(printed.count_prefix("成功加载"), 0u);

  printed.clear();
  std::ofstream(dir_ / "scripts.json") << R"({"scripts": [{"name": "x"}]})";
  ex->reload_scripts();
  EXPECT_EQ(ex->get_script_names(), Lines{"x"});
  EXPECT_EQ(printed.lines(), Lines{"成功加载 1 个操作脚本"});

  CoordinateScriptExecutor missing("", "adb", std::nullopt, dir_.string(), "absent.json",
                                   session_.runtime);
  EXPECT_EQ(printed.lines().back(), "操作脚本文件不存在: " + (dir_ / "absent.json").string());
  EXPECT_FALSE(missing.execute_script("x"));
  EXPECT_EQ(printed.lines().back(), "脚本 x 不存在");
}

TEST_F(ExecutorTest, AFileNestedTooDeeplyFailsToLoad) {
  // A million brackets inside a step: a parse or a copy that recursed per
  // level would overflow the stack.
  const std::string deep = std::string(1'000'000, '[') + std::string(1'000'000, ']');
  PrintCapture printed;
  auto ex = executor(R"({"scripts": [{"name": "a", "actions": [{"type": "click", "x": )" + deep +
                     "}]}]}");
  EXPECT_TRUE(ex->get_script_names().empty());
  EXPECT_EQ(
      printed.lines(),
      Lines{"加载操作脚本失败: [json.exception.parse_error.101] parse error: JSON 嵌套超过 64 层"});
  std::vector<std::string> names;
  std::map<std::string, CoordinateScriptExecutor::Json> scripts;
  for (const char* listed : {R"({"scripts": null})", R"({})"}) {
    read_script_table(listed, names, scripts);
    EXPECT_TRUE(names.empty() && scripts.empty()) << listed;
  }
  EXPECT_THROW(read_script_table(R"({"scripts": {"name": "a"}})", names, scripts),
               std::runtime_error);
}

TEST_F(ExecutorTest, StepsRunInOrderWithTheirLines) {
  auto ex = executor(R"({"scripts": [{"name": "s", "description": "demo", "actions": [
      {"type": "click", "x": 0, "y": 0, "description": "corner", "delay": 500},
      {"type": "click", "x": 640.5, "y": 360},
      {"type": "swipe", "start_x": 1, "start_y": 2, "end_x": 3, "end_y": 4},
      {"type": "teleport", "delay": 2000},
      {"type": "wait", "duration": 1500},
      {"type": "ensure_main_screen"}]}]})");
  PrintCapture printed;
  EXPECT_TRUE(ex->execute_script("s"));
  EXPECT_EQ(taps(), (Lines{"0,0", "640.5,360"}));
  auto events = session_.device->events();
  EXPECT_EQ(events[2].args, (Lines{"1", "2", "3", "4", "500"}));
  EXPECT_EQ(printed.lines(),
            (Lines{"开始执行脚本: s", "脚本描述: demo", "执行第 1 步: corner (click)",
                   "点击坐标: (0, 0)", "执行第 2 步:  (click)", "点击坐标: (640.5, 360)",
                   "执行第 3 步:  (swipe)", "滑动从 (1, 2) 到 (3, 4)", "执行第 4 步:  (teleport)",
                   "未知的操作类型: teleport", "执行第 5 步:  (wait)", "等待 1500 毫秒",
                   "执行第 6 步:  (ensure_main_screen)", "确保在主界面", "检测是否在主界面...",
                   "已确认主界面，置信度: 1.00", "脚本 s 执行完成"}));
  // 0.5 s delay, the unknown step's 2 s delay, the 1.5 s wait, plus device time.
  EXPECT_GE(session_.clock->monotonic(), 4.0);
  EXPECT_LT(session_.clock->monotonic(), 5.0);
}

TEST_F(ExecutorTest, MissingKeysFailTheReplay) {
  struct Case {
    std::string step;
    std::string error;
  };
  std::vector<Case> cases = {
      {R"({"type": "wait"})", "等待操作缺少持续时间参数"},
      {R"({"type": "wait", "duration": 0})", "等待操作缺少持续时间参数"},
      {R"({"type": "click", "x": 5, "y": null})", "点击操作缺少坐标参数"},
      {R"({"type": "swipe", "start_x": 1, "start_y": 2, "end_x": 3})", "滑动操作缺少坐标参数"},
      {R"({"type": "text", "text": ""})", "文本输入操作缺少文本内容"},
      {R"({"type": "navigate_to_menu"})", "导航操作缺少菜单名称"},
      {R"({"type": "wait_for_element", "png_path": ""})", "等待元素操作缺少图片路径"},
  };
  for (const auto& c : cases) {
    auto ex = executor(R"({"scripts": [{"name": "s", "actions": [)" + c.step +
                       R"(, {"type": "click", "x": 1, "y": 1}]}]})");
    PrintCapture printed;
    EXPECT_FALSE(ex->execute_script("s")) << c.step;
    EXPECT_EQ(printed.lines().back(), "执行第 1 步时出错: " + c.error);
    EXPECT_TRUE(taps().empty());
  }
  auto ex = executor(R"({"scripts": [{"name": "s", "actions": [{"x": 1}]}]})");
  PrintCapture printed;
  EXPECT_FALSE(ex->execute_script("s"));
  EXPECT_EQ(printed.lines().back(), "第 1 步: 缺少操作类型");
}

TEST_F(ExecutorTest, StopDuringALongWaitEndsAtTheNextStep) {
  auto ex = executor(R"({"scripts": [{"name": "s", "actions": [
      {"type": "wait", "duration": 10000},
      {"type": "click", "x": 1, "y": 1}]}]})");
  session_.clock->call_after(5, [&] { ex->stop(); });
  PrintCapture printed;
  EXPECT_FALSE(ex->execute_script("s"));
  EXPECT_EQ(printed.lines().back(), "执行被用户中断");
  // The wait ends within a slice of the stop instead of running to its end.
  EXPECT_GE(session_.clock->monotonic(), 5.0);
  EXPECT_LE(session_.clock->monotonic(), 5.1 + 1e-9);
  EXPECT_TRUE(taps().empty());
  // A stopped executor refuses every step.
  printed.clear();
  EXPECT_FALSE(ex->execute_script("s"));
  EXPECT_EQ(printed.lines(), (Lines{"开始执行脚本: s", "脚本描述: 无描述", "执行被用户中断"}));
}

TEST_F(ExecutorTest, ElementWaits) {
  const std::string script = R"({"scripts": [{"name": "s", "actions": [
      {"type": "wait_for_element", "png_path": "assets/templates/jjc/jjc_play_again.png",
       "click": true, "timeout": 5},
      {"type": "click", "x": 9, "y": 9}]}]})";
  std::ofstream(dir_ / "scripts.json") << script;
  auto session =
      sim::make_sim_session(sim::load_scenario_file(testing::test_scenario("element_wait.json")));
  CoordinateScriptExecutor ex("", "adb", std::nullopt, dir_.string(), "scripts.json",
                              session.runtime);
  ex.start();
  PrintCapture printed;
  EXPECT_TRUE(ex.execute_script("s"));
  EXPECT_EQ(testing::taps_of(*session.device), (Lines{"585,331", "9,9"}));
  EXPECT_TRUE(
      printed.contains("识别到元素: assets/templates/jjc/jjc_play_again.png (置信度: 1.00)"));
  EXPECT_TRUE(printed.contains("点击位置: (585, 331)"));

  // On a screen that never shows it, the wait times out and the script goes on.
  auto never = executor(script, "elsewhere");
  printed.clear();
  EXPECT_TRUE(never->execute_script("s"));
  EXPECT_TRUE(printed.contains("超时未识别到元素: assets/templates/jjc/jjc_play_again.png"));
  EXPECT_EQ(printed.lines().back(), "脚本 s 执行完成");
  EXPECT_EQ(taps(), Lines{"9,9"});
  EXPECT_NEAR(session_.clock->monotonic(), 5.0, 1.5);
}

TEST_F(ExecutorTest, QuietScriptsPrintOnlyTheirFrame) {
  auto ex = executor(R"({"scripts": [{"name": "快速BEG", "description": "quiet", "actions": [
      {"type": "click", "x": 3, "y": 4},
      {"type": "text", "text": "gg"},
      {"type": "navigate_to_menu", "menu": "招募"},
      {"type": "teleport"}]}]})");
  PrintCapture printed;
  EXPECT_TRUE(ex->execute_script("快速BEG"));
  EXPECT_EQ(
      printed.lines(),
      (Lines{"开始执行脚本: 快速BEG", "脚本描述: quiet", "ADBKeyboard 未安装，开始安装...",
             printed.lines()[3],  // the install failure names the package path
             "切换输入法失败: Unknown input method com.android.adbkeyboard/.AdbIME cannot be "
             "selected for user #0",
             "已切换到输入法: com.android.inputmethod.latin/.LatinIME", "当前菜单模式: A（默认）",
             "点击菜单「招募」坐标: (1164, 668)", "脚本 快速BEG 执行完成"}));
  EXPECT_EQ(printed.lines()[3].rfind("ADBKeyboard 安装失败: ", 0), 0u);
  EXPECT_TRUE(is_quiet_script_name("战斗中求饶"));
  EXPECT_TRUE(is_quiet_script_name("Beg-1"));
  EXPECT_FALSE(is_quiet_script_name("1手断1手"));
}

TEST_F(ExecutorTest, ReplayTaskReportsEachScript) {
  auto ex = executor(R"({"scripts": [{"name": "ok", "actions": [{"type": "click", "x": 1, "y": 2}]},
                                      {"name": "bad", "actions": [{"type": "wait"}]}]})");
  PrintCapture printed;
  EXPECT_FALSE(replay_coordinate_scripts(*ex, {"ok", "bad", "missing"}));
  EXPECT_FALSE(ex->running);
  auto lines = printed.lines();
  EXPECT_EQ(lines.front(), "开始执行坐标脚本: ok");
  EXPECT_TRUE(printed.contains("坐标脚本 ok 执行成功"));
  EXPECT_TRUE(printed.contains("坐标脚本 bad 执行失败"));
  EXPECT_TRUE(printed.contains("坐标脚本 missing 执行失败"));
  EXPECT_EQ(lines.back(), "坐标脚本调试完成");

  std::ofstream(dir_ / "cli.json")
      << R"({"scripts": [{"name": "one", "actions": [{"type": "click", "x": 7, "y": 8}]}]})";
  printed.clear();
  EXPECT_EQ(cli::run_cli({"--sim", testing::demo_scenario(), "replay", "one", "--file",
                          (dir_ / "cli.json").string()}),
            0);
  EXPECT_TRUE(printed.contains("坐标脚本 one 执行成功"));
  EXPECT_EQ(cli::run_cli({"--sim", testing::demo_scenario(), "replay", "nope"}), 1);
}

TEST(ShippedScriptsTest, NamesOtherPartsLookUpExist) {
  PrintCapture printed;
  auto session = testing::session_for(testing::demo_scenario());
  CoordinateScriptExecutor coordinate("", "adb", std::nullopt, "assets/scripts",
                                      "coordinate_scripts.json", session.runtime);
  CoordinateScriptExecutor daily("", "adb", std::nullopt, "assets/scripts", "daily_scripts.json",
                                 session.runtime);
  CoordinateScriptExecutor beg("", "adb", std::nullopt, "assets/scripts", "battle_end_scripts.json",
                               session.runtime);
  EXPECT_TRUE(coordinate.get_script_info("1手断1手"));
  EXPECT_TRUE(daily.get_script_info("押镖导航"));
  // Every beg script the picker offers can be replayed by the arena.
  ASSERT_FALSE(beg.get_script_names().empty());
  for (const auto& name : beg.get_script_names()) {
    EXPECT_TRUE(coordinate.get_script_info(name)) << name;
    EXPECT_TRUE(is_quiet_script_name(name)) << name;
  }
  for (auto* ex : {&coordinate, &daily, &beg}) {
    for (const auto& name : ex->get_script_names()) {
      EXPECT_TRUE(ex->get_script_info(name)->contains("description")) << name;
    }
  }
  EXPECT_EQ(printed.count_prefix("成功加载"), 3u);
}

}  // namespace
}  // namespace quillet
