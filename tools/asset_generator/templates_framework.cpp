#include "template_spec.h"

namespace quillet::assets {

std::vector<TemplateSpec> fight_templates() {
  const std::string d = "fight";
  return {
      {d, "auto_btn.png", 92, 92, Shape::kBadge, "自动", 0x2d7d9a, 301},
      {d, "victory.png", 300, 100, Shape::kBanner, "大 胜", 0xe0b030, 302},
      {d, "defeat.png", 300, 100, Shape::kBanner, "惜 败", 0x565a70, 303},
  };
}

std::vector<TemplateSpec> menu_templates() {
  const std::string d = "menu";
  return {
      {d, "zhanli.png", 170, 44, Shape::kBanner, "战力 286520", 0xb8452b, 401},
      {d, "recruit.png", 78, 78, Shape::kIcon, "招募", 0xc28a2a, 402},
      {d, "organization.png", 78, 78, Shape::kIcon, "组织", 0x3a6e9e, 403},
      {d, "switch.png", 62, 62, Shape::kBadge, "切换", 0x6a4c93, 404},
  };
}

}  // namespace quillet::assets
