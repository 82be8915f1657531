#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/arguments.h"
#include "core/kept_names.h"
#include "support/fault_injecting_ops.h"
#include "support/package_builder.h"

namespace quillet::updater::testing {

namespace fs = std::filesystem;

// A file of a fixture tree.
struct FileSpec {
  std::string path;  // relative, "/"-separated, UTF-8
  std::string content;
  unsigned mode = 0644;
};

// The installation as it is before the update: the main executable, the
// updater, shipped assets, a library with a link to it, and the user's data
// ("config.json", "logs", "runs", "cache").
std::vector<FileSpec> old_installation();
// The bytes of the user's own template in it (beside a shipped one the update changes).
extern const std::string kUserTemplateBytes;

// The new version's files as the package holds them (its own "config.json"
// and data files among them).
std::vector<FileSpec> new_package_files();

// What the installation must hold after updating `old_installation` with
// `new_package_files`.
std::vector<FileSpec> updated_installation();

// Writes `files` below `root` with their modes.
void write_tree(const fs::path& root, const std::vector<FileSpec>& files);

// A package of `files`, each name prefixed with `prefix`.
PackageBuilder package_of(const std::vector<FileSpec>& files, const std::string& prefix = "");

// The digest of `files` as a tree on disk (with the old installation's link
// when `with_library_link`).
std::string digest_of(const std::vector<FileSpec>& files, bool with_library_link = false);

// What one run of the updater left.
struct Outcome {
  int code = -1;
  std::string log;
  std::vector<StartedProgram> started;
  std::vector<Operation> operations;
  int temp_directories_left = 0;  // staging folders still there when the updater ended
};

// A private directory with a fixture installation, an update root, a home
// folder and a package path; removed again at the end.
class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  fs::path root, install, update_root, home, package;

  // The arguments the main program passes.
  Arguments arguments() const;
  void write_package(const PackageBuilder& builder) const;

  // Runs the updater with the operations numbered in `failing` made to fail.
  Outcome run(const Arguments& arguments, std::set<int> failing = {},
              FaultKind kind = FaultKind::fails);
  // Runs it with a chosen process wait and file-name rules.
  Outcome run_with(const Arguments& arguments, FaultInjectingOps& ops,
                   std::function<bool(std::int64_t, int)> wait, int wait_timeout_ms,
                   NameRules rules);

  std::string install_digest() const;
  std::string install_listing() const;
  // The clock the updater sees; each call moves it one second on.
  std::tm now();

 private:
  std::tm clock_;
};

}  // namespace quillet::updater::testing
