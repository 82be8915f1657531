#include "image_recognition/picture_size.h"

#include <algorithm>

#include "adb/png_decode.h"

namespace quillet {

namespace {

std::int64_t byte_at(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]);
}

std::int64_t big_endian(std::string_view bytes, std::size_t at, int length) {
  std::int64_t value = 0;
  for (int i = 0; i < length; ++i)
    value = value << 8 | byte_at(bytes, at + static_cast<std::size_t>(i));
  return value;
}

std::int64_t little_endian(std::string_view bytes, std::size_t at, int length) {
  std::int64_t value = 0;
  for (int i = length - 1; i >= 0; --i)
    value = value << 8 | byte_at(bytes, at + static_cast<std::size_t>(i));
  return value;
}

bool starts_with(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix;
}

std::optional<PictureSize> png_size(std::string_view bytes) {
  if (bytes.size() < 24 || bytes.substr(12, 4) != "IHDR")
    return std::nullopt;
  return PictureSize{big_endian(bytes, 16, 4), big_endian(bytes, 20, 4)};
}

// A JPEG's markers as the decoder (libjpeg) finds them: bytes before an FF
// are discarded, a run of FF is fill, and FF 00 is a stuffed byte the scan
// goes past. The marker byte, with `at` moved past it; nothing at the end.
std::optional<std::int64_t> next_jpeg_marker(std::string_view bytes, std::size_t& at) {
  for (;;) {
    while (at < bytes.size() && byte_at(bytes, at) != 0xFF)
      ++at;
    while (at < bytes.size() && byte_at(bytes, at) == 0xFF)
      ++at;
    if (at >= bytes.size())
      return std::nullopt;
    const std::int64_t marker = byte_at(bytes, at++);
    if (marker != 0x00)
      return marker;
  }
}

// The size of the JPEG's first start-of-frame segment, walking the markers
// exactly as the decoder does, so the size read is the size it decodes:
// every segment it skips by its length is skipped so here, and where the
// decoder would stop with an error (a second start of image, a scan or the
// end before any frame, a marker it does not know) nothing is read.
std::optional<PictureSize> jpeg_size(std::string_view bytes) {
  std::size_t at = 2;
  for (;;) {
    const std::optional<std::int64_t> marker = next_jpeg_marker(bytes, at);
    if (!marker)
      return std::nullopt;
    const std::int64_t m = *marker;
    if (m == 0x01 || (m >= 0xD0 && m <= 0xD7))  // TEM, RSTn: no length
      continue;
    const bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
    if (frame) {
      // Length, precision, height, width, as the decoder reads them.
      if (at + 7 > bytes.size())
        return std::nullopt;
      return PictureSize{big_endian(bytes, at + 5, 2), big_endian(bytes, at + 3, 2)};
    }
    const bool skipped_by_length =
        m == 0xC4 || m == 0xCC || (m >= 0xDB && m <= 0xDD) || (m >= 0xE0 && m <= 0xEF) || m == 0xFE;
    if (!skipped_by_length)  // SOI again, EOI, SOS before a frame, or unknown
      return std::nullopt;
    if (at + 2 > bytes.size())
      return std::nullopt;
    // A length below 2 skips nothing past the length itself.
    at += std::max<std::size_t>(2, static_cast<std::size_t>(big_endian(bytes, at, 2)));
  }
}

// Moves `at` past a run of GIF data sub-blocks (a length byte, that many
// bytes, until a length of 0). False where the bytes end first.
bool skip_gif_sub_blocks(std::string_view bytes, std::size_t& at) {
  while (at < bytes.size()) {
    const auto length = static_cast<std::size_t>(byte_at(bytes, at++));
    if (length == 0)
      return true;
    at += length;
  }
  return false;
}

