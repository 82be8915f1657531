#include "sim_device.h"

#include <algorithm>

#include "utils/resource_path.h"

namespace quillet::sim {

SimDevice::SimDevice(Scenario scenario, std::shared_ptr<Clock> clock, std::string template_root)
    : scenario_(std::move(scenario)),
      clock_(std::move(clock)),
      renderer_(scenario_.width, scenario_.height,
                template_root.empty() ? get_resource_path("assets/templates") : template_root),
      origin_(clock_->monotonic()),
      popups_(scenario_.popups) {
  if (scenario_.game) {
    game_running_ = scenario_.game->running;
    if (game_running_)
      game_pid_ = next_pid_++;
  }
  enter_locked(scenario_.start, origin_);
}

void SimDevice::apply_locked(const CounterChanges& changes) {
  for (const auto& [counter, amount] : changes)
    scenario_.counters[counter] += amount;
}

void SimDevice::enter_locked(const Target& target, double at) {
  if (!target.empty() && target[0] == '?') {
    const Branch& branch = scenario_.branches.at(target.substr(1));
    for (const auto& c : branch.cases) {
      if (c.range.holds(scenario_.counters))
        return enter_locked(c.target, at);
    }
    return enter_locked(branch.otherwise, at);
  }
  const bool going_back = target == kBackTarget;
  std::string name = going_back ? history_.back(scene_) : target;
  if (!target.empty() && target[0] == '@') {
    const Sequence& sequence = scenario_.sequences.at(target.substr(1));
    size_t& position = sequence_positions_[target.substr(1)];
    name = sequence.scenes[position % sequence.scenes.size()];
    if (sequence.cycle || position + 1 < sequence.scenes.size())
      ++position;
  }
  if (!going_back)
    history_.leave(scene_, name);
  scene_ = name;
  entered_at_ = at;
  input_arrived_ = false;
  scene_captures_ = 0;
  for (const auto& [counter, amount] : scene_locked().on_enter)
    scenario_.counters[counter] += amount;
  reset_scroll_lists(scene_locked().lists, scenario_.counters);
}

// Timers that ran out since the last look fire at the time they ran out, so a
// chain of timed scenes keeps its own schedule whatever the polling rate. Late
// commands land in the same order of time.
void SimDevice::update_locked() {
  const double now = clock_->monotonic();
  for (int guard = 0; guard < 1000; ++guard) {
    // A frozen game moves on from nowhere until the freeze ends.
    if (frozen_locked())
      return;
    const auto& timer = scene_locked().timer;
    const double timer_at = timer ? entered_at_ + timer->after : now + 1;
    const double popup_at = origin_ + popups_.next_at();
    if (lifecycle_due_locked(now, std::min(timer_at, popup_at)))
      continue;
    const bool late_due = !late_commands_.empty() && late_commands_.begin()->first <= now;
    if (late_due && late_commands_.begin()->first <= std::min(timer_at, popup_at)) {
      auto next = late_commands_.begin();
      const auto [at, line] = *next;
      late_commands_.erase(next);
      run_late_locked(at, line);
      continue;
    }
    const auto& exit = scene_locked().after_captures;
    if (exit && scene_captures_ >= exit->captures) {
      enter_locked(exit->target, now);
      continue;
    }
    if (popup_at <= now && popup_at <= timer_at) {
      enter_locked(popups_.take(), popup_at);
      continue;
    }
    if (!timer || now < timer_at)
      return;
    apply_locked(timer->add);
    const bool acted = input_arrived_ || !timer->without_input;
    enter_locked(acted ? timer->target : *timer->without_input, timer_at);
  }
}

void SimDevice::run_late_locked(double at, const std::string& command_line) {
  effect_time_ = at;
  run_command_line(
      command_line, [this](const std::vector<std::string>& argv) { return run_tool(argv); },
      [this](const std::string& pattern) { return expand_locked(pattern); });
  effect_time_.reset();
}

void SimDevice::deliver_late(const std::string& command_line, double at) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  late_commands_.emplace(at, command_line);
}

void SimDevice::record_locked(const std::string& kind, std::vector<std::string> args) {
  input_arrived_ = true;
  events_.push_back({now_locked() - origin_, kind, std::move(args), scene_});
  record_.push_back(events_.back());
  if (event_listener_)
    event_listener_(events_.back());
  if (record_listener_)
    record_listener_(record_.back());
}

void SimDevice::record_capture_locked(bool failed) {
  record_.push_back({clock_->monotonic() - origin_, "capture",
                     failed ? std::vector<std::string>{"failed"} : std::vector<std::string>{},
                     scene_});
  if (!failed)
    ++scene_captures_;
  if (record_listener_)
    record_listener_(record_.back());
}

bool SimDevice::capture_fails_now_locked() {
  const double elapsed = clock_->monotonic() - origin_;
  return std::any_of(
      scenario_.faults.capture_failures.begin(), scenario_.faults.capture_failures.end(),
      [&](const Faults::Window& w) { return elapsed >= w.from && elapsed < w.until; });
}

bool SimDevice::offline_locked() {
  if (online_override_)
    return !*online_override_;
  const double elapsed = clock_->monotonic() - origin_;
  return std::any_of(
      scenario_.faults.offline.begin(), scenario_.faults.offline.end(),
      [&](const Faults::Window& w) { return elapsed >= w.from && elapsed < w.until; });
}

