// The template studio: choose an entry, the selection at its guide's box,
// cut, test, save and reset on a given frame; the selection by fields and
// by mouse; a size a script fixes; a rival place; and the page in the window
// on the simulated device.
#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>
#include <QWheelEvent>
#include <filesystem>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <tuple>

#include "image_recognition/image_file.h"
#include "sim_session.h"
#include "support/sim_fixture.h"
#include "support/temp_dir.h"
#include "ui/template_studio/capture_canvas.h"
#include "ui/template_studio/template_studio_page.h"
#include "ui/template_studio/template_tree.h"
#include "ui/widgets/page_header.h"
#include "ui/window_fixture.h"
#include "utils/resource_path.h"

namespace quillet::ui {
namespace {

const std::string kReady = "jjc/jjc_ready.png";
const std::string kFirst = "jjc/jjc_first.png";

QRect studio_rect(const cv::Rect& r) {
  return {r.x, r.y, r.width, r.height};
}

// A press at `from`, a move to `to` with the button held, a release there.
void drag(QWidget* widget, const QPoint& from, const QPoint& to) {
  const auto send = [widget](QEvent::Type type, const QPoint& at, Qt::MouseButtons held) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
  };
  send(QEvent::MouseButtonPress, from, Qt::LeftButton);
  send(QEvent::MouseMove, to, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// Three entries as a kind would list them: one searched on the whole screen,
// one only inside the first-turn strip (a size the script fixes), one of
// another group.
std::vector<CatalogueEntry> small_catalogue() {
  CatalogueEntry ready{kReady, "竞技场功能", {"arena"}, 0.7, std::nullopt, std::nullopt};
  CatalogueEntry first{kFirst,           "竞技场功能", {"arena"}, 0.7, cv::Rect(510, 300, 50, 270),
                       cv::Size(50, 270)};
  CatalogueEntry back{"menu/back.png", "日常任务", {"alliance"}, 0.8, std::nullopt, std::nullopt};
  return {first, ready, back};  // sorted by entry, as the catalogue is
}

class StudioPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folders.shipped = get_resource_path("assets/templates");
    folders.user = (dir.path() / "user_templates").string();
    guide = find_template_guide(kReady);
    ASSERT_TRUE(guide) << "the arena's preparation screen shows " << kReady;
    const auto rendered = render_template_guide(*guide, false);
    ASSERT_TRUE(rendered);
    frame = *rendered;
    StudioServices services;
    services.folders = folders;
    services.catalogue = small_catalogue();
    services.capture = [this] {
      StudioServices::Capture captured;
      captured.frame = frame;
      captured.source = "设备 test-device";
      return captured;
    };
    page = std::make_unique<TemplateStudioPage>(services);
    page->resize(1100, 700);
    page->show();
    QApplication::processEvents();
  }
  std::string user_file(const std::string& entry) const { return folders.user + "/" + entry; }

