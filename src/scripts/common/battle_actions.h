#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "adb/screenshot.h"
#include "image_recognition/image_recognizer.h"
#include "mouse/mouse_simulator.h"
#include "platform/runtime.h"
#include "scripts/common/template_use.h"

namespace quillet {

// What every script needs inside an ordinary battle: the ultimate keys, the
// auto button, and the waits for the battle's start and result.
class BattleActions {
 public:
  BattleActions(std::shared_ptr<Screenshot> screenshot, std::shared_ptr<MouseSimulator> mouse,
                Runtime runtime = Runtime::system());

  bool click_skill(int hand);
  bool click_auto(double threshold = 0.8);
  bool wait_for_battle_start(double interval = 1.0, double threshold = 0.8);
  // "victory" or "defeat", or nothing when stopped.
  std::optional<std::string> wait_for_battle_end(double interval = 1.0, double threshold = 0.8);
  void stop() { running_ = false; }
  bool running() const { return running_; }

 private:
  std::optional<cv::Mat> capture();

  std::shared_ptr<Screenshot> screenshot_;
  std::shared_ptr<MouseSimulator> mouse_;
  Runtime runtime_;
  ImageRecognizer recognizer_;
  std::atomic<bool> running_{true};
};

// What the battle actions search, at their default threshold.
TemplateUses battle_actions_templates();

}  // namespace quillet