std::vector<DeviceEntry> SimDevice::devices() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  update_locked();
  std::vector<DeviceEntry> listed = scenario_.devices;
  if (dropped_serial_) {
    listed.erase(
        std::remove_if(listed.begin(), listed.end(),
                       [this](const DeviceEntry& e) { return e.serial == *dropped_serial_; }),
        listed.end());
  }
  if (offline_locked()) {
    for (auto& entry : listed) {
      if (entry.state == "device") {
        entry.state = "offline";
        break;
      }
    }
  }
  return listed;
}

void SimDevice::add_device(const std::string& serial) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (dropped_serial_ == serial) {
    dropped_serial_.reset();  // the link is back
    return;
  }
  for (const auto& entry : scenario_.devices) {
    if (entry.serial == serial)
      return;
  }
  scenario_.devices.push_back({serial, "device"});
}

bool SimDevice::remove_device(const std::string& serial) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto& list = scenario_.devices;
  auto found = std::find_if(list.begin(), list.end(),
                            [&](const DeviceEntry& e) { return e.serial == serial; });
  if (found == list.end())
    return false;
  list.erase(found);
  return true;
}

void SimDevice::set_online(bool online) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  online_override_ = online;
}

bool SimDevice::is_online() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return !offline_locked();
}

void SimDevice::set_event_listener(std::function<void(const InputEvent&)> listener) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  event_listener_ = std::move(listener);
}

void SimDevice::set_record_listener(std::function<void(const InputEvent&)> listener) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  record_listener_ = std::move(listener);
}

ShellReply SimDevice::shell(const std::string& command_line) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  update_locked();
  return run_command_line(
      command_line, [this](const std::vector<std::string>& argv) { return run_tool(argv); },
      [this](const std::string& pattern) { return expand_locked(pattern); });
}

double SimDevice::extra_delay(const std::string& command_line, bool* late) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (late)
    *late = false;
  for (auto& slow : scenario_.faults.slow) {
    if (slow.times == 0 || command_line.rfind(slow.prefix, 0) != 0)
      continue;
    if (slow.times > 0)
      --slow.times;
    if (late)
      *late = slow.late;
    return slow.seconds;
  }
  return 0;
}

std::vector<std::string> SimDevice::expand_locked(const std::string& pattern) {
  std::vector<std::string> paths;
  for (const auto& node : scenario_.input_nodes)
    paths.push_back("/dev/input/" + node.node);
  for (const auto& [path, content] : scenario_.files)
    paths.push_back(path);
  std::vector<std::string> matches;
  for (const auto& path : paths) {
    if (glob_match(pattern, path))
      matches.push_back(path);
  }
  std::sort(matches.begin(), matches.end());
  return matches;
}

std::optional<std::string> SimDevice::read_file(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto found = scenario_.files.find(path);
  if (found == scenario_.files.end())
    return std::nullopt;
  return found->second;
}

void SimDevice::write_file(const std::string& path, const std::string& content) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  scenario_.files[path] = content;
}

void SimDevice::install_package(const std::string& package) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto& packages = scenario_.packages;
  if (std::find(packages.begin(), packages.end(), package) == packages.end()) {
    packages.push_back(package);
  }
}

std::string SimDevice::current_scene() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  update_locked();
  return scene_;
}

std::vector<InputEvent> SimDevice::events() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return events_;
}

std::vector<InputEvent> SimDevice::record() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return record_;
}

std::string SimDevice::typed_text() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return typed_;
}

int SimDevice::counter(const std::string& name) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto found = scenario_.counters.find(name);
  return found == scenario_.counters.end() ? 0 : found->second;
}

bool SimDevice::translates_line_ends() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return scenario_.faults.translate_line_ends;
}

void SimDevice::with_faults(const std::function<void(Faults&)>& change) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  change(scenario_.faults);
}

cv::Mat SimDevice::screen() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  update_locked();
  return renderer_.frame(scene_locked(), scenario_.counters, captures_ > 0 ? captures_ - 1 : 0)
      .clone();
}

void SimDevice::tap_locked(double x, double y) {
  const Scene& scene = scene_locked();
  // Sprites first (their rectangles come from the template sizes), then regions.
  // Only what shows answers; a tap's counter changes come before its move,
  // so a branch it leads to sees them.
  const auto shown = [this](const std::optional<Condition>& when) {
    return !when || when->holds(scenario_.counters);
  };
  for (const auto& sprite : scene.sprites) {
    if ((!sprite.on_tap && sprite.add.empty()) || !shown(sprite.when))
      continue;
    const cv::Size extent = renderer_.template_size(sprite.templ);
    if (Rect{sprite.x, sprite.y, extent.width, extent.height}.contains(x, y) ||
        path_hit(sprite.path, sprite.x, sprite.y, extent, x, y)) {
      const auto target = sprite.on_tap;
      apply_locked(sprite.add);
      if (target)
        enter_locked(*target, now_locked());
      return;
    }
  }
  for (const auto& tap : scene.taps) {
    if (tap.rect.contains(x, y) && shown(tap.when)) {
      const Target target = tap.target;
      apply_locked(tap.add);
      if (!target.empty())
        enter_locked(target, now_locked());
      return;
    }
  }
}

void SimDevice::key_locked(const std::string& key) {
  if (key == "62" || key == "KEYCODE_SPACE")
    typed_ += ' ';
  if ((key == "67" || key == "KEYCODE_DEL") && !typed_.empty()) {
    // Delete one whole UTF-8 character.
    size_t cut = typed_.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(typed_[cut]) & 0xC0) == 0x80)
      --cut;
    typed_.erase(cut);
  }
  const auto& keys = scene_locked().keys;
  auto found = keys.find(key);
  if (found != keys.end())
    enter_locked(found->second, now_locked());
}

}  // namespace quillet::sim
