#pragma once

#include <optional>
#include <string>

#include <opencv2/core.hpp>

#include "adb/captured_image.h"

namespace quillet {

// The eight bytes every PNG file starts with.
inline const std::string kPngSignature("\x89PNG\r\n\x1a\n", 8);

// The largest screen a capture may show: at most 8192 pixels a side and
// 8192x4608 pixels in all (beyond any phone, tablet or 8K display). A PNG
// header that declares more is refused before anything is decoded, since the
// decode would claim width x height x 4 bytes whatever the file's size.
inline constexpr int kMaxCaptureSide = 8192;
inline constexpr long long kMaxCapturePixels = 8192LL * 4608;

// The failure line for a declared screen beyond those bounds; empty within them.
std::string capture_size_error(long long width, long long height);

// Undoes a transport's LF -> CR LF translation, but only when the PNG
// signature shows that it happened: an untranslated PNG may hold CR LF in its
// compressed data and must be left alone.
std::string undo_line_end_translation(std::string bytes);

// Decodes PNG bytes into the captured-image form. On failure gives nothing and
// sets `error`.
std::optional<CapturedImage> decode_capture(const std::string& bytes, std::string& error);

// Decodes PNG bytes straight into a frame (8-bit BGR, alpha dropped), with
// the same pixels as pil_to_cv2 of decode_capture but without the two colour
// conversions between. The pixels live in a buffer the calling thread reuses
// for its next capture once the caller has let go of this one.
std::optional<cv::Mat> decode_capture_frame(const std::string& bytes, std::string& error);

}  // namespace quillet
