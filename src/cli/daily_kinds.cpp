#include "cli/daily_kinds.h"

#include <set>

#include "scripts/daily/alliance_script.h"
#include "scripts/daily/sa_script.h"
#include "scripts/daily/yabiao_script.h"

namespace quillet::cli {

namespace {

template <typename Script>
std::shared_ptr<ChoreScript> wrap(std::shared_ptr<Script> script) {
  return std::make_shared<ChoreScript>(
      ChoreScript{[script] { script->start(); }, [script] { script->stop(); }});
}

std::optional<std::string> value_of(const std::map<std::string, std::string>& settings,
                                    const std::string& key) {
  auto found = settings.find(key);
  if (found == settings.end())
    return std::nullopt;
  return found->second;
}

// Each chore's own keys.
const std::map<std::string, std::set<std::string>>& chore_keys() {
  static const std::map<std::string, std::set<std::string>> keys = {
      {"alliance", {}}, {"sa", {"country"}}, {"yabiao", {"count", "tow_password"}}};
  return keys;
}

}  // namespace

bool is_daily_chore(const std::string& kind) {
  return chore_keys().count(kind) > 0;
}

std::optional<std::shared_ptr<ChoreScript>> make_daily_chore(
    const std::string& kind, const std::map<std::string, std::string>& settings,
    const CliContext& c, std::string& error) {
  auto known = chore_keys().find(kind);
  if (known == chore_keys().end())
    return std::nullopt;
  for (const auto& [key, value] : settings) {
    if (!known->second.count(key)) {
      error = "未知参数: " + key;
      return std::shared_ptr<ChoreScript>();
    }
  }
  const std::string device = c.device_id.value_or("");
  if (kind == "alliance")
    return wrap(std::make_shared<AllianceScript>(device, c.adb_path, std::nullopt, c.runtime));
  if (kind == "sa") {
    return wrap(
        std::make_shared<SaScript>(device, c.adb_path, value_of(settings, "country"), c.runtime));
  }
  const std::string count = value_of(settings, "count").value_or("1");
  if (count != "1" && count != "2") {
    error = "参数 count 的值无效: " + count;
    return std::shared_ptr<ChoreScript>();
  }
  // An empty password is none, as the settings' empty field is.
  return wrap(std::make_shared<YabiaoScript>(device, c.adb_path, std::nullopt,
                                             value_of(settings, "tow_password"), count == "2",
                                             c.runtime));
}

}  // namespace quillet::cli
