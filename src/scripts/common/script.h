#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace quillet {

// What every script is to the code that runs it (the window, the command
// line, the pipeline): start() runs the whole job on the calling thread,
// stop() may come from any thread at any time and never waits, running()
// tells whether the run still counts as going on.
class Script {
 public:
  virtual ~Script() = default;
  virtual void start() = 0;
  virtual void stop() = 0;
  virtual bool running() const = 0;
};

// A script's run flag, whether it keeps an atomic `running` field or asks a
// helper through a `running()` method (the escort and the survival
// adventure: their coordinate-script executor).
template <typename Concrete>
bool run_flag_of(const Concrete& script) {
  if constexpr (std::is_member_function_pointer_v<decltype(&Concrete::running)>)
    return script.running();
  else
    return script.running.load();
}

// A script object of its own class seen as a Script. The object stays
// reachable (object()) for the code that built it.
template <typename Concrete>
class ScriptOf : public Script {
 public:
  explicit ScriptOf(std::shared_ptr<Concrete> object) : object_(std::move(object)) {}
  void start() override { object_->start(); }
  void stop() override { object_->stop(); }
  bool running() const override { return run_flag_of(*object_); }
  const std::shared_ptr<Concrete>& object() const { return object_; }

 private:
  std::shared_ptr<Concrete> object_;
};

template <typename Concrete>
std::shared_ptr<Script> as_script(std::shared_ptr<Concrete> object) {
  return std::make_shared<ScriptOf<Concrete>>(std::move(object));
}

// The object behind a Script made by as_script, when it is of that class.
template <typename Concrete>
std::shared_ptr<Concrete> object_of(const std::shared_ptr<Script>& script) {
  auto wrapped = std::dynamic_pointer_cast<ScriptOf<Concrete>>(script);
  return wrapped ? wrapped->object() : nullptr;
}

}  // namespace quillet
