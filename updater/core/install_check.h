#pragma once

#include <filesystem>
#include <string>

#include "core/kept_names.h"
#include "core/status.h"

namespace quillet::updater {

// What the installation folder is checked against.
struct InstallCheckInput {
  std::filesystem::path install_dir;  // absolute, resolved
  std::string exe;                    // the "--exe" value
  std::filesystem::path package;      // absolute, resolved
  std::filesystem::path update_root;  // where backups and the log go
  std::filesystem::path home;         // the user's home directory; empty if unknown
};

// The updater empties the folder it is given, so it must be sure that the
// folder is an installation and holds nothing else it must not delete. It
// refuses: an "--exe" that is not a plain file name; a folder without that
// executable or without an "assets" folder beside it; a file-system or drive
// root; the home folder; and a folder that holds the update root (the
// backups) or the package.
Status check_install_dir(const InstallCheckInput& input, NameRules rules);

// True when `inner` is `outer` or lies below it (both absolute and resolved).
bool path_within(const std::filesystem::path& inner, const std::filesystem::path& outer,
                 NameRules rules);

}  // namespace quillet::updater
