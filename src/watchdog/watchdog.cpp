#include "watchdog/watchdog.h"

#include <cmath>

#include "adb/adb_manager.h"
#include "adb/screenshot.h"
#include "mouse/mouse_simulator.h"
#include "platform/print_sink.h"
#include "scripts/common/menu_navigator.h"
#include "scripts/common/run_control.h"
#include "scripts/common/script_host.h"
#include "watchdog/game_control.h"
#include "watchdog/log_tail.h"

namespace quillet {

namespace {

constexpr double kHour = 3600;
constexpr double kMainScreenPoll = 5;  // seconds between looks for the main screen
constexpr double kAfterForceStop = 2;  // the system's time to end the process
constexpr double kAfterReconnect = 3;  // the host's time to make the link again

bool is_tcp_serial(const std::optional<std::string>& serial) {
  return serial && serial->find(':') != std::string::npos;
}

}  // namespace

std::string watchdog_line(const std::string& text) {
  return "[看门狗] " + text;
}

Watchdog::Watchdog(WatchedKind kind, WatchdogSettings settings, Runtime runtime)
    : kind_(std::move(kind)), settings_(std::move(settings)), runtime_(std::move(runtime)) {
  if (settings_.evidence_root)
    evidence_.emplace(*settings_.evidence_root, settings_.evidence_bounds);
}

void Watchdog::stop() {
  ask_stop(running_, stop_asked_);
  std::shared_ptr<Script> current;
  {
    std::lock_guard<std::mutex> lock(current_mutex_);
    current = current_;
  }
  if (current)
    current->stop();
}

bool Watchdog::pause(double seconds) {
  return sleep_with_check(*runtime_.clock, running_, seconds);
}

void Watchdog::keep_evidence(const std::string& reason, const std::vector<std::string>& captures,
                             bool announce) {
  if (!evidence_)
    return;
  Evidence evidence{kind_.id, reason, captures,
                    log_lines_ ? log_lines_() : std::vector<std::string>{}};
  auto folder = evidence_->write(evidence, runtime_.clock->now());
  if (folder && announce)
    print(watchdog_line("已保存错误记录: " + *folder));
}

void Watchdog::give_up(const std::string& line) {
  // The evidence first, so that the line saying why is the run's last.
  keep_evidence(line, {});
  print(watchdog_line(line));
  if (settings_.notify)
    settings_.notify(watchdog_line(line));
}

WatchOutcome Watchdog::run() {
  if (!begin_run(running_, stop_asked_))
    return WatchOutcome::kStopped;
  LogTail tail;
  log_lines_ = [&tail] { return tail.lines(); };
  struct Forget {
    Watchdog& self;
    ~Forget() {
      self.log_lines_ = nullptr;
      self.running_ = false;
    }
  } forget{*this};
  if (!settings_.game.known())
    print(watchdog_line("未设置游戏包名，游戏退出或卡住时无法自动重启"));

  for (;;) {
    auto watching = std::make_shared<WatchingRunner>(
        runtime_.runner, runtime_.clock,
        WatchingRunner::Target{settings_.adb_path, settings_.device_id, settings_.game},
        kind_.bounds);
    Runtime watched = runtime_;
    watched.runner = watching;
    std::shared_ptr<Script> script = kind_.create(watched);
    // The script holds the watching runner (its runtime's); the runner may
    // only look back at it weakly, or the two would keep each other alive.
    watching->on_signal([weak = std::weak_ptr<Script>(script)](const WatchSignal&) {
      if (auto target = weak.lock())
        target->stop();
    });
    {
      std::lock_guard<std::mutex> lock(current_mutex_);
      current_ = script;
    }
    std::optional<std::string> error;
    if (running_)
      error = run_script_body([&script] { script->start(); });
    {
      std::lock_guard<std::mutex> lock(current_mutex_);
      current_ = nullptr;
    }
    watching->on_signal(nullptr);
    if (!running_)
      return WatchOutcome::kStopped;
    WatchSignal signal = watching->signal();
    if (!signal && error) {
      // The run's own last line stays the last: the folder is kept quietly.
      keep_evidence(kind_.label + "因错误结束: " + *error, watching->last_captures(), false);
      return WatchOutcome::kFailed;
    }
    // A run that ended by itself may have ended because the game went.
    if (!signal)
      signal = watching->check_game_now();
    if (!signal)
      return WatchOutcome::kFinished;
    const std::string line =
        "检测到" + signal.name() + "（" + signal.detail + "），已停止" + kind_.label;
    print(watchdog_line(line));
    keep_evidence(line, watching->last_captures());
    if (!recover(signal))
      return running_ ? WatchOutcome::kGaveUp : WatchOutcome::kStopped;
  }
}

bool Watchdog::within_hourly_cap() {
  const double now = runtime_.clock->monotonic();
  while (!recovery_times_.empty() && now - recovery_times_.front() >= kHour)
    recovery_times_.pop_front();
  if (static_cast<int>(recovery_times_.size()) >= settings_.caps.per_hour) {
    give_up("一小时内已恢复 " + std::to_string(recovery_times_.size()) + " 次，超过上限，" +
            kind_.label + "运行结束");
    return false;
  }
  recovery_times_.push_back(now);
  ++recoveries_total_;
  return true;
}

bool Watchdog::recover(const WatchSignal& signal) {
  for (;;) {
    if (!running_ || !within_hourly_cap())
      return false;
    if (signal.kind == WatchSignal::Kind::kUnreachable) {
      // The game was never touched: no relaunch, only the link.
      if (!restore_link()) {
        if (running_)
          give_up("设备仍无法连接，" + kind_.label + "运行结束");
        return false;
      }
      print(watchdog_line("设备连接已恢复，重新开始" + kind_.label));
      return true;
    }
    if (!settings_.game.known()) {
      give_up("未设置游戏包名，无法重启游戏，" + kind_.label + "运行结束");
      return false;
    }
    bool back = relaunch_to_main_screen();
    if (back && kind_.entry.kind == KindEntry::Kind::kManual) {
      give_up(kind_.label + "无法从主界面自动进入，运行结束（请手动进入其界面后重新启动）");
      return false;
    }
    if (back && kind_.entry.kind == KindEntry::Kind::kNavigated) {
      print(watchdog_line("从主界面前往" + kind_.label + "入口"));
      back = kind_.entry.navigate &&
             kind_.entry.navigate(settings_.adb_path, settings_.device_id, runtime_, running_);
      if (!back && running_)
        print(watchdog_line("未能进入" + kind_.label + "入口"));
    }
    if (!running_)
      return false;
    if (back) {
      failed_in_row_ = 0;
      print(watchdog_line("恢复完成，重新开始" + kind_.label));
      return true;
    }
    ++failed_in_row_;
    keep_evidence("第 " + std::to_string(failed_in_row_) + " 次恢复失败", {});
    if (failed_in_row_ >= settings_.caps.failed_in_row) {
      give_up("连续 " + std::to_string(failed_in_row_) + " 次恢复失败，" + kind_.label +
              "运行结束");
      return false;
    }
  }
}

bool Watchdog::device_answers() {
  Screenshot look(settings_.adb_path, settings_.device_id, std::nullopt, runtime_);
  return static_cast<bool>(look.capture_frame());
}

bool Watchdog::restore_link() {
  const std::string serial = settings_.device_id.value_or("");
  if (is_tcp_serial(settings_.device_id)) {
    print(watchdog_line("设备无法访问，执行 adb connect " + serial));
    ADBManager(settings_.adb_path, runtime_).connect(serial);
    if (!pause(kAfterReconnect))
      return false;
    if (device_answers())
      return true;
  }
  if (!running_)
    return false;
  print(watchdog_line("执行 adb reconnect " + serial));
  std::vector<std::string> argv{settings_.adb_path};
  if (!serial.empty())
    argv.insert(argv.end(), {"-s", serial});
  argv.push_back("reconnect");
  runtime_.runner->run(argv, 30);
  if (!pause(kAfterReconnect))
    return false;
  return device_answers();
}

bool Watchdog::relaunch_to_main_screen() {
  GameControl game(settings_.adb_path, settings_.device_id, settings_.game, runtime_);
  std::string error;
  print(watchdog_line("正在重启游戏 " + settings_.game.package));
  if (!running_)
    return false;
  if (!game.force_stop(error))
    print(watchdog_line("结束游戏失败: " + error));
  if (!pause(kAfterForceStop))
    return false;
  if (!game.launch(error)) {
    print(watchdog_line("启动游戏失败: " + error));
    return false;
  }
  const double bound = kind_.bounds.main_screen_seconds;
  print(watchdog_line("等待游戏主界面（最多 " + seconds_text(bound) + " 秒）"));
  auto screenshot =
      std::make_shared<Screenshot>(settings_.adb_path, settings_.device_id, std::nullopt, runtime_);
  auto mouse = std::make_shared<MouseSimulator>(settings_.adb_path, settings_.device_id,
                                                std::nullopt, runtime_);
  MenuNavigator navigator(screenshot, mouse, runtime_);
  const double deadline = runtime_.clock->monotonic() + bound;
  while (running_ && runtime_.clock->monotonic() < deadline) {
    if (navigator.ensure_main_screen()) {
      print(watchdog_line("游戏已回到主界面"));
      return true;
    }
    if (!pause(kMainScreenPoll))
      return false;
  }
  if (running_)
    print(watchdog_line(seconds_text(bound) + " 秒内未见到游戏主界面"));
  return false;
}

}  // namespace quillet
