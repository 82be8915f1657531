// The device's side of the file transfer protocol: requests of a four-letter
// id and a little-endian length, answered in the same framing.
#include <chrono>

#include "device_services.h"

namespace quillet::sim::transport {

namespace {

constexpr size_t kMaxPath = 1024;
constexpr size_t kMaxChunk = 64 * 1024;
constexpr uint32_t kRegularFile = 0100644;
constexpr uint32_t kDirectory = 040755;
constexpr uint32_t kNoSuchFile = 2;  // ENOENT, as the host decodes it

void put_u64(std::string& out, uint64_t value) {
  put_u32(out, static_cast<uint32_t>(value));
  put_u32(out, static_cast<uint32_t>(value >> 32));
}

std::string frame(const std::string& id, const std::string& data) {
  std::string out = id;
  put_u32(out, static_cast<uint32_t>(data.size()));
  return out + data;
}

std::string failure(const std::string& message) {
  return frame("FAIL", message);
}

struct Entry {
  bool exists = false;
  uint32_t mode = 0;
  uint64_t size = 0;
};

// The device's files are a flat table of paths; a directory is any prefix
// of one of them, plus the usual places a host writes to.
Entry look_up(SimDevice& device, const std::string& path) {
  if (auto content = device.read_file(path))
    return {true, kRegularFile, content->size()};
  std::string folder = path;
  while (folder.size() > 1 && folder.back() == '/')
    folder.pop_back();
  for (const char* known : {"/", "/sdcard", "/data", "/data/local", "/data/local/tmp"}) {
    if (folder == known)
      return {true, kDirectory, 4096};
  }
  return {false, 0, 0};
}

uint32_t now_seconds(Clock& clock) {
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::seconds>(clock.now().time_since_epoch()).count());
}

std::string stat_v1(const Entry& entry, uint32_t mtime) {
  std::string out = "STAT";
  put_u32(out, entry.mode);
  put_u32(out, static_cast<uint32_t>(entry.size));
  put_u32(out, entry.exists ? mtime : 0);
  return out;
}

std::string stat_v2(const std::string& id, const Entry& entry, uint32_t mtime) {
  std::string out = id;
  put_u32(out, entry.exists ? 0 : kNoSuchFile);
  put_u64(out, entry.exists ? 1 : 0);  // dev
  put_u64(out, entry.exists ? 1 : 0);  // ino
  put_u32(out, entry.mode);
  put_u32(out, entry.exists ? 1 : 0);  // nlink
  put_u32(out, 0);                     // uid
  put_u32(out, 0);                     // gid
  put_u64(out, entry.size);
  for (int i = 0; i < 3; ++i)  // atime, mtime, ctime
    put_u64(out, entry.exists ? mtime : 0);
  return out;
}

bool send_file(TransportStream& stream, ServiceContext& context, const std::string& path) {
  auto content = context.device.read_file(path);
  if (!content) {
    context.log("sync: pull " + path + " -> no such file");
    return stream.write(failure("open failed: No such file or directory"));
  }
  for (size_t at = 0; at < content->size(); at += kMaxChunk) {
    if (!stream.write(frame("DATA", content->substr(at, kMaxChunk))))
      return false;
  }
  context.log("sync: pull " + path + " (" + std::to_string(content->size()) + " B)");
  return stream.write(frame("DONE", ""));
}

// "path,mode", then DATA chunks, then DONE with the file's time.
bool receive_file(TransportStream& stream, ServiceContext& context, const std::string& target) {
  const std::string path = target.substr(0, target.rfind(','));
  std::string content;
  for (;;) {
    std::string head;
    if (!stream.read_exact(8, head))
      return false;
    const std::string id = head.substr(0, 4);
    const uint32_t length = get_u32(head.data() + 4);
    if (id == "DONE")
      break;
    if (id != "DATA" || length > kMaxChunk) {
      context.log("sync: push " + path + " broke off: bad " + id + " frame");
      stream.write(failure("invalid data message"));
      return false;
    }
    std::string chunk;
    if (!stream.read_exact(length, chunk))
      return false;
    content += chunk;
  }
  context.device.write_file(path, content);
  context.log("sync: push " + path + " (" + std::to_string(content.size()) + " B)");
  return stream.write(frame("OKAY", ""));
}

}  // namespace

void run_sync(TransportStream& stream, ServiceContext& context) {
  for (;;) {
    std::string head;
    if (!stream.read_exact(8, head))
      return;
    const std::string id = head.substr(0, 4);
    const uint32_t length = get_u32(head.data() + 4);
    if (id == "QUIT")
      return;
    if (length > kMaxPath) {
      context.log("sync: " + id + " request of " + std::to_string(length) + " B refused");
      stream.write(failure("path too long"));
      return;
    }
    std::string path;
    if (!stream.read_exact(length, path))
      return;
    const uint32_t mtime = now_seconds(context.clock);
    bool going = true;
    if (id == "STAT") {
      going = stream.write(stat_v1(look_up(context.device, path), mtime));
    } else if (id == "STA2" || id == "LST2") {
      going = stream.write(stat_v2(id, look_up(context.device, path), mtime));
    } else if (id == "LIST") {
      // Listing folders is not offered: an empty listing.
      going = stream.write("DONE" + std::string(16, '\0'));
    } else if (id == "RECV") {
      going = send_file(stream, context, path);
    } else if (id == "SEND") {
      going = receive_file(stream, context, path);
    } else {
      context.log("sync: unknown request " + id);
      stream.write(failure("unknown sync request"));
      return;
    }
    if (!going)
      return;
  }
}

}  // namespace quillet::sim::transport
