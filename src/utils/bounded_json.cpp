#include "utils/bounded_json.h"

#include <string>

namespace quillet {

size_t json_nesting_depth(std::string_view text, size_t limit) {
  size_t depth = 0;
  size_t deepest = 0;
  bool in_string = false;
  bool escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        in_string = false;
      continue;
    }
    switch (c) {
      case '"':
        in_string = true;
        break;
      case '[':
      case '{':
        if (++depth > deepest) {
          deepest = depth;
          if (deepest > limit)
            return deepest;
        }
        break;
      case ']':
      case '}':
        if (depth > 0)
          --depth;
        break;
      default:
        break;
    }
  }
  return deepest;
}

void check_json_depth(std::string_view text, size_t limit) {
  // nlohmann's own exception type, so that callers that tell parse failures
  // from other errors see this one as a parse failure.
  if (json_nesting_depth(text, limit) > limit) {
    throw nlohmann::json::parse_error::create(
        101, 0, "JSON 嵌套超过 " + std::to_string(limit) + " 层", nullptr);
  }
}

}  // namespace quillet
