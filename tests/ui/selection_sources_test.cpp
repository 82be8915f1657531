#include <QTemporaryDir>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "scripts/arena/ninja_list.h"
#include "support/print_capture.h"
#include "ui/main_window/selection_sources.h"

namespace quillet::ui {
namespace {

// Text nested far past any file the program ships; the parser recurses
// once per level, so reading it whole would overflow the stack.
std::string nested_deeply() {
  return std::string(1'000'000, '[') + std::string(1'000'000, ']');
}

class SelectionSourcesTest : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& text) {
    const std::string path = dir_.filePath(QString::fromStdString(name)).toStdString();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  QTemporaryDir dir_;
  testing::PrintCapture printed_;
};

TEST_F(SelectionSourcesTest, ScriptFilesNestedTooDeeplyFailLikeBrokenOnes) {
  const std::string deep =
      write("deep.json", R"({"scripts": [{"name": )" + nested_deeply() + "}]}");
  std::vector<ListEntry> scripts;
  load_coordinate_script_entries(deep, scripts);
  EXPECT_TRUE(scripts.empty());
  EXPECT_EQ(printed_.count_prefix("加载坐标脚本列表失败: "), 1u);

  EXPECT_FALSE(load_beg_template_entries(deep).has_value());
  EXPECT_EQ(printed_.count_prefix("加载求饶模板失败: "), 1u);

  const std::string good =
      write("good.json", R"({"scripts": [{"name": "开局1手奥义", "description": "d"}]})");
  load_coordinate_script_entries(good, scripts);
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_EQ(scripts[0].value.toStdString(), "开局1手奥义");
}

TEST_F(SelectionSourcesTest, ANinjaTableNestedTooDeeplyLoadsNoNames) {
  write("NinjiaID.json", R"({"list": [{"rzwyID": )" + nested_deeply() + "}]}");
  std::vector<ListEntry> ninjas;
  load_ninja_entries(dir_.path().toStdString(), ninjas);
  EXPECT_TRUE(ninjas.empty());
  EXPECT_EQ(printed_.count_prefix("加载忍者列表失败: "), 1u);

  EXPECT_TRUE(load_ninja_list(dir_.filePath("NinjiaID.json").toStdString()).empty());
  EXPECT_EQ(printed_.count_prefix("加载忍者信息失败: "), 1u);
}

}  // namespace
}  // namespace quillet::ui
