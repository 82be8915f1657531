#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <zip.h>

namespace quillet::updater {

// The update package, opened once for the whole update: its digest and its
// members are read through this one handle, so that the file checked is the
// file unpacked. On Windows it is open for reading only by others as well:
// nobody may write, rename or delete it until the unpacking is over.
class PackageFile {
 public:
  // The opened package, or nothing with `error` saying why.
  static std::unique_ptr<PackageFile> open(const std::filesystem::path& path, std::string* error);
  ~PackageFile();
  PackageFile(const PackageFile&) = delete;
  PackageFile& operator=(const PackageFile&) = delete;

  // SHA-256 of the whole file, as 64 lower-case hexadecimal digits; empty
  // when it cannot be read.
  std::string sha256();
  // The file as an archive source for libzip, which closes it when the
  // source is freed; nothing is left open here after this.
  zip_source_t* take_zip_source(zip_error_t* error);

 private:
  explicit PackageFile(std::FILE* file) : file_(file) {}
  std::FILE* file_;
};

}  // namespace quillet::updater
