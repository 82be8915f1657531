#include "scripts/dreamland/dreamland_script.h"

#include <array>
#include <utility>

#include "platform/print_sink.h"
#include "platform/stack_trace.h"
#include "scripts/common/script_text.h"
#include "scripts/dreamland/dreamland_buffs.h"

namespace quillet {

namespace {

const std::string kShortBanner(40, '=');
const std::string kLongBanner(60, '=');
const cv::Point kScreenCentre{600, 360};
constexpr int kMissesBeforeRecovery = 5;
constexpr int kTargetLooks = 5;

using Kind = DreamlandTarget::Kind;
const std::array<std::pair<const char*, Kind>, 4> kTargetTemplates = {{
    {"enemy_boss.png", Kind::kEnemy},
    {"enemy_small.png", Kind::kEnemy},
    {"enemy_now.png", Kind::kEnemy},
    {"camp.png", Kind::kCamp},
}};

}  // namespace

DreamlandScript::DreamlandScript(std::string device, std::string adb, Runtime runtime)
    : device_id(std::move(device)),
      adb_path(std::move(adb)),
      runtime_(std::move(runtime)),
      screenshot_(std::make_shared<Screenshot>(adb_path, device_id, std::nullopt, runtime_)),
      mouse_(std::make_shared<MouseSimulator>(adb_path, device_id, std::nullopt, runtime_)),
      recognizer_("assets/templates/dreamland", runtime_) {
  screenshot_->set_stop_check([this] { return stop_asked.load(); });
}

void DreamlandScript::stop() {
  ask_stop(running, stop_asked);
  print("幻境探险脚本已停止");
}

std::optional<MatchResult> DreamlandScript::seen(const std::optional<cv::Mat>& frame,
                                                 const std::string& name, double threshold) const {
  return recognizer_.recognize(frame, name, threshold);
}

bool DreamlandScript::is_in_main_menu() {
  try {
    auto frame = capture();
    if (!frame)
      return false;
    if (auto found = seen(frame, "menu_tag.png", 0.5)) {
      print("主界面: " + format_confidence(found->confidence));
      return true;
    }
    print("未识别到幻境主界面 (menu_tag.png)");
  } catch (const std::exception& error) {
    print(std::string("判断幻境主界面失败: ") + error.what());
  }
  return false;
}

bool DreamlandScript::is_in_map() {
  try {
    auto frame = capture();
    if (!frame)
      return false;
    FrameSearch search(recognizer_, frame);
    if (search.recognize("map_tag.png", 0.7) && search.recognize("map_tag2.png", 0.7))
      return true;
    // A look that a stop overtook reports nothing: the run is over, not lost.
    if (running)
      print("双标签验证失败，未识别到地图界面");
  } catch (const std::exception& error) {
    print(std::string("判断地图界面失败: ") + error.what());
  }
  return false;
}

void DreamlandScript::start() {
  print(kShortBanner);
  print("幻境探险挂机系统启动");
  print(kShortBanner);
  print("测试截图功能...");
  // The flag is set before the start-up capture, which may take long, so a
  // stop pressed meanwhile is kept; a failed capture clears it again.
  begin_run(running, stop_asked);
  const bool captured = capture().has_value();
  // A stop takes no capture: the run just closes, as after any stop.
  if (!captured && !stop_asked) {
    running = false;
    print("截图失败，请检查ADB连接");
    print(kShortBanner);
    print("挂机系统停止");
    print(kShortBanner);
    return;
  }
  if (captured)
    print("截图正常");
  int pass = 0;
  int misses = 0;
  try {
    while (running) {
      try {
        run_pass(++pass, misses);
      } catch (const std::exception& error) {
        print(std::string("错误: ") + error.what());
        write_traceback(error);
        wait(2);
      }
    }
  } catch (const std::exception& error) {
    // Only the error stream hears of a failure outside the passes; the
    // closing lines still print.
    write_traceback(error);
  }
  running = false;
  print("\n" + kLongBanner);
  print("挂机系统停止");
  print("总探索层数: " + std::to_string(current_floor.load()));
  print(kLongBanner);
}

void DreamlandScript::run_pass(int pass, int& misses) {
  print("\n第 " + std::to_string(pass) + " 轮");
  if (is_in_map()) {
    print("位于幻境地图");
    _explore_floor();
    misses = 0;
  } else {
    print("不在地图，尝试进入...");
    if (is_in_main_menu()) {
      if (_click_start_button()) {
        print("点击前往");
        print(_wait_for_map(10) ? "进入地图" : "进入失败");
      } else {
        print("未找到前往按钮");
      }
    } else {
      print("未识别界面");
    }
    ++misses;
  }
  if (misses >= kMissesBeforeRecovery) {
    recover();
    misses = 0;
    return;
  }
  wait(2);
}

void DreamlandScript::recover() {
  print("连续5次未识别到地图界面，执行异常处理...");
  print("点击屏幕中央...");
  tap(kScreenCentre);
  wait(1);
  print("重新识别当前界面...");
  if (is_in_map()) {
    print("异常处理后识别到地图界面");
    return;
  }
  print("异常处理后仍未识别到地图，可能产生了事件");
  _handle_post_battle_events();
}

bool DreamlandScript::_click_start_button() {
  try {
    for (int n = 1; n <= 3; ++n) {
      if (!running)
        return false;
      if (auto found = seen(capture(), "menu_start.png", 0.5)) {
        print("识别到前往按钮，置信度: " + format_confidence(found->confidence));
        print("点击位置: " + format_point(found->center));
        tap(found->center);
        wait(1);
        return true;
      }
      print("第" + std::to_string(n) + "次未识别到前往按钮");
      wait(1);
    }
  } catch (const std::exception& error) {
    print(std::string("点击前往按钮失败: ") + error.what());
  }
  return false;
}

bool DreamlandScript::_wait_for_map(double timeout) {
  const double deadline = now() + timeout;
  while (now() < deadline) {
    if (!running)
      return false;
    if (is_in_map())
      return true;
    wait(0.5);
  }
  return false;
}

FloorPlan DreamlandScript::_recognize_targets() {
  std::vector<DreamlandTarget> targets;
  try {
    for (const auto& [name, kind] : kTargetTemplates) {
      for (int look = 0; look < kTargetLooks; ++look) {
        auto frame = capture();
        if (auto found = seen(frame, name, 0.5))
          add_target(targets, found->center.x, found->center.y, kind);
        frame.reset();
        wait(0.05);
      }
    }
  } catch (const std::exception& error) {
    print(std::string("识别敌人和营地失败: ") + error.what());
  }
  FloorPlan plan = plan_floor(std::move(targets));
  print("识别: " + std::to_string(plan.enemies.size()) + "敌 " + std::to_string(plan.camps.size()) +
        "营");
  return plan;
}

bool DreamlandScript::moved_to_next_floor() {
  if (floor_moved_) {
    // The event loop handled the theme choice and counted the floor.
    print("进入下一层");
    _wait_for_map(15);
    return true;
  }
  if (!_check_theme_event())
    return false;
  print("进入下一层");
  _handle_theme_event();
  _wait_for_map(15);
  ++current_floor;
  return true;
}

void DreamlandScript::_explore_floor() {
  floor_moved_ = false;
  left_map_ = false;
  const FloorPlan plan = _recognize_targets();
  if (plan.camps.empty() && plan.enemies.empty()) {
    print("无敌人和营地");
    if (_check_theme_event()) {
      _handle_theme_event();
      ++current_floor;
    }
    return;
  }
  const auto of = [](size_t i, size_t count) {
    return std::to_string(i + 1) + "/" + std::to_string(count);
  };
  for (size_t i = 0; i < plan.camps.size(); ++i) {
    if (!running)
      break;
    print("营地 " + of(i, plan.camps.size()));
    if (!_handle_camp(plan.camps[i])) {
      print("营地处理失败");
      wait(1);
      continue;
    }
    print("营地处理完成");
    if (moved_to_next_floor())
      return;
    wait(1);
  }
  for (size_t i = 0; i < plan.enemies.size(); ++i) {
    if (!running)
      break;
    print("敌人 " + of(i, plan.enemies.size()));
    if (!_fight_enemy(plan.enemies[i])) {
      print("战斗失败，跳过");
      if (left_map_ && running) {
        // The remaining targets belong to a map that no longer shows.
        print("已离开幻境地图，本层探索中止");
        return;
      }
      wait(1);
      continue;
    }
    print("战斗完成");
    if (moved_to_next_floor())
      return;
    wait(1);
  }
  print("本层完成");
}

TemplateUses dreamland_templates() {
  const std::string dir = "dreamland";
  std::vector<std::string> loose = {"menu_tag.png", "menu_start.png",        "fight_1.png",
                                    "fight_2.png",  "camp_select.png",       "camp_confirm.png",
                                    "camp_now.png", "event_help_select.png", "event_theme_go.png"};
  for (const auto& [name, kind] : kTargetTemplates)
    loose.push_back(name);
  for (int n = 1; n <= 4; ++n)
    loose.push_back("event_theme_" + std::to_string(n) + ".png");
  TemplateUses uses = uses_in(dir, loose, 0.5);
  append_uses(uses,
              uses_in(dir,
                      {"map_tag.png", "map_tag2.png", "fight_tag.png", "win.png", "defeat.png",
                       "event_buff_get1.png", "event_buff_get2.png", "event_buff_full.png"},
                      0.7));
  append_uses(
      uses,
      uses_in(dir, {"event_buff_tag.png", "event_help_tag.png", "event_theme_tag.png"}, 0.75));
  std::vector<std::string> buffs(BuffLayout::core_buffs.begin(), BuffLayout::core_buffs.end());
  append_uses(uses, uses_in(dir, buffs, BuffLayout::kCoreThreshold));
  return uses;
}

}  // namespace quillet
