#include "scripts/common/script_kind.h"

namespace quillet {

const OptionSchema* ScriptKind::option(const std::string& key) const {
  for (const OptionSchema& schema : options) {
    if (schema.key == key)
      return &schema;
  }
  return nullptr;
}

}  // namespace quillet
