// The window's update path against a loopback manifest and package: the
// check behind the button, the dot, the messages, the dialog's download and
// the hand-over, which is recorded instead of started.
#include <QCryptographicHash>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/program_names.h"
#include "support/https_test_server.h"
#include "ui/update_dialog.h"
#include "window_fixture.h"

namespace quillet::ui {
namespace {

using testing::HttpsTestServer;

std::string sha256(const std::string& data) {
  return QCryptographicHash::hash(QByteArray::fromStdString(data), QCryptographicHash::Sha256)
      .toHex()
      .toStdString();
}

struct Message {
  bool warning;
  bool themed;
  QString title;
  QString text;
};

struct Start {
  QString program;
  QStringList arguments;
  QString working_directory;
};

class UpdateFlowTest : public MainWindowTest {
 protected:
  static constexpr const char* kManifest = "/o/r/raw/master/assets/configs/update.json";

  void SetUp() override {
    MainWindowTest::SetUp();
    qunsetenv("QLT_OFFLINE");
    install = folder / "install";
    fs::create_directories(install / "assets");
    std::ofstream(install / "Quillet.exe") << "old";
    std::ofstream(install / kUpdater) << "updater";
    customize = [this](WindowServices& services) {
      services.update_check.manifest_url = server.url(kManifest);
      services.update_check.hosts = {"localhost", ""};
      services.update_check.http.extra_ca_certificates = HttpsTestServer::trusted_authority();
      services.update_check.timeout_ms = 3000;
      services.update_download.http.extra_ca_certificates = HttpsTestServer::trusted_authority();
      services.update_download.referer = "https://code.quillet.example/";
      services.update_download.read_timeout_ms = 500;
      services.update_download.stage_hook = stage_hook;
      services.update_root = (folder / "updates").u8string();
      services.update_check_delay_ms = 0;
      services.executable_path = [this] { return (install / "Quillet.exe").u8string(); };
      services.start_detached = [this](const QString& program, const QStringList& arguments,
                                       const QString& working_directory) {
        starts.push_back({program, arguments, working_directory});
        return start_error;
      };
      services.show_message = [this](QWidget*, bool warning, bool themed, const QString& title,
                                     const QString& text) {
        messages.push_back({warning, themed, title, text});
      };
      services.end_process = [] {};
      services.quit_application = [this] { ++quits; };
    };
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    qputenv("QLT_OFFLINE", "1");
    qputenv("QLT_SKIP_UPDATE_CHECK", "1");
  }

  // A manifest offering 4.1 in two parts of 300 and 200 KiB.
  void offer_two_parts() {
    first = std::string(300 * 1024, 'a');
    second = std::string(200 * 1024, 'b');
    server.serve("/p1", first);
    server.serve("/p2", second);
    const std::string manifest =
        R"({"version": "v4.1", "sha256": ")" + sha256(first + second) +
        R"(", "size": 512000, "notes": "新功能", "package_parts": [{"url": ")" + server.url("/p1") +
        R"(", "sha256": ")" + sha256(first) + R"(", "size": 307200}, {"url": ")" +
        server.url("/p2") + R"(", "sha256": ")" + part2_digest(sha256(second)) +
        R"(", "size": 204800}]})";
    server.serve(kManifest, manifest, "application/json");
  }
  virtual std::string part2_digest(const std::string& right) { return right; }

  // Runs `act` on the update dialog once it is the modal window.
  void when_dialog_opens(std::function<void(UpdateDialog&)> act) {
    auto* poll = new QTimer(window.get());
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
      if (auto* dialog = qobject_cast<UpdateDialog*>(QApplication::activeModalWidget())) {
        poll->deleteLater();
        act(*dialog);
      }
    });
    poll->start(10);
  }

  // Presses 立即更新 in the dialog and, once it shows a failure, runs `seen`
  // on it and closes it.
  void press_and_await_failure(std::function<void(UpdateDialog&)> seen) {
    when_dialog_opens([seen](UpdateDialog& dialog) {
      dialog.primary_button->click();
      auto* watch = new QTimer(&dialog);
      QObject::connect(watch, &QTimer::timeout, &dialog, [&dialog, watch, seen] {
        if (!dialog.status_label->text().startsWith("更新失败"))
          return;
        watch->stop();
        seen(dialog);
        dialog.reject();
      });
      watch->start(10);
    });
  }

  std::vector<std::string> leftovers() const {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(folder / "updates", ignored))
      if (entry.is_regular_file())
        names.push_back(entry.path().filename().string());
    return names;
  }

  const char* const kUpdater = updater_file_name();
  HttpsTestServer server;
  fs::path install;
  std::string first, second;
  std::vector<Message> messages;
  std::vector<Start> starts;
  QString start_error;
  int quits = 0;
  std::function<void(const std::string&)> stage_hook;
};

