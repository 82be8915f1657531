#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace quillet::home {

// HTML character references ("&amp;", "&#39;", "&#x4e00;") replaced by the
// characters they stand for; unknown names stay as written.
std::string decode_html_entities(const std::string& text);

// Every tag ("<" up to the next ">") removed, entities decoded, trimmed. A
// value that is not a text (a number, null) gives its plain text or nothing.
std::string clean_text(const std::string& text);
std::string clean_text(const nlohmann::json& value);

// "//host/x" and "http://host/x" become https addresses; anything else is
// given back trimmed.
std::string https_url(const std::string& value);

bool is_https(const std::string& url);

// A JSON value as text: texts as they are, whole numbers in decimal, others empty.
std::string json_text(const nlohmann::json& value);
// The text of a map's member, empty when the member is missing.
std::string json_text_at(const nlohmann::json& map, const char* key);

}  // namespace quillet::home
