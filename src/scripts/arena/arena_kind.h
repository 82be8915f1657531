#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "scripts/arena/arena_script.h"
#include "scripts/common/script_kind.h"

namespace quillet {

// The arena settings map as options: the keys of ArenaOptions, shared by the
// arena, the lobby and champion trials and the pipeline's arena stage.
const std::vector<OptionSchema>& arena_option_schemas();

// ArenaOptions from options under arena_option_schemas() (unset keys keep
// ArenaOptions' defaults), and back.
ArenaOptions arena_options_of(const ScriptOptions& options);
void set_arena_options(ScriptOptions& options, const ArenaOptions& arena);

// The way from the game's main screen to the arena's preparation screen,
// through the daily-group menu (the pipeline's own way there).
bool navigate_to_arena(const std::string& adb_path, const std::optional<std::string>& device_id,
                       const Runtime& runtime, const std::atomic<bool>& running);

// "arena": the arena's auto battle, basic or advanced.
ScriptKind arena_kind();

}  // namespace quillet
