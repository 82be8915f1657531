#pragma once

#include <string>

namespace quillet {

// What the watchdog saw go wrong.
struct WatchSignal {
  enum class Kind { kNone, kGameGone, kFrozen, kUnreachable } kind = Kind::kNone;
  std::string detail;  // for the line: "游戏进程不在运行", "画面 120 秒没有变化"

  explicit operator bool() const { return kind != Kind::kNone; }
  // "游戏已退出", "画面卡住", "设备无法访问".
  std::string name() const;
};

}  // namespace quillet
