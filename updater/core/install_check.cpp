#include "core/install_check.h"

namespace quillet::updater {

namespace fs = std::filesystem;

namespace {

// Resolves links and "." / ".." as far as the path exists.
fs::path resolved(const fs::path& path) {
  std::error_code error;
  fs::path result = fs::weakly_canonical(path, error);
  return error ? path.lexically_normal() : result;
}

bool plain_file_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\:") == std::string::npos;
}

Status refused(const fs::path& install_dir, const std::string& reason) {
  return Status::failure("安装目录无效（" + reason + "）：" + install_dir.u8string());
}

}  // namespace

bool path_within(const fs::path& inner, const fs::path& outer, NameRules rules) {
  auto in = inner.begin();
  for (const fs::path& part : outer) {
    if (part.empty())
      continue;  // the empty last element of a path that ends in a separator
    if (in == inner.end() || !same_name(in->u8string(), part.u8string(), rules))
      return false;
    ++in;
  }
  return true;
}

Status check_install_dir(const InstallCheckInput& input, NameRules rules) {
  const fs::path install = resolved(input.install_dir);
  std::error_code error;
  if (!plain_file_name(input.exe))
    return refused(install, "主程序名不是文件名：" + input.exe);
  if (install == install.root_path() || !install.has_relative_path())
    return refused(install, "是文件系统的根目录");
  const fs::path home = resolved(input.home);
  if (!input.home.empty() && path_within(home, install, rules) && path_within(install, home, rules))
    return refused(install, "是用户主目录");
  if (!fs::is_directory(install, error))
    return refused(install, "不是文件夹");
  if (!fs::is_regular_file(install / fs::u8path(input.exe), error))
    return refused(install, "缺少主程序 " + input.exe);
  if (!fs::is_directory(install / "assets", error))
    return refused(install, "缺少 assets 文件夹");
  if (path_within(resolved(input.update_root), install, rules))
    return refused(install, "包含更新目录");
  if (path_within(resolved(input.package), install, rules))
    return refused(install, "包含更新包");
  return Status::success();
}

}  // namespace quillet::updater
