#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quillet::update {

// An update of the installation that QLTUpdater began and did not end (it
// was killed, the power failed): its journal in the installation's work
// folder ".qlt-update". The updater finishes or undoes it when started with
// "--recover".
struct InterruptedUpdate {
  bool committed = false;  // the new installation is whole; only leftovers remain
  std::string backup;      // the backup copy of the old installation
};

// The interrupted update of the installation in `install_dir`, if any.
std::optional<InterruptedUpdate> find_interrupted_update(const std::filesystem::path& install_dir);

}  // namespace quillet::update
