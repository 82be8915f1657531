// The daily chores' launchers: each builds its script through the window's
// services with its card's settings, logs nothing of its own, and Stop
// reaches every one of them.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "scripts/daily/alliance_script.h"
#include "scripts/daily/sa_script.h"
#include "scripts/daily/yabiao_script.h"
#include "ui/stand_in_script.h"
#include "ui/window_fixture.h"

namespace quillet::ui {
namespace {

using Alliance = StandIn<AllianceScript>;
using Yabiao = StandIn<YabiaoScript>;
using Sa = StandIn<SaScript>;

class DailyLaunchersTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    customize = [this](WindowServices& services) {
      build_doubles(services,
                    {{"alliance",
                      [this](const std::string& d, const std::string& a, const ScriptOptions&,
                             const Runtime& r) {
                        alliances.push_back(std::make_shared<Alliance>(d, a, std::nullopt, r));
                        return as_script(alliances.back());
                      }},
                     {"yabiao",
                      [this](const std::string& d, const std::string& a, const ScriptOptions& o,
                             const Runtime& r) {
                        const auto password = o.text("tow_password");
                        passwords.push_back(password);
                        escorts.push_back(std::make_shared<Yabiao>(d, a, std::nullopt, password,
                                                                   o.text("count") == "2", r));
                        return as_script(escorts.back());
                      }},
                     {"sa", [this](const std::string& d, const std::string& a,
                                   const ScriptOptions& o, const Runtime& r) {
                        adventures.push_back(std::make_shared<Sa>(d, a, o.text("country"), r));
                        return as_script(adventures.back());
                      }}});
    };
  }
  void TearDown() override {
    if (window)
      window->stop_script();
    MainWindowTest::TearDown();
  }

  std::vector<std::shared_ptr<Alliance>> alliances;
  std::vector<std::shared_ptr<Yabiao>> escorts;
  std::vector<std::optional<std::string>> passwords;
  std::vector<std::shared_ptr<Sa>> adventures;
};

TEST_F(DailyLaunchersTest, EachStartsItsScriptWithItsSettingsAndStopReachesIt) {
  MainWindow& w = open();
  select("日常任务", "联军试炼");
  w.start_script();
  ASSERT_EQ(alliances.size(), 1u);
  alliances[0]->wait_started();
  EXPECT_EQ(alliances[0]->device_id, "emulator-5554");
  EXPECT_EQ(log_lines(w).back(), "开始执行: 日常任务 - 联军试炼");

  w.tow_password_input->setText("");
  select("日常任务", "押镖");
  w.start_script();
  w.tow_password_input->setText(" 12ab ");
  select("日常任务", "押镖×2");
  w.start_script();
  ASSERT_EQ(escorts.size(), 2u);
  escorts[0]->wait_started();
  escorts[1]->wait_started();
  EXPECT_EQ(passwords, (std::vector<std::optional<std::string>>{std::nullopt, "12ab"}));
  EXPECT_FALSE(escorts[0]->double_run);
  EXPECT_TRUE(escorts[1]->double_run);
  EXPECT_EQ(object_of<Yabiao>(w.running_script("yabiao")), escorts[1]);
  // After the start line only the script file's load line of the escort's
  // coordinate-script executor.
  EXPECT_TRUE(log_lines(w).contains("开始执行: 日常任务 - 押镖×2"));

  w.sa_country_combo->setCurrentText("木叶森林");
  select("日常任务", "生存探险");
  w.start_script();
  ASSERT_EQ(adventures.size(), 1u);
  adventures[0]->wait_started();
  EXPECT_EQ(adventures[0]->country, std::optional<std::string>("木叶森林"));
  EXPECT_TRUE(log_lines(w).contains("开始执行: 日常任务 - 生存探险"));

  w.stop_script();
  EXPECT_TRUE(alliances[0]->was_stopped());
  EXPECT_TRUE(escorts[1]->was_stopped());
  EXPECT_FALSE(escorts[0]->was_stopped());  // replaced: Stop reaches the newest only
  EXPECT_TRUE(adventures[0]->was_stopped());
  for (const auto& line : log_lines(w))
    EXPECT_FALSE(line.contains("12ab")) << line.toStdString();
  escorts[0]->stop();
  EXPECT_EQ(w.status_pill->text(), "已停止");
}

}  // namespace
}  // namespace quillet::ui
