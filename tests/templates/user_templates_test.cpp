#include "image_recognition/user_templates.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "image_recognition/image_recognizer.h"
#include "image_recognition/user_template_run.h"
#include "support/file_tree.h"
#include "support/png_fixtures.h"
#include "support/print_capture.h"
#include "support/temp_dir.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;
using testing::bytes_of;
using testing::PrintCapture;
using testing::tree_of;
using testing::write_bytes;

// A shipped folder and an application folder with its user folder.
struct Folders {
  testing::TempDir dir;
  TemplateFolders folders{(dir.path() / "assets/templates").string(),
                          (dir.path() / "app/user_templates").string()};

  void ship(const std::string& entry, const std::string& bytes) {
    write_bytes(fs::u8path(folders.shipped) / entry, bytes);
  }
  void own(const std::string& entry, const std::string& bytes) {
    write_bytes(fs::u8path(folders.user) / entry, bytes);
  }
  fs::path backups() const { return dir.path() / "app/user_templates_backup"; }
};

TEST(UserTemplates, TheUsersFileIsTakenWhereThereIsOneElseTheShippedOne) {
  Folders f;
  f.ship("jjc/jjc_ready.png", "shipped");
  f.ship("jjc/jjc_first.png", "shipped first");
  f.own("jjc/jjc_ready.png", "mine");
  EXPECT_EQ(bytes_of(template_file(f.folders, "jjc/jjc_ready.png")), "mine");
  EXPECT_EQ(bytes_of(template_file(f.folders, "jjc/jjc_first.png")), "shipped first");
  EXPECT_TRUE(is_custom_template(f.folders, "jjc/jjc_ready.png"));
  EXPECT_FALSE(is_custom_template(f.folders, "jjc/jjc_first.png"));
  TemplateFolders no_user{f.folders.shipped, ""};
  EXPECT_EQ(bytes_of(template_file(no_user, "jjc/jjc_ready.png")), "shipped");
  EXPECT_FALSE(is_custom_template(no_user, "jjc/jjc_ready.png"));
}

TEST(UserTemplates, CustomEntriesAreListedSortedAndCountedPerDirectoryOnly) {
  Folders f;
  for (const char* entry : {"organization/yabiao/good_level/x.png", "jjc/b.png", "jjc/a.png",
                            "organization/yabiao/escort.png", "jjc/notes.txt"})
    f.own(entry, "png");
  EXPECT_EQ(custom_templates(f.folders),
            (std::vector<std::string>{"jjc/a.png", "jjc/b.png", "organization/yabiao/escort.png",
                                      "organization/yabiao/good_level/x.png"}));
  EXPECT_EQ(custom_count_in(f.folders, "jjc"), 2);
  EXPECT_EQ(custom_count_in(f.folders, "organization/yabiao"), 1);
  EXPECT_EQ(custom_count_in(f.folders, "organization/yabiao/good_level"), 1);
  EXPECT_EQ(custom_count_in(f.folders, "menu"), 0);
  EXPECT_TRUE(custom_templates(TemplateFolders{f.folders.shipped, ""}).empty());
}

TEST(UserTemplates, EntryNamesThatCouldLeaveTheFolderAreRefused) {
  for (const char* good : {"jjc/jjc_ready.png", "a.png", "organization/yabiao/good_level/x.png"})
    EXPECT_TRUE(valid_template_entry(good)) << good;
  for (const char* bad : {"", ".png", "../x.png", "jjc/../../x.png", "/etc/x.png", "jjc//x.png",
                          "jjc/./x.png", "jjc\\x.png", "C:/x.png", "jjc/x.jpg", "jjc/"})
    EXPECT_FALSE(valid_template_entry(bad)) << bad;
  Folders f;
  const TemplateWrite written =
      save_custom_template(f.folders, "../escape.png", testing::noise_image(8, 8, 3, 1));
  EXPECT_FALSE(written.ok);
  EXPECT_FALSE(fs::exists(f.dir.path() / "app/escape.png"));
}

TEST(UserTemplates, ACropIsSavedAsAnEightBitRgbPngWhateverItsChannels) {
  Folders f;
  const cv::Mat bgra = testing::noise_image(30, 20, 4, 7);
  const TemplateWrite written = save_custom_template(f.folders, "jjc/jjc_ready.png", bgra);
  ASSERT_TRUE(written.ok) << written.error;
  EXPECT_TRUE(written.backup.empty()) << "nothing of the user's was replaced";
  const std::string png = bytes_of(fs::u8path(f.folders.user) / "jjc/jjc_ready.png");
  ASSERT_GT(png.size(), 26u);
  EXPECT_EQ(static_cast<unsigned char>(png[24]), 8) << "bit depth";
  EXPECT_EQ(static_cast<unsigned char>(png[25]), 2) << "colour type RGB";
  const cv::Mat read = cv::imread(template_file(f.folders, "jjc/jjc_ready.png"), cv::IMREAD_COLOR);
  cv::Mat expected;
  cv::cvtColor(bgra, expected, cv::COLOR_BGRA2BGR);
  ASSERT_EQ(read.size(), expected.size());
  EXPECT_EQ(cv::norm(read, expected, cv::NORM_INF), 0);
  EXPECT_EQ(tree_of(f.folders.user).size(), 1u) << "no temporary file is left";
}

