#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quillet::updater::testing {

// Writes zip packages with libzip, including ones no honest packer makes.
class PackageBuilder {
 public:
  // A regular file with Unix permission bits; `stored` keeps it uncompressed,
  // so that its bytes can be found and damaged in the written archive.
  PackageBuilder& file(const std::string& name, const std::string& content, unsigned mode = 0644,
                       bool stored = false);
  PackageBuilder& directory(const std::string& name);
  // A member marked as a symbolic link whose content is the link's target.
  PackageBuilder& symlink(const std::string& name, const std::string& target);
  // Every file of `other`, each name prefixed with `prefix`.
  PackageBuilder& add_all(const PackageBuilder& other, const std::string& prefix = "");

  // Writes the archive; false with a message on stderr when libzip refuses.
  bool write(const std::filesystem::path& zip_path) const;

 private:
  struct Member {
    std::string name;
    std::string content;
    unsigned mode;  // full Unix mode, type bits included
    bool stored;
    bool directory;
  };
  std::vector<Member> members_;
};

// Flips the first byte of `content` where it stands in the file, so that the
// member holding it no longer matches its CRC. False when it is not found.
bool corrupt_bytes(const std::filesystem::path& file, const std::string& content);

// Cuts `file` to its first `keep` bytes.
void truncate_file(const std::filesystem::path& file, std::uintmax_t keep);

}  // namespace quillet::updater::testing
