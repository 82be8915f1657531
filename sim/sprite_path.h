#pragma once

#include <vector>

#include <nlohmann/json_fwd.hpp>
#include <opencv2/core.hpp>

namespace quillet::sim {

// A sprite that walks a fixed round of places from capture to capture (an
// animated figure on a map): in capture n it stands at its (x, y) plus
// offset n mod the path's length. So the best match of its template changes
// between looks in a way a test can count on.
using SpritePath = std::vector<cv::Point>;

// The "path" member of a sprite, `[[dx, dy], ...]`; empty when it has none.
SpritePath read_sprite_path(const nlohmann::json& sprite);

// The offset of a path in the given picture; (0, 0) without a path.
cv::Point path_offset(const SpritePath& path, int variant);

// How many pictures a scene needs so that every path and every jitter of it
// comes round again: the least common multiple of `count` and the lengths.
int path_variants(int count, const std::vector<const SpritePath*>& paths);

// Whether a tap at (x, y) lands on a sprite of this size at (x0, y0) at any
// place of its path (the game's hit box covers the whole animation).
bool path_hit(const SpritePath& path, int x0, int y0, cv::Size extent, double x, double y);

}  // namespace quillet::sim
