#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quillet {

class Script;
struct Runtime;

// How a launcher wants each stage of a pipeline built: from the stage's
// kind id and its factory on a runtime, the script the pipeline runs (the
// watchdog around the stage, say).
using StageWrapper = std::function<std::shared_ptr<Script>(
    const std::string& kind_id, std::function<std::shared_ptr<Script>(const Runtime&)> make,
    const Runtime& runtime)>;

// The kinds of value a script's option takes.
enum class OptionType {
  kFlag,    // truth value: "true"/"false" or "1"/"0" in text
  kNumber,  // whole number
  kText,    // text as given
  kList,    // texts; comma-separated in text, empty items dropped
};

using OptionValue = std::variant<bool, int, std::string, std::vector<std::string>>;

// One option of a script kind. A text option without a default is nothing
// until it is given.
struct OptionSchema {
  std::string key;
  OptionType type = OptionType::kText;
  std::optional<OptionValue> fallback = std::nullopt;
  // The values a text option may take; empty: any.
  std::vector<std::string> allowed = {};
  // The script's constructor judges the value itself and fails with its own
  // message (the trials' role and strategy), so the text is passed on.
  bool script_judges = false;
  // An empty text counts as not given (the beg script's name).
  bool empty_is_none = false;
};

// The options a script kind is started with, by key, plus the questions a
// run may ask the launcher that started it (the pipeline's arena check).
class ScriptOptions {
 public:
  ScriptOptions() = default;
  ScriptOptions(std::initializer_list<std::pair<const std::string, OptionValue>> values)
      : values_(values) {}

  ScriptOptions& set(const std::string& key, OptionValue value);
  bool has(const std::string& key) const { return values_.count(key) > 0; }
  // The value of `key`, or the type's empty value (false, 0, nothing, none)
  // when it is not set.
  bool flag(const std::string& key) const;
  int number(const std::string& key) const;
  std::optional<std::string> text(const std::string& key) const;
  std::vector<std::string> list(const std::string& key) const;
  const std::map<std::string, OptionValue>& values() const { return values_; }

  // Every option of `schemas` that is not set takes its default.
  ScriptOptions with_defaults(const std::vector<OptionSchema>& schemas) const;

  std::map<std::string, std::function<bool()>> questions;
  // Set by a launcher that watches a pipeline's stages; none: stages as built.
  StageWrapper stage_wrapper;

 private:
  std::map<std::string, OptionValue> values_;
};

// The options from "key=value" texts under `schemas`. Nothing, with `error`
// set, for a key not in `schemas` ("未知参数: {key}") or a value its type or
// its allowed values refuse ("参数 {key} 的值无效: {value}"); keys are judged
// in their sorted order. Defaults are not filled in.
std::optional<ScriptOptions> options_from_text(const std::vector<OptionSchema>& schemas,
                                               const std::map<std::string, std::string>& texts,
                                               std::string& error);

}  // namespace quillet
