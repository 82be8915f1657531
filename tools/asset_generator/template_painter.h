#pragma once

#include <QImage>

#include "template_spec.h"

namespace quillet::assets {

// Draws one template: a seeded texture under the art's shape and label.
QImage paint_template(const TemplateSpec& art);

}  // namespace quillet::assets
