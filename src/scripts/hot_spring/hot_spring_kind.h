#pragma once

#include "scripts/common/script_kind.h"

namespace quillet {

// "hot_spring": the hot spring's bath (option skip_ninja_selection).
ScriptKind hot_spring_kind();

}  // namespace quillet
