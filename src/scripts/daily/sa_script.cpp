#include "scripts/daily/sa_script.h"

#include <filesystem>

#include "platform/print_sink.h"
#include "scripts/common/run_control.h"
#include "scripts/common/script_text.h"
#include "scripts/daily/daily_steps.h"

namespace quillet {

namespace {

constexpr int kCountrySwipes = 4;
constexpr double kQuietSpell = 5.0;

}  // namespace

const std::map<std::string, std::string>& SaScript::countries() {
  static const std::map<std::string, std::string> table = {
      {"波之国", "state_bo.png"},     {"死亡森林", "state_death.png"},
      {"木叶森林", "state_leaf.png"}, {"终末谷", "state_terminal.png"},
      {"风之国", "state_wind.png"},
  };
  return table;
}

const std::vector<std::string>& SaScript::event_priority() {
  static const std::vector<std::string> list = {
      "card.png",
      "call_help.png",
      "fight.png",
      "battle.png",
      "sand_battle.png",
      "go_fight.png",
      "battle_victory_1.png",
      "battle_victory_2.png",
      "help_over.png",
      "buff_over.png",
      "buff_select.png",
      "stone.png",
  };
  return list;
}

SaScript::SaScript(std::string device, std::string adb, std::optional<std::string> chosen,
                   Runtime runtime)
    : country(std::move(chosen)),
      executor_(std::move(device), std::move(adb), std::nullopt, "assets/scripts",
                "daily_scripts.json", runtime),
      runtime_(std::move(runtime)),
      sa_("assets/templates/sa", runtime_),
      common_("assets/templates/common", runtime_),
      menu_("assets/templates/menu", runtime_) {
  namespace fs = std::filesystem;
  for (const auto& event : event_priority()) {
    if (fs::exists(fs::u8path(sa_.template_dir()) / fs::u8path(event)))
      events_.push_back(event);
  }
}

StepContext SaScript::steps() const {
  return {*executor_.screenshot, *executor_.mouse, *runtime_.clock, [this] { return running(); }};
}

bool SaScript::find_and_tap_within(const std::string& template_name, double wait) {
  return find_and_tap(
             steps(), sa_,
             {template_name, 0.8, wait, 1.0,
              [&](const MatchResult& found) { return seen_and_tapped_line(template_name, found); },
              // One look that misses says nothing.
              wait > 0 ? std::function<std::string()>(
                             [&] { return button_wait_failed(template_name, wait); })
                       : nullptr})
      .has_value();
}

std::optional<MatchResult> SaScript::wait_seen(const std::string& template_name) {
  const double deadline = runtime_.clock->monotonic() + kDailyButtonWait;
  while (running()) {
    auto found = sa_.recognize(executor_.screenshot->capture_frame(), template_name);
    if (!running())
      break;  // what the last look found is not tapped after a stop
    if (found)
      return found;
    if (runtime_.clock->monotonic() >= deadline) {
      print(button_wait_failed(template_name, kDailyButtonWait));
      return std::nullopt;
    }
    pause(1.0);
  }
  return std::nullopt;
}

bool SaScript::_wait_and_click(const std::string& template_name) {
  print("等待检测: " + template_name + "...");
  return find_and_tap_within(template_name, kDailyButtonWait);
}

bool SaScript::_wait_for(const std::string& template_name) {
  print("等待出现: " + template_name + "...");
  auto found = wait_seen(template_name);
  if (found)
    print("检测到 " + template_name + "（置信度: " + format_confidence(found->confidence) + "）");
  return found.has_value();
}

bool SaScript::_try_detect_and_click(const std::string& template_name) {
  return find_and_tap_within(template_name, 0);  // one look
}

bool SaScript::select_country() {
  const std::string name = country.value_or("");
  auto tile = countries().find(name);
  if (tile == countries().end()) {
    print("未知国家: " + name + "，跳过国家选择");
    return true;
  }
  print("开始寻找国家: " + name + "（" + tile->second + "）");
  if (_try_detect_and_click(tile->second))
    return true;
  for (int n = 1; n <= kCountrySwipes; ++n) {
    if (!running())
      return false;
    print("未检测到 " + name + "，向左拖动（第 " + std::to_string(n) + " 次）");
    executor_.mouse->swipe(640, 360, 400, 360, 500);
    pause(2.0);
    if (_try_detect_and_click(tile->second))
      return true;
  }
  print("拖动4次后仍未找到 " + name + "，放弃任务");
  return false;
}

void SaScript::handle_event(const std::string& event, const MatchResult& found) {
  auto& mouse = *executor_.mouse;
  if (event == "help_over.png" || event == "buff_over.png") {
    mouse.click(640, 710);
  } else if (event == "buff_select.png") {
    mouse.click(640, 360);
    pause(0.5);
    if (running())
      mouse.click(found.center.x, found.center.y);
  } else if (event == "stone.png") {
    // Only the free stone is ever taken: the offer is closed otherwise.
    mouse.click(found.center.x, found.center.y);
    pause(1.0);
    // Both look at the flag first: no tap of the dialog after a stop.
    _try_detect_and_click("stone_get_free.png");
    pause(1.0);
    _try_detect_and_click("stone_close.png");
  } else {
    mouse.click(found.center.x, found.center.y);
  }
}

bool SaScript::adventure_loop() {
  print("开始国家探险主循环...");
  bool card_seen = false;
  int events = 0;
  double last_event = runtime_.clock->monotonic();
  const auto tile = countries().find(country.value_or(""));
  while (running()) {
    auto frame = executor_.screenshot->capture_frame();
    if (!running())
      break;
    if (!frame)
      continue;
    if (card_seen && sa_.recognize(frame, "sa_pre_ready.png")) {
      print("检测到生存探险主页，国家探险结束");
      return true;
    }
    if (runtime_.clock->monotonic() - last_event > kQuietSpell) {
      print("主循环超过5秒未检测到事件，检查是否未进入探险...");
      if (events == 0 && tile != countries().end() && sa_.recognize(frame, tile->second)) {
        print("检测到目标国家 " + tile->first + "（" + tile->second +
              "），视为探险无次数，结束探险");
        return true;
      }
      last_event = runtime_.clock->monotonic();
    }
    auto seen = sa_.recognize_first(frame, events_);
    frame.reset();
    if (!seen) {
      pause(0.5);
      continue;
    }
    if (!running())
      break;
    const std::string& event = events_[seen->first];
    last_event = runtime_.clock->monotonic();
    ++events;
    print("检测到事件: " + event + "（置信度: " + format_confidence(seen->second.confidence) +
          "）");
    handle_event(event, seen->second);
    if (event == "card.png")
      card_seen = true;
    pause(1.0);
  }
  return false;
}

void SaScript::back_out() {
  // The way back runs after a stop too, looking where it taps, and takes
  // its pauses in full: after the adventure's own end the flag is down.
  Screenshot::BackOut looking(*executor_.screenshot);
  print("返回菜单界面...");
  tap_close_or_corner(*executor_.screenshot, *executor_.mouse, common_);
  runtime_.clock->sleep(1.0);
  print("返回主界面...");
  tap_close_or_corner(*executor_.screenshot, *executor_.mouse, common_);
  runtime_.clock->sleep(1.0);
  if (auto main = menu_.recognize(executor_.screenshot->capture_frame(), "zhanli.png", 0.7)) {
    print("识别到主界面标识zhanli.png（置信度: " + format_confidence(main->confidence) + "）");
    print("已成功返回主界面");
  } else {
    print("警告: 未能确认回到主界面");
  }
}

void SaScript::start() {
  print("开始执行生存探险任务");
  executor_.start();
  const auto give_up = [this](const char* line) {
    print(line);
    executor_.finish();
  };
  if (!running())  // stopped before it began: nothing is looked at
    return;
  if (!executor_.menu_navigator->ensure_main_screen())
    return give_up("未检测到主界面，停止任务");
  if (!_wait_and_click("sa_pre_1.png"))
    return give_up("未检测到 sa_pre_1，任务中断");
  if (!_wait_and_click("sa_pre_2.png"))
    return give_up("未检测到 sa_pre_2，任务中断");
  if (!_wait_for("sa_pre_ready.png"))
    return give_up("未检测到生存探险就绪界面，任务中断");
  print("生存探险进入成功，开始选择国家");
  if (!select_country()) {
    executor_.finish();
    return;
  }
  pause(5.0);
  _try_detect_and_click("fight.png");
  adventure_loop();
  executor_.finish();
  print("生存探险任务执行完毕");
  back_out();
}

TemplateUses sa_templates() {
  std::vector<std::string> names = SaScript::event_priority();
  for (const auto& [country, tile] : SaScript::countries())
    names.push_back(tile);
  for (const char* name : {"stone_get_free.png", "stone_close.png", "sa_pre_1.png", "sa_pre_2.png",
                           "sa_pre_ready.png"})
    names.push_back(name);
  TemplateUses uses = uses_in("sa", names, 0.8);
  append_uses(uses, uses_in("menu", {"zhanli.png"}, 0.7));
  append_uses(uses, close_or_corner_templates());
  append_uses(uses, coordinate_executor_templates());
  return uses;
}

}  // namespace quillet
