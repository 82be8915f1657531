#pragma once

#include <string>

#include <opencv2/core.hpp>

namespace quillet {

// The picture in the file at `path` (UTF-8, as every path in the program),
// decoded with the cv::ImreadModes `flags`; empty when the file cannot be
// read or decoded. Not cv::imread: on Windows it takes its path in the ANSI
// code page, so a folder with a Chinese name could not be read.
cv::Mat read_image_file(const std::string& path, int flags);

}  // namespace quillet