TEST_F(UpdateFlowTest, TheButtonFindsTheUpdateDownloadsItAndHandsOverOnce) {
  offer_two_parts();
  MainWindow& w = open();
  QStringList statuses;
  when_dialog_opens([&](UpdateDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "发现新版本");
    EXPECT_EQ(dialog.title_label->text(), "Quillet 4.1");
    EXPECT_EQ(dialog.meta_label->text(), "当前版本：4.0-beta.261023    更新包：500 KB");
    dialog.primary_button->click();
    EXPECT_FALSE(dialog.primary_button->isEnabled());
    EXPECT_EQ(dialog.later_button->text(), "取消");
    EXPECT_EQ(dialog.status_label->text(), "正在连接 Gitee，准备下载…");
  });

  w.update_button->click();
  QTRY_VERIFY_WITH_TIMEOUT(!starts.empty(), 20000);
  QTest::qWait(50);

  ASSERT_EQ(starts.size(), 1u);
  EXPECT_TRUE(w.update_dot->isVisibleTo(w.update_button));
  EXPECT_EQ(w.update_button->toolTip(), "发现新版本 4.1，点击查看");
  EXPECT_TRUE(log_lines(w).contains("正在检查更新..."));
  EXPECT_TRUE(log_lines(w).contains("发现新版本 4.1"));
  const Start& start = starts[0];
  const QFileInfo copy(start.program);
  EXPECT_TRUE(copy.dir().dirName().startsWith("qlt-updater-")) << start.program.toStdString();
  EXPECT_EQ(copy.fileName(), kUpdater);
  EXPECT_EQ(copy.absolutePath(), start.working_directory);
  EXPECT_EQ(QFileInfo(QString::fromStdString((install / kUpdater).u8string())).lastModified(),
            copy.lastModified());
  const QString package =
      QString::fromStdString((folder / "updates" / "4.1" / "package.zip").u8string());
  EXPECT_EQ(
      start.arguments,
      (QStringList{"--pid", QString::number(QCoreApplication::applicationPid()), "--install-dir",
                   QFileInfo(QString::fromStdString(install.u8string())).canonicalFilePath(),
                   "--package", package, "--exe", "Quillet.exe", "--version", "4.1", "--sha256",
                   QString::fromStdString(sha256(first + second))}));
  EXPECT_EQ(leftovers(), std::vector<std::string>{"package.zip"});
  EXPECT_FALSE(w.isVisible());
  EXPECT_GE(quits, 1);
  fs::remove_all(copy.absolutePath().toStdString());
}

class WrongPartFlowTest : public UpdateFlowTest {
  std::string part2_digest(const std::string&) override { return std::string(64, 'e'); }
};

