#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillet::updater {

// The updater's command line.
struct Arguments {
  std::int64_t pid = 0;     // "--pid": 0 means do not wait
  std::string install_dir;  // "--install-dir"
  std::string package;      // "--package"
  std::string exe;          // "--exe": file name inside the installation directory
  std::string version;      // "--version": may be empty
  std::string sha256;       // "--sha256": the package's digest, lower case; empty: not checked
  // "--recover" (no value): only finish or undo an interrupted update of the
  // installation and start its program; no package is needed.
  bool recover = false;
};

// The result of parsing: the arguments, or the reason they are unusable.
struct ParsedArguments {
  std::optional<Arguments> arguments;
  std::string error;
};

// Parses the options after the program name. Each option but "--recover"
// takes its value as the next argument; a later repetition replaces an
// earlier one.
ParsedArguments parse_arguments(const std::vector<std::string>& args);

// The line printed with a usage error.
std::string usage_text();

}  // namespace quillet::updater
