// Guides: where each template shows on the simulated game, found in the
// shipped scenarios and drawn by the simulated device's own renderer.
#include <algorithm>
#include <filesystem>
#include <map>

#include <opencv2/imgproc.hpp>

#include "scenario.h"
#include "scene_renderer.h"
#include "templates/template_catalogue.h"
#include "utils/resource_path.h"

namespace quillet {

namespace fs = std::filesystem;

namespace {

constexpr int kGuideWidth = 1280;
constexpr int kGuideHeight = 720;

// The screens of the templates that no played scenario shows.
constexpr const char* kGuidesFile = "template_guides.json";

// The scenario files searched, in order: the demo folder, then the tests',
// and the guides' own file last, so that a screen a script plays comes first.
std::vector<std::string> scenario_files() {
  std::vector<std::string> files;
  for (const char* folder : {"sim/scenarios", "tests/scenarios"}) {
    std::vector<std::string> in_folder;
    std::error_code error;
    for (const auto& item : fs::directory_iterator(fs::u8path(get_resource_path(folder)), error)) {
      if (item.path().extension() == ".json" && item.path().filename() != kGuidesFile)
        in_folder.push_back(item.path().u8string());
    }
    std::sort(in_folder.begin(), in_folder.end());
    files.insert(files.end(), in_folder.begin(), in_folder.end());
  }
  files.push_back(get_resource_path(std::string("sim/scenarios/") + kGuidesFile));
  return files;
}

// The counters with `sprite`'s condition met, when it has one.
std::map<std::string, int> counters_showing(const sim::Sprite& sprite,
                                            std::map<std::string, int> counters) {
  if (sprite.when && !sprite.when->holds(counters))
    counters[sprite.when->counter] = sprite.when->min ? *sprite.when->min : *sprite.when->max;
  return counters;
}

// The start scene first, then the others by name.
std::vector<const sim::Scene*> scenes_in_order(const sim::Scenario& scenario) {
  std::vector<const sim::Scene*> scenes;
  auto start = scenario.scenes.find(scenario.start);
  if (start != scenario.scenes.end())
    scenes.push_back(&start->second);
  for (const auto& [name, scene] : scenario.scenes) {
    if (name != scenario.start)
      scenes.push_back(&scene);
  }
  return scenes;
}

struct GuideIndex {
  std::map<std::string, TemplateGuide> shown;        // a sprite drawn at the start
  std::map<std::string, TemplateGuide> conditional;  // drawn only once a counter moved
};

void index_scenario(const std::string& file, sim::SceneRenderer& sizes, GuideIndex& index) {
  sim::Scenario scenario;
  try {
    scenario = sim::load_scenario_file(file);
  } catch (const std::exception&) {
    return;  // not a scenario this device plays; no guide comes from it
  }
  // Templates are cut from 1280x720 screens; other sizes would mislead.
  if (scenario.width != kGuideWidth || scenario.height != kGuideHeight)
    return;
  for (const sim::Scene* scene : scenes_in_order(scenario)) {
    for (const sim::Sprite& sprite : scene->sprites) {
      const bool shown = !sprite.when || sprite.when->holds(scenario.counters);
      auto& into = shown ? index.shown : index.conditional;
      if (into.count(sprite.templ))
        continue;
      cv::Size size;
      try {
        size = sizes.template_size(sprite.templ);
      } catch (const std::exception&) {
        continue;  // a sprite without its file draws nothing to point at
      }
      into[sprite.templ] =
          TemplateGuide{file, scene->name, cv::Rect(sprite.x, sprite.y, size.width, size.height),
                        counters_showing(sprite, scenario.counters)};
    }
  }
}

const GuideIndex& guide_index() {
  static const GuideIndex index = [] {
    GuideIndex built;
    sim::SceneRenderer sizes(kGuideWidth, kGuideHeight, get_resource_path("assets/templates"));
    for (const std::string& file : scenario_files())
      index_scenario(file, sizes, built);
    return built;
  }();
  return index;
}

}  // namespace

std::optional<TemplateGuide> find_template_guide(const std::string& entry) {
  const GuideIndex& index = guide_index();
  if (auto found = index.shown.find(entry); found != index.shown.end())
    return found->second;
  if (auto found = index.conditional.find(entry); found != index.conditional.end())
    return found->second;
  return std::nullopt;
}

std::optional<cv::Mat> render_template_guide(const TemplateGuide& guide, bool mark_box) {
  try {
    const sim::Scenario scenario = sim::load_scenario_file(guide.scenario);
    auto scene = scenario.scenes.find(guide.scene);
    if (scene == scenario.scenes.end())
      return std::nullopt;
    sim::SceneRenderer renderer(scenario.width, scenario.height,
                                get_resource_path("assets/templates"));
    cv::Mat picture = renderer.frame(scene->second, guide.counters).clone();
    if (mark_box) {
      // Drawn just outside the box, so the template's own pixels stay as they are.
      const cv::Rect frame(guide.box.x - 2, guide.box.y - 2, guide.box.width + 4,
                           guide.box.height + 4);
      cv::rectangle(picture, frame, cv::Scalar(0, 0, 255), 2);
    }
    return picture;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace quillet
