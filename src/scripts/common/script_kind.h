#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime.h"
#include "scripts/common/script.h"
#include "scripts/common/script_options.h"
#include "scripts/common/template_use.h"
#include "scripts/common/watch_profile.h"

namespace quillet {

// One place a kind is started from in the window: the function group and
// the script label of the lists, and the options that entry fixes (the
// escort's count, the arena's mode, a pipeline's stages).
struct LaunchEntry {
  std::string group;
  std::string label;
  ScriptOptions preset = {};
};

// A kind of script as every front end sees it: its id (the command line's
// kind name and the key of the window's running scripts), its entries in the
// window, its option schema, the lines a launcher prints around the start,
// and how a script of the kind is built.
struct ScriptKind {
  std::string id;
  std::vector<LaunchEntry> entries;
  std::vector<OptionSchema> options;
  // Lines printed before the script is built and once its worker started,
  // from the options it is built with (defaults filled in).
  std::function<std::vector<std::string>(const ScriptOptions&)> lines_before = {};
  std::vector<std::string> lines_after = {};
  // Builds the script; the options have their defaults filled in. May throw
  // when the script's constructor refuses a value or misses a template.
  std::function<std::shared_ptr<Script>(const std::string& device, const std::string& adb_path,
                                        const ScriptOptions& options, const Runtime& runtime)>
      create;
  // How the watchdog beside a run watches and brings back a run of the kind.
  WatchProfile watch = {};
  // Every template a run of the kind searches, its shared parts' included
  // (menu navigator, battle actions, common screens); the catalogue is made
  // from these.
  std::vector<TemplateUse> templates = {};

  const OptionSchema* option(const std::string& key) const;
};

}  // namespace quillet
