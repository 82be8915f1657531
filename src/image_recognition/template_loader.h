#pragma once

#include <optional>
#include <string>

#include <opencv2/core.hpp>

namespace quillet {

// Reads a template file as a 3-channel BGR frame. Only RGB and RGBA images
// load; palette, grey and grey-with-alpha PNGs fail. On failure gives nothing
// and sets `error`.
std::optional<cv::Mat> read_template_file(const std::string& path, std::string& error);

}  // namespace quillet
