// The catalogue of templates is made from the kinds' lists: every shipped
// PNG is in some kind's list, every listed name has its file, and what the
// scripts search while they play their scenarios is listed under their kind.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <opencv2/imgproc.hpp>

#include "image_recognition/template_loader.h"
#include "memo_matcher.h"
#include "scripts/arena/first_turn_strip.h"
#include "scripts/common/script_registry.h"
#include "support/print_capture.h"
#include "support/sim_fixture.h"
#include "support/temp_dir.h"
#include "templates/template_catalogue.h"
#include "utils/resource_path.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;

// Every PNG under assets/templates, as entries ("jjc/jjc_ready.png").
std::set<std::string> shipped_template_entries() {
  const fs::path root = fs::u8path(get_resource_path("assets/templates"));
  std::set<std::string> entries;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    if (item.is_regular_file() && item.path().extension() == ".png")
      entries.insert(item.path().lexically_relative(root).generic_u8string());
  }
  return entries;
}

bool lists_kind(const CatalogueEntry& entry, const std::string& kind) {
  return std::find(entry.kinds.begin(), entry.kinds.end(), kind) != entry.kinds.end();
}

TEST(TemplateCatalogueTest, EveryShippedTemplateIsListedAndEveryListedOneShipped) {
  const std::set<std::string> shipped = shipped_template_entries();
  const std::vector<CatalogueEntry> catalogue = template_catalogue();
  std::set<std::string> listed;
  for (const CatalogueEntry& entry : catalogue) {
    listed.insert(entry.entry);
    EXPECT_TRUE(shipped.count(entry.entry)) << entry.entry << " is searched but has no file";
    EXPECT_FALSE(entry.kinds.empty()) << entry.entry;
    EXPECT_FALSE(entry.group.empty()) << entry.entry;
  }
  for (const std::string& file : shipped)
    EXPECT_TRUE(listed.count(file)) << file << " is in no kind's list";
  EXPECT_EQ(catalogue.size(), 202u);
  EXPECT_TRUE(std::is_sorted(
      catalogue.begin(), catalogue.end(),
      [](const CatalogueEntry& a, const CatalogueEntry& b) { return a.entry < b.entry; }));
}

TEST(TemplateCatalogueTest, EveryKindListsOnlyEntriesInsideTheTemplateFolder) {
  for (const ScriptKind& kind : script_kinds()) {
    EXPECT_FALSE(kind.templates.empty()) << kind.id;
    for (const TemplateUse& use : kind.templates) {
      SCOPED_TRACE(kind.id + " " + use.entry);
      EXPECT_EQ(use.entry.find('\\'), std::string::npos);
      EXPECT_EQ(use.entry.find(".."), std::string::npos);
      EXPECT_NE(use.entry.front(), '/');
      EXPECT_GT(use.threshold, 0.0);
      EXPECT_LE(use.threshold, 1.0);
      if (use.region) {
        EXPECT_TRUE((*use.region & cv::Rect(0, 0, 1280, 720)) == *use.region);
        EXPECT_FALSE(use.region->empty());
      }
    }
  }
}

struct KnownEntry {
  std::string entry;
  double threshold;
  std::optional<cv::Rect> region;
  std::optional<cv::Size> required_size;
  std::string group;
  std::vector<std::string> some_kinds;
};

