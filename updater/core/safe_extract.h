#pragma once

#include <filesystem>
#include <string>

#include "core/package_file.h"
#include "core/status.h"
#include "core/system_ops.h"

namespace quillet::updater {

// The error of a package whose member could land outside the extraction
// directory or is a link.
extern const char* const kIllegalPathError;  // "更新包包含非法路径"

// Unpacks the zip archive at `zip_path` into the existing directory
// `destination`. Every member is checked before anything is written: a name
// that could leave the destination, a symbolic link or any other special file
// fails the whole extraction with kIllegalPathError. Permission bits stored in
// the archive are kept. An unreadable archive fails with the reader's error.
Status safe_extract(const std::filesystem::path& zip_path, const std::filesystem::path& destination,
                    SystemOps& ops);
// The same from a package already open (its archive source is taken from it).
Status safe_extract(PackageFile& package, const std::filesystem::path& destination, SystemOps& ops);

}  // namespace quillet::updater
