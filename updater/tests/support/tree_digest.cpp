#include "support/tree_digest.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace quillet::updater::testing {

namespace fs = std::filesystem;

std::map<std::string, std::string> tree_listing(const fs::path& root) {
  std::map<std::string, std::string> listing;
  std::error_code error;
  if (!fs::exists(root, error))
    return listing;
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
       it.increment(error)) {
    const std::string relative = it->path().lexically_relative(root).generic_u8string();
    fs::file_status status = it->symlink_status();
    if (fs::is_symlink(status)) {
      listing[relative] = "link " + fs::read_symlink(it->path()).generic_u8string();
    } else if (fs::is_directory(status)) {
      listing[relative] = "dir";
    } else {
      std::ifstream in(it->path(), std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      char mode[8];
      std::snprintf(mode, sizeof(mode), "%03o", static_cast<unsigned>(status.permissions()) & 0777);
      listing[relative] = std::string("file ") + mode + " " + bytes;
    }
  }
  return listing;
}

std::string tree_digest(const fs::path& root) {
  std::uint64_t hash = 1469598103934665603ull;
  auto mix = [&hash](const std::string& text) {
    for (unsigned char c : text) {
      hash ^= c;
      hash *= 1099511628211ull;
    }
    hash ^= 0xff;  // a separator no text contains as a whole
    hash *= 1099511628211ull;
  };
  for (const auto& [path, entry] : tree_listing(root)) {
    mix(path);
    mix(entry);
  }
  char text[17];
  std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

std::string describe_tree(const fs::path& root) {
  std::string lines;
  for (const auto& [path, entry] : tree_listing(root))
    lines += "  " + path + ": " + entry.substr(0, 60) + "\n";
  return lines;
}

}  // namespace quillet::updater::testing
