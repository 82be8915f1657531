#include "scene_renderer.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "image_recognition/image_file.h"
#include "platform/template_matcher_workspace.h"
#include "platform/thread_cache.h"
#include "png_encode.h"

namespace quillet::sim {

cv::Mat textured_background(int width, int height, uint32_t seed, const cv::Scalar& tone) {
  // Two layers of smooth grey noise shade the scene's tone like painted
  // scenery; fine grain keeps it from being flat. Templates find nothing to
  // lock onto in it.
  cv::RNG rng(seed);
  cv::Mat shading(height, width, CV_32F, cv::Scalar(0));
  for (const auto& [cell, amplitude] : {std::pair<int, float>{48, 0.35f}, {12, 0.12f}}) {
    cv::Mat coarse(height / cell + 3, width / cell + 3, CV_32F);
    rng.fill(coarse, cv::RNG::UNIFORM, -amplitude, amplitude);
    cv::Mat layer;
    cv::resize(coarse, layer, cv::Size(width, height), 0, 0, cv::INTER_CUBIC);
    shading += layer;
  }
  for (int y = 0; y < height; ++y)
    shading.row(y) += 0.25f * (0.5f - static_cast<float>(y) / height);
  cv::Mat background(height, width, CV_8UC3);
  for (int y = 0; y < height; ++y) {
    const float* s = shading.ptr<float>(y);
    auto* out = background.ptr<cv::Vec3b>(y);
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < 3; ++c)
        out[x][c] = cv::saturate_cast<uchar>(tone[c] * (1.0f + s[x]));
    }
  }
  cv::Mat grain(height, width, CV_8UC3);
  rng.fill(grain, cv::RNG::UNIFORM, cv::Scalar(0, 0, 0), cv::Scalar(10, 10, 10));
  background += grain;
  return background;
}

namespace {

// One sprite's wobble in one picture: where it goes and how it is lit.
struct Wobble {
  cv::Point shift;
  double offset = 0;  // levels added everywhere
  double ramp = 0;    // levels added from left (-ramp/2) to right (+ramp/2)
  double grain = 0;   // each pixel's own flicker, up to this many levels
  uint64_t seed = 0;
};

Wobble wobble(const Jitter& jitter, int variant, size_t sprite_index) {
  const uint64_t seed = static_cast<uint64_t>(jitter.seed) * 1000003u +
                        static_cast<uint64_t>(variant % jitter.frames) * 7919u + sprite_index;
  cv::RNG rng(seed);
  Wobble w;
  w.shift = {rng.uniform(-jitter.move, jitter.move + 1),
             rng.uniform(-jitter.move, jitter.move + 1)};
  const double brightness = jitter.brightness;
  w.offset = rng.uniform(-brightness, brightness);
  w.ramp = rng.uniform(-brightness, brightness);
  w.grain = brightness / 2;
  w.seed = seed;
  return w;
}

// Uneven light and flicker: a flat change alone leaves a normalised match at
// 1.0, as if nothing had changed.
void light(cv::Mat area, const Wobble& w) {
  cv::Mat lit;
  area.convertTo(lit, CV_32FC3);
  for (int x = 0; x < lit.cols; ++x) {
    const double share = lit.cols > 1 ? static_cast<double>(x) / (lit.cols - 1) - 0.5 : 0;
    lit.col(x) += cv::Scalar::all(w.offset + w.ramp * share);
  }
  if (w.grain > 0) {
    cv::Mat flicker(lit.size(), CV_32FC1);
    cv::RNG(w.seed ^ 0x9e3779b97f4a7c15ull).fill(flicker, cv::RNG::UNIFORM, -w.grain, w.grain);
    cv::Mat channels[] = {flicker, flicker, flicker};
    cv::Mat grey;
    cv::merge(channels, 3, grey);
    lit += grey;
  }
  lit.convertTo(area, CV_8UC3);
}

}  // namespace

int SceneRenderer::variants(const Scene& scene) {
  int count = 1;
  for (const auto& sprite : scene.sprites) {
    if (sprite.jitter)
      count = std::max(count, sprite.jitter->frames);
  }
  std::vector<const SpritePath*> paths;
  for (const auto& sprite : scene.sprites)
    paths.push_back(&sprite.path);
  return path_variants(count, paths);
}

SceneRenderer::SceneRenderer(int width, int height, std::string template_root)
    : width_(width), height_(height), template_root_(std::move(template_root)) {}

namespace {

bool shown(const std::optional<Condition>& when, const std::map<std::string, int>& counters) {
  return !when || when->holds(counters);
}

// A distinct screen is its scene and the values of the counters its `when`
// clauses read.
std::string cache_key(const Scene& scene, const std::map<std::string, int>& counters) {
  std::string key = scene.name;
  auto add = [&](const std::optional<Condition>& when) {
    if (!when)
      return;
    auto found = counters.find(when->counter);
    key += "|" + when->counter + "=" + std::to_string(found == counters.end() ? 0 : found->second);
  };
  for (const auto& sprite : scene.sprites)
    add(sprite.when);
  for (const auto& fill : scene.fills)
    add(fill.when);
  for (const auto& list : scene.lists)
    key += "|" + list.counter + "@" + std::to_string(list_offset(list, counters));
  return key;
}

}  // namespace