TEST_F(WrongPartFlowTest, AWrongPartHashIsShownAndNothingIsHandedOver) {
  offer_two_parts();
  MainWindow& w = open();
  QString status;
  bool retry_enabled = false;
  QString later_text;
  press_and_await_failure([&](UpdateDialog& dialog) {
    status = dialog.status_label->text();
    retry_enabled = dialog.primary_button->isEnabled();
    later_text = dialog.later_button->text();
  });

  w.update_button->click();
  QTRY_VERIFY_WITH_TIMEOUT(!status.isEmpty(), 20000);

  EXPECT_EQ(status, "更新失败：第 2 个分卷 SHA256 校验失败");
  EXPECT_TRUE(retry_enabled);
  EXPECT_EQ(later_text, "稍后");
  EXPECT_TRUE(starts.empty());
  EXPECT_TRUE(leftovers().empty());
  EXPECT_TRUE(w.pending_update.has_value());
  EXPECT_TRUE(w.isVisible());
}

// The error status alone ends the part, although its body never comes: the
// failure shows at once, as plain text, and the dialog can try again.
TEST_F(UpdateFlowTest, AnErrorStatusWhoseBodyStallsFailsAtOnceInPlainText) {
  offer_two_parts();
  server.stall_error_body("/p2", 503, std::string(4096, 'x'), 16);
  MainWindow& w = open();
  QString status;
  bool plain = false, retry_enabled = false;
  press_and_await_failure([&](UpdateDialog& dialog) {
    status = dialog.status_label->text();
    plain = dialog.status_label->textFormat() == Qt::PlainText &&
            dialog.title_label->textFormat() == Qt::PlainText;
    retry_enabled = dialog.primary_button->isEnabled();
  });

  w.update_button->click();
  QTRY_VERIFY_WITH_TIMEOUT(!status.isEmpty(), 20000);

  EXPECT_TRUE(status.startsWith("更新失败：HTTP 503")) << status.toStdString();
  EXPECT_TRUE(plain);
  EXPECT_TRUE(retry_enabled);
  EXPECT_TRUE(starts.empty());
  EXPECT_TRUE(leftovers().empty());
}

TEST_F(UpdateFlowTest, ACancelDuringTheFinalCheckNeverHandsOver) {
  offer_two_parts();
  std::atomic<bool> verifying{false};
  std::atomic<bool> go_on{false};
  stage_hook = [&](const std::string& stage) {
    if (stage != "verify")
      return;
    verifying = true;
    while (!go_on)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  };
  MainWindow& w = open();
  bool closed = false;
  when_dialog_opens([&](UpdateDialog& dialog) {
    dialog.primary_button->click();
    auto* watch = new QTimer(&dialog);
    QObject::connect(watch, &QTimer::timeout, &dialog, [&, watch] {
      if (!verifying)
        return;
      watch->stop();
      // The worker is held inside its last check past the dialog's wait.
      dialog.reject();
      closed = true;
    });
    watch->start(5);
  });

  w.update_button->click();
  QTRY_VERIFY_WITH_TIMEOUT(closed, 20000);
  go_on = true;
  QTRY_VERIFY_WITH_TIMEOUT(leftovers().empty(), 10000);
  QTest::qWait(100);

  EXPECT_TRUE(starts.empty());
  EXPECT_TRUE(w.isVisible());
}

