#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "adb/screenshot.h"
#include "mouse/mouse_simulator.h"
#include "platform/runtime.h"
#include "scripts/common/run_control.h"
#include "scripts/hot_spring/hot_spring_layout.h"
#include "scripts/hot_spring/hot_spring_screens.h"

namespace quillet {

// Keeps the hot spring busy: collects a finished bath, swaps the bathing
// ninjas whose number reached 1000 for the last ones of the list, adds the
// items and starts the next bath, then looks again every 61 minutes until
// stopped or a step fails. Fixed positions follow the capture's size.
class HotSpringScript {
 public:
  HotSpringScript(std::string device_id, std::string adb_path = "adb",
                  bool skip_ninja_selection = false, Runtime runtime = Runtime::system());
  virtual ~HotSpringScript() = default;
  HotSpringScript(const HotSpringScript&) = delete;
  HotSpringScript& operator=(const HotSpringScript&) = delete;

  virtual void start();
  virtual void stop() { ask_stop(running, stop_asked); }

  // Naps of at most 0.1 s until the time is up or a stop; gives `running`.
  bool _sleep(double seconds);

  const std::string device_id;
  const std::string adb_path;
  const bool skip_ninja_selection;
  std::atomic<bool> running{false};
  // A stop asked before start() ran: kept for the whole run (run_control.h).
  std::atomic<bool> stop_asked{false};

 private:
  using Screen = hot_spring::Screen;

  // The first bath, then a look every 61 minutes; returns on a stop or a
  // failed cycle.
  void run_baths();
  bool bath_cycle();
  bool add_items();
  void select_ninjas();
  void scroll_list_to_bottom();
  std::vector<cv::Point> find_last_avatars(int n);

  // A fresh frame; the screen size follows it.
  std::optional<cv::Mat> capture();
  std::optional<cv::Mat> fingerprint();
  bool detect(Screen screen);
  // Polls 0.5 s apart while running, for up to `seconds`.
  bool wait_for(Screen screen, double seconds);
  // A tap at a reference position, scaled to the latest capture.
  bool tap(const cv::Point& reference);

  Runtime runtime_;
  std::shared_ptr<Screenshot> screenshot_;
  std::shared_ptr<MouseSimulator> mouse_;
  hot_spring::HotSpringScreens screens_;
  hot_spring::ScreenScale scale_;  // the worker's alone
};

}  // namespace quillet