cv::Mat SceneRenderer::render(const Scene& scene, const std::map<std::string, int>& counters,
                              int variant) {
  cv::Mat screen = textured_background(width_, height_, scene.background_seed, scene.tone);
  for (const auto& fill : scene.fills) {
    if (!shown(fill.when, counters))
      continue;
    const cv::Rect box(fill.rect.x, fill.rect.y, fill.rect.w, fill.rect.h);
    if (fill.kind == Fill::Kind::kCircle) {
      cv::ellipse(screen,
                  cv::RotatedRect(cv::Point2f(box.x + box.width / 2.0f, box.y + box.height / 2.0f),
                                  cv::Size2f(box.width, box.height), 0),
                  fill.colour, cv::FILLED, cv::LINE_AA);
    } else {
      cv::rectangle(screen, box, fill.colour, cv::FILLED);
    }
  }
  for (const auto& list : scene.lists)
    draw_scroll_list(screen, list, counters);
  for (size_t index = 0; index < scene.sprites.size(); ++index) {
    const Sprite& sprite = scene.sprites[index];
    if (!shown(sprite.when, counters))
      continue;
    const cv::Mat& image = template_image(sprite.templ);
    const Wobble w = sprite.jitter ? wobble(*sprite.jitter, variant, index) : Wobble{};
    const cv::Point at =
        cv::Point(sprite.x + w.shift.x, sprite.y + w.shift.y) + path_offset(sprite.path, variant);
    const cv::Rect where =
        cv::Rect(at.x, at.y, image.cols, image.rows) & cv::Rect(0, 0, width_, height_);
    if (where.empty())
      continue;
    const cv::Mat part = image(cv::Rect(where.x - at.x, where.y - at.y, where.width, where.height));
    if (sprite.opacity >= 1.0) {
      part.copyTo(screen(where));
    } else {
      cv::Mat under = screen(where);
      cv::addWeighted(part, sprite.opacity, under, 1.0 - sprite.opacity, 0, under);
    }
    if (sprite.jitter && sprite.jitter->brightness > 0)
      light(screen(where), w);
    if (sprite.noise > 0) {
      // Grain over the sprite weakens its match the way a busy screen does.
      cv::Mat grain(where.size(), CV_16SC3);
      cv::RNG rng(static_cast<uint64_t>(sprite.x) * 7919 + sprite.y);
      rng.fill(grain, cv::RNG::UNIFORM, cv::Scalar::all(-sprite.noise),
               cv::Scalar::all(sprite.noise + 1));
      cv::Mat area;
      screen(where).convertTo(area, CV_16SC3);
      area += grain;
      area.convertTo(screen(where), CV_8UC3);
    }
  }
  ++renders_;
  return screen;
}

const cv::Mat& SceneRenderer::template_image(const std::string& templ) {
  auto found = templates_.find(templ);
  if (found == templates_.end()) {
    const std::string path =
        (std::filesystem::u8path(template_root_) / std::filesystem::u8path(templ)).u8string();
    cv::Mat image = read_image_file(path, cv::IMREAD_COLOR);
    if (image.empty())
      throw std::runtime_error("no template " + path);
    found = templates_.emplace(templ, image).first;
  }
  return found->second;
}

cv::Size SceneRenderer::template_size(const std::string& templ) {
  std::lock_guard<std::mutex> lock(mutex_);
  return template_image(templ).size();
}

SceneRenderer::Entry& SceneRenderer::entry(const Scene& scene,
                                           const std::map<std::string, int>& counters,
                                           int variant) {
  variant %= variants(scene);
  const std::string key = cache_key(scene, counters) + "#" + std::to_string(variant);
  auto found = cache_.find(key);
  if (found != cache_.end())
    return found->second;
  Entry fresh;
  fresh.frame = render(scene, counters, variant);
  // Stored, not deflated: every capture is decoded again, and inflating a
  // textured screen costs far more than reading the larger file.
  fresh.png = encode_screen_png_stored(fresh.frame);
  ++encodes_;
  return cache_.emplace(key, std::move(fresh)).first->second;
}

const cv::Mat& SceneRenderer::frame(const Scene& scene, const std::map<std::string, int>& counters,
                                    int variant) {
  std::lock_guard<std::mutex> lock(mutex_);
  return entry(scene, counters, variant).frame;
}

const std::string& SceneRenderer::png(const Scene& scene,
                                      const std::map<std::string, int>& counters, int variant) {
  std::lock_guard<std::mutex> lock(mutex_);
  const Entry& given = entry(scene, counters, variant);
  if (handed_out_[0] != &given) {
    std::move_backward(handed_out_.begin(), handed_out_.end() - 1, handed_out_.end());
    handed_out_[0] = &given;
  }
  return given.png;
}

std::optional<cv::Mat> SceneRenderer::frame_of_png(const std::string& png) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const Entry* given : handed_out_) {
    if (given == nullptr || given->png.size() != png.size() || given->png != png)
      continue;
    cv::Mat& target = thread_cache<struct RendererTarget, cv::Mat>();
    reclaim(target);
    given->frame.copyTo(target);
    return target;
  }
  return std::nullopt;
}

}  // namespace quillet::sim
