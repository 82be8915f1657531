#include "core/package_file.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "core/sha256.h"

#ifdef _WIN32
#include <share.h>
#endif

namespace quillet::updater {

std::unique_ptr<PackageFile> PackageFile::open(const std::filesystem::path& path,
                                               std::string* error) {
#ifdef _WIN32
  // Shared for reading alone: no FILE_SHARE_WRITE, no FILE_SHARE_DELETE.
  std::FILE* file = _wfsopen(path.c_str(), L"rb", _SH_DENYWR);
#else
  std::FILE* file = std::fopen(path.c_str(), "rb");
#endif
  if (file == nullptr) {
    *error = std::string(std::strerror(errno)) + ": " + path.u8string();
    return nullptr;
  }
  return std::unique_ptr<PackageFile>(new PackageFile(file));
}

PackageFile::~PackageFile() {
  if (file_ != nullptr)
    std::fclose(file_);
}

std::string PackageFile::sha256() {
  if (file_ == nullptr || std::fseek(file_, 0, SEEK_SET) != 0)
    return {};
  Sha256 hash;
  std::vector<char> block(1 << 20);
  std::size_t got;
  while ((got = std::fread(block.data(), 1, block.size(), file_)) > 0)
    hash.update(block.data(), got);
  const bool failed = std::ferror(file_) != 0;
  std::fseek(file_, 0, SEEK_SET);
  return failed ? std::string() : hash.hex_digest();
}

zip_source_t* PackageFile::take_zip_source(zip_error_t* error) {
  if (file_ == nullptr)
    return nullptr;
  std::fseek(file_, 0, SEEK_SET);
  zip_source_t* source = zip_source_filep_create(file_, 0, -1, error);
  if (source != nullptr)
    file_ = nullptr;  // the source owns it now
  return source;
}

}  // namespace quillet::updater
