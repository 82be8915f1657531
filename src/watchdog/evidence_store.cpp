#include "watchdog/evidence_store.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include <opencv2/imgcodecs.hpp>

#include "adb/raw_capture.h"
#include "platform/print_sink.h"
#include "utils/local_time.h"

namespace quillet {

namespace fs = std::filesystem;

namespace {

bool write_bytes(const fs::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

std::uintmax_t folder_bytes(const fs::path& folder) {
  std::uintmax_t total = 0;
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
    if (entry.is_regular_file(error))
      total += entry.file_size(error);
  }
  return total;
}

// A kind's id as part of a file name: letters, digits, '_' and '-' only.
std::string file_safe(const std::string& text) {
  std::string safe;
  for (char c : text)
    safe += std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' ? c : '_';
  return safe.empty() ? "run" : safe;
}

}  // namespace

std::string evidence_root_in(const std::string& application_dir) {
  return (fs::u8path(application_dir) / "logs" / "errors").u8string();
}

std::optional<std::string> capture_as_png(const std::string& bytes) {
  static const std::string kSignature = "\x89PNG\r\n\x1a\n";
  if (bytes.compare(0, kSignature.size(), kSignature) == 0)
    return bytes;
  std::string error;
  auto frame = decode_raw_capture_frame(bytes, error);
  if (!frame)
    return std::nullopt;
  std::vector<uchar> png;
  if (!cv::imencode(".png", *frame, png))
    return std::nullopt;
  return std::string(png.begin(), png.end());
}

EvidenceStore::EvidenceStore(std::string root, EvidenceBounds bounds)
    : root_(std::move(root)), bounds_(bounds) {}

std::vector<std::string> EvidenceStore::folders() const {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(fs::u8path(root_), error)) {
    if (entry.is_directory(error))
      names.push_back(entry.path().filename().u8string());
  }
  // The names begin with their stamp, so their order is their age.
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::string> EvidenceStore::write(const Evidence& evidence,
                                                std::chrono::system_clock::time_point when) {
  std::error_code error;
  const fs::path root = fs::u8path(root_);
  const std::string base = format_file_stamp(when) + "-" + file_safe(evidence.kind);
  fs::path folder = root / base;
  for (int n = 2; fs::exists(folder, error); ++n)
    folder = root / (base + "-" + std::to_string(n));
  fs::create_directories(folder, error);
  if (error) {
    print("[看门狗] 无法写入错误记录 " + folder.u8string() + ": " + error.message());
    return std::nullopt;
  }
  std::string log;
  for (const auto& line : evidence.lines)
    log += line + "\n";
  bool written = write_bytes(folder / "reason.txt", evidence.reason + "\n") &&
                 write_bytes(folder / "log.txt", log);
  int number = 1;
  for (const auto& capture : evidence.captures) {
    if (auto png = capture_as_png(capture))
      written &= write_bytes(folder / ("capture-" + std::to_string(number++) + ".png"), *png);
  }
  if (!written)
    print("[看门狗] 错误记录未能写完整: " + folder.u8string());
  trim();
  return folder.u8string();
}

void EvidenceStore::trim() {
  std::vector<std::string> names = folders();
  const fs::path root = fs::u8path(root_);
  std::vector<std::uintmax_t> sizes;
  std::uintmax_t total = 0;
  for (const auto& name : names) {
    sizes.push_back(folder_bytes(root / fs::u8path(name)));
    total += sizes.back();
  }
  size_t oldest = 0;
  std::error_code error;
  // The newest folder stays whatever its size: it is the one just written.
  while (oldest + 1 < names.size() &&
         (names.size() - oldest > bounds_.folders || total > bounds_.bytes)) {
    fs::remove_all(root / fs::u8path(names[oldest]), error);
    total -= sizes[oldest];
    ++oldest;
  }
}

}  // namespace quillet
