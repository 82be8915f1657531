#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace quillet::updater::testing {

// Every entry below a directory, by relative path: "dir", "file {mode} {bytes}"
// or "link {target}". Directory permissions depend on the umask and are left out.
std::map<std::string, std::string> tree_listing(const std::filesystem::path& root);

// A digest of the whole listing (FNV-1a, 64 bits, in hexadecimal).
std::string tree_digest(const std::filesystem::path& root);

// The listing as lines, for a failure message.
std::string describe_tree(const std::filesystem::path& root);

}  // namespace quillet::updater::testing
