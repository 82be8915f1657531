#include "template_spec.h"

namespace quillet::assets {

std::vector<TemplateSpec> alliance_templates() {
  const std::string d = "alliance";
  return {
      {d, "shilian.png", 120, 60, Shape::kButton, "试炼", 0x8a3f2a, 601},
      {d, "accept_btn.png", 150, 56, Shape::kButton, "接受", 0x2f8a4a, 602},
      {d, "fight_btn1.png", 150, 60, Shape::kButton, "出战", 0xb8502a, 603},
      {d, "fight_btn2.png", 170, 64, Shape::kBanner, "开始战斗", 0xa8322c, 604},
  };
}

std::vector<TemplateSpec> common_templates() {
  const std::string d = "common";
  return {
      {d, "close.png", 52, 52, Shape::kBadge, "关", 0x7a2a2a, 621},
      {d, "tow_password.png", 260, 80, Shape::kBanner, "二级密码", 0x3a4a7a, 622},
      {d, "tow_password_enter.png", 150, 52, Shape::kButton, "确认输入", 0x2a6a8a, 623},
      {d, "tow_password_ensure.png", 150, 52, Shape::kButton, "确定", 0x6a8a2a, 624},
  };
}

std::vector<TemplateSpec> sa_templates() {
  const std::string d = "sa";
  return {
      {d, "sa_pre_1.png", 78, 78, Shape::kIcon, "日常", 0x9a6a2a, 641},
      {d, "sa_pre_2.png", 170, 70, Shape::kBanner, "生存探险", 0x4a7a3a, 642},
      {d, "jjc_pre_2.png", 170, 70, Shape::kBanner, "竞技场", 0x7a3a4a, 643},
      {d, "sa_pre_ready.png", 240, 60, Shape::kBanner, "探险主页", 0x3a6a5a, 644},
      {d, "state_bo.png", 110, 110, Shape::kIcon, "波", 0x2a5a9a, 645},
      {d, "state_death.png", 110, 110, Shape::kIcon, "死", 0x4a2a4a, 646},
      {d, "state_leaf.png", 110, 110, Shape::kIcon, "木", 0x3a8a2a, 647},
      {d, "state_terminal.png", 110, 110, Shape::kIcon, "终", 0x6a6a6a, 648},
      {d, "state_wind.png", 110, 110, Shape::kIcon, "风", 0x8a8a3a, 649},
      {d, "card.png", 110, 130, Shape::kIcon, "卡", 0xa04a8a, 650},
      {d, "call_help.png", 150, 56, Shape::kButton, "求援", 0x2a7a7a, 651},
      {d, "fight.png", 150, 56, Shape::kButton, "挑战", 0xb0402a, 652},
      {d, "battle.png", 150, 56, Shape::kButton, "战斗", 0x90302a, 653},
      {d, "sand_battle.png", 150, 56, Shape::kButton, "沙之战", 0xb08a3a, 654},
      {d, "go_fight.png", 150, 56, Shape::kButton, "前往", 0x5a3a9a, 655},
      {d, "battle_victory_1.png", 260, 80, Shape::kBanner, "大捷", 0xd0a02a, 656},
      {d, "battle_victory_2.png", 120, 120, Shape::kIcon, "赢", 0xc0b04a, 657},
      {d, "help_over.png", 240, 70, Shape::kBanner, "支援结束", 0x4a5a8a, 658},
      {d, "buff_over.png", 240, 70, Shape::kBanner, "增益结束", 0x8a5a4a, 659},
      {d, "buff_select.png", 110, 110, Shape::kIcon, "益", 0x3a9a8a, 660},
      {d, "stone.png", 96, 96, Shape::kIcon, "石", 0x7a7a9a, 661},
      {d, "stone_get_free.png", 150, 56, Shape::kButton, "免费领取", 0x3a8a4a, 662},
      {d, "stone_close.png", 48, 48, Shape::kBadge, "闭", 0x8a3a3a, 663},
  };
}

std::vector<TemplateSpec> yabiao_templates() {
  const std::string d = "organization/yabiao";
  return {
      {d, "refresh.png", 130, 52, Shape::kButton, "刷新", 0x2a7a9a, 681},
      {d, "refresh2.png", 170, 56, Shape::kBanner, "刷新货物", 0x2a5a9a, 682},
      {d, "go.png", 150, 60, Shape::kButton, "出发", 0xb0502a, 683},
      {d, "ensure_hint.png", 150, 56, Shape::kButton, "确认出发", 0x8a6a2a, 684},
      {d, "continue_go.png", 150, 56, Shape::kButton, "继续前进", 0x4a8a3a, 685},
      {d, "refresh_good.png", 130, 52, Shape::kButton, "换货", 0x3a4a9a, 686},
      {d, "refresh_good2.png", 80, 80, Shape::kIcon, "换", 0x5a3a8a, 687},
      {d, "receiver.png", 110, 110, Shape::kIcon, "收镖", 0xc08a2a, 688},
      {d, "finish.png", 150, 56, Shape::kButton, "完成", 0x3a9a5a, 689},
      {d, "out.png", 56, 56, Shape::kBadge, "退", 0x6a3a3a, 690},
  };
}

// One badge per grade for each cargo; the second cargo's carries "_good".
std::vector<TemplateSpec> good_level_templates() {
  const std::string d = "organization/yabiao/good_level";
  struct Grade {
    const char* name;
    const char* label;
    const char* good_label;
    uint32_t colour;
  };
  const Grade grades[] = {{"level_A", "A", "甲", 0x4a6a9a},
                          {"level_B", "B", "乙", 0x2a9a8a},
                          {"level_S", "S", "上", 0xc08a2a},
                          {"level_SS", "SS", "极", 0xc03a2a}};
  std::vector<TemplateSpec> arts;
  uint32_t seed = 701;
  for (const auto& grade : grades) {
    arts.push_back({d, std::string(grade.name) + ".png", 64, 64, Shape::kIcon, grade.label,
                    grade.colour, seed++});
    arts.push_back({d, std::string(grade.name) + "_good.png", 64, 64, Shape::kIcon,
                    grade.good_label, grade.colour ^ 0x202020, seed++});
  }
  return arts;
}

std::vector<TemplateSpec> question_templates() {
  const std::string d = "organization/yabiao/question";
  return {
      {d, "option.png", 300, 60, Shape::kButton, "选项", 0x6a5a3a, 721},
      {d, "option_2.png", 300, 60, Shape::kButton, "答案", 0x3a5a6a, 722},
      {d, "continue_go.png", 110, 110, Shape::kIcon, "续", 0x5a8a2a, 723},
      {d, "continue_go_2.png", 110, 110, Shape::kIcon, "行", 0x2a8a5a, 724},
      {d, "refresh.png", 110, 110, Shape::kIcon, "换", 0x2a6a8a, 725},
      {d, "mysterious.png", 110, 110, Shape::kIcon, "秘", 0x5a2a7a, 726},
      {d, "trader.png", 110, 110, Shape::kIcon, "商", 0x9a7a2a, 727},
      {d, "gala.png", 110, 110, Shape::kIcon, "宴", 0xa03a5a, 728},
      {d, "kankuro.png", 110, 110, Shape::kIcon, "勘", 0x4a4a6a, 729},
      {d, "villager.png", 110, 110, Shape::kIcon, "民", 0x6a8a4a, 730},
      {d, "kai.png", 110, 110, Shape::kIcon, "凯", 0x2a9a3a, 731},
      {d, "temari.png", 110, 110, Shape::kIcon, "手", 0x9a9a3a, 732},
      {d, "maji.png", 110, 110, Shape::kIcon, "马", 0x7a4a2a, 733},
  };
}

}  // namespace quillet::assets
