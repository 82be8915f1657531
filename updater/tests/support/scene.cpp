#include "support/scene.h"

#include <algorithm>

#include <fstream>
#include <iterator>
#include <random>

#include "core/updater.h"
#include "support/tree_digest.h"

namespace quillet::updater::testing {

const std::string kUserTemplateBytes("\x89PNG\r\n\x1a\n\0\xffthe user's own crop", 29);

std::vector<FileSpec> old_installation() {
  return {
      {"Quillet.exe", "old-main", 0755},
      {"QLTUpdater.exe", "old-updater", 0755},
      {"assets/templates/jjc_ready.png", "old-png"},
      {"assets/styles/theme.qss", "old-qss"},
      {"lib/libold.so", "old-lib", 0755},
      {"readme.txt", "old readme"},
      {"config.json", "{\"user\": true}", 0600},
      {"logs/app.log", "old log"},
      {"logs/keep.log", "kept log"},
      {"runs/ninja_fragments.sqlite3", "sweep records"},
      {"cache/feed.json", "old feed"},
      {"user_templates/jjc/jjc_ready.png", kUserTemplateBytes},
      {"user_templates_backup/20261201-100000/jjc/jjc_ready.png", "older user png"},
  };
}

std::vector<FileSpec> new_package_files() {
  return {
      {"Quillet.exe", "new-main", 0755},
      {"QLTUpdater.exe", "new-updater", 0755},
      {"assets/templates/jjc_ready.png", "new-png"},
      {"assets/templates/added.png", "added-png"},
      {"assets/styles/theme.qss", "new-qss"},
      {"bin/tool.sh", "#!/bin/sh\n", 0750},
      {"config.json", "{\"defaults\": true}"},
      {"docs/config.json", "nested config"},
      {"logs/app.log", "new log"},
      {"runs/schema.sql", "create table"},
      {"cache/feed.json", "new feed"},
      {"readme.txt", "new readme"},
      {"资源/说明.txt", "中文说明"},
  };
}

std::vector<FileSpec> updated_installation() {
  std::vector<FileSpec> files;
  for (const FileSpec& file : new_package_files())
    if (file.path != "config.json")
      files.push_back(file);
  // The list of what the update put there, sorted as the updater writes it.
  std::vector<std::string> listed;
  for (const FileSpec& file : files)
    listed.push_back(file.path);
  std::sort(listed.begin(), listed.end());
  std::string list;
  for (const std::string& path : listed)
    list += path + "\n";
  files.push_back({"installed-files.txt", list});
  files.push_back({"config.json", "{\"user\": true}", 0600});
  files.push_back({"logs/keep.log", "kept log"});
  files.push_back({"runs/ninja_fragments.sqlite3", "sweep records"});
  files.push_back({"user_templates/jjc/jjc_ready.png", kUserTemplateBytes});
  files.push_back({"user_templates_backup/20261201-100000/jjc/jjc_ready.png", "older user png"});
  return files;
}

void write_tree(const fs::path& root, const std::vector<FileSpec>& files) {
  for (const FileSpec& file : files) {
    fs::path path = root / fs::u8path(file.path);
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << file.content;
    fs::permissions(path, static_cast<fs::perms>(file.mode));
  }
}

PackageBuilder package_of(const std::vector<FileSpec>& files, const std::string& prefix) {
  PackageBuilder builder;
  for (const FileSpec& file : files)
    builder.file(prefix + file.path, file.content, file.mode);
  return builder;
}

namespace {

fs::path fresh_directory(const std::string& prefix) {
  std::random_device seed;
  for (;;) {
    fs::path candidate =
        fs::temp_directory_path() / (prefix + std::to_string(std::mt19937_64(seed())()));
    if (fs::create_directory(candidate))
      return candidate;
  }
}

// The old installation's library link. Windows installations hold none:
// making a link there needs a privilege users do not have.
void link_library(const fs::path& root) {
#ifndef _WIN32
  fs::create_symlink("libold.so", root / "lib" / "libq.so.1");
#else
  (void)root;
#endif
}

}  // namespace

std::string digest_of(const std::vector<FileSpec>& files, bool with_library_link) {
  fs::path root = fresh_directory("qlt-expected-");
  write_tree(root, files);
  if (with_library_link)
    link_library(root);
  std::string digest = tree_digest(root);
  fs::remove_all(root);
  return digest;
}

Scene::Scene() {
  root = fresh_directory("qlt-scene-");
  install = root / "Quillet";
  update_root = root / "updates";
  home = root / "home";
  package = update_root / "4.1" / "package.zip";
  write_tree(install, old_installation());
  link_library(install);
  fs::create_directories(package.parent_path());
  fs::create_directories(home);
  clock_ = std::tm{};
  clock_.tm_year = 2026 - 1900;
  clock_.tm_mon = 11;
  clock_.tm_mday = 14;
  clock_.tm_hour = 15;
  clock_.tm_min = 30;
  clock_.tm_sec = 5;
}

Scene::~Scene() {
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

Arguments Scene::arguments() const {
  Arguments arguments;
  arguments.pid = 0;
  arguments.install_dir = install.u8string();
  arguments.package = package.u8string();
  arguments.exe = "Quillet.exe";
  arguments.version = "4.1";
  return arguments;
}

void Scene::write_package(const PackageBuilder& builder) const {
  builder.write(package);
}

std::tm Scene::now() {
  std::tm current = clock_;
  if (++clock_.tm_sec == 60) {
    clock_.tm_sec = 0;
    ++clock_.tm_min;
  }
  return current;
}

Outcome Scene::run(const Arguments& arguments, std::set<int> failing, FaultKind kind) {
  FaultInjectingOps ops(std::move(failing), kind);
  return run_with(
      arguments, ops, [](std::int64_t, int) { return true; }, kDefaultWaitMilliseconds,
      NameRules{false});
}

Outcome Scene::run_with(const Arguments& arguments, FaultInjectingOps& ops,
                        std::function<bool(std::int64_t, int)> wait, int wait_timeout_ms,
                        NameRules rules) {
  UpdaterContext context;
  context.update_root = update_root;
  context.home = home;
  context.local_time = [this] { return now(); };
  context.wait_for_pid = std::move(wait);
  context.wait_timeout_ms = wait_timeout_ms;
  context.rules = rules;
  context.ops = &ops;
  Outcome outcome;
  outcome.code = Updater(context).run(arguments);
  std::ifstream in(update_root / "updater.log", std::ios::binary);
  outcome.log.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  outcome.started = ops.started();
  outcome.operations = ops.operations();
  for (const fs::path& temp : ops.temp_directories()) {
    std::error_code ignored;
    outcome.temp_directories_left += fs::exists(temp, ignored) ? 1 : 0;
    fs::remove_all(temp, ignored);  // a staging folder whose removal was made to fail
  }
  return outcome;
}

std::string Scene::install_digest() const {
  return tree_digest(install);
}
std::string Scene::install_listing() const {
  return describe_tree(install);
}

}  // namespace quillet::updater::testing
