#include "watchdog/watching_runner.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace quillet {

namespace {

// The words after the device prefix ("-s SERIAL") and the sub-command.
std::vector<std::string> device_words(const std::vector<std::string>& argv, std::string& sub) {
  size_t at = 1;
  if (argv.size() > 2 && argv[1] == "-s")
    at = 3;
  sub = at < argv.size() ? argv[at] : "";
  std::vector<std::string> words;
  for (size_t i = at + 1; i < argv.size(); ++i) {
    // `shell` may carry a whole command line in one argument.
    size_t from = 0;
    const std::string& a = argv[i];
    while (from < a.size()) {
      const size_t blank = a.find(' ', from);
      const std::string word = a.substr(from, blank == std::string::npos ? a.npos : blank - from);
      if (!word.empty())
        words.push_back(word);
      if (blank == std::string::npos)
        break;
      from = blank + 1;
    }
  }
  return words;
}

bool whole_number(const std::string& text, int& value) {
  char* end = nullptr;
  const double number = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0')
    return false;
  value = static_cast<int>(std::lround(number));
  return true;
}

}  // namespace

std::string WatchSignal::name() const {
  switch (kind) {
    case Kind::kGameGone:
      return "游戏已退出";
    case Kind::kFrozen:
      return "画面卡住";
    case Kind::kUnreachable:
      return "设备无法访问";
    case Kind::kNone:
      break;
  }
  return "无";
}

WatchingRunner::WatchingRunner(std::shared_ptr<ProcessRunner> inner, std::shared_ptr<Clock> clock,
                               Target target, WatchBounds bounds)
    : inner_(inner),
      clock_(clock),
      target_(std::move(target)),
      bounds_(bounds),
      game_(target_.adb_path, target_.device_id, target_.game, Runtime{inner, clock}),
      started_at_(clock->monotonic()),
      last_change_(started_at_),
      next_game_check_(started_at_ + bounds.game_check_seconds) {}

void WatchingRunner::on_signal(std::function<void(const WatchSignal&)> handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  handler_ = std::move(handler);
}

WatchSignal WatchingRunner::signal() {
  std::lock_guard<std::mutex> lock(mutex_);
  return signal_;
}

std::vector<std::string> WatchingRunner::last_captures() {
  std::lock_guard<std::mutex> lock(mutex_);
  return {kept_.begin(), kept_.end()};
}

void WatchingRunner::raise(WatchSignal::Kind kind, const std::string& detail) {
  std::function<void(const WatchSignal&)> handler;
  WatchSignal raised;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (signal_)
      return;  // the first sign is the one acted on
    signal_ = {kind, detail};
    raised = signal_;
    handler = handler_;
  }
  if (handler)
    handler(raised);
}

ProcessResult WatchingRunner::run(const std::vector<std::string>& argv, double timeout_seconds) {
  std::string sub;
  const std::vector<std::string> words = device_words(argv, sub);
  const bool device_command = sub == "shell" || sub == "exec-out";
  const bool capture = device_command && !words.empty() && words[0] == "screencap" &&
                       std::none_of(words.begin() + 1, words.end(), [](const std::string& w) {
                         return w.rfind("/", 0) == 0;  // into a device file: no picture here
                       });
  ProcessResult result = inner_->run(argv, timeout_seconds);
  const double now = clock_->monotonic();
  if (capture)
    note_capture(result, !result.ok(), now);
  int x = 0, y = 0;
  if (device_command && words.size() >= 4 && words[0] == "input" && words[1] == "tap" &&
      whole_number(words[2], x) && whole_number(words[3], y))
    note_tap(x, y, now);

  bool check = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (target_.game.known() && !checking_game_ && !signal_ && now >= next_game_check_) {
      checking_game_ = true;
      next_game_check_ = now + bounds_.game_check_seconds;
      check = true;
    }
  }
  if (check) {
    WatchSignal gone = game_gone();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      checking_game_ = false;
    }
    if (gone)
      raise(gone.kind, gone.detail);
  }
  return result;
}

void WatchingRunner::note_capture(const ProcessResult& result, bool failed, double now) {
  WatchSignal::Kind kind = WatchSignal::Kind::kNone;
  std::string detail;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (failed || result.out.empty()) {
      if (!failing_since_)
        failing_since_ = now;
      if (now - *failing_since_ >= bounds_.unreachable_seconds) {
        kind = WatchSignal::Kind::kUnreachable;
        detail = "截图已连续 " + seconds_text(now - *failing_since_) + " 秒失败";
      }
    } else {
      failing_since_.reset();
      // Any change of the picture counts, however small (a game's screen
      // is alive); a screen that shows the very same bytes is still.
      const size_t digest = std::hash<std::string_view>{}(result.out);
      if (!last_digest_ || *last_digest_ != digest) {
        last_digest_ = digest;
        last_change_ = now;
        ++changes_;
      } else if (now - last_change_ >= bounds_.frozen_seconds) {
        kind = WatchSignal::Kind::kFrozen;
        detail = "画面已 " + seconds_text(now - last_change_) + " 秒没有变化";
      }
      kept_.push_back(result.out);
      if (kept_.size() > kKeptCaptures)
        kept_.pop_front();
    }
  }
  if (kind != WatchSignal::Kind::kNone)
    raise(kind, detail);
}

void WatchingRunner::note_tap(int x, int y, double) {
  int same = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    taps_.push_back({x, y, changes_});
    if (taps_.size() > static_cast<size_t>(bounds_.tap_window))
      taps_.pop_front();
    if (taps_.size() < static_cast<size_t>(bounds_.tap_window))
      return;
    // Nothing new on the screen since the oldest of the window's taps.
    if (taps_.front().changes != changes_)
      return;
    constexpr int kNear = 8;  // pixels: the same button
    for (const Tap& tap : taps_)
      same += std::abs(tap.x - x) <= kNear && std::abs(tap.y - y) <= kNear;
    if (same < bounds_.same_point_taps)
      return;
  }
  raise(WatchSignal::Kind::kFrozen, "同一位置 (" + std::to_string(x) + ", " + std::to_string(y) +
                                        ") 已点击 " + std::to_string(same) + " 次，画面没有变化");
}

WatchSignal WatchingRunner::game_gone() {
  const auto running = game_.process_running();
  if (running && !*running)
    return {WatchSignal::Kind::kGameGone, "游戏进程 " + target_.game.package + " 不在运行"};
  if (!running)
    return {};
  const auto front = game_.front_package();
  if (front && *front != target_.game.package)
    return {WatchSignal::Kind::kGameGone, "前台应用为 " + *front};
  return {};
}

WatchSignal WatchingRunner::check_game_now() {
  if (!target_.game.known())
    return {};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (signal_)
      return signal_;
  }
  WatchSignal gone = game_gone();
  if (gone)
    raise(gone.kind, gone.detail);
  return signal();
}

}  // namespace quillet
