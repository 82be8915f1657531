#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "net/http_client.h"
#include "update/update_info.h"

class QIODevice;

namespace quillet::update {

// The most a part of unknown size (0 in the manifest) may hold; past it the
// download stops, so a server cannot fill the disk.
inline constexpr std::int64_t kUnknownPartLimit = 1024LL * 1024 * 1024;
// A part that brings fewer than 64 KiB in a minute is taken for a stalled one
// (a server can keep the 30 s read limit from running out with a byte at a time).
inline constexpr std::int64_t kMinProgressBytes = 64 * 1024;
inline constexpr int kProgressWindowMs = 60000;

struct DownloadSettings {
  net::HttpClientOptions http;
  std::string referer;  // the code-hosting service's home address
  int connect_timeout_ms = 10000;
  int read_timeout_ms = 30000;
  int progress_window_ms = kProgressWindowMs;
  std::int64_t min_progress_bytes = kMinProgressBytes;
  std::int64_t unknown_part_limit = kUnknownPartLimit;
  std::optional<std::filesystem::path> log_path;  // "download.log", when kept
  // Given to every download's events as their stage callback (tests).
  std::function<void(const std::string& stage)> stage_hook;
};

// Called on the downloading thread.
struct DownloadEvents {
  std::function<void(int percent)> progress;
  std::function<void(std::int64_t received, std::int64_t total)> detail;
  // Told before the join ("join"), the whole package's check ("verify") and
  // the move onto the target ("finish"); tests cancel there.
  std::function<void(const std::string& stage)> stage;
};

struct DownloadOutcome {
  bool ok = false;
  bool cancelled = false;
  std::string error;
};

// Downloads every part, checks each one's size and SHA-256, joins them and
// checks the whole package, then moves it to `target`. Each call writes
// files of its own beside the target, so an abandoned earlier call still
// cleaning up never touches a later one's; after any failure none of this
// call's files remain. The part files are gone before success is returned.
// The lower-case hexadecimal SHA-256 of what `in` holds from its position
// on, read a block at a time; `between_blocks` runs before each block (it may
// throw to stop). A read error throws with the device's error text.
std::string sha256_of(QIODevice& in, const std::function<void()>& between_blocks);

DownloadOutcome download_package(const UpdateInfo& info, const std::filesystem::path& target,
                                 const DownloadSettings& settings, const DownloadEvents& events,
                                 const std::atomic<bool>& cancel);

}  // namespace quillet::update
