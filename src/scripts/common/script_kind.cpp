#include "scripts/common/script_kind.h"

namespace quillet {

const OptionSpec* ScriptKind::option(const std::string& key) const {
  for (const OptionSpec& spec : options) {
    if (spec.key == key)
      return &spec;
  }
  return nullptr;
}

}  // namespace quillet
