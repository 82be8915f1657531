#include "home/home_text.h"

#include <libxml/HTMLparser.h>

#include <cctype>

#include "utils/text.h"

namespace quillet::home {

namespace {

void append_utf8(std::string& out, unsigned long code) {
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    code = 0xFFFD;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

unsigned long digit_value(char c) {
  if (c >= '0' && c <= '9')
    return static_cast<unsigned long>(c - '0');
  return static_cast<unsigned long>(std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
}

// "&#...": decimal or hexadecimal; the closing ";" may be left out. Gives the
// length of the reference, or 0 when `text` at `at` is none.
size_t numeric_reference(const std::string& text, size_t at, std::string& out) {
  size_t i = at + 2;
  const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
  if (hex)
    ++i;
  const size_t digits_start = i;
  unsigned long code = 0;
  while (i < text.size() && (hex ? std::isxdigit(static_cast<unsigned char>(text[i]))
                                 : std::isdigit(static_cast<unsigned char>(text[i])))) {
    if (code <= 0x10FFFF)
      code = code * (hex ? 16 : 10) + digit_value(text[i]);
    ++i;
  }
  if (i == digits_start)
    return 0;
  if (i < text.size() && text[i] == ';')
    ++i;
  append_utf8(out, code);
  return i - at;
}

// "&name;" from the HTML 4 table; the four markup characters also without ";".
size_t named_reference(const std::string& text, size_t at, std::string& out) {
  size_t i = at + 1;
  while (i < text.size() && std::isalnum(static_cast<unsigned char>(text[i])) && i - at <= 32)
    ++i;
  const std::string name = text.substr(at + 1, i - at - 1);
  if (name.empty())
    return 0;
  const bool closed = i < text.size() && text[i] == ';';
  if (!closed && name != "amp" && name != "lt" && name != "gt" && name != "quot")
    return 0;
  const htmlEntityDesc* entity = htmlEntityLookup(reinterpret_cast<const xmlChar*>(name.c_str()));
  if (entity == nullptr)
    return 0;
  append_utf8(out, entity->value);
  return i - at + (closed ? 1 : 0);
}

}  // namespace

std::string decode_html_entities(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '&') {
      const bool numeric = i + 1 < text.size() && text[i + 1] == '#';
      const size_t used = numeric ? numeric_reference(text, i, out) : named_reference(text, i, out);
      if (used > 0) {
        i += used;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

std::string clean_text(const std::string& text) {
  std::string bare;
  bare.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '<') {
      const size_t close = text.find('>', i);
      if (close != std::string::npos) {
        i = close;
        continue;
      }
    }
    bare += text[i];
  }
  return trim(decode_html_entities(bare));
}

std::string clean_text(const nlohmann::json& value) {
  return clean_text(json_text(value));
}

std::string https_url(const std::string& value) {
  const std::string url = trim(value);
  if (url.rfind("//", 0) == 0)
    return "https:" + url;
  if (url.rfind("http://", 0) == 0)
    return "https://" + url.substr(7);
  return url;
}

bool is_https(const std::string& url) {
  return url.rfind("https://", 0) == 0 && url.size() > 8;
}

std::string json_text(const nlohmann::json& value) {
  if (value.is_string())
    return value.get<std::string>();
  if (value.is_number_integer() || value.is_number_unsigned())
    return value.dump();
  if (value.is_number_float()) {
    const double number = value.get<double>();
    if (number > -1e15 && number < 1e15 &&
        number == static_cast<double>(static_cast<long long>(number)))
      return std::to_string(static_cast<long long>(number));
    return value.dump();
  }
  return {};
}

std::string json_text_at(const nlohmann::json& map, const char* key) {
  if (!map.is_object())
    return {};
  const auto found = map.find(key);
  return found == map.end() ? std::string() : json_text(*found);
}

}  // namespace quillet::home
