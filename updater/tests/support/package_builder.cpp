#include "support/package_builder.h"

#include <zip.h>

#include <fstream>
#include <iostream>
#include <iterator>

namespace quillet::updater::testing {

namespace fs = std::filesystem;

PackageBuilder& PackageBuilder::file(const std::string& name, const std::string& content,
                                     unsigned mode, bool stored) {
  members_.push_back({name, content, 0100000u | mode, stored, false});
  return *this;
}

PackageBuilder& PackageBuilder::directory(const std::string& name) {
  members_.push_back({name, "", 0040755u, false, true});
  return *this;
}

PackageBuilder& PackageBuilder::symlink(const std::string& name, const std::string& target) {
  members_.push_back({name, target, 0120777u, true, false});
  return *this;
}

PackageBuilder& PackageBuilder::add_all(const PackageBuilder& other, const std::string& prefix) {
  for (Member member : other.members_) {
    member.name = prefix + member.name;
    members_.push_back(member);
  }
  return *this;
}

bool PackageBuilder::write(const fs::path& zip_path) const {
  int error = 0;
  zip_t* archive = zip_open(zip_path.u8string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) {
    std::cerr << "zip_open failed: " << error << '\n';
    return false;
  }
  for (const Member& member : members_) {
    zip_int64_t index;
    if (member.directory) {
      index = zip_dir_add(archive, member.name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
      // libzip reads the buffer at zip_close; the builder outlives that call.
      zip_source_t* source =
          zip_source_buffer(archive, member.content.data(), member.content.size(), 0);
      index = zip_file_add(archive, member.name.c_str(), source, ZIP_FL_ENC_UTF_8);
      if (index < 0)
        zip_source_free(source);
    }
    if (index < 0 ||
        zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0,
                                         ZIP_OPSYS_UNIX, member.mode << 16) != 0 ||
        (member.stored && zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                                   ZIP_CM_STORE, 0) != 0)) {
      std::cerr << "cannot add " << member.name << ": " << zip_strerror(archive) << '\n';
      zip_discard(archive);
      return false;
    }
  }
  if (zip_close(archive) != 0) {
    std::cerr << "zip_close failed: " << zip_strerror(archive) << '\n';
    zip_discard(archive);
    return false;
  }
  return true;
}

bool corrupt_bytes(const fs::path& file, const std::string& content) {
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::size_t at = bytes.find(content);
  if (at == std::string::npos)
    return false;
  bytes[at] = static_cast<char>(bytes[at] ^ 0x20);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out);
}

void truncate_file(const fs::path& file, std::uintmax_t keep) {
  fs::resize_file(file, keep);
}

}  // namespace quillet::updater::testing
