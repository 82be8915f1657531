#include "watchdog/watched_kind.h"

#include "scripts/common/script_registry.h"

namespace quillet {

WatchedKind watched_kind(const ScriptKind& kind) {
  WatchedKind watched;
  watched.id = kind.id;
  watched.label = kind.watch.label.empty() ? kind.id : kind.watch.label;
  watched.bounds = kind.watch.bounds;
  watched.entry = kind.watch.entry;
  return watched;
}

WatchedKind watched_kind(const std::string& id) {
  if (const ScriptKind* kind = find_script_kind(id))
    return watched_kind(*kind);
  WatchedKind watched;
  watched.id = id;
  watched.label = id;
  return watched;
}

}  // namespace quillet
