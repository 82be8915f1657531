#pragma once

#include "scripts/common/script_kind.h"
#include "scripts/daily/daily_combination_script.h"

namespace quillet {

// The daily chores' kinds: "alliance", "yabiao" (the escort: count "1" or
// "2", tow_password), "sa" (the survival adventure: country),
// "ninja_fragments" (the fragment sweep: force, record) and the pipeline
// "daily_combination" with its stages' options and the arena stage's
// settings.
ScriptKind alliance_kind();
ScriptKind yabiao_kind();
ScriptKind sa_kind();
ScriptKind ninja_fragments_kind();
ScriptKind daily_combination_kind();

// The key of the question the pipeline asks before its arena stage.
constexpr const char* kArenaValidatorQuestion = "arena_validator";

// The pipeline's constructor options from its kind's options (defaults
// filled in): the arena settings only when the arena is included.
DailyCombinationOptions daily_combination_options_of(const std::string& device,
                                                     const std::string& adb_path,
                                                     const ScriptOptions& options);

}  // namespace quillet
