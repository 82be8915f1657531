#include "template_spec.h"

namespace quillet::assets {

std::vector<TemplateSpec> ninja_fragments_templates() {
  const std::string d = "ninja_fragments";
  return {
      {d, "fuli.png", 80, 80, Shape::kIcon, "福利", 0xd08a2a, 801},
      {d, "get_power.png", 180, 52, Shape::kBanner, "领取体力", 0x2f8f6a, 802},
      {d, "get.png", 110, 48, Shape::kButton, "领取", 0xc8502c, 803},
      {d, "lianhua.png", 120, 52, Shape::kButton, "炼化", 0x7a3fa0, 804},
      {d, "shengxing.png", 120, 52, Shape::kButton, "升星", 0x2f62b0, 805},
      {d, "1.png", 110, 110, Shape::kIcon, "一", 0x9a4a2a, 806},
      {d, "2.png", 110, 110, Shape::kIcon, "二", 0x2a7a9a, 807},
      {d, "3.png", 110, 110, Shape::kIcon, "三", 0x6a9a2a, 808},
      {d, "saodang.png", 130, 54, Shape::kButton, "扫荡", 0xb8862e, 809},
      {d, "saodang1.png", 170, 56, Shape::kBanner, "继续扫荡", 0x3a5aa0, 810},
      {d, "no_chance.png", 300, 80, Shape::kBanner, "扫荡次数不足", 0x5a5a72, 811},
      {d, "buy_power.png", 320, 90, Shape::kBanner, "购买体力", 0xc0a030, 812},
      {d, "dont_buy.png", 130, 54, Shape::kButton, "取消", 0x606a78, 813},
  };
}

}  // namespace quillet::assets
