#include "schedule/schedule_runner.h"

#include <algorithm>
#include <cmath>

#include "scripts/common/script_host.h"
#include "watchdog/watched_script.h"

namespace quillet {

namespace {

using WallTime = std::chrono::system_clock::time_point;

// How long a wait lasts at most, so that a clock moved by hand is seen soon.
constexpr double kLongestWait = 60;
// How often the slots are worked out again while the clock runs evenly (a
// change of time zone shows in nothing else).
constexpr double kReplanSeconds = 600;
// A slot seen this late is on time even with no grace (the waits' own slack).
constexpr auto kOnTime = std::chrono::minutes(1);
// While a run goes on a virtual clock, its own waits move the time; the
// timetable looks at the clock this often (real time) instead of sleeping.
constexpr auto kVirtualLook = std::chrono::milliseconds(20);

double seconds_between(WallTime from, WallTime to) {
  return std::chrono::duration<double>(to - from).count();
}

std::string duration_text(double seconds) {
  const long long minutes = std::llround(std::max(0.0, seconds) / 60);
  return "用时 " + std::to_string(minutes) + " 分钟";
}

}  // namespace

ScheduleRunner::ScheduleRunner(std::vector<ScheduleEntry> entries, std::shared_ptr<Clock> clock,
                               ScheduledRunMaker make, ScheduleEvents& events)
    : entries_(std::move(entries)),
      clock_(std::move(clock)),
      make_(std::move(make)),
      events_(events),
      virtual_clock_(dynamic_cast<VirtualClock*>(clock_.get()) != nullptr),
      keeping_(entries_.size()),
      wake_(std::make_shared<Wake>()) {
  wake_->runner = this;
  const WallTime now = clock_->now();
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (auto passed = latest_slot(entries_[i].when, now))
      keeping_[i].done_label = passed->label;
  }
}

ScheduleRunner::~ScheduleRunner() {
  {
    std::lock_guard<std::mutex> lock(wake_->mutex);
    wake_->runner = nullptr;
  }
  stop();
  join_all();
}

void ScheduleRunner::join_all() {
  std::vector<std::thread> workers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    workers = std::move(ended_);
    ended_.clear();
    for (auto& [device, queue] : devices_) {
      if (queue.worker.joinable())
        workers.push_back(std::move(queue.worker));
    }
  }
  for (std::thread& worker : workers) {
    if (worker.joinable())
      worker.join();
  }
}

void ScheduleRunner::stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  stop_asked_ = true;
  for (auto& [device, queue] : devices_) {
    if (queue.script)
      queue.script->stop();
  }
  changed_.notify_all();
}

void ScheduleRunner::hold(const std::string& device) {
  std::lock_guard<std::mutex> lock(mutex_);
  devices_[device].held = true;
  changed_.notify_all();
}

void ScheduleRunner::release(const std::string& device) {
  std::lock_guard<std::mutex> lock(mutex_);
  devices_[device].held = false;
  changed_.notify_all();
}

std::vector<ScheduleEntryState> ScheduleRunner::states() {
  const WallTime now = clock_->now();
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<ScheduleEntryState> states;
  for (size_t i = 0; i < entries_.size(); ++i) {
    ScheduleEntryState state{entries_[i], std::nullopt, keeping_[i].last_result, false};
    if (entries_[i].enabled)
      state.next = next_slot(entries_[i].when, now, keeping_[i].done_label);
    for (const auto& [device, queue] : devices_)
      state.running = state.running || queue.running == i;
    states.push_back(std::move(state));
  }
  return states;
}

void ScheduleRunner::run() {
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stop_asked_)
        break;
      join_ended();
    }
    step();
    pause_until(next_due());
  }
  // Stopped: the runs going were told to stop; wait for their ends.
  join_all();
}

WallTime ScheduleRunner::next_due() {
  std::lock_guard<std::mutex> lock(mutex_);
  return next_due_;
}

void ScheduleRunner::step() {
  std::vector<std::function<void()>> told;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stop_asked_)
      return;
    const WallTime now = clock_->now();
    const double mono = clock_->monotonic();
    // The wall clock kept pace with the monotonic one and no slot came:
    // nothing to work out again.
    const double drift = seconds_between(planned_wall_, now) - (mono - planned_mono_);
    const bool even =
        planned_ && std::abs(drift) < 5 && now < next_due_ && mono - planned_mono_ < kReplanSeconds;
    if (!even) {
      plan(now, told);
      planned_ = true;
      planned_wall_ = now;
      planned_mono_ = mono;
    }
    launch();
  }
  for (const auto& tell : told)
    tell();
}

