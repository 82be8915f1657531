#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillet {

struct PictureSize {
  std::int64_t width = 0;
  std::int64_t height = 0;
};

// The size a picture's header declares, read without decoding anything:
// PNG, JPEG, GIF, BMP and WebP. Nothing for other bytes or a torn header.
std::optional<PictureSize> declared_picture_size(std::string_view bytes);

// Whether a picture of remote origin may be decoded: a size it declares
// within the capture's bounds (8192 pixels a side, 8192x4608 in all). A
// decoder claims width x height x 4 bytes whatever the file holds, so a
// small file declaring 20000x20000 would take gigabytes.
bool decodable_picture(std::string_view bytes);

}  // namespace quillet
