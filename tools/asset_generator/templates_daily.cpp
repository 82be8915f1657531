#include "template_spec.h"

namespace quillet::assets {

std::vector<TemplateSpec> ninja_fragments_templates() {
  const std::string d = "ninja_fragments";
  return {
      {d, "fuli.png", 80, 80, Shape::kIcon, "福利", 0xd08a2a, 701},
      {d, "get_power.png", 180, 52, Shape::kBanner, "领取体力", 0x2f8f6a, 702},
      {d, "get.png", 110, 48, Shape::kButton, "领取", 0xc8502c, 703},
      {d, "lianhua.png", 120, 52, Shape::kButton, "炼化", 0x7a3fa0, 704},
      {d, "shengxing.png", 120, 52, Shape::kButton, "升星", 0x2f62b0, 705},
      {d, "1.png", 110, 110, Shape::kIcon, "一", 0x9a4a2a, 706},
      {d, "2.png", 110, 110, Shape::kIcon, "二", 0x2a7a9a, 707},
      {d, "3.png", 110, 110, Shape::kIcon, "三", 0x6a9a2a, 708},
      {d, "saodang.png", 130, 54, Shape::kButton, "扫荡", 0xb8862e, 709},
      {d, "saodang1.png", 170, 56, Shape::kBanner, "继续扫荡", 0x3a5aa0, 760},
      {d, "no_chance.png", 300, 80, Shape::kBanner, "扫荡次数不足", 0x5a5a72, 711},
      {d, "buy_power.png", 320, 90, Shape::kBanner, "购买体力", 0xc0a030, 712},
      {d, "dont_buy.png", 130, 54, Shape::kButton, "取消", 0x606a78, 713},
  };
}

std::vector<TemplateSpec> common_templates() {
  return {{"common", "close.png", 52, 52, Shape::kBadge, "关", 0x8a2f2f, 721}};
}

std::vector<TemplateSpec> daily_group_templates() {
  const std::string d = "sa";
  return {
      {d, "sa_pre_1.png", 96, 96, Shape::kIcon, "日常", 0x3f7a4a, 731},
      {d, "jjc_pre_2.png", 160, 60, Shape::kButton, "竞技场", 0x9a3a2a, 732},
  };
}

}  // namespace quillet::assets
