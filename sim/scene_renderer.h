#pragma once

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <opencv2/core.hpp>

#include "scenario.h"

namespace quillet::sim {

// Draws scenes and keeps each distinct screen's picture and PNG, so an
// unchanged screen costs no new render or encode.
class SceneRenderer {
 public:
  SceneRenderer(int width, int height, std::string template_root);

  // The screen as BGR pixels, with the sprites and fills whose `when` holds
  // for these counters; `variant` picks one of a jittered scene's pictures
  // (below) and is ignored for a scene without jitter.
  const cv::Mat& frame(const Scene& scene, const std::map<std::string, int>& counters = {},
                       int variant = 0);
  // The screen as screencap writes it: an RGBA PNG.
  const std::string& png(const Scene& scene, const std::map<std::string, int>& counters = {},
                         int variant = 0);

  // The picture whose PNG `png` is, among the last few handed out, copied
  // into memory the calling thread reuses; nothing for any other bytes.
  std::optional<cv::Mat> frame_of_png(const std::string& png);

  // How many distinct pictures the scene has: 1 without jittered sprites.
  static int variants(const Scene& scene);

  // The pixel size of a template file (loaded once).
  cv::Size template_size(const std::string& templ);

  int renders() const { return renders_; }
  int encodes() const { return encodes_; }

 private:
  struct Entry {
    cv::Mat frame;
    std::string png;
  };
  Entry& entry(const Scene& scene, const std::map<std::string, int>& counters, int variant);
  cv::Mat render(const Scene& scene, const std::map<std::string, int>& counters, int variant);
  const cv::Mat& template_image(const std::string& templ);

  int width_, height_;
  std::string template_root_;
  std::mutex mutex_;
  std::map<std::string, Entry> cache_;        // entries stay where they are once made
  std::array<const Entry*, 4> handed_out_{};  // the latest PNGs given, newest first
  std::map<std::string, cv::Mat> templates_;
  int renders_ = 0;
  int encodes_ = 0;
};

// A smooth seeded texture of the given mean tone.
cv::Mat textured_background(int width, int height, uint32_t seed, const cv::Scalar& tone);

}  // namespace quillet::sim
