#include "template_spec.h"

namespace quillet::assets {

namespace {

// The lobby, match button and result marks of one lobby trial.
std::vector<TemplateSpec> lobby_marks(const std::string& d, const std::string& title,
                                      uint32_t colour, uint32_t seed) {
  return {
      {d, "title_tag.png", 240, 56, Shape::kBanner, title, colour, seed},
      {d, "match.png", 150, 60, Shape::kButton, "匹配", colour ^ 0x3f2a10, seed + 1},
      {d, "victory_tag.png", 220, 74, Shape::kBanner, "胜", 0xd8a424, seed + 2},
      {d, "defeat_tag.png", 220, 74, Shape::kBanner, "负", 0x505670, seed + 3},
  };
}

}  // namespace

std::vector<TemplateSpec> peak_trial_templates() {
  return lobby_marks("peak_trial", "巅峰试炼", 0x9c3b2a, 501);
}

std::vector<TemplateSpec> twin_trial_templates() {
  return lobby_marks("twin_trial", "双生试炼", 0x3a5f9c, 521);
}

std::vector<TemplateSpec> attack_defense_templates() {
  const std::string d = "attack_defense_training";
  return {
      {d, "match.png", 150, 60, Shape::kBanner, "出战", 0xb0562c, 541},
      {d, "first_selected.png", 110, 46, Shape::kButton, "先攻", 0xc23b22, 542},
      {d, "normal_selected.png", 110, 46, Shape::kButton, "普通", 0x2f7a4c, 543},
      {d, "victory_tag.png", 220, 74, Shape::kBanner, "攻防 胜", 0xd9a21b, 544},
      {d, "defeat_tag.png", 220, 74, Shape::kBanner, "攻防 负", 0x4a4f66, 545},
      {d, "match_first_players_cancel.png", 300, 96, Shape::kBanner, "先攻人数较多 取消", 0x6a4c3a,
       546},
      {d, "switch_training_confirm.png", 300, 96, Shape::kBanner, "提前结束训练?", 0x3a4c6a, 547},
  };
}

// Each fits inside the region it is searched in: chests 76 x 35, the
// claimed defeat chest 85 x 30, the participation mark 48 x 96. Ready and
// claimed chests share shape and colour, as in the game, and differ in
// label and texture.
std::vector<TemplateSpec> bond_duel_templates() {
  const std::string d = "bond_duel";
  std::vector<TemplateSpec> arts = {
      {d, "match.png", 96, 96, Shape::kIcon, "匹配", 0xc0482c, 561},
      {d, "participation.png", 44, 90, Shape::kIcon, "参", 0x8a5a2c, 562},
      {d, "reward_popup.png", 320, 110, Shape::kBanner, "获得奖励", 0xd0a040, 563},
      {d, "defeat_ready.png", 72, 72, Shape::kIcon, "宝", 0xb07a2a, 564},
      {d, "defeat_claimed.png", 80, 28, Shape::kIcon, "已领", 0xb07a2a, 565},
      {d, "participation_ready.png", 70, 32, Shape::kIcon, "可领", 0x9a6a2a, 566},
  };
  for (int n = 1; n <= 4; ++n) {
    arts.push_back({d, "participation_claimed_" + std::to_string(n) + ".png", 70, 32, Shape::kIcon,
                    "已领" + std::to_string(n), 0x9a6a2a, static_cast<uint32_t>(566 + n)});
  }
  return arts;
}

std::vector<TemplateSpec> champion_trial_templates() {
  const std::string d = "champion_trial";
  return {
      {d, "title_tag.png", 240, 56, Shape::kBanner, "冠军试炼", 0x8e2f5a, 601},
      {d, "start_tag.png", 150, 60, Shape::kButton, "开始比赛", 0xc46a1e, 602},
      {d, "entry_tag.png", 130, 50, Shape::kButton, "冠军赛", 0x2c6e8e, 603},
      {d, "reward_tag.png", 72, 72, Shape::kIcon, "奖", 0xc8a02a, 604},
      {d, "reward_popup.png", 320, 110, Shape::kBanner, "领取成功", 0x5a8e2f, 605},
      {d, "round_tag.png", 260, 70, Shape::kBanner, "下一局", 0x6a3a9e, 606},
      {d, "champion_tag.png", 300, 100, Shape::kBanner, "冠 军", 0xe0a81e, 607},
      {d, "victory_tag.png", 220, 74, Shape::kBanner, "本局 胜", 0xd89a2a, 608},
      {d, "defeat_tag.png", 220, 74, Shape::kBanner, "本局 负", 0x485068, 609},
  };
}

// The three portraits are small: a team's band is 75 px high and the third
// only 15, and a portrait counts for the band its centre lies in.
std::vector<TemplateSpec> seal_trial_templates() {
  const std::string d = "seal_trial";
  return {
      {d, "st_tag.png", 110, 46, Shape::kButton, "封印对决", 0x7a2e3e, 621},
      {d, "st_now1.png", 240, 56, Shape::kBanner, "封印试炼", 0x3e5a7a, 622},
      {d, "st_now2.png", 130, 50, Shape::kButton, "赛季积分", 0x5a7a3e, 623},
      {d, "matching.png", 150, 60, Shape::kButton, "匹配", 0xc0562a, 624},
      {d, "cancel_matching.png", 170, 54, Shape::kBanner, "取消匹配", 0x56606e, 625},
      {d, "fight_pre.png", 260, 64, Shape::kBanner, "禁用 选择", 0x8a3a2a, 626},
      {d, "naruto.png", 48, 48, Shape::kIcon, "鸣", 0xe08a1e, 627},
      {d, "kimimaro.png", 48, 48, Shape::kIcon, "君", 0xb0b0c0, 628},
      {d, "madala.png", 48, 48, Shape::kIcon, "斑", 0x9a2a2a, 629},
      {d, "confirm.png", 130, 50, Shape::kButton, "确认", 0x2a8a5a, 630},
      {d, "ban1.png", 60, 60, Shape::kMarker, "禁", 0xa02a3a, 631},
      {d, "ban2.png", 60, 60, Shape::kMarker, "封", 0x3a2aa0, 632},
      {d, "fighting.png", 130, 44, Shape::kBanner, "战斗中", 0x9e3a2e, 633},
      {d, "win.png", 300, 100, Shape::kBanner, "封印 胜", 0xdca824, 634},
      {d, "defeat.png", 240, 120, Shape::kIcon, "封印 败", 0x4c5068, 635},
      {d, "close.png", 56, 56, Shape::kBadge, "关", 0x6e3a5a, 636},
  };
}

}  // namespace quillet::assets
