#include "update/version.h"

#include <algorithm>
#include <cctype>
#include <regex>

#include "utils/text.h"

namespace quillet::update {

namespace {

bool is_blank(unsigned char c) {
  return std::isspace(c) != 0;
}

bool all_digits(const std::string& text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : text) {
    if (c == separator) {
      pieces.push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  pieces.push_back(piece);
  return pieces;
}

// Digits past what a number holds still order correctly: compare lengths of
// the digit strings without leading zeros, then the strings.
int compare_numerals(const std::string& left, const std::string& right) {
  const auto strip = [](const std::string& text) {
    const auto first = text.find_first_not_of('0');
    return first == std::string::npos ? std::string() : text.substr(first);
  };
  const std::string a = strip(left), b = strip(right);
  if (a.size() != b.size())
    return a.size() < b.size() ? -1 : 1;
  return a == b ? 0 : (a < b ? -1 : 1);
}

// The value of a digit string, the largest number for one too long to hold.
unsigned long long saturating_number(const std::string& digits) {
  unsigned long long value = 0;
  for (char c : digits) {
    const unsigned digit = static_cast<unsigned>(c - '0');
    if (value > (~0ULL - digit) / 10)
      return ~0ULL;
    value = value * 10 + digit;
  }
  return value;
}

struct Shape {
  std::vector<std::string> core;
  std::vector<std::string> identifiers;
  bool release = true;
};

Shape shape_of(const std::string& value) {
  static const std::regex version(R"(^(\d+(?:\.\d+)*)(?:-([0-9A-Za-z.\-]+))?$)");
  std::smatch match;
  const std::string text = normalize_version(value);
  Shape shape;
  if (text.size() > kLongestVersion || !std::regex_match(text, match, version)) {
    shape.core = {"0"};
    return shape;
  }
  shape.core = split(match[1].str(), '.');
  if (match[2].matched) {
    shape.release = false;
    shape.identifiers = split(match[2].str(), '.');
  }
  return shape;
}

}  // namespace

std::string normalize_version(const std::string& value) {
  std::size_t begin = 0, end = value.size();
  while (begin < end && is_blank(static_cast<unsigned char>(value[begin])))
    ++begin;
  while (end > begin && is_blank(static_cast<unsigned char>(value[end - 1])))
    --end;
  std::string text = value.substr(begin, end - begin);
  if (!text.empty() && (text[0] == 'v' || text[0] == 'V'))
    text.erase(0, 1);
  return text;
}

ParsedVersion parse_version(const std::string& value) {
  const Shape shape = shape_of(value);
  ParsedVersion parsed;
  for (const std::string& number : shape.core)
    parsed.core.push_back(saturating_number(number));
  parsed.release = shape.release ? 1 : 0;
  for (const std::string& piece : shape.identifiers) {
    if (all_digits(piece))
      parsed.identifiers.emplace_back(0, std::to_string(saturating_number(piece)));
    else
      parsed.identifiers.emplace_back(1, ascii_lower(piece));
  }
  return parsed;
}

int compare_versions(const std::string& left, const std::string& right) {
  const Shape a = shape_of(left), b = shape_of(right);
  const std::size_t length = std::max(a.core.size(), b.core.size());
  for (std::size_t i = 0; i < length; ++i) {
    const std::string x = i < a.core.size() ? a.core[i] : "0";
    const std::string y = i < b.core.size() ? b.core[i] : "0";
    if (const int order = compare_numerals(x, y); order != 0)
      return order;
  }
  if (a.release != b.release)
    return a.release ? 1 : -1;
  if (a.release)
    return 0;
  for (std::size_t i = 0; i < std::max(a.identifiers.size(), b.identifiers.size()); ++i) {
    if (i >= a.identifiers.size())
      return -1;
    if (i >= b.identifiers.size())
      return 1;
    const std::string& x = a.identifiers[i];
    const std::string& y = b.identifiers[i];
    const bool x_number = all_digits(x), y_number = all_digits(y);
    if (x_number != y_number)
      return x_number ? -1 : 1;
    const int order = x_number ? compare_numerals(x, y) : ascii_lower(x).compare(ascii_lower(y));
    if (order != 0)
      return order < 0 ? -1 : 1;
  }
  return 0;
}

bool is_newer(const std::string& candidate, const std::string& current) {
  return compare_versions(candidate, current) > 0;
}

}  // namespace quillet::update
