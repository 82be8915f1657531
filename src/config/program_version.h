#pragma once

#include <string>

namespace quillet {

// The version an installation is: the first line of the "version.txt" that a
// release stamps beside the programs (scripts/package.sh), else the version
// compiled in. Always with its leading "v" ("v4.0.1").
std::string program_version_in(const std::string& installation, const std::string& compiled);

// The same for the installation this program runs from.
std::string program_version(const std::string& compiled);

}  // namespace quillet
