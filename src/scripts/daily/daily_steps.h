#pragma once

#include <memory>
#include <optional>
#include <string>

#include "adb/screenshot.h"
#include "image_recognition/image_recognizer.h"
#include "mouse/mouse_simulator.h"
#include "scripts/common/template_use.h"

namespace quillet {

// The longest a daily chore waits for one button before it gives up: a
// daily pipeline runs its chores one after another, and a wait without a
// bound would hold every later chore for ever.
inline constexpr double kDailyButtonWait = 60.0;

// The line a bounded wait prints when the button never came.
std::string button_wait_failed(const std::string& template_name, double seconds);

// One capture: the close icon of "common" (0.7) is tapped when seen, else
// the window's corner (1240, 35). Each way prints its line.
void tap_close_or_corner(Screenshot& screenshot, MouseSimulator& mouse,
                         const ImageRecognizer& common);
// What tap_close_or_corner searches.
TemplateUses close_or_corner_templates();

}  // namespace quillet
