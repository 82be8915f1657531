// The window's launchers walked through the registry: every entry of every
// kind starts a script of its kind with the entry's own options and every
// option's default filled in, and Stop reaches each kind's newest script.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QListWidget>
#include <algorithm>
#include <atomic>

#include "scripts/common/script_registry.h"
#include "ui/window_fixture.h"

namespace quillet::ui {
namespace {

// A script that keeps the options it was built with and ends at once.
class BuiltScript : public Script {
 public:
  BuiltScript(std::string kind_id, ScriptOptions built_with)
      : kind(std::move(kind_id)), options(std::move(built_with)) {}
  void start() override {}
  void stop() override { stopped = true; }
  bool running() const override { return false; }

  const std::string kind;
  const ScriptOptions options;
  std::atomic<bool> stopped{false};
};

class RegistryLaunchersTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    customize = [this](WindowServices& services) {
      services.make_script = [this](const ScriptKind& kind, const std::string& device,
                                    const std::string& adb, const ScriptOptions& options,
                                    const Runtime&) {
        EXPECT_EQ(device, "emulator-5554");
        EXPECT_EQ(adb, "adb");
        built.push_back(std::make_shared<BuiltScript>(kind.id, options));
        return built.back();
      };
    };
  }

  std::vector<std::shared_ptr<BuiltScript>> built;
};

TEST_F(RegistryLaunchersTest, EveryEntryOfEveryKindStartsItsKindWithItsOptions) {
  MainWindow& w = open();
  // Choices that let the pipelines with the arena pass their check.
  w.advanced_operation_type_combo->setCurrentIndex(1);
  w.available_ninja_list->item(0)->setSelected(true);
  w.add_ninjas();
  for (const ScriptKind& kind : script_kinds()) {
    for (const LaunchEntry& entry : kind.entries) {
      SCOPED_TRACE(entry.label);
      ASSERT_TRUE(Navigation::scripts_for(QString::fromStdString(entry.group))
                      .contains(QString::fromStdString(entry.label)));
      const size_t before = built.size();
      select(QString::fromStdString(entry.group), QString::fromStdString(entry.label));
      w.start_script();
      ASSERT_EQ(built.size(), before + 1);
      const BuiltScript& script = *built.back();
      EXPECT_EQ(script.kind, kind.id);
      EXPECT_EQ(w.running_script(kind.id), built.back());
      for (const auto& [key, value] : entry.preset.values())
        EXPECT_TRUE(script.options.values().at(key) == value) << key;
      for (const OptionSchema& schema : kind.options) {
        if (schema.fallback) {
          EXPECT_TRUE(script.options.has(schema.key)) << schema.key;
        }
      }
      if (!kind.lines_after.empty()) {
        EXPECT_EQ(log_lines(w).back().toStdString(), kind.lines_after.back());
      }
    }
  }
  w.stop_script();
  for (const ScriptKind& kind : script_kinds()) {
    auto newest = std::static_pointer_cast<BuiltScript>(w.running_script(kind.id));
    ASSERT_TRUE(newest) << kind.id;
    EXPECT_TRUE(newest->stopped) << kind.id;
  }
  // The escort's first entry was replaced by its second: Stop passed it by.
  auto first_escort =
      std::find_if(built.begin(), built.end(), [](const auto& s) { return s->kind == "yabiao"; });
  EXPECT_FALSE((*first_escort)->stopped);
}

}  // namespace
}  // namespace quillet::ui
