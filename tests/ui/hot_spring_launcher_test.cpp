// The hot spring's launcher: it builds its script through the window's
// services with the card's keep-the-ninjas choice, logs nothing of its own,
// and Stop reaches the newest one.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "scripts/hot_spring/hot_spring_script.h"
#include "ui/stand_in_script.h"
#include "ui/window_fixture.h"

namespace quillet::ui {
namespace {

using HotSpring = StandIn<HotSpringScript>;

class HotSpringLauncherTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    customize = [this](WindowServices& services) {
      build_doubles(services, {{"hot_spring", [this](const std::string& d, const std::string& a,
                                                     const ScriptOptions& o, const Runtime& r) {
                                  springs.push_back(std::make_shared<HotSpring>(
                                      d, a, o.flag("skip_ninja_selection"), r));
                                  return as_script(springs.back());
                                }}});
    };
  }
  void TearDown() override {
    for (const auto& spring : springs)
      spring->stop();
    MainWindowTest::TearDown();
  }

  std::vector<std::shared_ptr<HotSpring>> springs;
};

TEST_F(HotSpringLauncherTest, StartsWithTheCardsChoiceAndStopReachesTheNewest) {
  MainWindow& w = open();
  w.adb_path_input->setText("  /opt/adb ");
  for (bool skip : {false, true}) {
    w.hot_spring_skip_ninja_checkbox->setChecked(skip);
    select("日常任务", "自动泡温泉");
    w.start_script();
  }
  ASSERT_EQ(springs.size(), 2u);
  for (const auto& spring : springs)
    spring->wait_started();
  EXPECT_FALSE(springs[0]->skip_ninja_selection);
  EXPECT_TRUE(springs[1]->skip_ninja_selection);
  EXPECT_EQ(springs[1]->device_id, "emulator-5554");
  EXPECT_EQ(springs[1]->adb_path, "/opt/adb");
  EXPECT_EQ(object_of<HotSpring>(w.running_script("hot_spring")), springs[1]);
  EXPECT_EQ(log_lines(w).back(), "开始执行: 日常任务 - 自动泡温泉");

  w.stop_script();
  EXPECT_TRUE(springs[1]->was_stopped());
  EXPECT_FALSE(springs[0]->was_stopped());  // replaced: Stop reaches the newest only
  EXPECT_EQ(log_lines(w).back(), "脚本已停止");
}

}  // namespace
}  // namespace quillet::ui
