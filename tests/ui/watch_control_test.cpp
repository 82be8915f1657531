// The window's runs under the watchdog and its "导出问题报告" button: a run
// started from the window is the watchdog's (each attempt a script of the
// kind on the watched runtime), config.json's "watchdog": false leaves it
// out, and the bug report holds no password.
#include <gtest/gtest.h>
#include <QPushButton>
#include <future>

#include <zip.h>

#include "image_recognition/user_template_run.h"
#include "scripts/dreamland/dreamland_script.h"
#include "ui/stand_in_script.h"
#include "ui/window_fixture.h"
#include "watchdog/watched_script.h"
#include "watchdog/watching_runner.h"

namespace quillet::ui {
namespace {

using WatchedDreamland = StandIn<DreamlandScript>;

class WatchControlTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    customize = [this](WindowServices& services) {
      services.watch_runs = true;
      build_doubles(services, {{"dreamland", [this](const std::string& d, const std::string& a,
                                                    const ScriptOptions&, const Runtime& r) {
                                  built_on = r;
                                  script = std::make_shared<WatchedDreamland>(d, a, r);
                                  built.set_value();
                                  return as_script(script);
                                }}});
    };
  }
  void TearDown() override {
    if (window)
      window->stop_script();
    if (script)
      script->wait_ended();
    MainWindowTest::TearDown();
  }

  std::promise<void> built;
  Runtime built_on;
  std::shared_ptr<WatchedDreamland> script;
};

TEST_F(WatchControlTest, ARunFromTheWindowIsWatchedAndStopReachesItsScript) {
  MainWindow& w = open();
  select("轮转活动", "幻境探险");
  w.start_script();
  ASSERT_EQ(built.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
  script->wait_started();
  EXPECT_NE(std::dynamic_pointer_cast<WatchedScript>(w.running_script("dreamland")), nullptr);
  EXPECT_NE(dynamic_cast<WatchingRunner*>(built_on.runner.get()), nullptr)
      << "the script reaches the device through the watching runner";
  EXPECT_EQ(script->device_id, "emulator-5554");
  w.stop_script();
  script->wait_ended();
  EXPECT_TRUE(script->was_stopped());
}

TEST_F(WatchControlTest, TheSettingOffLeavesTheRunUnwatched) {
  write_config(R"({"watchdog": false})");
  MainWindow& w = open();
  select("轮转活动", "幻境探险");
  w.start_script();
  ASSERT_NE(script, nullptr) << "built at once, as without the watchdog";
  EXPECT_EQ(object_of<WatchedDreamland>(w.running_script("dreamland")), script);
  EXPECT_EQ(built_on.runner, runner);
  EXPECT_EQ(built_on.user_templates, nullptr) << "a window without a user template folder";
}

TEST_F(WatchControlTest, EachRunCarriesTheUsersTemplateFolder) {
  const auto base = customize;
  customize = [base](WindowServices& services) {
    base(services);
    services.templates.user = "/home/someone/Quillet/user_templates";
  };
  write_config(R"({"watchdog": false})");
  MainWindow& w = open();
  select("轮转活动", "幻境探险");
  w.start_script();
  ASSERT_NE(script, nullptr);
  ASSERT_NE(built_on.user_templates, nullptr);
  EXPECT_EQ(built_on.user_templates->folders().user, "/home/someone/Quillet/user_templates");
  EXPECT_FALSE(built_on.user_templates->folders().shipped.empty());
}

// Every file's bytes in the zip at `path`, joined.
std::string zip_contents(const std::string& path, std::vector<std::string>& names) {
  int error = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (!zip)
    return {};
  std::string all;
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
    names.push_back(zip_get_name(zip, i, 0));
    zip_file_t* file = zip_fopen_index(zip, i, 0);
    char buffer[4096];
    zip_int64_t got = 0;
    while (file && (got = zip_fread(file, buffer, sizeof buffer)) > 0)
      all.append(buffer, static_cast<size_t>(got));
    if (file)
      zip_fclose(file);
  }
  zip_close(zip);
  return all;
}

TEST_F(WatchControlTest, TheReportButtonWritesTheZipWithoutThePassword) {
  write_config(R"({"tow_password": "pw4512"})");
  fs::create_directories(folder / "logs");
  std::ofstream(folder / "logs" / "run.log") << "typed pw4512 into the escort\n";
  const std::string zip_path = (folder / "report.zip").string();
  customize = [this, zip_path, inner = customize](WindowServices& services) {
    inner(services);
    services.application_dir = folder.string();
    services.choose_report_path = [zip_path](QWidget*) { return QString::fromStdString(zip_path); };
  };
  MainWindow& w = open();
  ASSERT_EQ(w.settings().tow_password, "pw4512");
  w.report_button->click();
  EXPECT_TRUE(log_lines(w).contains(QString::fromStdString("问题报告已导出: " + zip_path)));
  std::vector<std::string> names;
  const std::string contents = zip_contents(zip_path, names);
  EXPECT_NE(std::find(names.begin(), names.end(), "config.json"), names.end());
  EXPECT_NE(contents.find("typed"), std::string::npos);
  EXPECT_EQ(contents.find("pw4512"), std::string::npos);
}

TEST_F(WatchControlTest, ACancelledChoiceWritesNothing) {
  customize = [inner = customize](WindowServices& services) {
    inner(services);
    services.choose_report_path = [](QWidget*) { return QString(); };
  };
  MainWindow& w = open();
  const int before = static_cast<int>(log_lines(w).size());
  w.report_button->click();
  EXPECT_EQ(static_cast<int>(log_lines(w).size()), before);
}

}  // namespace
}  // namespace quillet::ui
