#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "scripts/daily/daily_combination_script.h"

namespace quillet::testing {

// What the doubles did, in order, with the clock's time: "start 联军试炼",
// "stop 生存探险", "check", "navigate", "validate".
class DailyJournal {
 public:
  struct Entry {
    double time;
    std::string what;
  };
  explicit DailyJournal(std::shared_ptr<Clock> clock) : clock_(std::move(clock)) {}
  void note(const std::string& what) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back({clock_->monotonic(), what});
  }
  std::vector<Entry> entries() {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
  }
  std::vector<std::string> whats(const std::string& prefix = {}) {
    std::vector<std::string> found;
    for (const auto& entry : entries()) {
      if (entry.what.rfind(prefix, 0) == 0)
        found.push_back(entry.what);
    }
    return found;
  }
  Clock& clock() { return *clock_; }

 private:
  std::shared_ptr<Clock> clock_;
  std::mutex mutex_;
  std::vector<Entry> entries_;
};

// A stage that notes its start and stop, runs `body` as its work, and keeps
// its run flag for `lingers` seconds after start() returns.
class StageDouble : public DailyStage {
 public:
  StageDouble(std::string name, std::shared_ptr<DailyJournal> journal)
      : name_(std::move(name)), journal_(std::move(journal)) {}
  void start() override {
    journal_->note("start " + name_);
    running_ = true;
    if (body)
      body();
    until_ = journal_->clock().monotonic() + lingers;
  }
  void stop() override {
    journal_->note("stop " + name_);
    running_ = false;
  }
  bool running() const override { return running_ && journal_->clock().monotonic() < until_; }

  std::function<void()> body;
  double lingers = 0;

 private:
  std::string name_;
  std::shared_ptr<DailyJournal> journal_;
  std::atomic<bool> running_{false};
  std::atomic<double> until_{0};
};

// The pipeline's own device steps, answered from a list (the last answer
// repeats) and noted in the journal.
class ScreenDouble : public DailyScreen {
 public:
  ScreenDouble(std::shared_ptr<DailyJournal> journal, std::vector<bool> main_screen,
               bool reaches_arena)
      : journal_(std::move(journal)),
        main_screen_(std::move(main_screen)),
        reaches_arena_(reaches_arena) {}
  bool is_main_screen() override {
    journal_->note("check");
    const bool seen = main_screen_[std::min(checks_++, main_screen_.size() - 1)];
    return seen;
  }
  bool navigate_to_arena(const std::atomic<bool>&) override {
    journal_->note("navigate");
    return reaches_arena_;
  }

 private:
  std::shared_ptr<DailyJournal> journal_;
  std::vector<bool> main_screen_;
  bool reaches_arena_;
  size_t checks_ = 0;
};

}  // namespace quillet::testing
