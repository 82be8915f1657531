// `quillet-cli templates` over the simulated device: cut from its screen,
// test, list, reset, and a pack carried into a clean installation and used
// by a run there.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <opencv2/imgcodecs.hpp>

#include "cli/cli_app.h"
#include "image_recognition/user_templates.h"
#include "support/file_tree.h"
#include "support/print_capture.h"
#include "support/temp_dir.h"
#include "templates/template_catalogue.h"
#include "utils/resource_path.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using testing::PrintCapture;

const std::string kDemo = get_resource_path("sim/scenarios/demo.json");

// The command line on the demo's simulated device with a user folder of its own.
struct TemplatesCli {
  testing::TempDir dir;
  std::string user = dir.file("install/user_templates");

  int run(Lines args, const std::string& folder = {}) {
    Lines line = {"--sim", kDemo, "--templates", folder.empty() ? user : folder};
    line.insert(line.end(), args.begin(), args.end());
    return cli::run_cli(line);
  }
  TemplateFolders folders() const { return {get_resource_path("assets/templates"), user}; }
};

size_t with_prefix(PrintCapture& printed, const std::string& prefix) {
  return printed.count_prefix(prefix);
}

TEST(CliTemplates, ACutFromTheLiveScreenIsTestedListedAndReset) {
  TemplatesCli cli;
  PrintCapture printed;
  // The demo's start button: its sprite at (1040, 600), 170x62.
  ASSERT_EQ(cli.run({"templates", "cut", "jjc/jjc_play_start.png", "1040", "600", "170", "62"}), 0);
  EXPECT_TRUE(printed.contains("已保存自定义模板: jjc/jjc_play_start.png (1040, 600, 170, 62)"));
  EXPECT_TRUE(is_custom_template(cli.folders(), "jjc/jjc_play_start.png"));

  printed.clear();
  EXPECT_EQ(cli.run({"templates", "test", "jjc/jjc_play_start.png"}), 0);
  EXPECT_EQ(printed.lines().back(),
            "模板 jjc/jjc_play_start.png（自定义）: 得分 1.0000，位置 (1040, 600, 170, 62)，阈值 "
            "0.7000，通过");

  printed.clear();
  EXPECT_EQ(cli.run({"templates", "list", "--custom"}), 0);
  EXPECT_EQ(printed.lines(), Lines{"jjc/jjc_play_start.png"});
  printed.clear();
  EXPECT_EQ(cli.run({"templates", "list"}), 0);
  const size_t total = template_catalogue().size();
  EXPECT_EQ(printed.lines().size(), total + 1);
  EXPECT_TRUE(printed.contains("jjc/jjc_play_start.png  自定义"));
  EXPECT_TRUE(printed.contains("jjc/jjc_ready.png  内置"));
  EXPECT_EQ(printed.lines().back(), "已自定义 1 / " + std::to_string(total));

  printed.clear();
  EXPECT_EQ(cli.run({"templates", "reset", "jjc/jjc_play_start.png"}), 0);
  EXPECT_EQ(with_prefix(printed, "已恢复内置模板: jjc/jjc_play_start.png（原自定义模板已备份到: "),
            1u);
  EXPECT_FALSE(is_custom_template(cli.folders(), "jjc/jjc_play_start.png"));
  EXPECT_EQ(testing::tree_of(cli.dir.path() / "install/user_templates_backup").size(), 1u);
}

TEST(CliTemplates, TestOnAPictureWarnsOfARivalPlace) {
  TemplatesCli cli;
  // The demo's screen with the start button pasted a second time.
  ASSERT_EQ(cli.run({"screenshot", cli.dir.file("screen.png")}), 0);
  cv::Mat screen = cv::imread(cli.dir.file("screen.png"), cv::IMREAD_COLOR);
  screen(cv::Rect(1040, 600, 170, 62)).copyTo(screen(cv::Rect(100, 300, 170, 62)));
  ASSERT_TRUE(cv::imwrite(cli.dir.file("two.png"), screen));
  PrintCapture printed;
  EXPECT_EQ(
      cli.run({"templates", "test", "jjc/jjc_play_start.png", "--image", cli.dir.file("two.png")}),
      0);
  EXPECT_EQ(with_prefix(printed, "模板 jjc/jjc_play_start.png（内置）: 得分 1.0000"), 1u);
  EXPECT_EQ(with_prefix(printed, "警告: 同一画面的另一处 "), 1u) << printed.lines().back();
}