TEST(TemplateCatalogueTest, KnownEntriesCarryTheirScriptsThresholdRegionAndSize) {
  const std::vector<KnownEntry> known = {
      // Cut to fit the first-turn strip; searched on the whole screen too, by
      // the arena's recovery, so the catalogue gives no region.
      {"jjc/jjc_first.png",
       0.7,
       std::nullopt,
       cv::Size(50, 270),
       "竞技场功能",
       {"arena", "peak_trial", "bond_duel", "champion_trial", "daily_combination"}},
      {"jjc/jjc_sec.png", 0.7, std::nullopt, cv::Size(50, 270), "竞技场功能", {"arena"}},
      // 0.7 in the arena, 0.8 in the champion trial, 0.85 in the lobby frame: the highest.
      {"jjc/jjc_gohome.png",
       0.85,
       std::nullopt,
       std::nullopt,
       "竞技场功能",
       {"arena", "twin_trial", "champion_trial"}},
      {"bond_duel/reward_popup.png",
       0.88,
       cv::Rect(390, 88, 495, 182),
       std::nullopt,
       "轮转活动",
       {"bond_duel"}},
      // Four chests' regions joined: x from 850-38 to 1105+38.
      {"bond_duel/participation_ready.png",
       0.88,
       cv::Rect(812, 677, 331, 35),
       std::nullopt,
       "轮转活动",
       {"bond_duel"}},
      {"menu/zhanli.png",
       0.8,
       std::nullopt,
       std::nullopt,
       "竞技场功能",
       {"arena", "seal_trial", "alliance", "sa", "ninja_fragments", "ninja_talisman"}},
      {"common/close.png",
       0.7,
       std::nullopt,
       std::nullopt,
       "日常任务",
       {"alliance", "sa", "ninja_fragments"}},
      {"ninja_talisman/speed_icon.png",
       0.55,
       std::nullopt,
       std::nullopt,
       "日常任务",
       {"ninja_talisman"}},
      {"ninja_fragments/1.png",
       0.95,
       std::nullopt,
       std::nullopt,
       "日常任务",
       {"ninja_fragments", "daily_combination"}},
      {"organization/yabiao/good_level/level_SS_good.png",
       0.8,
       std::nullopt,
       std::nullopt,
       "日常任务",
       {"yabiao"}},
      {"jjc/ninjia_1005.png", 0.7, std::nullopt, std::nullopt, "竞技场功能", {"arena"}},
      {"hot_spring/result_title.png", 0.72, std::nullopt, std::nullopt, "日常任务", {"hot_spring"}},
  };
  const std::vector<CatalogueEntry> catalogue = template_catalogue();
  for (const KnownEntry& expected : known) {
    SCOPED_TRACE(expected.entry);
    const CatalogueEntry* entry = find_catalogued(catalogue, expected.entry);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->entry, expected.entry);
    EXPECT_DOUBLE_EQ(entry->threshold, expected.threshold);
    EXPECT_EQ(entry->region, expected.region);
    EXPECT_EQ(entry->required_size, expected.required_size);
    EXPECT_EQ(entry->group, expected.group);
    for (const std::string& kind : expected.some_kinds)
      EXPECT_TRUE(lists_kind(*entry, kind)) << kind;
    EXPECT_TRUE(is_catalogued(expected.entry));
  }
  for (const char* stranger :
       {"jjc/NinjiaID.json", "jjc/jjc_ready", "jjc/../jjc/jjc_ready.png", "fishing/rod.png", ""})
    EXPECT_FALSE(is_catalogued(stranger)) << stranger;
  EXPECT_EQ(find_catalogued(catalogue, "zzz/last.png"), nullptr);
}

TEST(TemplateCatalogueTest, TheFirstTurnCheckSearchesOnlyItsStripInEveryKindThatFights) {
  for (const char* kind_id : {"arena", "peak_trial", "champion_trial", "daily_combination"}) {
    const ScriptKind& kind = *find_script_kind(kind_id);
    size_t strip_uses = 0;
    for (const TemplateUse& use : kind.templates) {
      if (use.entry != "jjc/jjc_first.png" && use.entry != "jjc/jjc_sec.png")
        continue;
      if (use.region) {
        EXPECT_EQ(*use.region, kFirstTurnStrip) << kind_id;
        EXPECT_EQ(use.required_size, std::optional<cv::Size>(kFirstTurnStrip.size()));
        ++strip_uses;
      }
    }
    EXPECT_EQ(strip_uses, 2u) << kind_id;
  }
}

// The shipped templates by their grey pixels: which entries hold a picture.
const std::map<uint64_t, std::vector<std::string>>& shipped_templates_by_pixels() {
  static const std::map<uint64_t, std::vector<std::string>> table = [] {
    std::map<uint64_t, std::vector<std::string>> built;
    const fs::path root = fs::u8path(get_resource_path("assets/templates"));
    for (const std::string& entry : shipped_template_entries()) {
      std::string error;
      auto templ = read_template_file((root / fs::u8path(entry)).u8string(), error);
      if (!templ)
        continue;
      cv::Mat grey;
      cv::cvtColor(*templ, grey, cv::COLOR_BGR2GRAY);
      built[sim::image_fingerprint(grey)].push_back(entry);
    }
    return built;
  }();
  return table;
}

// A matcher that tells which shipped template each search used, by its
// grey pixels, and leaves the matching to the one it wraps.
class SearchRecorder : public TemplateMatcher {
 public:
  explicit SearchRecorder(std::shared_ptr<TemplateMatcher> inner) : inner_(std::move(inner)) {}

  cv::Mat score_map(const cv::Mat& image, const cv::Mat& templ) override {
    note(templ);
    return inner_->score_map(image, templ);
  }
  BestScore best(const cv::Mat& image, const cv::Mat& templ) override {
    note(templ);
    return inner_->best(image, templ);
  }

  // Each search's candidates: the entries with those pixels (one, unless
  // two files hold the same picture); an empty list for a picture not shipped.
  std::set<std::vector<std::string>> searched() {
    std::lock_guard<std::mutex> lock(mutex_);
    return searched_;
  }

