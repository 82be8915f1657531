#include "core/safe_extract.h"

#include <zip.h>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "core/member_names.h"

namespace quillet::updater {

const char* const kIllegalPathError = "更新包包含非法路径";

namespace {

// File-type bits of a Unix mode as archivers store them in the upper half of
// the external attributes (the <sys/stat.h> names are not on every platform).
constexpr std::uint32_t kTypeMask = 0170000;
constexpr std::uint32_t kRegular = 0100000;
constexpr std::uint32_t kDirectory = 0040000;

struct Member {
  zip_uint64_t index;
  fs::path relative;
  bool is_directory;
  fs::perms perms;
};

struct ZipCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ZipCloser>;

// A member being read, closed however its writing ends (an error may leave
// the write by an exception).
struct MemberCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using OpenMember = std::unique_ptr<zip_file_t, MemberCloser>;

std::string archive_error(zip_t* archive) {
  return zip_error_strerror(zip_get_error(archive));
}

// The member's Unix mode, or 0 when the archive stores none.
std::uint32_t unix_mode(zip_t* archive, zip_uint64_t index) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
    return 0;
  if (system != ZIP_OPSYS_UNIX && system != ZIP_OPSYS_OS_X)
    return 0;
  return attributes >> 16;
}

// Reads the checked members; false when one of them is not acceptable.
bool read_members(zip_t* archive, std::vector<Member>* members) {
  zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    auto index = static_cast<zip_uint64_t>(i);
    const char* name = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
    if (name == nullptr)
      return false;
    std::optional<MemberPath> path = checked_member_path(name);
    if (!path)
      return false;
    std::uint32_t mode = unix_mode(archive, index);
    std::uint32_t type = mode & kTypeMask;
    bool is_directory = path->is_directory || type == kDirectory;
    if (type != 0 && type != kRegular && type != kDirectory)
      return false;  // a link, a device or a pipe
    if (type == kRegular && path->is_directory)
      return false;
    fs::path relative;
    for (const std::string& component : path->components)
      relative /= fs::u8path(component);
    fs::perms perms = (mode & 0777) != 0 ? static_cast<fs::perms>(mode & 0777)
                      : is_directory     ? static_cast<fs::perms>(0755)
                                         : static_cast<fs::perms>(0644);
    members->push_back({index, relative, is_directory, perms});
  }
  return true;
}

// Streams one member out of the archive; a CRC mismatch shows at its end.
class MemberSource : public ByteSource {
 public:
  explicit MemberSource(zip_file_t* file) : file_(file) {}
  Status read(char* buffer, std::size_t size, std::size_t* got) override {
    zip_int64_t n = zip_fread(file_, buffer, size);
    if (n < 0)
      return Status::failure(zip_error_strerror(zip_file_get_error(file_)));
    *got = static_cast<std::size_t>(n);
    return Status::success();
  }

 private:
  zip_file_t* file_;
};

Status extract_file(zip_t* archive, const Member& member, const fs::path& target, SystemOps& ops) {
  OpenMember file(zip_fopen_index(archive, member.index, 0));
  if (!file)
    return Status::failure(archive_error(archive));
  MemberSource source(file.get());
  return ops.write_file(target, source, member.perms);
}

}  // namespace

Status safe_extract(const fs::path& zip_path, const fs::path& destination, SystemOps& ops) {
  std::string error;
  std::unique_ptr<PackageFile> package = PackageFile::open(zip_path, &error);
  if (!package)
    return Status::failure(error);
  return safe_extract(*package, destination, ops);
}

Status safe_extract(PackageFile& package, const fs::path& destination, SystemOps& ops) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = package.take_zip_source(&error);
  zip_t* opened =
      source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
  if (opened == nullptr) {
    if (source != nullptr)
      zip_source_free(source);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return Status::failure(text);
  }
  zip_error_fini(&error);
  Archive archive(opened);

  std::vector<Member> members;
  if (!read_members(archive.get(), &members))
    return Status::failure(kIllegalPathError);
  // The component check keeps every member inside already; each target is
  // also resolved against the destination, before anything is written.
  std::error_code code;
  const fs::path root = fs::absolute(destination, code).lexically_normal();
  if (code)
    return Status::failure(describe(code, destination));
  for (const Member& member : members) {
    fs::path inside = (root / member.relative).lexically_normal().lexically_relative(root);
    if (inside.empty() || *inside.begin() == "..")
      return Status::failure(kIllegalPathError);
  }

  std::set<fs::path> made;  // directories already created
  auto ensure_directory = [&](const fs::path& directory) {
    if (directory == root || made.count(directory) != 0)
      return Status::success();
    Status created = ops.create_directories(directory);
    if (created.ok())
      for (fs::path d = directory; d != root && made.insert(d).second; d = d.parent_path()) {
      }
    return created;
  };
  for (const Member& member : members) {
    fs::path target = (root / member.relative).lexically_normal();
    Status status =
        member.is_directory ? ensure_directory(target) : ensure_directory(target.parent_path());
    if (status.ok() && !member.is_directory)
      status = extract_file(archive.get(), member, target, ops);
    if (!status.ok())
      return status;
  }
  return Status::success();
}

}  // namespace quillet::updater
