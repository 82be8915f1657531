#include "scripts/common/script_options.h"

#include <algorithm>
#include <sstream>

namespace quillet {

namespace {

std::optional<bool> read_flag(const std::string& text) {
  if (text == "true" || text == "1")
    return true;
  if (text == "false" || text == "0")
    return false;
  return std::nullopt;
}

std::optional<int> read_number(const std::string& text) {
  try {
    size_t used = 0;
    const int value = std::stoi(text, &used);
    if (used == text.size())
      return value;
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

std::vector<std::string> read_list(const std::string& text) {
  std::vector<std::string> items;
  std::stringstream stream(text);
  std::string item;
  while (std::getline(stream, item, ',')) {
    if (!item.empty())
      items.push_back(item);
  }
  return items;
}

template <typename Value>
const Value* value_at(const std::map<std::string, OptionValue>& values, const std::string& key) {
  auto found = values.find(key);
  return found == values.end() ? nullptr : std::get_if<Value>(&found->second);
}

}  // namespace

ScriptOptions& ScriptOptions::set(const std::string& key, OptionValue value) {
  values_[key] = std::move(value);
  return *this;
}

bool ScriptOptions::flag(const std::string& key) const {
  const bool* value = value_at<bool>(values_, key);
  return value && *value;
}

int ScriptOptions::number(const std::string& key) const {
  const int* value = value_at<int>(values_, key);
  return value ? *value : 0;
}

std::optional<std::string> ScriptOptions::text(const std::string& key) const {
  const std::string* value = value_at<std::string>(values_, key);
  return value ? std::optional<std::string>(*value) : std::nullopt;
}

std::vector<std::string> ScriptOptions::list(const std::string& key) const {
  const auto* value = value_at<std::vector<std::string>>(values_, key);
  return value ? *value : std::vector<std::string>{};
}

ScriptOptions ScriptOptions::with_defaults(const std::vector<OptionSchema>& schemas) const {
  ScriptOptions filled = *this;
  for (const OptionSchema& schema : schemas) {
    if (!filled.has(schema.key) && schema.fallback)
      filled.set(schema.key, *schema.fallback);
  }
  return filled;
}

std::optional<ScriptOptions> options_from_text(const std::vector<OptionSchema>& schemas,
                                               const std::map<std::string, std::string>& texts,
                                               std::string& error) {
  ScriptOptions options;
  for (const auto& [key, text] : texts) {
    auto schema = std::find_if(schemas.begin(), schemas.end(),
                               [&key = key](const OptionSchema& s) { return s.key == key; });
    if (schema == schemas.end()) {
      error = "未知参数: " + key;
      return std::nullopt;
    }
    const std::string refused = "参数 " + key + " 的值无效: " + text;
    switch (schema->type) {
      case OptionType::kFlag: {
        auto value = read_flag(text);
        if (!value) {
          error = refused;
          return std::nullopt;
        }
        options.set(key, *value);
        break;
      }
      case OptionType::kNumber: {
        auto value = read_number(text);
        if (!value) {
          error = refused;
          return std::nullopt;
        }
        options.set(key, *value);
        break;
      }
      case OptionType::kList:
        options.set(key, read_list(text));
        break;
      case OptionType::kText: {
        const auto& allowed = schema->allowed;
        if (!schema->script_judges && !allowed.empty() &&
            std::find(allowed.begin(), allowed.end(), text) == allowed.end()) {
          error = refused;
          return std::nullopt;
        }
        if (!(schema->empty_is_none && text.empty()))
          options.set(key, text);
        break;
      }
    }
  }
  return options;
}

}  // namespace quillet
