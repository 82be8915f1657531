#include "scripts/trials/twin_trial_script.h"

#include <stdexcept>

#include "scripts/trials/peak_trial_script.h"

namespace quillet {

namespace {

const std::string& checked_role(const std::string& role) {
  if (role != "captain" && role != "member")
    throw std::invalid_argument("双生试炼身份必须为队长或队员");
  return role;
}

LobbySetup twin_setup(const std::string& role) {
  LobbySetup setup;
  setup.template_dir = "assets/templates/twin_trial";
  setup.template_names = {"title_tag", "match", "victory_tag", "defeat_tag"};
  setup.texts = {
      "双生试炼",
      "[双生试炼] 请先手动进入双生试炼主界面，使用1280×720分辨率；当前身份：" +
          twin_role_name(role),
      "[双生试炼] 已返回主界面",
      "[双生试炼] 队长点击匹配",
      "[双生试炼] 已执行共享战斗设置，等待结算",
      "双生试炼未能确认战斗入场操作，请检查画面",
      "双生试炼结算后90秒未返回主界面",
      "双生试炼阶段超时，停止以避免误操作",
      "双生试炼连续90秒无法截图，请检查设备连接",
      "双生试炼模板缺失：",
  };
  return setup;
}

}  // namespace

std::string twin_role_name(const std::string& role) {
  return role == "member" ? "队员（等待队长匹配）" : "队长（负责点击匹配）";
}

// The role is checked before anything is loaded.
TwinTrialScript::TwinTrialScript(std::string device, std::string adb, ArenaOptions arena_options,
                                 std::string role_key, Runtime runtime)
    : LobbyFrameScript(std::move(device), std::move(adb), std::move(arena_options),
                       std::move(runtime), twin_setup(checked_role(role_key))),
      role(std::move(role_key)) {}

bool TwinTrialScript::is_lobby(const cv::Mat& frame) {
  return title_lobby_seen(*this, frame);
}

bool TwinTrialScript::_check_stop_conditions() {
  return check_trial_stop_conditions(*this, prefix());
}

TemplateUses twin_trial_templates() {
  TemplateUses uses = uses_in("twin_trial", {"title_tag.png"}, 0.86);
  append_uses(uses, lobby_frame_templates("twin_trial"));
  return uses;
}

}  // namespace quillet
