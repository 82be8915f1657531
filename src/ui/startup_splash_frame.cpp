#include "ui/startup_splash_frame.h"

#include <algorithm>

namespace quillet::ui::splash {

double clamp01(double value) {
  return std::clamp(value, 0.0, 1.0);
}

double title_appear(double t) {
  return clamp01((t - T_TITLE_START) / (T_TITLE_END - T_TITLE_START));
}

double character_cue(double appear, int index) {
  return clamp01((appear - 0.08 * index) / 0.62);
}

double seal_level(double appear) {
  return clamp01((appear - 0.75) / 0.25);
}

int stroke_alpha(double appear) {
  return static_cast<int>(90 * appear);
}

int hint_alpha(double t) {
  return static_cast<int>(140 * clamp01((t - T_BUTTON_END) / kHintFade));
}

int button_fade_ms() {
  return std::max(200, static_cast<int>((T_BUTTON_END - T_BUTTON_START) * 1000 + 0.5));
}

TitleLayout title_layout(int width, int height, int characters) {
  TitleLayout layout;
  layout.font_size = std::max(24, std::min(46, static_cast<int>(0.062 * height)));
  layout.step = static_cast<int>(1.42 * layout.font_size);
  layout.total = layout.step * std::max(0, characters - 1) + layout.font_size;
  layout.top = 0.5 * height - layout.total / 2.0;
  layout.x = width - std::max(64, static_cast<int>(0.088 * width));
  return layout;
}

QRectF TitleLayout::character_rect(int index) const {
  return QRectF(x - font_size, top + index * step - 0.2 * font_size, 2.0 * font_size,
                1.6 * font_size);
}

QRectF TitleLayout::seal_rect() const {
  const double side = 0.84 * font_size;
  return QRectF(x - 0.42 * font_size, top + total + 0.42 * font_size, side, side);
}

int TitleLayout::seal_font_size() const {
  return std::max(10, static_cast<int>(0.42 * font_size));
}

QRectF hint_rect(int width, int height) {
  return QRectF(0, height - 34, width - 30, 22);
}

int button_top(int height) {
  return static_cast<int>(0.895 * height);
}

}  // namespace quillet::ui::splash
