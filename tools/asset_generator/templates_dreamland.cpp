#include "template_spec.h"

namespace quillet::assets {

// The map's figures are searched at 0.5 over the whole screen: their shapes
// are the ones that stay lowest against painted scenery. The buffs fit the
// 90-pixel rows of the buff choice.
std::vector<TemplateSpec> dreamland_templates() {
  const std::string d = "dreamland";
  std::vector<TemplateSpec> arts = {
      {d, "menu_tag.png", 260, 72, Shape::kButton, "幻境探险", 0x5a3a8e, 901},
      {d, "menu_start.png", 150, 60, Shape::kButton, "前往", 0xc8602a, 902},
      {d, "map_tag.png", 200, 56, Shape::kBanner, "幻境地图", 0x2e6a8a, 903},
      {d, "map_tag2.png", 130, 50, Shape::kButton, "层数", 0x8a7a2e, 904},
      {d, "enemy_boss.png", 96, 96, Shape::kIcon, "首领", 0xa02a2a, 905},
      {d, "enemy_small.png", 80, 80, Shape::kMarker, "妖", 0x6a2a8a, 906},
      {d, "enemy_now.png", 84, 84, Shape::kMarker, "敌", 0xc04a6a, 947},
      {d, "camp.png", 110, 90, Shape::kButton, "营", 0x3a8a4a, 949},
      {d, "fight_1.png", 150, 60, Shape::kButton, "挑战", 0xb83a2a, 909},
      {d, "fight_2.png", 170, 54, Shape::kBanner, "出战", 0x2a5ab8, 910},
      {d, "fight_tag.png", 160, 50, Shape::kBanner, "战斗中", 0x8e3a4a, 911},
      {d, "win.png", 300, 100, Shape::kBanner, "幻境 胜", 0xdca42a, 912},
      {d, "defeat.png", 240, 120, Shape::kIcon, "幻境 败", 0x4a5068, 913},
      {d, "event_buff_tag.png", 260, 64, Shape::kBanner, "选择增益", 0x9a5a2a, 914},
      {d, "event_buff_full.png", 180, 56, Shape::kButton, "增益已满", 0x6a6a7a, 915},
      {d, "buff_1.png", 70, 70, Shape::kIcon, "攻", 0xd04a2a, 916},
      {d, "buff_2.png", 70, 70, Shape::kIcon, "防", 0x2a7ad0, 917},
      {d, "buff_3.png", 70, 70, Shape::kIcon, "速", 0x3ab04a, 918},
      {d, "event_buff_get1.png", 150, 56, Shape::kButton, "获取", 0xc89a2a, 919},
      {d, "event_buff_get2.png", 150, 56, Shape::kButton, "替换", 0x7a3ab0, 920},
      {d, "event_help_tag.png", 260, 64, Shape::kBanner, "选择助战", 0x2a8a7a, 921},
      {d, "event_help_select.png", 110, 110, Shape::kIcon, "助", 0xb06a3a, 922},
      {d, "event_theme_tag.png", 260, 64, Shape::kBanner, "选择主题", 0x8a2a6a, 923},
      {d, "event_theme_go.png", 150, 56, Shape::kButton, "出发", 0x2a9a5a, 924},
      {d, "camp_select.png", 200, 60, Shape::kButton, "营地选项", 0x9a7a3a, 925},
      {d, "camp_confirm.png", 150, 56, Shape::kButton, "确认", 0x3a6a9a, 926},
      {d, "camp_now.png", 240, 56, Shape::kBanner, "营地事件", 0x5a8a3a, 927},
  };
  const char* themes[] = {"风", "火", "水", "雷"};
  const uint32_t colours[] = {0x4aa07a, 0xc0502a, 0x2a6ac0, 0xb0a02a};
  for (int n = 0; n < 4; ++n) {
    arts.push_back({d, "event_theme_" + std::to_string(n + 1) + ".png", 120, 90, Shape::kIcon,
                    std::string("主题 ") + themes[n], colours[n], static_cast<uint32_t>(930 + n)});
  }
  return arts;
}

}  // namespace quillet::assets
