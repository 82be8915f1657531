// The one list of script kinds. A new kind is one script folder and one line
// here; the window, the command line and the pipeline find it from this list.
#include "scripts/arena/arena_kind.h"
#include "scripts/common/script_registry.h"
#include "scripts/daily/daily_kinds.h"
#include "scripts/dreamland/dreamland_kind.h"
#include "scripts/hot_spring/hot_spring_kind.h"
#include "scripts/talisman/talisman_kind.h"
#include "scripts/trials/trial_kinds.h"

namespace quillet {

const std::vector<ScriptKind>& script_kinds() {
  // In the order Stop reaches the window's running scripts.
  static const std::vector<ScriptKind> kinds = {
      arena_kind(),
      dreamland_kind(),
      seal_trial_kind(),
      bond_duel_kind(),
      attack_defense_kind(),
      twin_trial_kind(),
      peak_trial_kind(),
      champion_trial_kind(),
      alliance_kind(),
      yabiao_kind(),
      sa_kind(),
      ninja_fragments_kind(),
      ninja_talisman_kind(),
      daily_combination_kind(),
      hot_spring_kind(),
  };
  return kinds;
}

const ScriptKind* find_script_kind(const std::string& id) {
  for (const ScriptKind& kind : script_kinds()) {
    if (kind.id == id)
      return &kind;
  }
  return nullptr;
}

std::shared_ptr<Script> create_script(const std::string& id, const std::string& device,
                                      const std::string& adb_path, const ScriptOptions& options,
                                      const Runtime& runtime) {
  const ScriptKind& kind = *find_script_kind(id);
  return kind.create(device, adb_path, options.with_defaults(kind.options), runtime);
}

}  // namespace quillet
