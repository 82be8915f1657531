#pragma once

#include <QImage>

namespace quillet::assets {

// The start-up splash's full-bleed artwork (assets/startup/naruto.png): ink
// mountains in mist, a figure on a cliff and drifting leaves, kept light on
// the right where the splash writes its vertical title.
QImage paint_startup_artwork();

}  // namespace quillet::assets
