#include "home/page_decoding.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>

#include <cerrno>
#endif

namespace quillet::home {

namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";

#ifdef _WIN32

// Code pages 936 (GBK) and 54936 (GB18030). Without MB_ERR_INVALID_CHARS the
// converter writes U+FFFD for what it cannot read.
std::optional<std::string> convert(const std::string& bytes, UINT code_page, bool strict) {
  if (bytes.empty())
    return std::string();
  const DWORD flags = strict ? MB_ERR_INVALID_CHARS : 0;
  const int size = static_cast<int>(bytes.size());
  const int wide_size = MultiByteToWideChar(code_page, flags, bytes.data(), size, nullptr, 0);
  if (wide_size <= 0)
    return std::nullopt;
  std::wstring wide(static_cast<size_t>(wide_size), L'\0');
  MultiByteToWideChar(code_page, flags, bytes.data(), size, wide.data(), wide_size);
  const int utf8_size =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(utf8_size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_size, utf8.data(), utf8_size, nullptr, nullptr);
  return utf8;
}

#else

// The C library's converter; on a sequence it cannot read it either gives up
// (strict) or writes U+FFFD and steps one byte on.
std::optional<std::string> convert(const std::string& bytes, const char* encoding, bool strict) {
  iconv_t converter = iconv_open("UTF-8", encoding);
  if (converter == reinterpret_cast<iconv_t>(-1))
    return std::nullopt;
  std::string out;
  char buffer[4096];
  char* in = const_cast<char*>(bytes.data());
  size_t in_left = bytes.size();
  bool failed = false;
  while (in_left > 0 && !failed) {
    char* to = buffer;
    size_t to_left = sizeof buffer;
    const size_t done = iconv(converter, &in, &in_left, &to, &to_left);
    out.append(buffer, static_cast<size_t>(to - buffer));
    if (done != static_cast<size_t>(-1) || errno == E2BIG)
      continue;
    if (strict) {
      failed = true;
    } else {
      out += kReplacement;
      // An incomplete sequence at the end is dropped whole.
      const size_t skip = errno == EINVAL ? in_left : 1;
      in += skip;
      in_left -= skip;
    }
  }
  iconv_close(converter);
  if (failed)
    return std::nullopt;
  return out;
}

#endif

}  // namespace

std::optional<std::string> decode_gbk_strict(const std::string& bytes) {
#ifdef _WIN32
  return convert(bytes, 936, true);
#else
  return convert(bytes, "GBK", true);
#endif
}

std::string decode_gb18030_lossy(const std::string& bytes) {
#ifdef _WIN32
  return convert(bytes, 54936, false).value_or(std::string());
#else
  return convert(bytes, "GB18030", false).value_or(std::string());
#endif
}

std::string decode_news_page(const std::string& bytes) {
  if (auto text = decode_gbk_strict(bytes))
    return *text;
  return decode_gb18030_lossy(bytes);
}

}  // namespace quillet::home
