#include "home/home_feed.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "home/home_text.h"
#include "utils/text.h"

namespace quillet::home {

namespace {

const nlohmann::json& member(const nlohmann::json& map, const char* key) {
  static const nlohmann::json none;
  if (!map.is_object())
    return none;
  const auto found = map.find(key);
  return found == map.end() ? none : *found;
}

// Saturating, so that a huge number still clamps to its bound.
long long whole_number(const nlohmann::json& value, const char* key) {
  if (value.is_number_integer())
    return value.get<long long>();
  if (value.is_number_unsigned())
    return static_cast<long long>(
        std::min<unsigned long long>(value.get<unsigned long long>(), 1000000));
  if (value.is_number_float())
    return static_cast<long long>(std::clamp(std::trunc(value.get<double>()), -1e6, 1e6));
  if (value.is_string()) {
    const std::string text = trim(value.get<std::string>());
    size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    const bool digits =
        i < text.size() && text.find_first_not_of("0123456789", i) == std::string::npos;
    if (digits) {
      const std::string magnitude = text.substr(i);
      const long long size = magnitude.size() > 7 ? 1000000 : std::atoll(magnitude.c_str());
      return text[0] == '-' ? -size : size;
    }
  }
  throw std::runtime_error(std::string(key) + " 不是整数：" + value.dump());
}

int clamped(const nlohmann::json& settings, const char* key, int fallback, int low, int high) {
  const nlohmann::json& value = member(settings, key);
  if (value.is_null() && !settings.contains(key))
    return fallback;
  return static_cast<int>(std::clamp<long long>(whole_number(value, key), low, high));
}

std::vector<std::string> texts_of(const nlohmann::json& value) {
  std::vector<std::string> texts;
  if (value.is_string()) {
    texts.push_back(value.get<std::string>());
  } else if (value.is_array()) {
    for (const auto& item : value) {
      const std::string text = json_text(item);
      if (!trim(text).empty())
        texts.push_back(text);
    }
  }
  return texts;
}

}  // namespace

bool valid_feed(const nlohmann::json& feed) {
  if (!feed.is_object() || !member(feed, "banners").is_array())
    return false;
  const nlohmann::json& boards = member(feed, "boards");
  if (!boards.is_object())
    return false;
  for (const char* board : {"update", "server", "guides"}) {
    if (!member(boards, board).is_object())
      return false;
  }
  return true;
}

BannerSettings banner_settings(const nlohmann::json& feed, const std::string& default_mid,
                               const std::string& game_name) {
  const nlohmann::json& settings = member(member(feed, "sources"), "bilibili");
  BannerSettings result;
  result.enabled = member(settings, "enabled") == true;
  const std::string mid = trim(json_text(member(settings, "official_mid")));
  result.official_mid = mid.empty() ? default_mid : mid;
  result.searches = texts_of(member(settings, "keywords"));
  if (result.searches.empty()) {
    const nlohmann::json& keyword = member(settings, "keyword");
    result.searches = {keyword.is_string() ? keyword.get<std::string>() : game_name + " 忍者爆料",
                       game_name, game_name + " 新忍者"};
  }
  result.max_pages = clamped(settings, "max_pages", 3, 1, 5);
  result.timeout = clamped(settings, "timeout", 8, 3, 20);
  return result;
}

std::string feed_remote_url(const nlohmann::json& feed) {
  return trim(json_text(member(member(feed, "sources"), "remote_url")));
}

}  // namespace quillet::home
