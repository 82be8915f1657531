#pragma once

#include <optional>
#include <string>

namespace quillet {

// Base64 in the standard alphabet, with padding.
std::string to_base64(const std::string& bytes);
// The bytes of a Base64 text, or nothing when it holds any other character
// or a misplaced "=". The padding may be left off; empty text is nothing.
std::optional<std::string> from_base64(const std::string& text);

}  // namespace quillet
