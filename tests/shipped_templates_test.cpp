#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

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

// Folders whose templates are searched on the same frames as another's: the
// lobby trials look for the arena's battle and result marks too.
const std::map<std::string, std::vector<std::string>> kSearchedWith = {
    {"peak_trial", {"jjc"}},
    {"twin_trial", {"jjc"}},
    {"attack_defense_training", {"jjc"}},
    {"bond_duel", {"jjc"}},
    {"champion_trial", {"jjc"}},
    {"seal_trial", {"menu"}},
    {"alliance", {"common", "fight", "menu"}},
    {"sa", {"common", "menu"}},
    {"yabiao", {"good_level", "question", "common"}},
    {"good_level", {"yabiao", "question", "common"}},
    {"question", {"yabiao", "good_level", "common"}},
    {"ninja_fragments", {"common", "menu"}},
    {"ninja_talisman", {"common", "menu"}},
};

struct Loaded {
  std::string label;
  cv::Mat image;
  bool partner = false;  // from a folder searched together with the one tested
};

std::vector<Loaded> load_folder(const Folder& folder) {
  ImageRecognizer recognizer(folder.dir);
  std::vector<Loaded> loaded;
  for (const auto& name : folder.names) {
    auto image = recognizer.load_template(name);
    EXPECT_TRUE(image) << folder.dir << "/" << name;
    if (image)
      loaded.push_back({fs::path(folder.dir).filename().string() + "/" + name, *image});
  }
  return loaded;
}

TEST(ShippedTemplatesTest, EachIsFoundWhereShownAndOthersSearchedWithItStayBelow) {
  testing::PrintCapture printed;  // no template may fail to load
  auto folders = shipped_folders();
  ASSERT_GE(folders.size(), 7u);
  std::map<std::string, std::vector<Loaded>> by_folder;
  for (const auto& folder : folders)
    by_folder[fs::path(folder.dir).filename().string()] = load_folder(folder);
  ImageRecognizer recognizer;
  for (const auto& [name, own] : by_folder) {
    // Every template searched on a frame with this folder's.
    std::vector<Loaded> group = own;
    auto partners = kSearchedWith.find(name);
    if (partners != kSearchedWith.end()) {
      for (const auto& partner : partners->second) {
        ASSERT_TRUE(by_folder.count(partner)) << partner;
        for (Loaded loaded : by_folder[partner]) {
          loaded.partner = true;
          group.push_back(loaded);
        }
      }
    }
    for (size_t shown = 0; shown < group.size(); ++shown) {
      SCOPED_TRACE(group[shown].label);
      // Just large enough for the largest template around the shown one.
      cv::Mat screen = sim::textured_background(380, 180, 40 + static_cast<uint32_t>(shown),
                                                cv::Scalar(90, 100, 110));
      const cv::Mat& templ = group[shown].image;
      templ.copyTo(screen(cv::Rect(30, 35, templ.cols, templ.rows)));
      auto found = recognizer.match_template(screen, templ, -1.0);
      ASSERT_TRUE(found);
      EXPECT_GE(found->confidence, 0.95);
      EXPECT_EQ(found->top_left, cv::Point(30, 35));
      for (size_t other = 0; other < group.size(); ++other) {
        // Two partner templates were already checked in their own folder.
        if (other == shown || (group[shown].partner && group[other].partner))
          continue;
        auto score = recognizer.match_template(screen, group[other].image, -1.0);
        ASSERT_TRUE(score);
        EXPECT_LT(score->confidence, 0.6) << group[shown].label << " shows " << group[other].label;
      }
    }
  }
  EXPECT_TRUE(printed.lines().empty());
}

TEST(ShippedTemplatesTest, BondDuelTemplatesFitTheirSearchRegions) {
  ImageRecognizer recognizer("assets/templates/bond_duel");
  struct Case {
    std::string name;
    cv::Size region;
  };
  std::vector<Case> cases = {
      {"match.png", {140, 155}},        {"participation.png", {48, 96}},
      {"reward_popup.png", {495, 182}}, {"defeat_ready.png", {125, 110}},
      {"defeat_claimed.png", {85, 30}}, {"participation_ready.png", {76, 35}},
  };
  for (int n = 1; n <= 4; ++n)
    cases.push_back({"participation_claimed_" + std::to_string(n) + ".png", {76, 35}});
  for (const auto& c : cases) {
    auto templ = recognizer.load_template(c.name);
    ASSERT_TRUE(templ) << c.name;
    EXPECT_LE(templ->cols, c.region.width) << c.name;
    EXPECT_LE(templ->rows, c.region.height) << c.name;
  }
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

// Every template a daily chore looks for by name is shipped, the badges of
// the two target grades in both cargo forms among them.
TEST(ShippedTemplatesTest, DailyChoresFindEveryTemplateTheyName) {
  const std::map<std::string, std::vector<std::string>> named = {
      {"alliance", {"shilian", "accept_btn", "fight_btn1", "fight_btn2"}},
      {"common", {"close", "tow_password", "tow_password_enter", "tow_password_ensure"}},
      {"sa",
       {"sa_pre_1",
        "sa_pre_2",
        "jjc_pre_2",
        "sa_pre_ready",
        "state_bo",
        "state_death",
        "state_leaf",
        "state_terminal",
        "state_wind",
        "card",
        "call_help",
        "fight",
        "battle",
        "sand_battle",
        "go_fight",
        "battle_victory_1",
        "battle_victory_2",
        "help_over",
        "buff_over",
        "buff_select",
        "stone",
        "stone_get_free",
        "stone_close"}},
      {"organization/yabiao",
       {"refresh", "refresh2", "go", "ensure_hint", "continue_go", "refresh_good", "refresh_good2",
        "receiver", "finish", "out"}},
      {"organization/yabiao/good_level", {"level_S", "level_SS", "level_S_good", "level_SS_good"}},
      {"organization/yabiao/question",
       {"option", "option_2", "continue_go", "continue_go_2", "refresh", "mysterious", "trader",
        "gala", "kankuro", "villager", "kai", "temari", "maji"}},
  };
  for (const auto& [dir, names] : named) {
    const fs::path folder = get_resource_path("assets/templates/" + dir);
    for (const auto& name : names)
      EXPECT_TRUE(fs::exists(folder / (name + ".png"))) << dir << "/" << name;
  }
}

}  // namespace
}  // namespace quillet
