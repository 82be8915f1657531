#include "scripts/hot_spring/hot_spring_screens.h"

#include <utility>
#include <vector>

#include "scripts/hot_spring/hot_spring_layout.h"

namespace quillet::hot_spring {

namespace {

struct ScreenTemplate {
  const char* name;
  double threshold;
};

const std::vector<ScreenTemplate>& templates_of(Screen screen) {
  static const std::vector<ScreenTemplate> result = {{"result_title.png", 0.72}};
  static const std::vector<ScreenTemplate> main = {{"hot_spring_title.png", 0.7},
                                                   {"enjoy_button.png", 0.7}};
  static const std::vector<ScreenTemplate> selection = {{"select_confirm.png", 0.7},
                                                        {"select_search_bar.png", 0.7}};
  switch (screen) {
    case Screen::kResult:
      return result;
    case Screen::kMain:
      return main;
    case Screen::kSelection:
      break;
  }
  return selection;
}

bool colours_show(const cv::Mat& frame, Screen screen) {
  switch (screen) {
    case Screen::kResult:
      return colour_area_passes(frame, kResultColour);
    case Screen::kMain:
      return colour_area_passes(frame, kMainTitleColour) &&
             colour_area_passes(frame, kMainEnjoyColour);
    case Screen::kSelection:
      break;
  }
  return colour_area_passes(frame, kSelectionColour);
}

}  // namespace

HotSpringScreens::HotSpringScreens(std::shared_ptr<TemplateMatcher> matcher)
    : recognizer_("assets/templates/hot_spring", std::move(matcher)) {}

HotSpringScreens::HotSpringScreens(const Runtime& runtime)
    : recognizer_("assets/templates/hot_spring", runtime) {}

bool HotSpringScreens::shows(const cv::Mat& frame, Screen screen) const {
  FrameSearch search(recognizer_, frame);
  for (const auto& templ : templates_of(screen)) {
    if (search.recognize(templ.name, templ.threshold))
      return true;
  }
  return colours_show(frame, screen);
}

TemplateUses hot_spring_templates() {
  TemplateUses uses;
  for (Screen screen : {Screen::kResult, Screen::kMain, Screen::kSelection}) {
    for (const auto& templ : templates_of(screen))
      append_uses(uses, uses_in("hot_spring", {templ.name}, templ.threshold));
  }
  return uses;
}

}  // namespace quillet::hot_spring
