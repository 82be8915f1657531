#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "adb/screenshot.h"
#include "image_recognition/image_recognizer.h"
#include "mouse/mouse_simulator.h"
#include "platform/runtime.h"
#include "scripts/common/template_use.h"

namespace quillet {

// Knows the game's main screen and its bottom menu: sixteen entries on two
// pages of eight, with a switch button between the pages.
class MenuNavigator {
 public:
  struct Entry {
    char page;  // 'A' or 'B'
    cv::Point point;
  };

  MenuNavigator(std::shared_ptr<Screenshot> screenshot, std::shared_ptr<MouseSimulator> mouse,
                Runtime runtime = Runtime::system());

  bool ensure_main_screen();
  // With `running`, no tap is sent once it has been cleared: the way ends
  // there, as failed.
  bool navigate_to_menu(const std::string& menu_name, const std::atomic<bool>* running = nullptr);

  // The sixteen entries by name.
  static const std::map<std::string, Entry>& entries();

  std::optional<cv::Mat> _capture();
  std::optional<MatchResult> _recognize(const cv::Mat& frame, const std::string& template_name,
                                        double threshold = 0.8);
  char _current_mode(const cv::Mat& frame);
  bool _click_switch(const cv::Mat& frame);

 private:
  std::shared_ptr<Screenshot> screenshot_;
  std::shared_ptr<MouseSimulator> mouse_;
  Runtime runtime_;
  ImageRecognizer recognizer_;
};

// What the navigator searches: the main-screen mark, the two page marks and
// the switch button.
TemplateUses menu_navigator_templates();

}  // namespace quillet
