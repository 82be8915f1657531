#pragma once

#include <QRectF>

namespace quillet::ui::splash {

// The fixed phase times of the splash, in seconds from its start.
inline constexpr double T_TITLE_START = 0.7;
inline constexpr double T_TITLE_END = 2.6;
inline constexpr double T_BUTTON_START = 2.8;
inline constexpr double T_BUTTON_END = 3.4;
inline constexpr double kHintFade = 0.6;  // the hint's own fade after the button's

// Keeps a level within 0 to 1.
double clamp01(double value);

// How far the title has faded in as a whole at time t (0 to 1).
double title_appear(double t);
// Character i's own fade at a given title level; each starts a little later.
double character_cue(double appear, int index);
// The red seal under the title, late in the title's fade.
double seal_level(double appear);
// Alpha (of 255) of the stroke above the title.
int stroke_alpha(double appear);
// Alpha (of 255) of the hint line at time t; 0 until the button has faded in.
int hint_alpha(double t);
// The button's fade-in, in milliseconds.
int button_fade_ms();

// Where the vertical title goes on a w x h splash with `characters` glyphs.
struct TitleLayout {
  int font_size = 0;
  int step = 0;   // from one character's top to the next
  int total = 0;  // the column's height
  double top = 0;
  int x = 0;  // the column's centre line
  QRectF character_rect(int index) const;
  QRectF seal_rect() const;
  int seal_font_size() const;
};
TitleLayout title_layout(int width, int height, int characters);

// The hint's box at the bottom right.
QRectF hint_rect(int width, int height);
// The top of the start button: the whole-number part of 0.895 x the height.
int button_top(int height);

}  // namespace quillet::ui::splash