  testing::TempDir dir;
  TemplateFolders folders;
  std::optional<TemplateGuide> guide;
  cv::Mat frame;
  std::unique_ptr<TemplateStudioPage> page;
};

TEST_F(StudioPageTest, CutTestSaveAndResetAnEntryAtItsGuideBox) {
  TemplateStudioPage& p = *page;
  EXPECT_EQ(p.count_label->text(), "已自定义 0 / 3");
  EXPECT_EQ(p.tree->mark_of(kReady), TemplateTree::kShipped);
  QTest::mouseClick(p.refresh_button, Qt::LeftButton);
  EXPECT_EQ(p.canvas->image().size(), QSize(1280, 720));

  ASSERT_TRUE(p.choose_entry(kReady));
  const cv::Mat shipped = read_image_file(folders.shipped + "/" + kReady, cv::IMREAD_COLOR);
  const QRect expected(guide->box.x, guide->box.y, shipped.cols, shipped.rows);
  EXPECT_EQ(p.selection(), expected);
  EXPECT_EQ(p.canvas->selection(), expected);
  EXPECT_EQ(QRect(p.x_spin->value(), p.y_spin->value(), p.w_spin->value(), p.h_spin->value()),
            expected);
  EXPECT_TRUE(p.entry_label->text().contains(QString::fromStdString(kReady)));
  EXPECT_FALSE(p.guide_picture->pixmap(Qt::ReturnByValue).isNull());
  EXPECT_FALSE(p.reset_button->isEnabled());  // nothing of the user's to remove yet

  QTest::mouseClick(p.cut_button, Qt::LeftButton);
  ASSERT_FALSE(p.session().candidate().empty());
  EXPECT_EQ(p.session().candidate().size(), shipped.size());
  QTest::mouseClick(p.test_button, Qt::LeftButton);
  EXPECT_TRUE(p.result_label->isVisible());
  EXPECT_TRUE(p.result_label->text().contains("测试对象：选区截取"));
  EXPECT_TRUE(p.result_label->text().contains("匹配度 1.00（阈值 0.70）· 通过"))
      << p.result_label->text().toStdString();
  ASSERT_TRUE(p.canvas->found_box());
  EXPECT_EQ(*p.canvas->found_box(), expected);

  QTest::mouseClick(p.save_button, Qt::LeftButton);
  ASSERT_TRUE(std::filesystem::exists(user_file(kReady))) << p.message_label->text().toStdString();
  const cv::Mat saved = cv::imread(user_file(kReady), cv::IMREAD_UNCHANGED);
  EXPECT_EQ(saved.type(), CV_8UC3);
  EXPECT_EQ(cv::norm(saved, frame(cv::Rect(guide->box.tl(), shipped.size())), cv::NORM_INF), 0);
  EXPECT_EQ(p.tree->mark_of(kReady), TemplateTree::kCustom);
  EXPECT_EQ(p.count_label->text(), "已自定义 1 / 3");
  EXPECT_TRUE(p.reset_button->isEnabled());

  // Without a cut the test tries the user's file now in use.
  QTest::mouseClick(p.test_button, Qt::LeftButton);
  EXPECT_TRUE(p.result_label->text().contains("测试对象：自定义模板"));
  EXPECT_TRUE(p.result_label->text().contains("通过"));

  QTest::mouseClick(p.reset_button, Qt::LeftButton);
  EXPECT_FALSE(std::filesystem::exists(user_file(kReady)));
  EXPECT_EQ(p.tree->mark_of(kReady), TemplateTree::kShipped);
  EXPECT_EQ(p.count_label->text(), "已自定义 0 / 3");
  EXPECT_TRUE(p.message_label->text().contains("已恢复内置模板"));
}

TEST_F(StudioPageTest, TheFieldsAndTheMouseMoveTheSameSelectionInsideTheCapture) {
  TemplateStudioPage& p = *page;
  p.set_capture(frame, "测试");
  ASSERT_TRUE(p.choose_entry(kReady));
  p.cut_selection();
  ASSERT_FALSE(p.session().candidate().empty());
  p.x_spin->setValue(100);
  EXPECT_TRUE(p.session().candidate().empty());  // moved: the cut no longer shows it
  EXPECT_FALSE(p.candidate_preview->isVisibleTo(&p));
  p.y_spin->setValue(50);
  EXPECT_EQ(p.canvas->selection().topLeft(), QPoint(100, 50));
  p.w_spin->setValue(80);
  EXPECT_EQ(p.canvas->selection().width(), 80);
  // Past the right border: the selection stays inside and the field follows.
  p.x_spin->setValue(1250);
  EXPECT_EQ(p.canvas->selection().right(), 1279);
  EXPECT_EQ(p.x_spin->value(), 1280 - 80);

  p.canvas->set_zoom(1.0);
  p.set_selection(QRect(200, 100, 60, 40));
  // A drag from inside moves it; a drag of its bottom-right corner resizes it.
  drag(p.canvas, QPoint(230, 120), QPoint(250, 150));
  EXPECT_EQ(p.canvas->selection(), QRect(220, 130, 60, 40));
  EXPECT_EQ(p.x_spin->value(), 220);
  drag(p.canvas, QPoint(280, 170), QPoint(300, 200));
  EXPECT_EQ(p.canvas->selection(), QRect(220, 130, 80, 70));
  EXPECT_EQ(QSize(p.w_spin->value(), p.h_spin->value()), QSize(80, 70));
  // At half size a press elsewhere draws a new one in the capture's pixels.
  p.canvas->set_zoom(0.5);
  drag(p.canvas, QPoint(400, 300), QPoint(420, 330));
  EXPECT_EQ(p.canvas->selection(), QRect(800, 600, 40, 60));
  // Ctrl and the wheel zoom in.
  QWheelEvent wheel(QPointF(10, 10), QPointF(p.canvas->mapToGlobal(QPoint(10, 10))), {}, {0, 120},
                    Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(p.canvas, &wheel);
  EXPECT_DOUBLE_EQ(p.canvas->zoom(), 0.625);
  EXPECT_EQ(p.zoom_label->text(), "63%");
}

TEST_F(StudioPageTest, ASizeAScriptFixesIsKeptWithAClearLine) {
  TemplateStudioPage& p = *page;
  p.set_capture(frame, "测试");
  ASSERT_TRUE(p.choose_entry(kFirst));
  EXPECT_TRUE(p.size_note->isVisibleTo(&p));
  EXPECT_TRUE(p.size_note->text().contains("50×270"));
  p.set_selection(QRect(500, 300, 60, 270));
  QTest::mouseClick(p.save_button, Qt::LeftButton);
  EXPECT_FALSE(std::filesystem::exists(user_file(kFirst)));
  EXPECT_EQ(p.message_label->text(),
            "保存失败: 模板 jjc/jjc_first.png 须能放入 50×270 的识别区域，当前裁剪为 60×270");
  EXPECT_EQ(p.tree->mark_of(kFirst), TemplateTree::kShipped);

  p.set_selection(QRect(510, 300, 46, 46));
  QTest::mouseClick(p.save_button, Qt::LeftButton);
  EXPECT_TRUE(std::filesystem::exists(user_file(kFirst))) << p.message_label->text().toStdString();
  EXPECT_EQ(p.tree->mark_of(kFirst), TemplateTree::kCustom);
}

TEST_F(StudioPageTest, ARivalPlaceAtTheThresholdIsWarnedOf) {
  TemplateStudioPage& p = *page;
  ASSERT_TRUE(p.choose_entry(kReady));
  const cv::Rect box = cv::Rect(guide->box.tl(), p.session().shipped_size().value());
  // The same button once more, far from the first.
  cv::Mat twice = frame.clone();
  const cv::Rect copy(box.x < 640 ? 900 : 20, box.y < 360 ? 600 : 20, box.width, box.height);
  frame(box).copyTo(twice(copy));
  p.set_capture(twice, "测试");
  p.set_selection(studio_rect(box));
  QTest::mouseClick(p.test_button, Qt::LeftButton);
  EXPECT_TRUE(p.result_label->text().contains("通过"));
  EXPECT_TRUE(p.result_label->text().contains("⚠ 另一处也达到阈值"))
      << p.result_label->text().toStdString();
  EXPECT_EQ(p.result_label->property("state").toString(), "error");
}

TEST_F(StudioPageTest, AnOpenedPictureIsTheCaptureAndAWrongSizeIsSaidSo) {
  const std::string screen = dir.file("screen.png"), small = dir.file("small.png");
  ASSERT_TRUE(cv::imwrite(screen, frame));
  ASSERT_TRUE(cv::imwrite(small, frame(cv::Rect(0, 0, 640, 360))));
  std::string chosen;
  StudioServices services;
  services.folders = folders;
  services.catalogue = small_catalogue();
  services.choose_image = [&chosen](QWidget*) { return QString::fromStdString(chosen); };
  TemplateStudioPage p(services);
  for (const auto& [file, size, warned] :
       {std::tuple{screen, QSize(1280, 720), false}, std::tuple{small, QSize(640, 360), true}}) {
    SCOPED_TRACE(file);
    chosen = file;
    QTest::mouseClick(p.open_button, Qt::LeftButton);
    EXPECT_EQ(p.canvas->image().size(), size);
    EXPECT_TRUE(p.capture_label->text().startsWith("图片 " +
                                                   QString::fromStdString(file).section('/', -1)));
    EXPECT_EQ(p.message_label->text().contains("游戏画面应为 1280×720"), warned);
  }
  // A picture of another size is shown but nothing is cut from it.
  ASSERT_TRUE(p.choose_entry(kReady));
  p.cut_selection();
  EXPECT_EQ(p.message_label->text(), "截图尺寸为 640×360，模板须从 1280×720 的截图中裁剪");
  EXPECT_TRUE(p.session().candidate().empty());
  chosen = dir.file("missing.png");
  QTest::mouseClick(p.open_button, Qt::LeftButton);
  EXPECT_TRUE(p.message_label->text().startsWith("无法打开图片: "));
  EXPECT_EQ(p.canvas->image().size(), QSize(640, 360));  // the last capture stays
}

TEST_F(StudioPageTest, WithoutACaptureNothingIsCutOrSaved) {
  TemplateStudioPage& p = *page;
  ASSERT_TRUE(p.choose_entry(kReady));
  QTest::mouseClick(p.save_button, Qt::LeftButton);
  EXPECT_EQ(p.message_label->text(), "保存失败: 暂无截图：请先刷新截图或打开图片");
  EXPECT_FALSE(std::filesystem::exists(folders.user));
  QTest::mouseClick(p.test_button, Qt::LeftButton);
  EXPECT_EQ(p.message_label->text(), "测试匹配失败: 暂无截图：请先刷新截图或打开图片");
}

// A second page on a folder of its own, as on another machine.
struct OtherPage {
  explicit OtherPage(std::vector<CatalogueEntry> catalogue) {
    StudioServices services;
    services.folders.shipped = get_resource_path("assets/templates");
    services.folders.user = (dir.path() / "user_templates").string();
    services.catalogue = std::move(catalogue);
    services.choose_pack_to_open = [this](QWidget*) { return pack; };
    services.confirm_import = [this](QWidget*, const QString& text) {
      asked = text;
      return true;
    };
    page = std::make_unique<TemplateStudioPage>(services);
  }
  testing::TempDir dir;
  QString pack, asked;
  std::unique_ptr<TemplateStudioPage> page;
};

TEST_F(StudioPageTest, APackCarriesTheUsersTemplatesToAnotherFolder) {
  TemplateStudioPage& p = *page;
  p.set_capture(frame, "测试");
  ASSERT_TRUE(p.choose_entry(kReady));
  p.save_template();
  ASSERT_TRUE(p.choose_entry(kFirst));
  p.set_selection(QRect(510, 300, 46, 46));
  p.save_template();
  ASSERT_EQ(p.session().custom_count(), 2);
  const std::string pack = dir.file("pack.zip");
  p.export_pack();  // no place asked for: nothing happens
  EXPECT_FALSE(std::filesystem::exists(pack));
  EXPECT_TRUE(p.session().export_pack(pack).ok);

  OtherPage other(small_catalogue());
  other.pack = QString::fromStdString(pack);
  QTest::mouseClick(other.page->import_button, Qt::LeftButton);
  EXPECT_TRUE(other.asked.contains("共 2 个模板：替换 0 个自定义模板（先备份），新增 2 个"))
      << other.asked.toStdString();
  EXPECT_EQ(other.page->count_label->text(), "已自定义 2 / 3");
  EXPECT_EQ(other.page->tree->mark_of(kReady), TemplateTree::kCustom);
  const auto bytes = [](const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(bytes(other.page->session().folders().user + "/" + kReady), bytes(user_file(kReady)));

  // A catalogue without one of its entries refuses the whole pack.
  auto fewer = small_catalogue();
  fewer.erase(fewer.begin());  // jjc/jjc_first.png
  OtherPage strict(fewer);
  strict.pack = QString::fromStdString(pack);
  QTest::mouseClick(strict.page->import_button, Qt::LeftButton);
  EXPECT_TRUE(strict.page->message_label->text().startsWith("模板包被拒绝，未写入任何文件: "))
      << strict.page->message_label->text().toStdString();
  EXPECT_TRUE(strict.asked.isEmpty());
  EXPECT_EQ(strict.page->count_label->text(), "已自定义 0 / 2");
  EXPECT_FALSE(std::filesystem::exists(strict.page->session().folders().user + "/" + kReady));
}

TEST_F(StudioPageTest, TheSearchFieldShowsOnlyTheEntriesItNames) {
  TemplateStudioPage& p = *page;
  p.search_field->setText("FIRST");
  EXPECT_FALSE(p.tree->item_of(kFirst)->isHidden());
  EXPECT_TRUE(p.tree->item_of(kReady)->isHidden());
  EXPECT_TRUE(p.tree->item_of("menu/back.png")->parent()->parent()->isHidden());  // its group
  EXPECT_TRUE(p.tree->item_of(kFirst)->parent()->isExpanded());
  p.search_field->clear();
  for (const std::string& entry : {kFirst, kReady, std::string("menu/back.png")})
    EXPECT_FALSE(p.tree->item_of(entry)->isHidden()) << entry;
  EXPECT_FALSE(p.tree->item_of(kReady)->parent()->parent()->isHidden());
}

TEST(StudioTreeRows, ListEachEntryOnceByTheWindowsGroupsAndTheKinds) {
  ScriptKind arena;
  arena.id = "arena";
  arena.entries = {{"竞技场功能", "基础自动挂机"}};
  ScriptKind alliance;
  alliance.id = "alliance";
  alliance.entries = {{"日常任务", "联军试炼"}};
  const auto rows = studio_tree_rows(small_catalogue(), {alliance, arena});
  ASSERT_EQ(rows.size(), 3u);
  // 日常任务 comes before 竞技场功能 on the rail.
  EXPECT_EQ(rows[0].group, "日常任务");
  EXPECT_EQ(rows[0].kind, "联军试炼");
  EXPECT_EQ(rows[0].entry, "menu/back.png");
  EXPECT_EQ(rows[1].group, "竞技场功能");
  EXPECT_EQ(rows[1].kind, "基础自动挂机");
  EXPECT_EQ(rows[1].entry, kFirst);
  EXPECT_EQ(rows[2].entry, kReady);
}

// The page in the window, on the simulated device in virtual time.
class StudioWindowTest : public MainWindowTest {
 protected:
  MainWindow& open_on(const std::string& scenario) {
    session = std::make_unique<sim::SimSession>(testing::session_for(scenario));
    customize = [this](WindowServices& services) {
      services.runtime = session->runtime;
      services.templates.user = (folder / "user_templates").string();
    };
    return open();
  }
  std::unique_ptr<sim::SimSession> session;
};

TEST_F(StudioWindowTest, TheRailOpensTheStudioWhichCapturesTheChosenDevice) {
  MainWindow& w = open_on(testing::demo_scenario());
  const int index = Navigation::function_names().indexOf("模板工坊");
  ASSERT_EQ(index, Navigation::function_names().indexOf(Navigation::kDebug) + 1);
  QTest::mouseClick(w.nav_buttons[index], Qt::LeftButton);
  ASSERT_EQ(w.page_stage->currentWidget(), w.template_studio_page);
  TemplateStudioPage& p = *w.template_studio_page;
  EXPECT_EQ(p.header->title_label->text(), "模板工坊");
  // The whole catalogue: every shipped template listed once, all shipped.
  int shipped = 0;
  for (const auto& file :
       std::filesystem::recursive_directory_iterator(get_resource_path("assets/templates")))
    shipped += file.path().extension() == ".png" ? 1 : 0;
  EXPECT_EQ(p.count_label->text(), QString("已自定义 0 / %1").arg(shipped));
  EXPECT_EQ(p.session().total(), shipped);
  for (const CatalogueEntry& entry : p.session().catalogue())
    EXPECT_EQ(p.tree->mark_of(entry.entry), TemplateTree::kShipped) << entry.entry;
  ASSERT_FALSE(w.device_combo->currentText().isEmpty());

  QTest::mouseClick(p.refresh_button, Qt::LeftButton);
  EXPECT_EQ(p.canvas->image().size(), QSize(1280, 720)) << w.log_text().toStdString();
  EXPECT_TRUE(p.capture_label->text().startsWith("设备 " + w.device_combo->currentText()));

  w.start_script();
  EXPECT_TRUE(log_lines(w).contains("模板工坊不执行脚本，请在页面中截取、测试和保存模板"));
}

}  // namespace
}  // namespace quillet::ui
