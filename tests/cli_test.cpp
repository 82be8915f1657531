#include <gtest/gtest.h>

#include <filesystem>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "cli/cli_app.h"
#include "cli/script_options.h"
#include "sim_session.h"
#include "support/fake_runner.h"
#include "support/png_fixtures.h"
#include "support/print_capture.h"
#include "utils/resource_path.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;
using testing::FakeRunner;
using testing::PrintCapture;
using Lines = std::vector<std::string>;

struct Cli {
  std::shared_ptr<FakeRunner> runner = std::make_shared<FakeRunner>();
  Runtime runtime{runner, std::make_shared<VirtualClock>()};

  int run(const Lines& args) {
    std::string error;
    auto options = cli::parse_cli_options(args, error);
    if (!options)
      return -100;
    return cli::run_command(*options, runtime);
  }
};

TEST(CliTest, OptionsAndErrors) {
  std::string error;
  auto options =
      cli::parse_cli_options({"--adb", "/x/adb", "--device", "D", "tap", "1", "2"}, error);
  ASSERT_TRUE(options);
  EXPECT_EQ(options->adb_path, "/x/adb");
  EXPECT_EQ(options->device_id, std::string("D"));
  EXPECT_EQ(options->command, "tap");
  EXPECT_EQ(options->arguments, (Lines{"1", "2"}));
  for (const Lines& bad : {Lines{}, Lines{"--adb"}, Lines{"--bogus", "x", "devices"},
                           Lines{"--device", "a", "--sim", "b", "devices"}}) {
    EXPECT_FALSE(cli::parse_cli_options(bad, error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(CliTest, DevicesPrintsSerialsAndExitsZeroEvenWhenEmpty) {
  Cli cli;
  cli.runner->answer("adb devices",
                     FakeRunner::exited(0, "List of devices attached\nA\tdevice\nB\tdevice\n"));
  PrintCapture printed;
  EXPECT_EQ(cli.run({"devices"}), 0);
  EXPECT_EQ(printed.lines(), (Lines{"A", "B"}));
  Cli empty;
  empty.runner->fallback = FakeRunner::exited(0, "List of devices attached\n\n");
  EXPECT_EQ(empty.run({"devices"}), 0);
  // No answer from adb is no list: the exit status says so.
  for (const ProcessResult& failure : {FakeRunner::exited(1, "", "cannot connect"),
                                       FakeRunner::not_started(), FakeRunner::timed_out(30)}) {
    Cli failing;
    failing.runner->fallback = failure;
    EXPECT_EQ(failing.run({"devices"}), 1);
  }
}

TEST(CliTest, CoordinatesMustBeShortDecimalNumbers) {
  // Ten thousand digits overflowed a pattern matcher's stack once.
  const std::string huge(10'000, '9');
  for (const std::string& bad : {huge, std::string("1e3"), std::string("-"), std::string("1."),
                                 std::string(".5"), std::string("+1"), std::string("1 "),
                                 std::string(""), std::string("--1"), std::string(33, '1')}) {
    Cli cli;
    PrintCapture printed;
    EXPECT_EQ(cli.run({"tap", bad, "1"}), 2) << bad;
    EXPECT_TRUE(cli.runner->calls.empty());
  }
  for (const std::string& good : {std::string("-12.50"), std::string(32, '1'), std::string("0")}) {
    Cli cli;
    EXPECT_EQ(cli.run({"tap", good, "1"}), 0) << good;
    EXPECT_EQ(cli.runner->calls.at(0).at(4), good);
  }
}

TEST(CliTest, InputCommandsPassArgumentsThrough) {
  struct Case {
    Lines args;
    std::string command;
  };
  std::vector<Case> cases = {
      {{"tap", "640", "360.5"}, "adb -s D shell input tap 640 360.5"},
      {{"swipe", "1", "2", "3", "4"}, "adb -s D shell input swipe 1 2 3 4 500"},
      {{"swipe", "1", "2", "3", "4", "900"}, "adb -s D shell input swipe 1 2 3 4 900"},
      {{"key", "66"}, "adb -s D shell input keyevent 66"},
  };
  for (const auto& c : cases) {
    Cli cli;
    Lines args{"--device", "D"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(cli.run(args), 0);
    EXPECT_EQ(cli.runner->joined_calls(), Lines{c.command});
  }
  Cli bad;
  PrintCapture printed;
  EXPECT_EQ(bad.run({"tap", "1", "x"}), 2);
  EXPECT_EQ(bad.run({"swipe", "1"}), 2);
  EXPECT_TRUE(bad.runner->calls.empty());
  Cli failing;
  failing.runner->fallback = FakeRunner::exited(1);
  EXPECT_EQ(failing.run({"tap", "1", "2"}), 1);
}

TEST(CliTest, ScreenshotWritesPngOrNothing) {
  const fs::path file = fs::temp_directory_path() / "quillet-cli-shot.png";
  fs::remove(file);
  Cli cli;
  cv::Mat bgra = testing::noise_image(20, 10, 4, 3);
  cli.runner->fallback = FakeRunner::exited(0, testing::encode_png(bgra));
  PrintCapture printed;
  EXPECT_EQ(cli.run({"screenshot", file.string()}), 0);
  cv::Mat written = cv::imread(file.string(), cv::IMREAD_UNCHANGED);
  EXPECT_EQ(cv::norm(written, bgra, cv::NORM_INF), 0);
  fs::remove(file);

  Cli failing;
  failing.runner->fallback = FakeRunner::exited(1, "", "no devices/emulators found");
  EXPECT_EQ(failing.run({"screenshot", file.string()}), 1);
  EXPECT_FALSE(fs::exists(file));
}

TEST(CliTest, MatchPrintsOneJsonLine) {
  const fs::path dir = fs::temp_directory_path() / "quillet-cli-match";
  fs::create_directories(dir);
  cv::Mat frame = testing::noise_image(200, 100, 3, 4);
  cv::GaussianBlur(frame, frame, cv::Size(0, 0), 2);
  cv::imwrite((dir / "t.png").string(), frame(cv::Rect(50, 40, 21, 11)).clone());
  cv::imwrite((dir / "frame.png").string(), frame);

  Cli cli;
  PrintCapture printed;
  EXPECT_EQ(
      cli.run({"match", dir.string(), "t.png", "0.9", "--image", (dir / "frame.png").string()}), 0);
  ASSERT_EQ(printed.lines().size(), 1u);
  const std::string line = printed.lines()[0];
  EXPECT_EQ(line.rfind("{\"found\": true, \"center\": [60, 45], \"top_left\": [50, 40], "
                       "\"bottom_right\": [71, 51], \"confidence\": ",
                       0),
            0u)
      << line;

  printed.clear();
  EXPECT_EQ(
      cli.run({"match", dir.string(), "missing.png", "--image", (dir / "frame.png").string()}), 0);
  EXPECT_EQ(printed.lines().back(), "{\"found\": false}");
  EXPECT_EQ(printed.count_prefix("加载模板失败: "), 1u);

  printed.clear();
  EXPECT_EQ(cli.run({"match", dir.string(), "t.png", "0.95", "--all", "--image",
                     (dir / "frame.png").string()}),
            0);
  EXPECT_EQ(printed.lines().back().rfind("[{\"found\": true, \"center\": [60, 45]", 0), 0u);

  // Without --image the frame comes from a capture of the device.
  Cli device;
  cv::Mat bgra;
  cv::cvtColor(frame, bgra, cv::COLOR_BGR2BGRA);
  device.runner->fallback = FakeRunner::exited(0, testing::encode_png(bgra));
  printed.clear();
  EXPECT_EQ(device.run({"match", dir.string(), "t.png"}), 0);
  EXPECT_EQ(device.runner->joined_calls(), Lines{"adb shell screencap -p"});
  EXPECT_EQ(printed.lines().back().rfind("{\"found\": true, \"center\": [60, 45]", 0), 0u);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace quillet

namespace quillet {
namespace {

TEST(CliSimTest, ScreenshotOfTheDemoWritesItsFirstScreen) {
  const std::string demo = get_resource_path("sim/scenarios/demo.json");
  const fs::path file = fs::temp_directory_path() / "quillet-cli-demo.png";
  fs::remove(file);
  testing::PrintCapture printed;
  EXPECT_EQ(cli::run_cli({"--sim", demo, "screenshot", file.string()}), 0);
  cv::Mat written = cv::imread(file.string(), cv::IMREAD_COLOR);
  auto session = sim::make_sim_session_from_file(demo);
  EXPECT_EQ(cv::norm(written, session.device->screen(), cv::NORM_INF), 0);
  fs::remove(file);

  printed.clear();
  EXPECT_EQ(cli::run_cli({"--sim", demo, "devices"}), 0);
  EXPECT_EQ(printed.lines(), std::vector<std::string>{"emulator-5554"});
  EXPECT_EQ(cli::run_cli({"--sim", "/no/such/scenario.json", "devices"}), 2);
  EXPECT_EQ(printed.count_prefix("无法加载模拟场景: "), 1u);
}

}  // namespace
}  // namespace quillet

namespace quillet {
namespace {

TEST(CliRunTest, ArenaRunsToItsLimitOnTheSimulatedDevice) {
  const std::string demo = get_resource_path("sim/scenarios/demo.json");
  testing::PrintCapture printed;
  EXPECT_EQ(cli::run_cli({"--sim", demo, "run", "arena", "max_matches=1", "battle_mode=rank",
                          "selected_ninjas=ninjia_1001.png,ninjia_1002.png", "advanced_mode=true"}),
            0);
  EXPECT_TRUE(printed.contains("已达到参与场数上限 (1场)，停止脚本"));
  EXPECT_TRUE(printed.contains("识别到 带土 技能图标，置信度: 1.00"));
  EXPECT_EQ(printed.lines().back(), "竞技场自动战斗脚本已停止");
  for (const char* bad : {"max_matches=x", "colour=red", "advanced_mode=yes", "max_matches"}) {
    EXPECT_EQ(cli::run_cli({"--sim", demo, "run", "arena", bad}), 2) << bad;
  }
  EXPECT_EQ(cli::run_cli({"--sim", demo, "run", "fishing"}), 2);
}

TEST(CliRunTest, StopAfterEndsARunAndEventsPrintsEachInput) {
  const std::string demo = get_resource_path("sim/scenarios/demo.json");
  testing::PrintCapture printed;
  EXPECT_EQ(cli::run_cli({"--sim", demo, "--events", "run", "arena", "stop_after=30"}), 0);
  EXPECT_EQ(printed.lines().back(), "竞技场自动战斗脚本已停止");
  // The demo's start button lies at (1125, 631); its tap is the first input.
  const auto lines = printed.lines();
  auto first_event = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.rfind("event ", 0) == 0;
  });
  ASSERT_NE(first_event, lines.end());
  EXPECT_EQ(first_event->rfind("event tap [", 0), 0u) << *first_event;
  EXPECT_NE(first_event->find("] on "), std::string::npos) << *first_event;
  for (const char* bad : {"stop_after=0", "stop_after=soon", "stop_after=-3"})
    EXPECT_EQ(cli::run_cli({"--sim", demo, "run", "arena", bad}), 2) << bad;
  std::string error;
  EXPECT_FALSE(cli::parse_cli_options({"--events", "run", "arena"}, error));
}

TEST(CliRunTest, PeakTrialPrintsItsLinesAndTheEvents) {
  const std::string scenario = get_resource_path("tests/scenarios/peak_trial.json");
  testing::PrintCapture printed;
  EXPECT_EQ(
      cli::run_cli({"--sim", scenario, "--events", "run", "peak_trial", "stop_on_3_losses=true"}),
      0);
  EXPECT_TRUE(printed.contains("event tap [1115,630] on lobby"));
  EXPECT_TRUE(printed.contains("event tap [640,680] on defeat"));
  EXPECT_TRUE(printed.contains("[巅峰试炼] 结算：1胜 3负"));
  EXPECT_EQ(printed.lines().back(), "[巅峰试炼] 已停止");
}

TEST(CliRunTest, AnErrorEndingTheRunExitsNonZeroAndTheProcessGoesOn) {
  const std::string wide = get_resource_path("tests/scenarios/wide_screen.json");
  testing::PrintCapture printed;
  EXPECT_EQ(cli::run_cli({"--sim", wide, "--events", "run", "peak_trial"}), 1);
  EXPECT_EQ(printed.lines().back(), "[巅峰试炼] 已停止");
  EXPECT_EQ(printed.count_prefix("event "), 0u);
  // Bad own keys fail at construction, before any device work.
  const std::string scenario = get_resource_path("tests/scenarios/peak_trial.json");
  EXPECT_EQ(cli::run_cli({"--sim", scenario, "run", "twin_trial", "role=leader"}), 2);
  EXPECT_TRUE(printed.contains("双生试炼身份必须为队长或队员"));
  EXPECT_EQ(cli::run_cli({"--sim", scenario, "run", "attack_defense", "strategy=x"}), 2);
  EXPECT_TRUE(printed.contains("攻防特训策略必须是 rewards、daily 或 default"));
  EXPECT_EQ(cli::run_cli({"--sim", scenario, "run", "peak_trial", "role=member"}), 2);
  // The run goes on as a whole: a second one in the same process still works.
  EXPECT_EQ(cli::run_cli({"--sim", scenario, "run", "peak_trial", "stop_after=20"}), 0);
}

TEST(CliRunTest, ChampionAndSealTrialsRunWithTheirOwnKeys) {
  const std::string champion = get_resource_path("tests/scenarios/champion_trial.json");
  const std::string seal = get_resource_path("tests/scenarios/seal_trial.json");
  testing::PrintCapture printed;
  EXPECT_EQ(cli::run_cli({"--sim", champion, "--events", "run", "champion_trial", "max_matches=1"}),
            0);
  EXPECT_TRUE(printed.contains("event tap [665,403] on main"));
  EXPECT_TRUE(printed.contains("[冠军试炼] 已达到完整战斗场次目标（1 场），停止"));
  EXPECT_EQ(printed.lines().back(), "[冠军试炼] 已停止");
  EXPECT_EQ(cli::run_cli({"--sim", seal, "run", "seal_trial", "full_daily=false"}), 0);
  EXPECT_TRUE(printed.contains("[封印试炼] 日活拿满模式: 关闭"));
  EXPECT_TRUE(printed.contains("[封印试炼] 非日活模式，已完成1场战斗"));
  EXPECT_EQ(printed.lines().back(), "[封印试炼] 脚本已停止");
  EXPECT_EQ(cli::run_cli({"--sim", seal, "run", "seal_trial", "full_daily=true", "stop_after=30"}),
            0);
  EXPECT_TRUE(printed.contains("[封印试炼] 日活拿满模式: 开启"));
  // A failure that ends the champion's run exits non-zero.
  const std::string wide = get_resource_path("tests/scenarios/wide_screen.json");
  EXPECT_EQ(cli::run_cli({"--sim", wide, "run", "champion_trial"}), 1);
  EXPECT_TRUE(printed.contains("[冠军试炼] 运行失败：请将游戏分辨率设置为 1280×720"));
  for (const Lines& bad :
       {Lines{"seal_trial", "full_daily=maybe"}, Lines{"seal_trial", "max_matches=1"},
        Lines{"champion_trial", "max_matches=many"}}) {
    Lines args = {"--sim", seal, "run"};
    args.insert(args.end(), bad.begin(), bad.end());
    EXPECT_EQ(cli::run_cli(args), 2) << bad[1];
  }
}

TEST(CliRunTest, ArenaOptionsFromKeys) {
  std::string error;
  auto settings =
      cli::parse_key_values({"selected_scripts=a,b", "stop_on_wins=4", "beg_template="}, error);
  ASSERT_TRUE(settings);
  auto options = cli::arena_options_from(*settings, error);
  ASSERT_TRUE(options);
  EXPECT_EQ(options->selected_scripts, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(options->stop_on_wins, 4);
  EXPECT_FALSE(options->beg_template);
  EXPECT_FALSE(cli::parse_key_values({"a=1", "a=2"}, error));
}

}  // namespace
}  // namespace quillet
