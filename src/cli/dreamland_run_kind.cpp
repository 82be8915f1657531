#include "cli/dreamland_run_kind.h"

#include "scripts/dreamland/dreamland_script.h"

namespace quillet::cli {

std::shared_ptr<RunnableScript> make_dreamland_run(const CliContext& c,
                                                   std::map<std::string, std::string> settings,
                                                   std::string& error) {
  if (!settings.empty()) {
    error = "未知参数: " + settings.begin()->first;
    return nullptr;
  }
  auto script = std::make_shared<DreamlandScript>(c.device_id.value_or(""), c.adb_path, c.runtime);
  return std::make_shared<RunnableScript>(
      RunnableScript{[script] { script->start(); }, [script] { script->stop(); }});
}

}  // namespace quillet::cli
