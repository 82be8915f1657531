#pragma once

#include <optional>
#include <string>

#include "adb/captured_image.h"

namespace quillet {

// Undoes a transport's LF -> CR LF translation, but only when the PNG
// signature shows that it happened: an untranslated PNG may hold CR LF in its
// compressed data and must be left alone.
std::string undo_line_end_translation(std::string bytes);

// Decodes PNG bytes into the captured-image form. On failure gives nothing and
// sets `error`.
std::optional<CapturedImage> decode_capture(const std::string& bytes, std::string& error);

}  // namespace quillet
