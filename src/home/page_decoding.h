#pragma once

#include <optional>
#include <string>

namespace quillet::home {

// The bytes read as GBK and given back as UTF-8; nothing when any byte
// sequence is not GBK (no replacement).
std::optional<std::string> decode_gbk_strict(const std::string& bytes);

// The bytes read as GB18030, each undecodable sequence replaced by U+FFFD.
std::string decode_gb18030_lossy(const std::string& bytes);

// How the official news page is read: GBK when it is GBK, else GB18030.
std::string decode_news_page(const std::string& bytes);

}  // namespace quillet::home