// A GIF's size as its decoders may take it: the logical screen, or wider
// where a frame reaches past it (Qt's decoder disbelieves a screen far
// bigger than its frames and grows the picture to hold each frame), so the
// largest of the screen and every frame's far edge. A GIF with no frame
// holds no picture.
std::optional<PictureSize> gif_size(std::string_view bytes) {
  if (bytes.size() < 13)
    return std::nullopt;
  PictureSize size{little_endian(bytes, 6, 2), little_endian(bytes, 8, 2)};
  std::size_t at = 13;
  if (byte_at(bytes, 10) & 0x80)  // the global colour table
    at += 3u << ((byte_at(bytes, 10) & 0x07) + 1);
  bool framed = false;
  while (at < bytes.size()) {
    const std::int64_t block = byte_at(bytes, at++);
    if (block == 0x3B)  // the trailer
      break;
    if (block == 0x21) {  // an extension: its label, then sub-blocks
      ++at;
      if (!skip_gif_sub_blocks(bytes, at))
        break;
      continue;
    }
    if (block != 0x2C || at + 9 > bytes.size())
      break;
    const std::int64_t left = little_endian(bytes, at, 2);
    const std::int64_t top = little_endian(bytes, at + 2, 2);
    size.width = std::max(size.width, left + little_endian(bytes, at + 4, 2));
    size.height = std::max(size.height, top + little_endian(bytes, at + 6, 2));
    framed = true;
    const std::int64_t flags = byte_at(bytes, at + 8);
    at += 9;
    if (flags & 0x80)  // a local colour table
      at += 3u << ((flags & 0x07) + 1);
    ++at;  // the LZW code size
    if (!skip_gif_sub_blocks(bytes, at))
      break;
  }
  if (!framed)
    return std::nullopt;
  return size;
}

std::optional<PictureSize> bmp_size(std::string_view bytes) {
  if (bytes.size() < 26)
    return std::nullopt;
  if (little_endian(bytes, 14, 4) == 12)  // the old OS/2 header: 16-bit sizes
    return PictureSize{little_endian(bytes, 18, 2), little_endian(bytes, 20, 2)};
  const auto width = static_cast<std::int32_t>(little_endian(bytes, 18, 4));
  const auto height = static_cast<std::int32_t>(little_endian(bytes, 22, 4));
  // A negative height means rows top-down.
  return PictureSize{width, height < 0 ? -static_cast<std::int64_t>(height) : height};
}

std::optional<PictureSize> webp_size(std::string_view bytes) {
  if (bytes.size() < 30)
    return std::nullopt;
  const std::string_view chunk = bytes.substr(12, 4);
  if (chunk == "VP8 ")
    return PictureSize{little_endian(bytes, 26, 2) & 0x3FFF, little_endian(bytes, 28, 2) & 0x3FFF};
  if (chunk == "VP8L") {
    const std::int64_t bits = little_endian(bytes, 21, 4);
    return PictureSize{(bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1};
  }
  if (chunk == "VP8X")
    return PictureSize{little_endian(bytes, 24, 3) + 1, little_endian(bytes, 27, 3) + 1};
  return std::nullopt;
}

}  // namespace

std::optional<PictureSize> declared_picture_size(std::string_view bytes) {
  if (starts_with(bytes, "\x89PNG\r\n\x1a\n"))
    return png_size(bytes);
  if (starts_with(bytes, "\xFF\xD8"))
    return jpeg_size(bytes);
  if (starts_with(bytes, "GIF87a") || starts_with(bytes, "GIF89a"))
    return gif_size(bytes);
  if (starts_with(bytes, "BM"))
    return bmp_size(bytes);
  if (starts_with(bytes, "RIFF") && bytes.size() >= 12 && bytes.substr(8, 4) == "WEBP")
    return webp_size(bytes);
  return std::nullopt;
}

bool decodable_picture(std::string_view bytes) {
  const std::optional<PictureSize> size = declared_picture_size(bytes);
  return size && size->width > 0 && size->height > 0 &&
         capture_size_error(size->width, size->height).empty();
}

}  // namespace quillet
