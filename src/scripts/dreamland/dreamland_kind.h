#pragma once

#include "scripts/common/script_kind.h"

namespace quillet {

// "dreamland": the dreamland explorer; no options.
ScriptKind dreamland_kind();

}  // namespace quillet
