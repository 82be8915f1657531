#include "update/interrupted_update.h"

#include <fstream>

namespace quillet::update {

std::optional<InterruptedUpdate> find_interrupted_update(const std::filesystem::path& install_dir) {
  std::ifstream in(install_dir / ".qlt-update" / "journal", std::ios::binary);
  std::string line;
  if (!in || !std::getline(in, line) || line != "quillet-update-journal 1")
    return std::nullopt;
  InterruptedUpdate found;
  while (std::getline(in, line)) {
    if (line == "state committed")
      found.committed = true;
    else if (line.rfind("backup ", 0) == 0)
      found.backup = line.substr(7);  // as the updater escapes it: only "%", CR and LF differ
  }
  return found;
}

}  // namespace quillet::update
