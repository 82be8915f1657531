#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "platform/runtime.h"
#include "scripts/common/template_use.h"

namespace quillet {

// What the daily pipeline itself does on the device between its stages:
// the main-screen check and the way from the main screen to the arena.
class DailyScreen {
 public:
  virtual ~DailyScreen() = default;
  // One capture searched for the main-screen mark; a failure counts as not seen.
  virtual bool is_main_screen() = 0;
  // From the main screen through the daily-group menu to the arena's
  // preparation screen; false (with its lines) when that fails or `running`
  // is cleared on the way.
  virtual bool navigate_to_arena(const std::atomic<bool>& running) = 0;
};

// The real one: its own capturer, input simulator and recognizers for the device.
std::unique_ptr<DailyScreen> make_daily_group_screen(const std::string& device_id,
                                                     const std::string& adb_path,
                                                     const Runtime& runtime);
// What the real one searches.
TemplateUses daily_group_screen_templates();

}  // namespace quillet
