#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/print_sink.h"
#include "sim_session.h"
#include "support/sim_fixture.h"

namespace quillet::testing {

// A lobby trial on a simulated device in virtual time. Every printed line is
// kept with the virtual time it was printed at; the run is stopped at the
// latest after `deadline` seconds, so a broken loop fails instead of hanging.
template <typename Script>
struct TrialRun {
  struct Line {
    double time;
    std::string text;
  };

  sim::SimSession session;
  std::unique_ptr<Script> script;

  explicit TrialRun(sim::Scenario scenario) : session(sim::make_sim_session(std::move(scenario))) {
    previous_ = set_print_sink([this](const std::string& line) {
      std::lock_guard<std::mutex> lock(mutex_);
      lines_.push_back({session.clock->monotonic(), line});
    });
  }
  ~TrialRun() { set_print_sink(std::move(previous_)); }
  TrialRun(const TrialRun&) = delete;
  TrialRun& operator=(const TrialRun&) = delete;

  template <typename... Args>
  Script& make(Args&&... args) {
    script = std::make_unique<Script>("", "adb", std::forward<Args>(args)..., session.runtime);
    return *script;
  }

  // Runs start() to its end; the message of the error that ended it, if any.
  std::optional<std::string> run(double deadline = 3000) {
    session.clock->call_at(deadline, [this] { script->stop(); });
    try {
      script->start();
    } catch (const std::exception& error) {
      return std::string(error.what());
    }
    return std::nullopt;
  }

  std::vector<std::string> lines() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> texts;
    for (const auto& line : lines_)
      texts.push_back(line.text);
    return texts;
  }
  size_t count(const std::string& text) {
    auto all = lines();
    return static_cast<size_t>(std::count(all.begin(), all.end(), text));
  }
  // The virtual time the line was first printed at.
  std::optional<double> time_of(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& line : lines_) {
      if (line.text == text)
        return line.time;
    }
    return std::nullopt;
  }
  // Times of the taps that arrived while the named scene showed (all scenes
  // when empty), in seconds since the start.
  std::vector<double> tap_times(const std::string& scene = {}) {
    std::vector<double> times;
    for (const auto& event : session.device->events()) {
      if (event.kind == "tap" && (scene.empty() || event.scene == scene))
        times.push_back(event.time);
    }
    return times;
  }
  std::vector<std::string> taps() { return taps_of(*session.device); }
  // The taps ("x,y") that arrived while the named scene showed.
  std::vector<std::string> taps_in(const std::string& scene) {
    std::vector<std::string> taps;
    for (const auto& event : session.device->events()) {
      if (event.kind == "tap" && event.scene == scene)
        taps.push_back(event.args[0] + "," + event.args[1]);
    }
    return taps;
  }
  // Times of the captures taken while the named scene showed.
  std::vector<double> capture_times(const std::string& scene) {
    std::vector<double> times;
    for (const auto& event : session.device->record()) {
      if (event.kind == "capture" && event.scene == scene)
        times.push_back(event.time);
    }
    return times;
  }

 private:
  std::mutex mutex_;
  std::vector<Line> lines_;
  PrintSink previous_;
};

// Whether `expected` appear in `lines` in this order (others may come between).
inline ::testing::AssertionResult in_order(const std::vector<std::string>& lines,
                                           const std::vector<std::string>& expected) {
  size_t next = 0;
  for (const auto& line : lines) {
    if (next < expected.size() && line == expected[next])
      ++next;
  }
  if (next == expected.size())
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "missing or out of order: " << expected[next];
}

inline size_t count_of(const std::vector<std::string>& taps, const std::string& tap) {
  return static_cast<size_t>(std::count(taps.begin(), taps.end(), tap));
}

inline sim::Scenario trial_scenario(const std::string& file) {
  return sim::load_scenario_file(test_scenario(file));
}

}  // namespace quillet::testing
