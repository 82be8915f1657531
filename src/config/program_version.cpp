#include "config/program_version.h"

#include <filesystem>
#include <fstream>

#include "utils/resource_path.h"

namespace quillet {

namespace {

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
  if (first == std::string::npos)
    return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

std::string program_version_in(const std::string& installation, const std::string& compiled) {
  std::ifstream file(std::filesystem::u8path(installation) / "version.txt", std::ios::binary);
  std::string line;
  if (!file || !std::getline(file, line))
    return compiled;
  line = trimmed(line);
  // Only what a version may hold; anything else is not a stamp of ours.
  if (line.empty() || line.size() > 64 ||
      line.find_first_not_of(
          "vV0123456789.-+abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ") !=
          std::string::npos)
    return compiled;
  return line[0] == 'v' || line[0] == 'V' ? "v" + line.substr(1) : "v" + line;
}

std::string program_version(const std::string& compiled) {
  static const std::string version = program_version_in(application_dir(), compiled);
  return version;
}

}  // namespace quillet
