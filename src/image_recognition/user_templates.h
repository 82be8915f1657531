#pragma once

#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace quillet {

// The folders a template is looked up in: the user's own first, then the
// shipped ones. A template is named by its entry: its path below the shipped
// folder with forward slashes ("jjc/jjc_ready.png").
struct TemplateFolders {
  std::string shipped;  // get_resource_path("assets/templates")
  std::string user;     // application_dir() + "/user_templates"; empty: no user folder
  static TemplateFolders installed();
};

// The folder beside the user folder that keeps the user files a write replaced.
std::string template_backup_root(const TemplateFolders&);

// The user's file of the entry when there is one, else the shipped one.
std::string template_file(const TemplateFolders&, const std::string& entry);
bool is_custom_template(const TemplateFolders&, const std::string& entry);
std::vector<std::string> custom_templates(const TemplateFolders&);    // entries, sorted
int custom_count_in(const TemplateFolders&, const std::string& dir);  // "jjc": its own files only

// Whether an entry names a PNG inside the folder: relative, forward slashes,
// no "." or ".." part, no empty part, ending in ".png".
bool valid_template_entry(const std::string& entry);

// Writes `crop` (BGR or BGRA) as an 8-bit RGB PNG, atomically; a user file it
// replaces is copied first into "<app dir>/user_templates_backup/<yyyyMMdd-HHmmss>/<entry>".
struct TemplateWrite {
  bool ok = false;
  std::string error;
  std::string backup;  // the backup folder of this write, when a user file was kept
};
TemplateWrite save_custom_template(const TemplateFolders&, const std::string& entry,
                                   const cv::Mat& crop);
// Removes the user's file (backed up first); the shipped one is used again.
TemplateWrite reset_custom_template(const TemplateFolders&, const std::string& entry);

// A new backup folder's path ("<backup root>/<yyyyMMdd-HHmmss>", "-2"... when
// taken); not created until something is kept there.
std::string new_template_backup_folder(const TemplateFolders&);
// Writes PNG bytes the caller has checked as the entry's user file,
// atomically; the user file it replaces is copied into `backup_folder` first
// (`backup` then names that folder).
TemplateWrite write_custom_template_bytes(const TemplateFolders&, const std::string& entry,
                                          const std::string& png, const std::string& backup_folder);

}  // namespace quillet
