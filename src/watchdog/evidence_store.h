#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillet {

// Bounds on the evidence kept: the oldest folders go first.
struct EvidenceBounds {
  size_t folders = 30;
  std::uintmax_t bytes = 200ull << 20;  // 200 MiB in all
};

// One failure's evidence: what happened, the last pictures and the lines before it.
struct Evidence {
  std::string kind;                   // the kind's id, in the folder's name
  std::string reason;                 // one line
  std::vector<std::string> captures;  // as the device gave them (PNG or raw screencap)
  std::vector<std::string> lines;     // the log lines before it, oldest first
};

// The folders `logs/errors/{date}-{time}-{kind}/` under a root: each holds
// "reason.txt", "log.txt" and "capture-1.png" … (oldest first).
class EvidenceStore {
 public:
  explicit EvidenceStore(std::string root, EvidenceBounds bounds = {});

  // Writes one folder stamped `when` and then trims the store to its
  // bounds; the folder's path, or nothing (with a line) when it could not
  // be written.
  std::optional<std::string> write(const Evidence& evidence,
                                   std::chrono::system_clock::time_point when);

  // The folders there are, oldest first.
  std::vector<std::string> folders() const;

  const std::string& root() const { return root_; }

 private:
  void trim();

  std::string root_;
  EvidenceBounds bounds_;
};

// The evidence root of an installation: "logs/errors" in its directory.
std::string evidence_root_in(const std::string& application_dir);

// A capture as PNG bytes: PNG stays as it is, a raw screencap is encoded;
// nothing when it is neither.
std::optional<std::string> capture_as_png(const std::string& bytes);

}  // namespace quillet
