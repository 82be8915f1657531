#pragma once

#include "scripts/common/script_kind.h"

namespace quillet {

// "ninja_talisman": the talisman wishes (option tow_password).
ScriptKind ninja_talisman_kind();

}  // namespace quillet