void ScheduleRunner::plan(WallTime now, std::vector<std::function<void()>>& told) {
  for (size_t i = 0; i < entries_.size(); ++i) {
    const ScheduleEntry& entry = entries_[i];
    EntryKeeping& keep = keeping_[i];
    if (!entry.enabled) {
      // A switched-off entry lets its slots pass.
      if (auto passed = latest_slot(entry.when, now))
        keep.done_label = std::max(keep.done_label, passed->label);
      continue;
    }
    if (keep.queued)
      continue;  // its latest slot is in its queue already
    std::vector<ScheduleSlot> due;
    for (ScheduleSlot& slot : slots_between(entry.when, WallTime::min(), now)) {
      if (slot.label > keep.done_label)
        due.push_back(std::move(slot));
    }
    if (due.empty())
      continue;
    keep.done_label = due.back().label;
    const auto grace = std::max<std::chrono::system_clock::duration>(
        std::chrono::minutes(entry.grace_minutes), kOnTime);
    for (size_t s = 0; s < due.size(); ++s) {
      if (s + 1 < due.size() || now - due[s].at > grace) {
        told.push_back([this, i, slot = due[s]] { events_.missed(entries_[i], slot); });
        continue;
      }
      DeviceQueue& queue = devices_[entry.device];
      if (queue.running || queue.held || !queue.waiting.empty()) {
        const std::string holder = queue.running ? entry_label(entries_[*queue.running])
                                   : queue.held  ? "手动运行"
                                                : entry_label(entries_[queue.waiting.back().entry]);
        told.push_back([this, i, holder] { events_.waiting(entries_[i], holder); });
      }
      queue.waiting.push_back({i, due[s]});
      keep.queued = true;
    }
  }
  next_due_ = WallTime::max();
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (!entries_[i].enabled || keeping_[i].queued)
      continue;
    if (auto next = next_slot(entries_[i].when, now, keeping_[i].done_label))
      next_due_ = std::min(next_due_, next->at);
  }
  // On a virtual clock the runs' own waits move the time: the timetable
  // looks again at the moment its next slot comes, on whichever thread's
  // wait reaches it.
  if (auto* clock = dynamic_cast<VirtualClock*>(clock_.get());
      clock && next_due_ != WallTime::max()) {
    const double at = clock_->monotonic() + std::max(0.0, seconds_between(now, next_due_));
    if (std::abs(at - wake_at_) < 0.5)
      return;  // called already
    wake_at_ = at;
    clock->call_at(at, [wake = wake_] {
      std::lock_guard<std::mutex> lock(wake->mutex);
      if (wake->runner)
        wake->runner->step();
    });
  }
}

void ScheduleRunner::launch() {
  for (auto& [device, queue] : devices_) {
    if (queue.held || queue.running || queue.waiting.empty() || stop_asked_)
      continue;
    Job job = queue.waiting.front();
    queue.waiting.pop_front();
    queue.running = job.entry;
    queue.worker = std::thread([this, device = device, job] { work(device, job); });
  }
}

void ScheduleRunner::work(const std::string& device, Job job) {
  const ScheduleEntry& entry = entries_[job.entry];
  events_.started(entry, job.slot);
  const double began = clock_->monotonic();
  std::shared_ptr<Script> script;
  std::optional<std::string> error;
  try {
    script = make_(entry);
  } catch (const std::exception& refused) {
    error = refused.what();
  }
  bool stopped = false;
  if (script) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopped = stop_asked_;
      if (!stopped)
        devices_[device].script = script;
    }
    if (!stopped)
      error = run_script_body([&] { script->start(); });
  }
  std::string result;
  auto watched = std::dynamic_pointer_cast<WatchedScript>(script);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped = stopped || (stop_asked_ && !error);
  }
  if (error) {
    result = "出错: " + *error;
    events_.ended(entry, result);
  } else if (watched && watched->failed()) {
    result = "看门狗结束了运行";
    events_.ended(entry, result);
  } else if (stopped) {
    result = "已停止";
    events_.ended(entry, result);
  } else {
    const std::string summary = duration_text(clock_->monotonic() - began);
    result = "已完成，" + summary;
    events_.finished(entry, summary);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  DeviceQueue& queue = devices_[device];
  queue.script.reset();
  queue.running.reset();
  // This thread is about to end: the timetable's thread joins it.
  ended_.push_back(std::move(queue.worker));
  keeping_[job.entry].queued = false;
  keeping_[job.entry].last_result = result;
  // The next run waiting for the device starts from here, at once.
  launch();
  changed_.notify_all();
}

void ScheduleRunner::join_ended() {
  // A worker that ended after join_all() took its handle leaves an empty one.
  for (std::thread& worker : ended_) {
    if (worker.joinable())
      worker.join();
  }
  ended_.clear();
}

bool ScheduleRunner::any_running() const {
  return std::any_of(devices_.begin(), devices_.end(),
                     [](const auto& item) { return item.second.running.has_value(); });
}

void ScheduleRunner::pause_until(WallTime next_due) {
  const WallTime now = clock_->now();
  const double seconds = next_due == WallTime::max()
                             ? kLongestWait
                             : std::clamp(seconds_between(now, next_due), 1.0, kLongestWait);
  std::unique_lock<std::mutex> lock(mutex_);
  auto woken = [this] {
    return stop_asked_ || !ended_.empty() ||
           std::any_of(devices_.begin(), devices_.end(), [](const auto& item) {
             const DeviceQueue& queue = item.second;
             return !queue.held && !queue.running && !queue.waiting.empty();
           });
  };
  if (woken())
    return;
  if (!virtual_clock_) {
    changed_.wait_for(lock, wait_duration(seconds), woken);
  } else if (any_running()) {
    changed_.wait_for(lock, kVirtualLook, woken);
  } else {
    lock.unlock();
    clock_->sleep(seconds);
  }
}

}  // namespace quillet
