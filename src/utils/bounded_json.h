#pragma once

#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quillet {

// The deepest nesting of arrays and objects that the program's own files
// use is a handful of levels; anything far deeper is hostile or broken, and
// nlohmann's comparison, dump and copy recurse once per level.
inline constexpr size_t kJsonDepthLimit = 64;

// How deep arrays and objects nest in JSON text (brackets inside strings do
// not count). Scanning stops once `limit` is passed, so the result is then
// `limit + 1`. Malformed text is scanned all the same; the parser judges it.
size_t json_nesting_depth(std::string_view text, size_t limit = kJsonDepthLimit);

// Throws nlohmann::json::parse_error, as the parser does for text that fails
// to parse, when the text nests deeper than `limit` levels.
void check_json_depth(std::string_view text, size_t limit = kJsonDepthLimit);

// Parses JSON text that nests at most `limit` levels; deeper text fails to
// parse like any other malformed text.
template <typename Json = nlohmann::json>
Json parse_bounded_json(std::string_view text, size_t limit = kJsonDepthLimit) {
  check_json_depth(text, limit);
  return Json::parse(text.begin(), text.end());
}

}  // namespace quillet
