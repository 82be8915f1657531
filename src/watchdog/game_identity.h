#pragma once

#include <string>

namespace quillet {

// The game as an app on the device: its package and launch activity.
struct GameIdentity {
  std::string package;   // "com.game.ninja"; empty: unknown
  std::string activity;  // ".MainActivity" or the class in full; empty: the launcher's choice

  bool known() const { return !package.empty(); }
  // What `am start -n` takes: "package/activity".
  std::string component() const { return package + "/" + activity; }
};

}  // namespace quillet
