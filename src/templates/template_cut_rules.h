#pragma once

#include <optional>
#include <string>

#include <opencv2/core.hpp>

#include "templates/template_catalogue.h"

namespace quillet {

// Why `box` of a frame of `frame_size` cannot become the entry's template,
// or nothing: templates are cut from 1280x720 screens, the box lies inside
// the frame, fits the size its script requires (the first-turn strip is
// 50x270: a marker larger than that is never searched) and its search region.
std::optional<std::string> template_cut_problem(const CatalogueEntry& entry, cv::Size frame_size,
                                                const cv::Rect& box);

}  // namespace quillet
