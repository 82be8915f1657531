#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/runtime.h"
#include "scripts/common/script.h"
#include "scripts/common/script_kind.h"
#include "scripts/common/watch_profile.h"

namespace quillet {

// A kind of script as the watchdog sees it: names, bounds, entry, and a
// factory of fresh scripts on the runtime it is given (the watched one).
struct WatchedKind {
  std::string id;     // "arena", used in evidence folder names
  std::string label;  // "竞技场", used in lines
  WatchBounds bounds;
  KindEntry entry;
  std::function<std::shared_ptr<Script>(const Runtime&)> create;
};

// The registry kind's id and watch profile (its label: the profile's, else
// the id), without a factory.
WatchedKind watched_kind(const ScriptKind& kind);
// The same for the registry's kind `id`; an unknown id gets its own id as
// label, the default bounds and a manual entry.
WatchedKind watched_kind(const std::string& id);

}  // namespace quillet
