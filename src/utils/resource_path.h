#pragma once

#include <string>

namespace quillet {

// The directory of the shipped read-only files. In a development tree it is
// the top of the source tree; in a packaged build (an "assets" folder beside
// the executable) the executable's directory.
std::string resource_root();

// The directory of the writable files (config.json, crash.log, the start-up
// trace): the same choice between source tree and executable directory.
std::string application_dir();

// The resource root joined with a relative path written with forward slashes.
// An absolute path is given back unchanged. Existence is not tested.
std::string get_resource_path(const std::string& relative_path);

// application_dir() joined with "config.json", fixed on first use.
const std::string& config_file();

}  // namespace quillet
