#pragma once

#include "scripts/arena/arena_script.h"
#include "scripts/common/script_kind.h"

namespace quillet {

// The rotating trials' kinds: "bond_duel", "attack_defense" (option
// strategy), "twin_trial" (option role), "peak_trial", "champion_trial"
// (max_matches is its own target of complete battles) and "seal_trial"
// (option full_daily).
ScriptKind bond_duel_kind();
ScriptKind attack_defense_kind();
ScriptKind twin_trial_kind();
ScriptKind peak_trial_kind();
ScriptKind champion_trial_kind();
ScriptKind seal_trial_kind();

// The arena settings the champion trial is built with: its max_matches is
// the champion's own target, not the arena's limit.
ArenaOptions champion_arena_options(const ScriptOptions& options);

}  // namespace quillet