TEST_F(UpdateFlowTest, TheButtonReportsNoUpdateAndFailuresInThemedBoxes) {
  server.serve(kManifest, R"({"version": "v4.0-beta.261023", "package_url": "http://127.0.0.1/"})");
  MainWindow& w = open();
  w.update_button->click();
  EXPECT_FALSE(w.update_button->isEnabled());
  QTRY_VERIFY_WITH_TIMEOUT(messages.size() == 1u, 10000);
  EXPECT_FALSE(messages[0].warning);
  EXPECT_TRUE(messages[0].themed);
  EXPECT_EQ(messages[0].title, "检查更新");
  EXPECT_EQ(messages[0].text, "当前已是最新版本：v4.0-beta.261023");
  EXPECT_TRUE(w.update_button->isEnabled());
  EXPECT_FALSE(w.update_dot->isVisibleTo(w.update_button));

  server.fail_with(kManifest, 500);
  w.update_button->click();
  QTRY_VERIFY_WITH_TIMEOUT(messages.size() == 2u, 10000);
  EXPECT_TRUE(messages[1].warning);
  EXPECT_TRUE(messages[1].text.startsWith("检查更新失败：HTTP 500"))
      << messages[1].text.toStdString();
  EXPECT_TRUE(log_lines(w).contains(messages[1].text));
  EXPECT_EQ(w.update_button->toolTip(), "检查更新");
}

TEST_F(UpdateFlowTest, TheStartUpCheckRunsOnlyWithoutTheSkipSwitchAndOpensNoDialog) {
  offer_two_parts();
  MainWindow& skipped = open();
  QTest::qWait(200);
  EXPECT_TRUE(server.requests_for(kManifest).empty());
  EXPECT_FALSE(skipped.update_dot->isVisibleTo(skipped.update_button));
  window.reset();

  qunsetenv("QLT_SKIP_UPDATE_CHECK");
  MainWindow& w = open();
  QTRY_VERIFY_WITH_TIMEOUT(w.pending_update.has_value(), 10000);
  EXPECT_EQ(server.requests_for(kManifest).size(), 1u);
  EXPECT_TRUE(w.update_dot->isVisibleTo(w.update_button));
  EXPECT_EQ(w.update_dot->y(), 1);
  EXPECT_EQ(w.update_dot->x(), std::max(0, w.update_button->width() - w.update_dot->width() - 2));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(messages.empty());

  // Found earlier: the button opens the dialog without asking again.
  bool opened = false;
  when_dialog_opens([&](UpdateDialog& dialog) {
    opened = true;
    dialog.reject();
  });
  w.update_button->click();
  QTRY_VERIFY_WITH_TIMEOUT(opened, 5000);
  EXPECT_EQ(server.requests_for(kManifest).size(), 1u);
}

TEST_F(UpdateFlowTest, TheButtonDuringTheStartUpCheckShowsNoBoxWhenNothingIsFound) {
  server.stall_before_headers(kManifest);
  qunsetenv("QLT_SKIP_UPDATE_CHECK");
  MainWindow& w = open();
  QTRY_VERIFY_WITH_TIMEOUT(!server.requests_for(kManifest).empty(), 5000);
  w.update_button->click();  // the start-up check is still waiting
  EXPECT_TRUE(w._update_check_manual);
  EXPECT_TRUE(w.update_button->isEnabled());
  server.serve(kManifest, R"({"version": "4.0-beta.261023"})");
  server.release_stalls();
  QTRY_VERIFY_WITH_TIMEOUT(!w.update_service->is_running(), 10000);
  QTest::qWait(50);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(server.requests_for(kManifest).size(), 1u);
}

TEST_F(UpdateFlowTest, TheHandOverRefusesDevelopmentBuildsAndFindsTheUpdaterUnderInternal) {
  MainWindow& w = open();
  update::UpdateInfo info;
  info.version = "4.1";
  w.pending_update = info;

  fs::remove_all(install / "assets");
  w._apply_update("/p/package.zip");
  fs::create_directories(install / "assets");
  fs::remove(install / kUpdater);
  w._apply_update("/p/package.zip");
  fs::create_directories(install / "_internal");
  std::ofstream(install / "_internal" / kUpdater) << "updater";
  start_error = "no such program";
  w._apply_update("/p/package.zip");

  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0].text, "开发模式下无法执行自更新。");
  EXPECT_EQ(messages[1].text, "更新器 QLTUpdater.exe 缺失，请重新下载完整包。");
  EXPECT_EQ(messages[2].text, "无法启动更新器：no such program");
  for (const Message& message : messages) {
    EXPECT_TRUE(message.warning);
    EXPECT_FALSE(message.themed);
    EXPECT_EQ(message.title, "更新失败");
  }
  ASSERT_EQ(starts.size(), 1u);
  QFile copy(starts[0].program);
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_EQ(copy.readAll(), "updater");
  EXPECT_TRUE(w.isVisible());
  fs::remove_all(QFileInfo(starts[0].program).absolutePath().toStdString());
}

