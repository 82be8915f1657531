// The dreamland explorer's launcher: the rotating events' entry builds the
// script through the window's services, logs its two lines, and Stop
// reaches it.
#include <gtest/gtest.h>
#include <QLabel>

#include "scripts/dreamland/dreamland_script.h"
#include "ui/stand_in_script.h"
#include "ui/window_fixture.h"

namespace quillet::ui {
namespace {

using Dreamland = StandIn<DreamlandScript>;

class DreamlandLauncherTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    customize = [this](WindowServices& services) {
      build_doubles(services, {{"dreamland", [this](const std::string& d, const std::string& a,
                                                    const ScriptOptions&, const Runtime& r) {
                                  built.push_back(std::make_shared<Dreamland>(d, a, r));
                                  return as_script(built.back());
                                }}});
    };
  }
  void TearDown() override {
    if (window)
      window->stop_script();
    MainWindowTest::TearDown();
  }

  std::vector<std::shared_ptr<Dreamland>> built;
};

TEST_F(DreamlandLauncherTest, TheEntryStartsTheExplorerAndStopReachesIt) {
  MainWindow& w = open();
  select("轮转活动", "幻境探险");
  w.start_script();
  ASSERT_EQ(built.size(), 1u);
  built[0]->wait_started();
  EXPECT_EQ(built[0]->device_id, "emulator-5554");
  EXPECT_EQ(object_of<Dreamland>(w.running_script("dreamland")), built[0]);
  const QStringList lines = log_lines(w);
  const int begun = static_cast<int>(lines.indexOf("开始执行: 轮转活动 - 幻境探险"));
  ASSERT_GE(begun, 0);
  EXPECT_EQ(lines.mid(begun + 1), (QStringList{"开始幻境探险", "幻境探险脚本已启动"}));

  w.start_script();  // a second start replaces the first in the field
  ASSERT_EQ(built.size(), 2u);
  built[1]->wait_started();
  w.stop_script();
  EXPECT_TRUE(built[1]->was_stopped());
  EXPECT_FALSE(built[0]->was_stopped());
  built[0]->stop();
  EXPECT_EQ(w.status_pill->text(), "已停止");
}

}  // namespace
}  // namespace quillet::ui
