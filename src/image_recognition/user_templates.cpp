#include "image_recognition/user_templates.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <QDateTime>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "utils/resource_path.h"

namespace quillet {

namespace fs = std::filesystem;

namespace {

fs::path entry_path(const std::string& root, const std::string& entry) {
  return fs::u8path(root) / fs::u8path(entry);
}

bool is_regular(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(fs::symlink_status(path, error));
}

// Copies the user's file of `entry` into `folder`; its path in `backup`, or
// an error.
bool back_up(const TemplateFolders& folders, const std::string& entry, const fs::path& folder,
             TemplateWrite& result) {
  const fs::path current = entry_path(folders.user, entry);
  if (!is_regular(current))
    return true;
  const fs::path target = folder / fs::u8path(entry);
  std::error_code error;
  fs::create_directories(target.parent_path(), error);
  if (!error)
    fs::copy_file(current, target, fs::copy_options::overwrite_existing, error);
  if (error) {
    result.error = "无法备份模板 " + entry + ": " + error.message();
    return false;
  }
  result.backup = folder.u8string();
  return true;
}

bool usable_folders(const TemplateFolders& folders, const std::string& entry,
                    TemplateWrite& result) {
  if (folders.user.empty()) {
    result.error = "没有自定义模板目录";
    return false;
  }
  if (!valid_template_entry(entry)) {
    result.error = "模板名称无效: " + entry;
    return false;
  }
  return true;
}

}  // namespace

TemplateFolders TemplateFolders::installed() {
  return {get_resource_path("assets/templates"),
          (fs::u8path(application_dir()) / "user_templates").u8string()};
}

std::string template_backup_root(const TemplateFolders& folders) {
  if (folders.user.empty())
    return {};
  fs::path user = fs::u8path(folders.user);
  if (!user.has_filename())  // "…/user_templates/"
    user = user.parent_path();
  return (user.parent_path() / "user_templates_backup").u8string();
}

bool valid_template_entry(const std::string& entry) {
  if (entry.size() < 5 || entry.compare(entry.size() - 4, 4, ".png") != 0)
    return false;
  if (entry.find('\\') != std::string::npos || entry.find(':') != std::string::npos ||
      entry.find('\0') != std::string::npos)
    return false;
  size_t start = 0;
  while (start <= entry.size()) {
    size_t end = entry.find('/', start);
    if (end == std::string::npos)
      end = entry.size();
    const std::string part = entry.substr(start, end - start);
    if (part.empty() || part == "." || part == "..")
      return false;
    start = end + 1;
  }
  return true;
}

bool is_custom_template(const TemplateFolders& folders, const std::string& entry) {
  return !folders.user.empty() && valid_template_entry(entry) &&
         is_regular(entry_path(folders.user, entry));
}

std::string template_file(const TemplateFolders& folders, const std::string& entry) {
  if (is_custom_template(folders, entry))
    return entry_path(folders.user, entry).u8string();
  return entry_path(folders.shipped, entry).u8string();
}

std::vector<std::string> custom_templates(const TemplateFolders& folders) {
  std::vector<std::string> entries;
  std::error_code error;
  const fs::path root = fs::u8path(folders.user);
  if (folders.user.empty() || !fs::is_directory(root, error))
    return entries;
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
       it.increment(error)) {
    if (!it->is_regular_file(error) || it->is_symlink(error))
      continue;
    const std::string entry = it->path().lexically_relative(root).generic_u8string();
    if (valid_template_entry(entry))
      entries.push_back(entry);
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

int custom_count_in(const TemplateFolders& folders, const std::string& dir) {
  const std::string prefix = dir.empty() ? std::string() : dir + "/";
  int count = 0;
  for (const auto& entry : custom_templates(folders)) {
    if (entry.compare(0, prefix.size(), prefix) == 0 &&
        entry.find('/', prefix.size()) == std::string::npos)
      ++count;
  }
  return count;
}

TemplateWrite save_custom_template(const TemplateFolders& folders, const std::string& entry,
                                   const cv::Mat& crop) {
  TemplateWrite result;
  if (!usable_folders(folders, entry, result))
    return result;
  if (crop.empty() || crop.depth() != CV_8U || (crop.channels() != 3 && crop.channels() != 4)) {
    result.error = "模板图像必须是 8 位彩色图像";
    return result;
  }
  cv::Mat bgr = crop;
  if (crop.channels() == 4)
    cv::cvtColor(crop, bgr, cv::COLOR_BGRA2BGR);
  std::vector<uchar> png;
  if (!cv::imencode(".png", bgr, png)) {
    result.error = "无法编码模板 " + entry;
    return result;
  }
  return write_custom_template_bytes(folders, entry, std::string(png.begin(), png.end()),
                                     new_template_backup_folder(folders));
}

std::string new_template_backup_folder(const TemplateFolders& folders) {
  const std::string stamp = QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss").toStdString();
  const fs::path root = fs::u8path(template_backup_root(folders));
  fs::path folder = root / stamp;
  for (int n = 2; fs::exists(folder); ++n)
    folder = root / (stamp + "-" + std::to_string(n));
  return folder.u8string();
}

TemplateWrite write_custom_template_bytes(const TemplateFolders& folders, const std::string& entry,
                                          const std::string& png,
                                          const std::string& backup_folder) {
  TemplateWrite result;
  if (!usable_folders(folders, entry, result))
    return result;
  if (!back_up(folders, entry, fs::u8path(backup_folder), result))
    return result;
  const fs::path target = entry_path(folders.user, entry);
  const fs::path temporary = target.parent_path() / (target.filename().u8string() + ".part");
  std::error_code error;
  fs::create_directories(target.parent_path(), error);
  if (error) {
    result.error = "无法创建目录 " + target.parent_path().u8string() + ": " + error.message();
    return result;
  }
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(png.data(), static_cast<std::streamsize>(png.size()));
    out.close();
    if (!out) {
      fs::remove(temporary, error);
      result.error = "无法写入模板 " + target.u8string();
      return result;
    }
  }
  // A rename within one folder replaces the old file at once: a reader sees
  // the old template or the new one, never a torn one.
  fs::rename(temporary, target, error);
  if (error) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    result.error = "无法写入模板 " + target.u8string() + ": " + error.message();
    return result;
  }
  result.ok = true;
  return result;
}

TemplateWrite reset_custom_template(const TemplateFolders& folders, const std::string& entry) {
  TemplateWrite result;
  if (!usable_folders(folders, entry, result))
    return result;
  if (!is_custom_template(folders, entry)) {
    result.ok = true;  // nothing of the user's: the shipped one is in use already
    return result;
  }
  if (!back_up(folders, entry, fs::u8path(new_template_backup_folder(folders)), result))
    return result;
  std::error_code error;
  fs::remove(entry_path(folders.user, entry), error);
  if (error) {
    result.error = "无法删除模板 " + entry + ": " + error.message();
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace quillet
