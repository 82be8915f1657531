// The talisman wishes' launcher: it builds its script through the window's
// services with the device, the path and the secondary password, logs
// nothing of its own, never shows the password, and Stop reaches the newest.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "scripts/talisman/ninja_talisman_script.h"
#include "ui/stand_in_script.h"
#include "ui/window_fixture.h"

namespace quillet::ui {
namespace {

using Talisman = StandIn<NinjaTalismanScript>;

class TalismanLauncherTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    customize = [this](WindowServices& services) {
      build_doubles(services, {{"ninja_talisman", [this](const std::string& d, const std::string& a,
                                                         const ScriptOptions& o, const Runtime& r) {
                                  const auto password = o.text("tow_password");
                                  passwords.push_back(password);
                                  scripts.push_back(
                                      std::make_shared<Talisman>(d, a, std::nullopt, password, r));
                                  return as_script(scripts.back());
                                }}});
    };
  }
  void TearDown() override {
    if (window)
      window->stop_script();
    MainWindowTest::TearDown();
  }

  std::vector<std::shared_ptr<Talisman>> scripts;
  std::vector<std::optional<std::string>> passwords;
};

TEST_F(TalismanLauncherTest, StartsWithTheTrimmedPasswordAndStopReachesTheNewest) {
  MainWindow& w = open();
  w.tow_password_input->setText("");
  select("日常任务", "忍符许愿");
  w.start_script();
  w.tow_password_input->setText(" 9z y8 ");
  w.start_script();
  ASSERT_EQ(scripts.size(), 2u);
  scripts[0]->wait_started();
  scripts[1]->wait_started();
  EXPECT_EQ(passwords, (std::vector<std::optional<std::string>>{std::nullopt, "9z y8"}));
  EXPECT_EQ(scripts[1]->device_id, "emulator-5554");
  EXPECT_EQ(object_of<Talisman>(w.running_script("ninja_talisman")), scripts[1]);
  const auto lines = log_lines(w);
  EXPECT_EQ(lines.back(), "开始执行: 日常任务 - 忍符许愿");
  EXPECT_FALSE(lines.contains("该脚本暂未开放: 日常任务 - 忍符许愿"));

  w.stop_script();
  EXPECT_TRUE(scripts[1]->was_stopped());
  EXPECT_FALSE(scripts[0]->was_stopped());  // replaced: Stop reaches the newest only
  for (const auto& line : log_lines(w))
    EXPECT_FALSE(line.contains("9z y8")) << line.toStdString();
  scripts[0]->stop();
  EXPECT_EQ(w.status_pill->text(), "已停止");
}

}  // namespace
}  // namespace quillet::ui