TEST(UserTemplates, ReplacingOrResettingKeepsTheUsersPreviousFileInABackup) {
  Folders f;
  f.ship("jjc/jjc_ready.png", "shipped");
  f.own("jjc/jjc_ready.png", "my first crop");
  const TemplateWrite saved =
      save_custom_template(f.folders, "jjc/jjc_ready.png", testing::noise_image(10, 10, 3, 2));
  ASSERT_TRUE(saved.ok) << saved.error;
  ASSERT_FALSE(saved.backup.empty());
  EXPECT_EQ(fs::u8path(saved.backup).parent_path(), f.backups());
  EXPECT_EQ(fs::u8path(saved.backup).filename().string().size(), 15u) << "yyyyMMdd-HHmmss";
  EXPECT_EQ(bytes_of(fs::u8path(saved.backup) / "jjc/jjc_ready.png"), "my first crop");
  const std::string second = bytes_of(template_file(f.folders, "jjc/jjc_ready.png"));

  const TemplateWrite reset = reset_custom_template(f.folders, "jjc/jjc_ready.png");
  ASSERT_TRUE(reset.ok) << reset.error;
  EXPECT_NE(reset.backup, saved.backup) << "a second write in the same second keeps its own folder";
  EXPECT_EQ(bytes_of(fs::u8path(reset.backup) / "jjc/jjc_ready.png"), second);
  EXPECT_FALSE(is_custom_template(f.folders, "jjc/jjc_ready.png"));
  EXPECT_EQ(bytes_of(template_file(f.folders, "jjc/jjc_ready.png")), "shipped");
  EXPECT_EQ(tree_of(f.backups()).size(), 2u);

  const TemplateWrite again = reset_custom_template(f.folders, "jjc/jjc_ready.png");
  EXPECT_TRUE(again.ok);
  EXPECT_TRUE(again.backup.empty());
  EXPECT_EQ(tree_of(f.backups()).size(), 2u) << "nothing to keep, nothing kept";
}

TEST(UserTemplates, TheBackupFolderLiesBesideTheUserFolder) {
  EXPECT_EQ(template_backup_root({"s", "/app/user_templates"}), "/app/user_templates_backup");
  EXPECT_EQ(template_backup_root({"s", "/app/user_templates/"}), "/app/user_templates_backup");
  EXPECT_EQ(template_backup_root({"s", ""}), "");
}

TEST(UserTemplates, WithoutAUserFolderNothingIsWritten) {
  Folders f;
  const TemplateFolders no_user{f.folders.shipped, ""};
  EXPECT_FALSE(save_custom_template(no_user, "jjc/a.png", testing::noise_image(4, 4, 3, 1)).ok);
  EXPECT_FALSE(save_custom_template(f.folders, "jjc/a.png", cv::Mat()).ok);
  EXPECT_FALSE(save_custom_template(f.folders, "jjc/a.png", cv::Mat(4, 4, CV_16UC3)).ok);
  EXPECT_TRUE(tree_of(f.dir.path()).empty());
}

// The recognizer on a runtime whose run carries the user folder.
TEST(UserTemplates, ARecognizerOnTheRuntimeReadsTheUsersTemplateAndSaysSoOncePerRun) {
  Folders f;
  const cv::Mat shipped = testing::noise_image(12, 12, 3, 3);
  const cv::Mat mine = testing::noise_image(12, 12, 3, 4);
  f.ship("jjc/a.png", testing::encode_png(shipped));
  f.ship("jjc/b.png", testing::encode_png(shipped));
  f.ship("menu/m.png", testing::encode_png(shipped));
  f.own("jjc/a.png", testing::encode_png(mine));
  f.own("organization/yabiao/good_level/x.png", testing::encode_png(mine));
  const std::string jjc = f.folders.shipped + "/jjc";

  Runtime runtime;
  runtime.user_templates = std::make_shared<UserTemplateRun>(f.folders);
  PrintCapture printed;
  ImageRecognizer recognizer(jjc, runtime);
  ImageRecognizer again(jjc, runtime);
  ImageRecognizer menu(f.folders.shipped + "/menu", runtime);
  ImageRecognizer grades(f.folders.shipped + "/organization/yabiao/good_level", runtime);
  EXPECT_EQ(printed.lines(), (std::vector<std::string>{
                                 "[模板] jjc: 使用 1 个自定义模板",
                                 "[模板] organization/yabiao/good_level: 使用 1 个自定义模板"}));

  auto loaded = recognizer.load_template("a.png");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(cv::norm(*loaded, mine, cv::NORM_INF), 0) << "the user's file";
  loaded = recognizer.load_template("b.png");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(cv::norm(*loaded, shipped, cv::NORM_INF), 0) << "the shipped one beside it";
  EXPECT_TRUE(grades.load_template("x.png")) << "a user file the shipped folder lacks";

  // Another run says it again; a runtime without a run reads the shipped file.
  printed.clear();
  runtime.user_templates = std::make_shared<UserTemplateRun>(f.folders);
  ImageRecognizer next_run(jjc, runtime);
  EXPECT_EQ(printed.lines(), (std::vector<std::string>{"[模板] jjc: 使用 1 个自定义模板"}));
  ImageRecognizer plain(jjc, Runtime{});
  loaded = plain.load_template("a.png");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(cv::norm(*loaded, shipped, cv::NORM_INF), 0);
}

}  // namespace
}  // namespace quillet