 private:
  void note(const cv::Mat& templ) {
    const auto& by_pixels = shipped_templates_by_pixels();
    auto found = by_pixels.find(sim::image_fingerprint(templ));
    std::lock_guard<std::mutex> lock(mutex_);
    searched_.insert(found == by_pixels.end() ? std::vector<std::string>{} : found->second);
  }

  std::shared_ptr<TemplateMatcher> inner_;
  std::mutex mutex_;
  std::set<std::vector<std::string>> searched_;
};

struct KindRun {
  std::string kind;
  std::string scenario;
  std::map<std::string, OptionValue> options;  // besides the kind's defaults
};

// Each kind on its own scenario (the arena twice: plain, and advanced with a
// ninja's ultimate and the beg step, which search more), for ten virtual minutes.
const std::vector<KindRun>& catalogue_kind_runs() {
  static const std::vector<KindRun> runs = {
      {"arena", "arena.json", {}},
      {"arena",
       "arena.json",
       {{"advanced_mode", true},
        {"selected_ninjas", std::vector<std::string>{"ninjia_1001.png"}},
        {"beg_in_battle", true},
        {"beg_only_without_first_turn", true},
        {"beg_template", std::string("求饶-认输表情")}}},
      {"dreamland", "dreamland.json", {}},
      {"seal_trial", "seal_trial.json", {}},
      {"bond_duel", "bond_duel.json", {}},
      {"attack_defense", "attack_defense.json", {}},
      {"twin_trial", "twin_trial.json", {}},
      {"peak_trial", "peak_trial.json", {}},
      {"champion_trial", "champion_trial.json", {}},
      {"alliance", "alliance.json", {}},
      {"yabiao", "yabiao.json", {}},
      {"sa", "sa.json", {}},
      {"ninja_fragments", "ninja_fragments.json", {}},
      {"ninja_talisman", "ninja_talisman.json", {}},
      {"daily_combination", "daily_pipeline.json", {}},
      {"hot_spring", "hot_spring.json", {}},
  };
  return runs;
}

TEST(TemplateCatalogueTest, EveryKindHasARunBelow) {
  std::set<std::string> kinds_run;
  for (const KindRun& run : catalogue_kind_runs())
    kinds_run.insert(run.kind);
  EXPECT_EQ(kinds_run.size(), script_kinds().size());
}

class CatalogueKindRunTest : public ::testing::TestWithParam<size_t> {};

TEST_P(CatalogueKindRunTest, WhatTheKindSearchesOnItsScenarioIsListedUnderIt) {
  const KindRun& run = catalogue_kind_runs()[GetParam()];
  SCOPED_TRACE(run.kind + " on " + run.scenario);
  const ScriptKind* kind = find_script_kind(run.kind);
  ASSERT_NE(kind, nullptr);
  testing::TempDir records;
  ScriptOptions options;
  for (const auto& [key, value] : run.options)
    options.set(key, value);
  // The sweep and the pipeline keep their record in the test's folder.
  if (kind->option("record"))
    options.set("record", records.file("record.sqlite3"));
  sim::SimSession session = testing::session_for(testing::test_scenario(run.scenario));
  auto recorder = std::make_shared<SearchRecorder>(std::make_shared<sim::MemoMatcher>());
  Runtime runtime = session.runtime;
  runtime.matcher = recorder;
  testing::PrintCapture printed;
  auto script = kind->create("", "adb", options.with_defaults(kind->options), runtime);
  // Held weakly: a run that ends sooner leaves the call with the clock,
  // which the script's runtime holds.
  session.clock->call_after(600, [weak = std::weak_ptr<Script>(script)] {
    if (auto alive = weak.lock())
      alive->stop();
  });
  std::thread worker([&] {
    try {
      script->start();
    } catch (const std::exception&) {
      // A run that ends in an error has searched what it searched.
    }
  });
  worker.join();
  const std::vector<CatalogueEntry> catalogue = template_catalogue();
  const auto searched = recorder->searched();
  EXPECT_GE(searched.size(), 3u) << "the run hardly looked at the screen";
  for (const std::vector<std::string>& candidates : searched) {
    ASSERT_FALSE(candidates.empty()) << "a search with a picture that is not shipped";
    const bool listed = std::any_of(candidates.begin(), candidates.end(), [&](const auto& name) {
      const CatalogueEntry* entry = find_catalogued(catalogue, name);
      return entry && lists_kind(*entry, run.kind);
    });
    EXPECT_TRUE(listed) << candidates.front() << " is searched but not listed under the kind";
  }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, CatalogueKindRunTest,
                         ::testing::Range<size_t>(0, catalogue_kind_runs().size()));

}  // namespace
}  // namespace quillet
