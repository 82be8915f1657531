// Guides: where a template shows on the simulated game, found in the shipped
// scenarios, and that screen drawn with the template's box marked.
#include <gtest/gtest.h>

#include <filesystem>

#include <opencv2/imgproc.hpp>

#include "image_recognition/image_recognizer.h"
#include "support/print_capture.h"
#include "templates/template_catalogue.h"

namespace quillet {
namespace {

struct GuideCase {
  std::string dir;
  std::string name;
};

TEST(TemplateGuideTest, AKnownTemplateIsFoundAtItsSpritesBoxOnTheRenderedScene) {
  const std::vector<GuideCase> cases = {
      {"jjc", "jjc_ready.png"},
      {"jjc", "jjc_first.png"},
      {"menu", "zhanli.png"},
      {"bond_duel", "reward_popup.png"},
      {"hot_spring", "enjoy_button.png"},
      {"organization/yabiao/question", "option.png"},
  };
  for (const GuideCase& c : cases) {
    const std::string entry = c.dir + "/" + c.name;
    SCOPED_TRACE(entry);
    const auto guide = find_template_guide(entry);
    ASSERT_TRUE(guide);
    EXPECT_FALSE(guide->scene.empty());
    const auto picture = render_template_guide(*guide, false);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->size(), cv::Size(1280, 720));
    ASSERT_EQ(picture->type(), CV_8UC3);
    ImageRecognizer recognizer("assets/templates/" + c.dir);
    const auto templ = recognizer.load_template(c.name);
    ASSERT_TRUE(templ);
    EXPECT_EQ(guide->box.size(), templ->size());
    // Searched inside the box alone: the sprite drawn there is the template.
    const auto found = recognizer.match_template((*picture)(guide->box), templ, 0.9);
    EXPECT_TRUE(found) << "not at " << guide->box;
  }
}

TEST(TemplateGuideTest, TheMarkedPictureDiffersOnlyAroundTheBox) {
  const auto guide = find_template_guide("jjc/jjc_ready.png");
  ASSERT_TRUE(guide);
  const auto plain = render_template_guide(*guide, false);
  const auto marked = render_template_guide(*guide, true);
  ASSERT_TRUE(plain && marked);
  ASSERT_EQ(marked->size(), cv::Size(1280, 720));
  cv::Mat difference;
  cv::absdiff(*plain, *marked, difference);
  cv::Mat grey;
  cv::cvtColor(difference, grey, cv::COLOR_BGR2GRAY);
  const cv::Rect around(guide->box.x - 4, guide->box.y - 4, guide->box.width + 8,
                        guide->box.height + 8);
  EXPECT_GT(cv::countNonZero(grey(around & cv::Rect(0, 0, 1280, 720))), 0);
  // The box's own pixels stay as the game draws them.
  EXPECT_EQ(cv::countNonZero(grey(guide->box)), 0);
  cv::Mat outside = grey.clone();
  outside(around & cv::Rect(0, 0, 1280, 720)).setTo(0);
  EXPECT_EQ(cv::countNonZero(outside), 0);
}

TEST(TemplateGuideTest, EveryCataloguedTemplateHasAGuideOnTheScreenAndStrangersNone) {
  for (const CatalogueEntry& entry : template_catalogue()) {
    const auto guide = find_template_guide(entry.entry);
    ASSERT_TRUE(guide) << entry.entry;
    EXPECT_TRUE((guide->box & cv::Rect(0, 0, 1280, 720)) == guide->box) << entry.entry;
  }
  // A screen a script plays comes before the guides' own file.
  EXPECT_EQ(std::filesystem::path(find_template_guide("jjc/ninjia_1001.png")->scenario).filename(),
            "demo.json");
  EXPECT_EQ(std::filesystem::path(find_template_guide("jjc/ninjia_1005.png")->scenario).filename(),
            "template_guides.json");
  EXPECT_FALSE(find_template_guide("fishing/rod.png"));
  EXPECT_FALSE(render_template_guide({"no/such/scenario.json", "main", {0, 0, 10, 10}}));
}

}  // namespace
}  // namespace quillet
