#pragma once

#include <zip.h>

#include <memory>
#include <string>
#include <vector>

namespace quillet::testing {

// A zip written member by member, as any archiver could make it: a member
// may carry a Unix mode (a link's 0120777) or be stored without compression.
class ZipFixture {
 public:
  ZipFixture& file(const std::string& name, std::string bytes, unsigned mode = 0100644) {
    members_.push_back({name, std::move(bytes), mode});
    return *this;
  }
  bool write(const std::string& path) const {
    int code = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip)
      return false;
    for (const Member& member : members_) {
      zip_source_t* source = zip_source_buffer(zip, member.bytes.data(), member.bytes.size(), 0);
      const zip_int64_t index = source ? zip_file_add(zip, member.name.c_str(), source, 0) : -1;
      if (index < 0 || zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(index), 0,
                                                        ZIP_OPSYS_UNIX, member.mode << 16) != 0) {
        zip_discard(zip);
        return false;
      }
    }
    return zip_close(zip) == 0;
  }

 private:
  struct Member {
    std::string name;
    std::string bytes;
    unsigned mode;
  };
  std::vector<Member> members_;
};

}  // namespace quillet::testing