struct RefusedCut {
  Lines args;
  const char* line_part;
};

TEST(CliTemplates, CutsThatCannotServeTheirScriptAreRefusedAndNothingIsWritten) {
  const RefusedCut cases[] = {
      {{"jjc/none.png", "0", "0", "10", "10"}, "未知模板: jjc/none.png"},
      {{"jjc/jjc_ready.png", "1200", "700", "100", "40"}, "超出截图范围"},
      {{"jjc/jjc_ready.png", "0", "0", "0", "40"}, "必须大于 0"},
      {{"jjc/jjc_first.png", "500", "300", "60", "60"}, "须能放入 50×270"},
  };
  for (const RefusedCut& refused : cases) {
    TemplatesCli cli;
    PrintCapture printed;
    Lines args = {"templates", "cut"};
    args.insert(args.end(), refused.args.begin(), refused.args.end());
    EXPECT_EQ(cli.run(args), 1) << refused.line_part;
    const Lines lines = printed.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(refused.line_part) != std::string::npos;
    })) << refused.line_part;
    EXPECT_FALSE(fs::exists(cli.user)) << refused.line_part;
  }
  TemplatesCli cli;
  // Templates are matched at one scale: a picture of another size is refused.
  ASSERT_TRUE(
      cv::imwrite(cli.dir.file("small.png"), cv::Mat(360, 640, CV_8UC3, cv::Scalar(9, 9, 9))));
  PrintCapture printed;
  EXPECT_EQ(cli.run({"templates", "cut", "jjc/jjc_ready.png", "0", "0", "10", "10", "--image",
                     cli.dir.file("small.png")}),
            1);
  EXPECT_EQ(printed.lines().back(), "截图尺寸为 640×360，模板须从 1280×720 的截图中裁剪");
  EXPECT_FALSE(fs::exists(cli.user));
  EXPECT_EQ(cli.run({"templates", "cut", "jjc/jjc_ready.png", "1", "2", "3"}), 2);
  EXPECT_EQ(cli.run({"templates", "bake"}), 2);
}

TEST(CliTemplates, APackIsExportedImportedIntoACleanInstallationAndUsedByItsRun) {
  TemplatesCli cli;
  // A start button cut five pixels wider on the left: its centre, which the
  // arena taps, lies 5/2 pixels left of the shipped one's (1125, 631).
  ASSERT_EQ(cli.run({"templates", "cut", "jjc/jjc_play_start.png", "1035", "600", "175", "62"}), 0);
  {
    PrintCapture matched;  // `match` looks at the user's file too, and prints only its JSON
    ASSERT_EQ(cli.run({"match", "assets/templates/jjc", "jjc_play_start.png", "0.7"}), 0);
    ASSERT_EQ(matched.lines().size(), 1u);
    EXPECT_NE(matched.lines()[0].find("\"top_left\": [1035, 600]"), std::string::npos)
        << matched.lines()[0];
  }
  const std::string pack = cli.dir.file("真机模板.zip");
  ASSERT_EQ(cli.run({"templates", "export", pack, "--name", "真机", "--note", "1280×720"}), 0);

  const std::string clean = cli.dir.file("clean/user_templates");
  PrintCapture printed;
  ASSERT_EQ(cli.run({"templates", "import", pack, "--dry-run"}, clean), 0);
  EXPECT_TRUE(printed.contains("将新增: jjc/jjc_play_start.png"));
  EXPECT_FALSE(fs::exists(clean)) << "a dry run writes nothing";
  ASSERT_EQ(cli.run({"templates", "import", pack}, clean), 0);
  EXPECT_TRUE(printed.contains("模板包 真机（1280×720）: 替换 0 个，新增 1 个"));
  EXPECT_EQ(testing::tree_of(clean), testing::tree_of(cli.user));

  printed.clear();
  ASSERT_EQ(cli.run({"--events", "run", "arena", "stop_after=30"}, clean), 0);
  const Lines lines = printed.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "[模板] jjc: 使用 1 个自定义模板");
  auto first_tap = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.rfind("event tap [", 0) == 0;
  });
  ASSERT_NE(first_tap, lines.end());
  EXPECT_EQ(first_tap->rfind("event tap [1122,631]", 0), 0u) << *first_tap;
}

}  // namespace
}  // namespace quillet
