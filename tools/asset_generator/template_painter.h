#pragma once

#include <QImage>

#include "template_spec.h"

namespace quillet::assets {

// Draws one template: a seeded texture under the spec's shape and label.
QImage paint_template(const TemplateSpec& spec);

}  // namespace quillet::assets
