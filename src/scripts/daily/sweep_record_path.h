#pragma once

#include <string>

namespace quillet {

// "runs/ninja_fragments.sqlite3" under `installation`, as UTF-8.
std::string sweep_record_path_in(const std::string& installation);

// "runs/ninja_fragments.sqlite3" under the installation directory, whatever
// the working directory is (the updater keeps that "runs" folder).
std::string default_sweep_record_path();

// Makes the folder the record file at `path` (UTF-8) lives in; empty when it
// is there, else why not, naming the folder.
std::string make_record_folder(const std::string& path);

}  // namespace quillet
