#include "template_spec.h"

namespace quillet::assets {

// The hot spring's titles and buttons carry the colours its screens are
// also recognised by: orange titles, a purple enjoy button, a yellow confirm.
std::vector<TemplateSpec> hot_spring_templates() {
  const std::string d = "hot_spring";
  return {
      {d, "result_title.png", 300, 80, Shape::kBanner, "泡汤结算", 0xe0902a, 901},
      {d, "hot_spring_title.png", 220, 64, Shape::kBanner, "温泉", 0xd87a22, 902},
      {d, "enjoy_button.png", 170, 64, Shape::kButton, "享受温泉", 0x9a3ac0, 903},
      {d, "select_confirm.png", 150, 56, Shape::kButton, "确认", 0xe0b428, 904},
      {d, "select_search_bar.png", 300, 48, Shape::kBanner, "搜索忍者", 0x3a5a7a, 905},
  };
}

}  // namespace quillet::assets
