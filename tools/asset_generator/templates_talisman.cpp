#include "template_spec.h"

namespace quillet::assets {

// The talisman page, its bag and the wish results. The badge and the speed
// icon sit on the cards, whose colours the script reads: they are drawn in
// warm and blue tones, far from the purple and green it counts.
std::vector<TemplateSpec> ninja_talisman_templates() {
  const std::string d = "ninja_talisman";
  return {
      {d, "inventory_full.png", 300, 80, Shape::kBanner, "忍符背包已满", 0x8a4a3a, 901},
      {d, "continue.png", 160, 54, Shape::kButton, "继续", 0x3a7ab0, 902},
      {d, "congrats.png", 320, 90, Shape::kBanner, "恭喜获得", 0xc09a30, 903},
      {d, "one_click_wish.png", 170, 60, Shape::kButton, "一键许愿", 0xc0602a, 904},
      {d, "quality_button.png", 120, 48, Shape::kButton, "品质", 0x5a6a7a, 905},
      {d, "get_talisman.png", 150, 52, Shape::kButton, "获取忍符", 0x2f7a5a, 906},
      {d, "close_top_right.png", 50, 50, Shape::kMarker, "×", 0x7a3030, 907},
      {d, "purple_option.png", 120, 44, Shape::kButton, "紫色", 0x6a3a8a, 908},
      {d, "level_one.png", 36, 20, Shape::kMarker, "1", 0xb07a30, 909},
      {d, "speed_icon.png", 48, 52, Shape::kIcon, "速", 0x3a6ab0, 910},
      {d, "upgrade_button.png", 130, 52, Shape::kButton, "升级", 0xb0702a, 911},
      {d, "confirm_upgrade.png", 160, 56, Shape::kBanner, "选中升级", 0x2a5a9a, 912},
  };
}

}  // namespace quillet::assets
