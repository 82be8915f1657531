#pragma once

#include <functional>
#include <string>
#include <vector>

#include "image_recognition/user_templates.h"

namespace quillet {

// A template pack: a zip of the user's templates (by entry) and "pack.json".
struct PackEntry {
  std::string entry;
  std::string sha256;
};
struct PackInfo {
  std::string name, note;
  int screen_width = 1280, screen_height = 720;
  std::vector<PackEntry> entries;
};
struct PackResult {
  bool ok = false;
  std::string error;
  std::vector<std::string> replaced;  // entries that have a user file now
  std::vector<std::string> added;     // entries that have none yet
  std::string backup;                 // where the replaced user files were kept
  std::vector<std::string> skipped;   // export: user files in no catalogue, left out
  PackInfo info;
};

// The user's templates that are in the catalogue (others could not be
// imported anywhere, and are listed in `skipped`), with pack.json.
PackResult export_template_pack(const TemplateFolders&, const std::string& zip_path,
                                const std::string& name, const std::string& note);
// `known` says whether an entry is in the catalogue; nothing is written when
// any member is refused. Inspecting writes nothing and, knowing no folder,
// lists every entry as added; inspect_template_pack_for tells them apart.
PackResult inspect_template_pack(const std::string& zip_path,
                                 const std::function<bool(const std::string&)>& known);
// As inspect, and says which entries would replace a user file of `folders`.
PackResult inspect_template_pack_for(const TemplateFolders&, const std::string& zip_path,
                                     const std::function<bool(const std::string&)>& known);
PackResult import_template_pack(const TemplateFolders&, const std::string& zip_path,
                                const std::function<bool(const std::string&)>& known);

}  // namespace quillet
