#pragma once

#include <gtest/gtest.h>
#include <unistd.h>
#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QRegularExpression>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/clock.h"
#include "support/fake_runner.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/navigation.h"

namespace quillet::ui {

namespace fs = std::filesystem;

// The log view's lines without their "[yyyy-MM-dd HH:mm:ss] " stamps.
inline QStringList log_lines(const MainWindow& window) {
  QStringList lines;
  const QRegularExpression stamp(R"(^\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\] )");
  for (const QString& line : window.log_text().split('\n')) {
    if (stamp.match(line).hasMatch() || lines.isEmpty()) {
      EXPECT_TRUE(stamp.match(line).hasMatch()) << line.toStdString();
      lines << QString(line).remove(stamp);
    } else {
      lines.last() += "\n" + line;  // a line that holds a line feed of its own
    }
  }
  return lines;
}

// A window with its own config file, key and a fake adb.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() /
             ("quillet-window-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    runner = std::make_shared<testing::FakeRunner>();
    runner->answer("adb devices", testing::FakeRunner::exited(
                                      0, "List of devices attached\nemulator-5554\tdevice\n\n"));
  }
  void TearDown() override {
    window.reset();
    fs::remove_all(folder);
  }
  MainWindow& open() {
    WindowServices services;
    services.runtime.runner = runner;
    services.config_path = config_path();
    services.secrets = std::make_shared<KeyFileSecretStore>((folder / "secret.key").string());
    services.available_area = [] { return QRect(0, 0, 1920, 1040); };
    services.runtime.clock = clock;
    // A window that closes must not end the tests' own event loop.
    services.quit_application = [] {};
    if (customize)
      customize(services);
    window = std::make_unique<MainWindow>(services);
    window->show();
    QApplication::processEvents();
    return *window;
  }
  std::string config_path() const { return (folder / "config.json").string(); }
  void write_config(const std::string& text) { std::ofstream(config_path()) << text; }
  nlohmann::json saved() const {
    std::ifstream file(config_path());
    return nlohmann::json::parse(file);
  }
  void send(QWidget* target, QEvent::Type type, const QPoint& local, Qt::MouseButtons buttons) {
    QMouseEvent event(type, local, target->mapToGlobal(local),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  }
  void select(const QString& function, const QString& script = {}) {
    window->select_function(Navigation::function_names().indexOf(function));
    if (!script.isEmpty()) {
      auto found = window->script_list->findItems(script, Qt::MatchExactly);
      ASSERT_EQ(found.size(), 1) << script.toStdString();
      window->script_list->setCurrentItem(found[0]);
    }
  }

  fs::path folder;
  std::shared_ptr<testing::FakeRunner> runner;
  std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
  std::function<void(WindowServices&)> customize;
  std::unique_ptr<MainWindow> window;
};

// Routes the window's one script factory by kind: each listed kind is built
// by its double's builder, every other kind by its own factory.
using KindDouble =
    std::function<std::shared_ptr<Script>(const std::string& device, const std::string& adb,
                                          const ScriptOptions& options, const Runtime& runtime)>;
inline void build_doubles(WindowServices& services, std::map<std::string, KindDouble> doubles) {
  services.make_script = [doubles = std::move(doubles)](
                             const ScriptKind& kind, const std::string& device,
                             const std::string& adb, const ScriptOptions& options,
                             const Runtime& runtime) {
    auto found = doubles.find(kind.id);
    if (found == doubles.end())
      return kind.create(device, adb, options, runtime);
    return found->second(device, adb, options, runtime);
  };
}

}  // namespace quillet::ui
