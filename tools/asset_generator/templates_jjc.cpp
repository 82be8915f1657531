#include "template_spec.h"

namespace quillet::assets {

std::vector<NinjaSpec> arena_ninjas() {
  return {
      {1001, "带土", 0x6b2d8f}, {1002, "风影", 0xc8912e}, {1003, "雷遁使", 0x2e6fc8},
      {1004, "赤砂", 0xb8432f}, {1005, "青叶", 0x2f9c5a}, {1006, "疾风", 0x3aa6b0},
      {1007, "白夜", 0x8a8f9c}, {1008, "苍月", 0x34488f}, {1009, "焰舞", 0xd4602a},
  };
}

std::vector<TemplateSpec> jjc_templates() {
  const std::string d = "jjc";
  std::vector<TemplateSpec> arts = {
      {d, "jjc_ready.png", 260, 60, Shape::kBanner, "竞技场 · 备战", 0x8f2f2a, 101},
      {d, "jjc_play_start.png", 170, 62, Shape::kButton, "开始匹配", 0xd0542c, 102},
      {d, "jjc_paly_end.png", 150, 54, Shape::kButton, "取消匹配", 0x5b6470, 103},
      {d, "jjc_gohome.png", 72, 72, Shape::kBadge, "撤", 0x3d5a80, 104},
      {d, "jjc_fighting.png", 130, 44, Shape::kBanner, "战斗中", 0xa3362b, 105},
      {d, "jjc_victory.png", 320, 110, Shape::kBanner, "胜 利", 0xd9a21b, 106},
      {d, "jjc_defeat.png", 320, 110, Shape::kBanner, "败 北", 0x4a4f66, 107},
      {d, "jjc_play_again.png", 170, 62, Shape::kButton, "再来一场", 0x2f8a5c, 108},
      {d, "jjc_round_1.png", 120, 42, Shape::kBanner, "第一回合", 0x7a3b1f, 109},
      {d, "jjc_round_2.png", 124, 44, Shape::kButton, "第二回合", 0x1f5a7a, 110},
      {d, "jjc_obito_tag.png", 76, 34, Shape::kButton, "神威", 0x5d2a82, 111},
      {d, "jjc_first.png", 46, 46, Shape::kMarker, "先", 0xc23b22, 112},
      {d, "jjc_sec.png", 46, 46, Shape::kMarker, "后", 0x2a5caa, 113},
  };
  uint32_t seed = 200;
  for (const auto& ninja : arena_ninjas()) {
    arts.push_back({d, "ninjia_" + std::to_string(ninja.id) + ".png", 76, 76, Shape::kIcon,
                    ninja.name.substr(0, 3), ninja.colour, seed++});
  }
  return arts;
}

}  // namespace quillet::assets
