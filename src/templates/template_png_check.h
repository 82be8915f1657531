#pragma once

#include <string>

namespace quillet {

// Why the bytes cannot be a template from elsewhere (a pack), or "" when they
// can: a PNG whose header declares 8-bit RGB or RGBA within 1280x720, read
// before anything is decoded, and which then decodes to that size.
std::string template_png_problem(const std::string& bytes);

}  // namespace quillet
