#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "platform/runtime.h"

namespace quillet {

// What goes into a bug report.
struct BugReportSources {
  std::string application_dir;  // holds config.json, crash.log and logs/
  std::string version;
  // The device's properties (`getprop`); empty: no device was reachable.
  std::map<std::string, std::string> device_properties;
  // Texts to take out wherever they appear (the password the user typed…),
  // besides every secret config.json holds.
  std::vector<std::string> secrets;
  int error_days = 7;  // evidence folders younger than this go in
  std::chrono::system_clock::time_point now = std::chrono::system_clock::now();
};

// Writes one zip: the logs (crash.log, startup_debug.log, logs/ with the
// evidence folders of the last days), config.json with every secret removed,
// "version.txt" and "device.txt" (model and Android version). False with
// `error` set when the zip could not be written.
bool write_bug_report(const std::string& zip_path, const BugReportSources& sources,
                      std::string& error);

// The report of an installation and the device it plays on, as the front
// ends export it: the version compiled in (or stamped), the device's
// properties read through `runtime`, every secret taken out (`secrets`
// besides config.json's). The line to show, "问题报告已导出: FILE" or
// "导出问题报告失败: …"; `written` tells which.
struct BugReportExport {
  bool written = false;
  std::string line;
};
BugReportExport export_bug_report(const std::string& zip_path, const std::string& application_dir,
                                  const std::string& adb_path, const std::string& device_id,
                                  const Runtime& runtime, std::vector<std::string> secrets = {});

// A config file's text with every secret key taken out (its name holds
// "password", "token", "secret" or "cookie"), and the values taken out added to
// `removed`. Text that is no JSON object gives an empty object.
std::string config_without_secrets(const std::string& text, std::vector<std::string>& removed);

}  // namespace quillet
