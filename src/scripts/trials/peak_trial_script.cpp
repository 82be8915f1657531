#include "scripts/trials/peak_trial_script.h"

#include "platform/print_sink.h"

namespace quillet {

namespace {

LobbySetup peak_setup() {
  LobbySetup setup;
  setup.template_dir = "assets/templates/peak_trial";
  setup.template_names = {"title_tag", "match", "victory_tag", "defeat_tag"};
  setup.texts = {
      "巅峰试炼",
      "[巅峰试炼] 请先手动进入巅峰试炼主界面，使用1280×720分辨率",
      "[巅峰试炼] 已返回主界面",
      "[巅峰试炼] 开始匹配",
      "[巅峰试炼] 已执行共享战斗设置，等待结算",
      "巅峰试炼未能完成战斗入场操作，请检查画面",
      "巅峰试炼结算后90秒未返回主界面",
      "巅峰试炼阶段超时，停止以避免误操作",
      "巅峰试炼连续90秒无法截图，请检查设备连接",
      "巅峰试炼模板缺失：",
  };
  return setup;
}

}  // namespace

bool check_trial_stop_conditions(ArenaScript& script, const std::string& prefix) {
  const int wins_wanted = script.options.stop_on_wins;
  if (wins_wanted > 0 && script.win_count >= wins_wanted) {
    print(prefix + "已达到胜利场次目标 (" + std::to_string(wins_wanted) + "胜)，停止脚本");
    script.stop();
    return true;
  }
  if (script.options.stop_on_3_losses && script.loss_count >= 3) {
    print(prefix + "已达到失败场次目标 (3负)，停止脚本");
    script.stop();
    return true;
  }
  return false;
}

bool title_lobby_seen(LobbyFrameScript& script, const cv::Mat& frame) {
  return script._match(frame, "title_tag", 0.86) && script._match(frame, "match", 0.84);
}

PeakTrialScript::PeakTrialScript(std::string device, std::string adb, ArenaOptions arena_options,
                                 Runtime runtime)
    : LobbyFrameScript(std::move(device), std::move(adb), std::move(arena_options),
                       std::move(runtime), peak_setup()) {}

bool PeakTrialScript::is_lobby(const cv::Mat& frame) {
  return title_lobby_seen(*this, frame);
}

bool PeakTrialScript::_check_stop_conditions() {
  return check_trial_stop_conditions(*this, prefix());
}

TemplateUses peak_trial_templates() {
  TemplateUses uses = uses_in("peak_trial", {"title_tag.png"}, 0.86);
  append_uses(uses, lobby_frame_templates("peak_trial"));
  return uses;
}

}  // namespace quillet
