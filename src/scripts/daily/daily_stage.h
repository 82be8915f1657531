#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace quillet {

// One stage of a daily pipeline as the pipeline sees it: a complete script
// that runs to its end in the calling thread, can be stopped from another
// thread, and says whether it still counts as running once start() is back.
class DailyStage {
 public:
  virtual ~DailyStage() = default;
  virtual void start() = 0;
  virtual void stop() = 0;
  virtual bool running() const = 0;
};

// A script object as a stage: its start() and stop(), and the run flag the
// pipeline watches (by default the script's own `running`).
template <typename Script>
class ScriptStage : public DailyStage {
 public:
  using Flag = std::function<bool(const Script&)>;

  explicit ScriptStage(
      std::shared_ptr<Script> script, Flag flag = [](const Script& s) { return s.running.load(); })
      : script_(std::move(script)), flag_(std::move(flag)) {}

  void start() override { script_->start(); }
  void stop() override { script_->stop(); }
  bool running() const override { return flag_(*script_); }
  Script& script() { return *script_; }

 private:
  std::shared_ptr<Script> script_;
  Flag flag_;
};

template <typename Script, typename... Flag>
std::shared_ptr<DailyStage> as_stage(std::shared_ptr<Script> script, Flag... flag) {
  return std::make_shared<ScriptStage<Script>>(std::move(script), std::move(flag)...);
}

}  // namespace quillet
