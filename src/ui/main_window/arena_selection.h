#pragma once

#include <string>
#include <vector>

#include "scripts/arena/arena_script.h"

namespace quillet::ui {

// The advanced arena card's choices at one moment: what the validation
// looks at, kept apart from the widgets so that a pipeline can be checked
// against the choices it was started with.
struct ArenaSelection {
  int operation_type = 0;  // 0 "请选择", 1 fixed ninjas' ultimates, 2 coordinate scripts
  std::vector<std::string> ninjas;
  std::vector<std::string> scripts;
};

// True when the arena's advanced mode can run with these choices; otherwise
// logs why not. Both lists count whatever the operation type.
bool validate_arena_selection(const ArenaSelection& selection);

// The arena stage's options: the settings map with the operation type's rule
// applied, as the arena launcher applies it (type 1 keeps only the ninjas
// with their ultimates, type 2 only the coordinate scripts).
ArenaOptions arena_stage_options(ArenaOptions settings, int operation_type);

}  // namespace quillet::ui
