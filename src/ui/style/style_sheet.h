#pragma once

#include <string>

class QWidget;

namespace quillet::ui {

// The theme file with every "{ASSETS}" made the absolute assets path
// (forward slashes); empty when it cannot be read.
std::string theme_text(const std::string& qss_file, const std::string& assets_dir);

// Loads "assets/styles/theme.qss" onto `window` (and so onto everything
// parented to it), printing the outcome. Without the file Qt's own look stays.
bool load_style_sheet(QWidget& window);
bool load_style_sheet(QWidget& window, const std::string& qss_file, const std::string& assets_dir);

}  // namespace quillet::ui
