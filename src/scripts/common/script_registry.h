#pragma once

#include <string>
#include <vector>

#include "scripts/common/script_kind.h"

namespace quillet {

// Every script kind, in the order Stop reaches the window's running scripts.
const std::vector<ScriptKind>& script_kinds();

// The kind of that id; nullptr when there is none.
const ScriptKind* find_script_kind(const std::string& id);

// A script of kind `id` with `options` completed by the kind's defaults.
// The kind must exist.
std::shared_ptr<Script> create_script(const std::string& id, const std::string& device,
                                      const std::string& adb_path, const ScriptOptions& options,
                                      const Runtime& runtime);

}  // namespace quillet