// An update the updater began and did not end: the window hands it back to
// the updater (from a copy, as for an update), says so and quits; a committed
// one is whole and left to the updater's next start.
TEST_F(UpdateFlowTest, AnInterruptedUpdateFoundAtStartGoesBackToTheUpdater) {
  struct Case {
    const char* state;
    bool updater_moved_aside;  // only the copy in the work folder is left
    bool handed_over;
  };
  const Case cases[] = {
      {"switching", false, true}, {"switching", true, true}, {"committed", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.state) + (c.updater_moved_aside ? ", updater moved aside" : ""));
    starts.clear();
    quits = 0;
    fs::create_directories(install / ".qlt-update" / "old");
    std::ofstream(install / ".qlt-update" / "journal")
        << "quillet-update-journal 1\nstate " << c.state
        << "\nbackup /backups/4.1_20261214_153005\nend\n";
    if (c.updater_moved_aside) {
      fs::rename(install / kUpdater, install / ".qlt-update" / "old" / kUpdater);
    }
    MainWindow& w = open();
    QTest::qWait(50);
    const bool told = log_lines(w).contains(
        "检测到上次未完成的更新，交给更新器完成或撤销；旧版本的备份位于 "
        "/backups/4.1_20261214_153005");
    EXPECT_EQ(told, c.handed_over);
    if (!c.handed_over) {
      EXPECT_TRUE(starts.empty());
      EXPECT_EQ(quits, 0);
      EXPECT_TRUE(w.isVisible());
    } else {
      ASSERT_EQ(starts.size(), 1u);
      QFile copy(starts[0].program);
      ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
      EXPECT_EQ(copy.readAll(), "updater");
      EXPECT_TRUE(QFileInfo(starts[0].program).dir().dirName().startsWith("qlt-updater-"));
      EXPECT_EQ(
          starts[0].arguments,
          (QStringList{"--recover", "--pid", QString::number(QCoreApplication::applicationPid()),
                       "--install-dir",
                       QFileInfo(QString::fromStdString(install.u8string())).canonicalFilePath(),
                       "--exe", "Quillet.exe"}));
      EXPECT_GE(quits, 1);
      EXPECT_FALSE(w.isVisible());
      fs::remove_all(QFileInfo(starts[0].program).absolutePath().toStdString());
    }
    if (c.updater_moved_aside)
      fs::rename(install / ".qlt-update" / "old" / kUpdater, install / kUpdater);
    fs::remove_all(install / ".qlt-update");
    window.reset();
  }
}

TEST(UpdateDialogTextTest, SizesAndMegabytesRoundToNearestTiesToEven) {
  const std::pair<std::int64_t, const char*> sizes[] = {{0, "未知"},
                                                        {-5, "未知"},
                                                        {512 * 1024, "512 KB"},
                                                        {1536, "2 KB"},
                                                        {2560, "2 KB"},
                                                        {1048575, "1024 KB"},
                                                        {1048576, "1.0 MB"},
                                                        {12897485, "12.3 MB"},
                                                        {1048576 + 52429 - 1, "1.0 MB"},
                                                        {5 * 1048576, "5.0 MB"}};
  for (const auto& [bytes, text] : sizes)
    EXPECT_EQ(UpdateDialog::size_text(bytes), QString(text)) << bytes;
  EXPECT_EQ(UpdateDialog::mebibytes(52428), "0.0");
  EXPECT_EQ(UpdateDialog::mebibytes(52429), "0.1");
  EXPECT_EQ(UpdateDialog::mebibytes(5 * 1048576), "5.0");
}

}  // namespace
}  // namespace quillet::ui
