#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "image_recognition/image_recognizer.h"
#include "scene_renderer.h"
#include "support/print_capture.h"
#include "utils/resource_path.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;

struct Folder {
  std::string dir;
  std::vector<std::string> names;
};

std::vector<Folder> shipped_folders() {
  std::vector<Folder> folders;
  for (const auto& entry :
       fs::recursive_directory_iterator(get_resource_path("assets/templates"))) {
    if (!entry.is_directory())
      continue;
    Folder folder{entry.path().string(), {}};
    for (const auto& file : fs::directory_iterator(entry.path())) {
      if (file.path().extension() == ".png")
        folder.names.push_back(file.path().filename().string());
    }
    std::sort(folder.names.begin(), folder.names.end());
    if (!folder.names.empty())
      folders.push_back(folder);
  }
  return folders;
}

TEST(ShippedTemplatesTest, EachIsFoundWhereShownAndOthersStayBelow) {
  testing::PrintCapture printed;  // no template may fail to load
  auto folders = shipped_folders();
  ASSERT_GE(folders.size(), 3u);
  for (const auto& folder : folders) {
    ImageRecognizer recognizer(folder.dir);
    std::vector<cv::Mat> templates;
    for (const auto& name : folder.names) {
      auto loaded = recognizer.load_template(name);
      ASSERT_TRUE(loaded) << folder.dir << "/" << name;
      templates.push_back(*loaded);
    }
    for (size_t shown = 0; shown < templates.size(); ++shown) {
      SCOPED_TRACE(folder.dir + "/" + folder.names[shown]);
      cv::Mat screen = sim::textured_background(480, 320, 40 + static_cast<uint32_t>(shown),
                                                cv::Scalar(90, 100, 110));
      const cv::Mat& templ = templates[shown];
      templ.copyTo(screen(cv::Rect(60, 50, templ.cols, templ.rows)));
      auto own = recognizer.match_template(screen, templ, -1.0);
      ASSERT_TRUE(own);
      EXPECT_GE(own->confidence, 0.95);
      EXPECT_EQ(own->top_left, cv::Point(60, 50));
      for (size_t other = 0; other < templates.size(); ++other) {
        if (other == shown)
          continue;
        auto score = recognizer.match_template(screen, templates[other], -1.0);
        ASSERT_TRUE(score);
        EXPECT_LT(score->confidence, 0.6)
            << folder.names[shown] << " shows " << folder.names[other];
      }
    }
  }
  EXPECT_TRUE(printed.lines().empty());
}

TEST(ShippedTemplatesTest, ArenaDataFitsItsUses) {
  ImageRecognizer recognizer("assets/templates/jjc");
  for (const char* marker : {"jjc_first.png", "jjc_sec.png"}) {
    auto templ = recognizer.load_template(marker);
    ASSERT_TRUE(templ);
    EXPECT_LE(templ->cols, 50);
    EXPECT_LE(templ->rows, 270);
  }
  std::ifstream file(get_resource_path("assets/templates/jjc/NinjiaID.json"));
  auto list = nlohmann::json::parse(file).at("list");
  EXPECT_GE(list.size(), 8u);
  bool obito = false;
  for (const auto& ninja : list) {
    obito |= ninja.at("rzmc") == "带土";
    const std::string icon = "ninjia_" + std::to_string(ninja.at("rzwyID").get<int>()) + ".png";
    EXPECT_TRUE(fs::exists(fs::path(recognizer.template_dir()) / icon)) << icon;
  }
  EXPECT_TRUE(obito);
}

}  // namespace
}  // namespace quillet
